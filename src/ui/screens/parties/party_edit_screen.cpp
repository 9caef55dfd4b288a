/*
 * Shows one party as a form in three cards and writes it through PartyProvider. The constructor
 * describes the fields as FieldRow entries, lets FieldForm build and check them, and keeps
 * pointers to the widgets for filling and reading. A save passes from save, which validates and
 * marks the screen busy, to _runSave on a later turn of the event loop, and then to the
 * confirmation dialog, whose button asks to go back. _id links the steps: it is empty for a new
 * party and takes the stored id after the first successful save.
 */
#include "ui/widgets/card.h"
#include "ui/forms/amount_field.h"
#include "ui/forms/field_form.h"
#include "ui/forms/number_field.h"
#include "ui/screens/parties/party_edit_screen.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "core/number_utils.h"
#include "data/database_error.h"
#include "state/party_provider.h"
#include "ui/icons.h"
#include "ui/lists/list_file_actions.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcPartyEdit, "kalvora.parties")

namespace kalvora::ui {

using data::Party;

namespace {

// The card is returned, while its inner layout comes back through content for the caller to fill.
QFrame* card(const QString& title, QWidget* parent, QVBoxLayout*& content) {
  return makeTitledCard(title, parent, &content);
}

// Blank input becomes no value instead of an empty string: "  " gives nothing and " 12 " gives
// "12".
std::optional<QString> textOrNone(const QString& text) {
  const QString t = text.trimmed();
  return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// An opening balance: empty is 0; otherwise what the number field reads, or nothing.
std::optional<double> readAmount(const QLineEdit* edit) {
  const core::TypedNumber n = readNumberField(edit);
  if (!n.ok()) return std::nullopt;
  return n.value.value_or(0.0);
}

}  // namespace

// The base gets an empty title because the wording depends on _id; _updateTexts sets it once the
// save button exists too.
PartyEditScreen::PartyEditScreen(state::PartyProvider& parties, std::optional<Party> party, QWidget* parent)
    : FormScreen(QStringLiteral("partyEditScreen"), QString(), parent),
      _parties(parties),
      _id(party ? std::optional<qint64>(party->id) : std::nullopt) {
  ScreenFrame* _frame = frame();

  auto* scroll = new QScrollArea(_frame);
  scroll->setObjectName(QStringLiteral("editorScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  _frame->body()->addWidget(scroll);
  auto* page = new QWidget(scroll);
  scroll->setWidget(page);
  auto* centre = new QHBoxLayout(page);
  // The page is never shorter than its cards: the scroll area scrolls instead of squeezing them.
  centre->setSizeConstraint(QLayout::SetMinimumSize);
  centre->setContentsMargins(16, 16, 16, 16);
  _content = new QWidget(page);
  // Equal stretches on both sides keep the content centred; its width is fixed in resizeEvent.
  centre->addStretch(1);
  centre->addWidget(_content);
  centre->addStretch(1);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);

  // Builds a check for one amount field, with the label copied into it for the message. A check
  // returns an empty string when the field is fine and the error text otherwise. An empty amount
  // passes, since readAmount reads it as 0.
  const auto amountCheck = [](const QString& label) {
    return [label](QWidget* field) {
      return readAmount(static_cast<QLineEdit*>(field)) ? QString()
                                                        : QStringLiteral("مبلغ %1 عدد معتبر نیست.").arg(label);
    };
  };
  // The rows are filled by index, so the size has to cover the highest one, 9. Each group must be
  // one of the three card keys used further down, because only those groups are laid out.
  std::vector<FieldRow> rows(10);
  rows[0] = {.caption = QStringLiteral("کد طرف حساب"), .name = QStringLiteral("codeField"), .group = QStringLiteral("main")};
  rows[1] = {.caption = QStringLiteral("نام طرف حساب *"), .name = QStringLiteral("nameField"),
             .errorName = QStringLiteral("nameError"), .group = QStringLiteral("main"), .beside = true, .stretch = 2,
             .first = true, .clearErrorOnEdit = true};
  rows[1].check = [](QWidget* field) {
    return static_cast<QLineEdit*>(field)->text().trimmed().isEmpty() ? QStringLiteral("نام الزامی است") : QString();
  };
  rows[2] = {.caption = QStringLiteral("نوع طرف حساب"), .name = QStringLiteral("kindField"), .kind = FieldKind::Combo,
             .group = QStringLiteral("main")};
  rows[3] = {.caption = QStringLiteral("تلفن ثابت"), .name = QStringLiteral("phoneField"), .group = QStringLiteral("contact")};
  rows[4] = {.caption = QStringLiteral("موبایل"), .name = QStringLiteral("mobileField"), .group = QStringLiteral("contact"),
             .beside = true};
  rows[5] = {.caption = QStringLiteral("آدرس"), .name = QStringLiteral("addressField"), .kind = FieldKind::Text,
             .group = QStringLiteral("contact")};
  rows[6] = {.caption = QStringLiteral("کد ملی / شناسه ملی"), .name = QStringLiteral("nationalCodeField"),
             .group = QStringLiteral("contact")};
  rows[7] = {.caption = QStringLiteral("بدهکاری اولیه (ریال)"), .name = QStringLiteral("debitField"),
             .kind = FieldKind::Amount, .group = QStringLiteral("money")};
  rows[7].check = amountCheck(QStringLiteral("بدهکاری اولیه"));
  rows[8] = {.caption = QStringLiteral("بستانکاری اولیه (ریال)"), .name = QStringLiteral("creditField"),
             .kind = FieldKind::Amount, .group = QStringLiteral("money"), .beside = true};
  rows[8].check = amountCheck(QStringLiteral("بستانکاری اولیه"));
  rows[9] = {.caption = QStringLiteral("توضیحات"), .name = QStringLiteral("noteField"), .kind = FieldKind::Text,
             .group = QStringLiteral("money")};
  // The rows are moved into the form, so they must not be used after this. The lookups below find
  // the widgets by the names given above; renaming a field means changing both places.
  _form = new FieldForm(std::move(rows), _content);
  _code = _form->edit(QStringLiteral("codeField"));
  _name = _form->edit(QStringLiteral("nameField"));
  _kind = _form->field<QComboBox>(QStringLiteral("kindField"));
  _phone = _form->edit(QStringLiteral("phoneField"));
  _mobile = _form->edit(QStringLiteral("mobileField"));
  _address = _form->field<QPlainTextEdit>(QStringLiteral("addressField"));
  _nationalCode = _form->edit(QStringLiteral("nationalCodeField"));
  _debit = _form->edit(QStringLiteral("debitField"));
  _credit = _form->edit(QStringLiteral("creditField"));
  _note = _form->field<QPlainTextEdit>(QStringLiteral("noteField"));
  for (const auto& k : state::PartyProvider::kinds()) _kind->addItem(k.label, k.type);
  // The hint steers on-screen keyboards only; other characters can still be typed on a hardware
  // keyboard.
  for (QLineEdit* e : {_phone, _mobile}) e->setInputMethodHints(Qt::ImhDialableCharactersOnly);

  const std::pair<const char*, QString> cards[] = {{"main", QStringLiteral("اطلاعات اصلی")},
                                                   {"contact", QStringLiteral("اطلاعات تماس")},
                                                   {"money", QStringLiteral("اطلاعات مالی اولیه")}};
  for (const auto& [group, title] : cards) {
    QVBoxLayout* box = nullptr;
    // card sets box, so it has to run before layOut puts the group's fields into it.
    column->addWidget(card(title, _content, box));
    _form->layOut(box, QLatin1String(group));
  }

  _saveButton = makeSaveButton(QString(), _content);
  _saveButton->setFixedHeight(50);
  _saveButton->setIconSize(QSize(22, 22));
  column->addWidget(_saveButton);
  column->addStretch(1);

  if (party) {
    _code->setText(party->code.value_or(QString()));
    _name->setText(party->name);
    // findData gives -1 for a kind that is not in the list. If the combo held three kinds at 0 to
    // 2, the unknown one would be appended at 3 and selected as count() - 1.
    const int at = _kind->findData(party->type);
    if (at < 0) _kind->addItem(party->type, party->type);  // an unknown stored kind is kept as it is
    _kind->setCurrentIndex(at >= 0 ? at : _kind->count() - 1);
    // Phone numbers are shown with Persian digits; _runSave turns them back before storing.
    _phone->setText(core::toPersianDigits(party->phone.value_or(QString())));
    _mobile->setText(core::toPersianDigits(party->mobile.value_or(QString())));
    _address->setPlainText(party->address.value_or(QString()));
    _nationalCode->setText(party->nationalCode.value_or(QString()));
    _note->setPlainText(party->note.value_or(QString()));
    // The fields take whole amounts: 1500.75 is shown as 1500, and saving the form writes 1500.
    setNumberField(_debit, std::trunc(party->openingDebit));
    setNumberField(_credit, std::trunc(party->openingCredit));
  } else {
    // The proposed code is only a convenience. If it cannot be read, the field stays empty, the
    // failure is logged and the form still opens.
    try {
      _code->setText(core::toPersianDigits(QString::number(_parties.nextFreeCode())));
    } catch (const data::DataError& e) {
      qCWarning(lcPartyEdit) << "Next party code not read:" << e.what();
    }
  }
  _updateTexts();

  // Return moves on to the next field in these single-line inputs. The two multi-line fields are
  // left out, so Return still starts a new line there.
  for (QLineEdit* e : {_code, _name, _phone, _mobile, _nationalCode, _debit, _credit}) {
    connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
  }
  setFocusPolicy(Qt::StrongFocus);
  // Focus given to the screen as a whole lands in the name field.
  setFocusProxy(_name);
  setFirstField(_form->firstField());
}

// The title follows _id, while the button text is left alone during a save.
void PartyEditScreen::_updateTexts() {
  frame()->setTitle(_id ? QStringLiteral("ویرایش طرف حساب") : QStringLiteral("ثبت طرف حساب جدید"));
  if (!isBusy())
    _saveButton->setText(_id ? QStringLiteral("ذخیره تغییرات (F2)") : QStringLiteral("ثبت طرف حساب (F2)"));
}

// Up to 900 wide the content follows the window with 40 to spare but never drops below 320; beyond
// that it stays at 850. A width of 800 gives 760, 340 gives 320 and 1200 gives 850.
void PartyEditScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _content->setFixedWidth(width() <= 900 ? qMax(320, width() - 40) : 850);
}

bool PartyEditScreen::_validate() { return _form->validate() == nullptr; }

// The write is put off with a zero timer so that the event loop can show the busy state before the
// blocking database call. Passing this as the context cancels the call if the screen is destroyed
// first.
void PartyEditScreen::save() {
  if (!_validate()) return;
  setBusy(true);
  QTimer::singleShot(0, this, &PartyEditScreen::_runSave);
}

void PartyEditScreen::_runSave() {
  state::PartyInput in;
  // Code, phone and mobile are stored with Latin digits, so "۰۹۱۲" is saved as "0912", and blank
  // text as no value. The national code is only trimmed.
  const auto digits = [](const QString& text) {
    const std::optional<QString> t = textOrNone(text);
    return t ? std::optional<QString>(core::toEnglishDigits(*t)) : std::nullopt;
  };
  in.code = digits(_code->text());
  in.name = _name->text().trimmed();
  in.type = _kind->currentData().toString();
  in.phone = digits(_phone->text());
  in.mobile = digits(_mobile->text());
  in.address = textOrNone(_address->toPlainText());
  in.nationalCode = textOrNone(_nationalCode->text());
  in.note = textOrNone(_note->toPlainText());
  // save has already turned down text that is not a number, and an empty field reads as 0, so the
  // fallback here mainly unwraps the optional.
  in.openingDebit = readAmount(_debit).value_or(0);
  in.openingCredit = readAmount(_credit).value_or(0);
  try {
    const qint64 id = _parties.saveParty(_id, in);
    // Saving again after the confirmation was dismissed changes this row, not a new one.
    _id = id;
    // Busy is cleared on the failure path as well; otherwise the screen would stay busy after an
    // error. Listeners hear of the save before the confirmation appears.
    setBusy(false);
    emit saved(id);
    _showSavedDialog();
  } catch (const data::DataError& e) {
    qCWarning(lcPartyEdit) << "Party save error:" << e.what();
    setBusy(false);
    Toast::show(this, QStringLiteral("ذخیره طرف حساب انجام نشد: ") + e.text());
  }
}

void PartyEditScreen::_showSavedDialog() {
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("partySavedDialog"));
  // The dialog lives on the heap and deletes itself on closing, because open() below returns at
  // once and this method ends while the dialog is still showing.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setLayoutDirection(Qt::RightToLeft);
  dialog->setModal(true);
  
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(32, 24, 32, 16);
  auto* check = new QLabel(QStringLiteral("✔"), dialog);
  check->setAlignment(Qt::AlignCenter);
  check->setProperty("role", "successMark");
  layout->addWidget(check);
  auto* text = new QLabel(QStringLiteral("طرف حساب با موفقیت ثبت شد"), dialog);
  text->setObjectName(QStringLiteral("savedText"));
  text->setAlignment(Qt::AlignCenter);
  layout->addWidget(text);
  auto* ok = new QPushButton(QStringLiteral("باشه"), dialog);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  layout->addWidget(ok, 0, Qt::AlignCenter);
  // The guarded pointer turns null if the screen is destroyed, so the signal is not sent through a
  // dead object. Only this button asks to go back; dismissing the dialog in another way leaves the
  // editor open on the saved row.
  QPointer<PartyEditScreen> self(this);
  connect(ok, &QPushButton::clicked, dialog, [dialog, self] {
    dialog->accept();
    if (self) emit self->backRequested();
  });
  dialog->open();
}

}  // namespace kalvora::ui
