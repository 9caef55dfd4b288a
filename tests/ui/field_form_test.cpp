// The form framework: rows built in order, hidden rows left out, the Tab order along the rows
// whatever the lines and groups they are laid out in, the first field focused, and each row's
// error line shown and cleared.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "ui/forms/field_form.h"

namespace kalvora::ui {
namespace {

// The name given here is also what the built field answers as its object name, which is how the
// tests compare rows. The caption is derived from it, so "a" gets a caption ending in "a", and an
// empty group matches the "" that most cases lay out.
FieldRow line(const char* name, const char* group = "") {
  FieldRow r;
  r.caption = QStringLiteral("عنوان ") + QLatin1String(name);
  r.name = QLatin1String(name);
  r.group = QLatin1String(group);
  return r;
}

// Takes the row by value and returns the changed copy, so a row can be adjusted inside an
// initializer list.
FieldRow with(FieldRow r, const std::function<void(FieldRow&)>& change) {
  change(r);
  return r;
}

struct FormCase {
  const char* what;
  // A function rather than a ready list, because some rows carry widgets, and those must be made
  // anew for the owner that is deleted when the case ends.
  std::function<std::vector<FieldRow>(QWidget* owner)> rows;
  QStringList groups;       // laid out in this order, each into the window's column
  QStringList built;        // the rows built, in order
  // Must begin with the same name as `first`, since the walk starts from there. Trailing buttons
  // count here although they are not rows.
  QStringList chain;        // the Tab order from the first field
  QString first;            // the field focused when the form opens
};

const std::vector<FormCase>& formCases() {
  static const std::vector<FormCase> cases = {
      {"plain rows", [](QWidget*) { return std::vector<FieldRow>{line("a"), line("b"), line("c")}; }, {""}, {"a", "b", "c"},
       {"a", "b", "c"}, "a"},
      {"a hidden row is skipped",
       [](QWidget*) { return std::vector<FieldRow>{line("a"), with(line("b"), [](FieldRow& r) { r.hidden = true; }), line("c")}; },
       {""}, {"a", "c"}, {"a", "c"}, "a"},
      {"a hidden first row leaves the focus to the next",
       [](QWidget*) { return std::vector<FieldRow>{with(line("a"), [](FieldRow& r) { r.hidden = true; }), line("b")}; }, {""},
       {"b"}, {"b"}, "b"},
      {"the row marked first takes the focus",
       [](QWidget*) {
         // Starting from b, the walk goes on to c and then wraps round to a.
         return std::vector<FieldRow>{line("a"), with(line("b"), [](FieldRow& r) { r.first = true; }), line("c")};
       },
       {""}, {"a", "b", "c"}, {"b", "c", "a"}, "b"},
      {"groups laid out in another order keep the rows' Tab order",
       [](QWidget*) {
         // The bottom group is laid out first, so the column reads b, d, a, c from above, while
         // Tab must still go a, b, c, d.
         return std::vector<FieldRow>{line("a", "top"), line("b", "bottom"),
                                      with(line("c", "top"), [](FieldRow& r) { r.beside = true; }), line("d", "bottom")};
       },
       {"bottom", "top"}, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}, "a"},
      {"a row beside another in right-to-left order",
       [](QWidget*) {
         return std::vector<FieldRow>{line("a"), with(line("b"), [](FieldRow& r) { r.beside = true; }), line("c")};
       },
       {""}, {"a", "b", "c"}, {"a", "b", "c"}, "a"},
      {"a field made before the form still comes where its row is",
       [](QWidget* owner) {
         // Qt's default Tab order follows creation, which would put this field ahead of a. The
         // case passes if the form sets the order itself.
         auto* early = new QLineEdit(owner);
         return std::vector<FieldRow>{line("a"), with(line("x"), [early](FieldRow& r) {
                                        r.kind = FieldKind::Custom;
                                        r.widget = early;
                                      }),
                                      line("b")};
       },
       {""}, {"a", "x", "b"}, {"a", "x", "b"}, "a"},
      {"a trailing button follows its field",
       [](QWidget*) {
         // The object name is what the walk records when the focus lands on the button, so "pick"
         // appears in the chain but not among the built rows.
         auto* pick = new QPushButton(QStringLiteral("…"));
         pick->setObjectName(QStringLiteral("pick"));
         return std::vector<FieldRow>{line("a"), with(line("b"), [pick](FieldRow& r) { r.trailing = pick; }), line("c")};
       },
       {""}, {"a", "b", "c"}, {"a", "b", "pick", "c"}, "a"},
  };
  return cases;
}

class FieldFormTest : public ::testing::Test {
 protected:
  // Key events and focus checks need an active window, so this waits until the platform reports it
  // as active.
  void show() {
    window.resize(600, 500);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  QWidget window;
};

TEST_F(FieldFormTest, BuildsRowsInOrderChainsTabAndFocusesTheFirstField) {
  for (const FormCase& c : formCases()) {
    SCOPED_TRACE(c.what);
    // Each case gets its own owner on the shared window, so everything it lays out can be removed
    // in one step.
    auto* owner = new QWidget(&window);
    auto* column = new QVBoxLayout(owner);
    FieldForm& form = *new FieldForm(c.rows(owner), owner);
    for (const QString& group : c.groups) form.layOut(column, group);
    // A child added to a window that is already visible stays hidden until it is shown, which is
    // the situation from the second case on.
    owner->resize(window.size());
    owner->show();
    show();

    QStringList built;
    for (FieldRowWidget* r : form.rows()) built << r->field()->objectName();
    EXPECT_EQ(built.join(' ').toStdString(), c.built.join(' ').toStdString());
    for (FieldRowWidget* r : form.rows()) {
      EXPECT_TRUE(r->isVisible()) << r->description().name.toStdString();
      EXPECT_EQ(r->caption()->text(), r->description().caption);
      EXPECT_EQ(r->caption()->buddy(), r->field());
    }

    form.focusFirstField();
    // The focus may arrive through the event loop, so it is waited for. On failure the message
    // names the widget that has it instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == form.field(c.first); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    // Tab walks the fields the way the rows are listed, as the user meets them.
    QStringList walked{c.first};
    // The first name is already in the list, so a chain of four names takes three Tabs.
    for (qsizetype i = 1; i < c.chain.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walked << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    EXPECT_EQ(walked.join(' ').toStdString(), c.chain.join(' ').toStdString());
    // Removes this case's fields from the window, so they cannot turn up in the next case's Tab
    // order.
    delete owner;
  }
}

TEST_F(FieldFormTest, EachRowShowsAndClearsItsOwnErrorLine) {
  auto* owner = new QWidget(&window);
  auto* column = new QVBoxLayout(owner);
  // Row c names its own error label. The others get the row name with "Error" appended, as in
  // aError.
  std::vector<FieldRow> rows{line("a"), line("b"), with(line("c"), [](FieldRow& r) { r.errorName = "cProblem"; })};
  // An empty string means the field is right; other text becomes the row's error message.
  rows[0].check = [](QWidget* f) {
    return static_cast<QLineEdit*>(f)->text().isEmpty() ? QStringLiteral("الف الزامی است") : QString();
  };
  rows[1].clearErrorOnEdit = true;
  FieldForm& form = *new FieldForm(rows, owner);
  form.layOut(column);
  show();
  owner->show();

  const auto errorLine = [&](const char* name) { return owner->findChild<QLabel*>(QLatin1String(name)); };
  // Stops here if a label is missing, because the lines below dereference all three.
  ASSERT_TRUE(errorLine("aError") && errorLine("bError") && errorLine("cProblem"));
  for (const char* name : {"aError", "bError", "cProblem"}) EXPECT_FALSE(errorLine(name)->isVisible()) << name;

  // The check writes the first row's line only; the row found wrong is given back.
  EXPECT_EQ(form.validate(), form.row(QStringLiteral("a")));
  EXPECT_TRUE(errorLine("aError")->isVisible());
  EXPECT_EQ(form.error(QStringLiteral("a")), QStringLiteral("الف الزامی است"));
  // The field carries its own "invalid" flag beside the message, and both must go once the check
  // passes.
  EXPECT_TRUE(form.field(QStringLiteral("a"))->property("invalid").toBool());
  EXPECT_FALSE(errorLine("bError")->isVisible());
  form.edit(QStringLiteral("a"))->setText(QStringLiteral("x"));
  EXPECT_EQ(form.validate(), nullptr);
  EXPECT_FALSE(errorLine("aError")->isVisible());
  EXPECT_FALSE(form.field(QStringLiteral("a"))->property("invalid").toBool());

  // Set by hand: false while a message shows; typing clears only a row that asks for it.
  EXPECT_FALSE(form.setError(QStringLiteral("b"), QStringLiteral("ب نادرست است")));
  EXPECT_FALSE(form.setError(QStringLiteral("c"), QStringLiteral("ج نادرست است")));
  EXPECT_TRUE(errorLine("bError")->isVisible() && errorLine("cProblem")->isVisible());
  // Real key presses, one character into each field: b asked to be cleared on edit and c did not,
  // so their lines must now differ.
  QTest::keyClicks(form.edit(QStringLiteral("b")), QStringLiteral("1"));
  QTest::keyClicks(form.edit(QStringLiteral("c")), QStringLiteral("1"));
  EXPECT_FALSE(errorLine("bError")->isVisible());
  EXPECT_EQ(errorLine("cProblem")->text(), QStringLiteral("ج نادرست است"));
  EXPECT_TRUE(errorLine("cProblem")->isVisible());
  // An empty message clears the line, and the result turns true.
  EXPECT_TRUE(form.setError(QStringLiteral("c"), QString()));
  EXPECT_FALSE(errorLine("cProblem")->isVisible());
}

}  // namespace
}  // namespace kalvora::ui
