/*
 * Collects the address of a server book and checks it off the interface thread. The constructor
 * builds the rows and fills them from the initial address; address() turns the fields back into
 * one value. _validate and _offThreadWork supply the base dialog with the field checks and the
 * work to run, and the test button uses the same pair, so both paths judge the same input by the
 * same checker. ask() wraps the whole exchange in one modal call.
 */
#include "ui/screens/settings/server_book_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/number_utils.h"
#include "state/server_book_setup.h"
#include "ui/forms/field_form.h"
#include "ui/icons.h"
#include "ui/widgets/persian_spin_box.h"

namespace kalvora::ui {

namespace {

const QString kHost = QStringLiteral("serverHostField");
const QString kPort = QStringLiteral("serverPortField");
const QString kDatabase = QStringLiteral("serverDatabaseField");
const QString kUser = QStringLiteral("serverUserField");

// The name the README's set-up gives the database and its user.
const QString kSuggestedName = QStringLiteral("kalvora");

// Makes a row check in the form FieldForm expects: an empty string means the field is fine, other
// text is the error. The cast holds only for rows whose field is a QLineEdit, so it can't serve
// the port row.
std::function<QString(QWidget*)> required(const QString& message) {
  return [message](QWidget* field) {
    return static_cast<QLineEdit*>(field)->text().trimmed().isEmpty() ? message : QString();
  };
}

}  // namespace

ServerBookDialog::ServerBookDialog(const data::ServerBookAddress& initial, const QString& note, Checker checker,
                                   QWidget* parent)
    : ServiceFormDialog(QStringLiteral("دفتر روی سرور"), QStringLiteral("serverBookDialog"), "Server book check error:",
                        parent),
      _checker(std::move(checker)),
      _service(initial.service) {
  // Tests the member, since the parameter has already been moved from. The default creates a fresh
  // ServerBookSetup for each check and so shares no state between runs.
  if (!_checker) _checker = [](const data::ServerBookAddress& a) { return state::ServerBookSetup().check(a); };
  _setSaveText(QStringLiteral("استفاده از این دفتر"));

  // Created before the rows because the port row takes this widget as its field. Port 0 is kept
  // out, as it can't be connected to.
  _port = new PersianSpinBox(this);
  _port->setRange(1, 65535);
  _port->setValue(initial.port);
  _port->setMinimumWidth(120);
  std::vector<FieldRow> rows(4);
  rows[0] = {.caption = QStringLiteral("نشانی سرور"), .name = kHost,
             .hint = QStringLiteral("نام یا نشانی IP رایانه‌ی سرور؛ روی خود سرور: localhost"),
             .stretch = 3, .first = true, .clearErrorOnEdit = true};
  // Spaces around the host are forgiven, since address() trims them as well: " shop1 " passes as
  // "shop1". "shop 1" and "shop1,shop2" are refused.
  rows[0].check = [](QWidget* field) {
    const QString host = static_cast<QLineEdit*>(field)->text().trimmed();
    if (host.isEmpty()) return QStringLiteral("نشانی سرور را وارد کنید");
    // A list of hosts is libpq's, not a shop's: one server, written without spaces.
    for (const QChar c : host)
      if (c.isSpace() || c == QLatin1Char(',')) return QStringLiteral("نشانی سرور فاصله یا ویرگول ندارد");
    return QString();
  };
  rows[1] = {.caption = QStringLiteral("درگاه"), .name = kPort, .kind = FieldKind::Custom, .widget = _port,
             .beside = true};
  rows[2] = {.caption = QStringLiteral("نام پایگاه داده"), .name = kDatabase, .clearErrorOnEdit = true};
  rows[2].check = required(QStringLiteral("نام پایگاه داده را وارد کنید"));
  rows[3] = {.caption = QStringLiteral("نام کاربری"), .name = kUser, .beside = true, .clearErrorOnEdit = true};
  rows[3].check = required(QStringLiteral("نام کاربری را وارد کنید"));
  _fields = new FieldForm(std::move(rows), this);
  // Addresses and names are Latin text typed left to right.
  for (const QString& name : {kHost, kDatabase, kUser}) _fields->edit(name)->setLayoutDirection(Qt::LeftToRight);
  _fields->edit(kHost)->setPlaceholderText(QStringLiteral("192.168.1.10"));
  _fields->rows().front()->setMinimumWidth(300);
  _fields->layOut(form());

  // The suggested names are for a wholly default address. One that differs shows its own database
  // and user, even where they are empty.
  const bool blank = initial == data::ServerBookAddress{};
  _fields->edit(kHost)->setText(initial.host);
  _fields->edit(kDatabase)->setText(blank ? kSuggestedName : initial.database);
  _fields->edit(kUser)->setText(blank ? kSuggestedName : initial.user);

  auto* password = new QLabel(
      QStringLiteral("این برنامه گذرواژه نمی‌پرسد و نگه نمی‌دارد: گذرواژه‌ی کاربر در فایل %1 همین رایانه است "
                     "(سطر «نشانی:درگاه:پایگاه داده:کاربر:گذرواژه»، با دسترسی 0600).")
          .arg(data::ltr(QStringLiteral("~/.pgpass"))),
      this);
  password->setObjectName(QStringLiteral("passwordNote"));
  password->setProperty("role", "muted");
  password->setWordWrap(true);
  form()->addWidget(password);
  if (!note.isEmpty()) {
    auto* after = new QLabel(note, this);
    after->setObjectName(QStringLiteral("changeNote"));
    after->setProperty("role", "warningText");
    after->setWordWrap(true);
    form()->addWidget(after);
  }

  auto* testRow = new QHBoxLayout();
  _testButton = new QPushButton(makeIcon(IconKind::Link, QColor(0x19, 0x76, 0xD2)), QStringLiteral("آزمایش اتصال"), this);
  _testButton->setObjectName(QStringLiteral("testConnectionButton"));
  _testButton->setProperty("variant", "outlined");
  _testButton->setAutoDefault(false);  // Enter in a field confirms; the test has its own button
  testRow->addWidget(_testButton);
  testRow->addStretch(1);
  form()->addLayout(testRow);
  // Carries only the success message of a connection test; refusals go through _setError. It stays
  // hidden until there is something to say.
  _status = new QLabel(this);
  _status->setObjectName(QStringLiteral("connectionStatus"));
  _status->setProperty("role", "successText");
  _status->setWordWrap(true);
  _status->setTextFormat(Qt::PlainText);
  _status->hide();
  form()->addWidget(_status);
  connect(_testButton, &QPushButton::clicked, this, &ServerBookDialog::_testConnection);
  _fields->chainTabOrder();
  // Puts the test button straight after the last field, so it has to follow chainTabOrder.
  setTabOrder(_fields->tabChain().back(), _testButton);
  _fields->focusFirstField();
}

// Trims just as the row checks do, so what was checked is what is used. The service name has no
// field and is carried over from the initial address; without that line, editing an address would
// drop it.
data::ServerBookAddress ServerBookDialog::address() const {
  data::ServerBookAddress a;
  a.host = _fields->text(kHost).trimmed();
  a.port = _port->value();
  a.database = _fields->text(kDatabase).trimmed();
  a.user = _fields->text(kUser).trimmed();
  a.service = _service;
  return a;
}

// isHidden() looks at the label's own state. isVisible() would also be false while the dialog
// itself isn't shown, and the text would be lost.
QString ServerBookDialog::statusText() const { return _status->isHidden() ? QString() : _status->text(); }

bool ServerBookDialog::_validate() {
  // A port typed but not yet read (no Enter) counts as typed.
  _port->interpretText();
  // validate() returns the row in error, or null when all is well; the cursor goes to that field
  // for correction.
  if (FieldRowWidget* wrong = _fields->validate()) {
    wrong->field()->setFocus(Qt::OtherFocusReason);
    return false;
  }
  // An earlier success belonged to the values of that test, so it goes before a new check starts.
  _status->hide();
  return true;
}

// Copies the checker and reads the fields now, on the caller's thread. The returned work holds
// only those copies and touches no widget from the worker.
ServiceFormDialog::Work ServerBookDialog::_offThreadWork() {
  return [checker = _checker, a = address()] { return checker(a); };
}

void ServerBookDialog::_busyChanged(bool busy) { _testButton->setEnabled(!busy); }

// Busy is asked first, so a click during a running check neither validates nor hides anything.
// Unlike confirming, a passed test leaves the dialog open.
void ServerBookDialog::_testConnection() {
  if (isBusy() || !_validate()) return;
  _setError({});
  _runOffThread(_offThreadWork(), [this](const state::Refusal& refusal) {
    if (refusal) {
      _setError(*refusal);
      return;
    }
    _status->setText(QStringLiteral("اتصال برقرار شد و دفتر روی سرور آماده است."));
    _status->show();
    // The message label has just appeared and needs room of its own.
    adjustSize();
  });
}

// Blocks in exec() until the dialog closes. The location is built from the fields afterwards,
// while the dialog on the stack still exists.
std::optional<QString> ServerBookDialog::ask(QWidget* parent, const data::ServerBookAddress& initial,
                                             const QString& note, Checker checker) {
  ServerBookDialog dialog(initial, note, std::move(checker), parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.location();
}

}  // namespace kalvora::ui
