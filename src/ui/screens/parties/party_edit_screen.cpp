#include "ui/widgets/card.h"
#include "ui/forms/amount_field.h"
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

QFrame* card(const QString& title, QWidget* parent, QVBoxLayout*& content) {
  return makeTitledCard(title, parent, &content);
}

QWidget* labelled(const QString& label, QWidget* input, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(4);
  auto* text = new QLabel(label, box);
  text->setProperty("role", "fieldLabel");
  l->addWidget(text);
  l->addWidget(input);
  input->setAccessibleName(label);
  return box;
}

template <class T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

QPlainTextEdit* twoLines(QWidget* parent, const char* name) {
  auto* edit = named(new QPlainTextEdit(parent), name);
  edit->setTabChangesFocus(true);
  makeRightToLeft(edit);
  edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 2 + 22);
  
  return edit;
}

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
  centre->addStretch(1);
  centre->addWidget(_content);
  centre->addStretch(1);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);

  QVBoxLayout* box = nullptr;
  column->addWidget(card(QStringLiteral("اطلاعات اصلی"), _content, box));
  auto* line = new QHBoxLayout();
  _code = named(new QLineEdit(_content), "codeField");
  _name = named(new QLineEdit(_content), "nameField");
  line->addWidget(labelled(QStringLiteral("کد طرف حساب"), _code, _content), 1);
  line->addWidget(labelled(QStringLiteral("نام طرف حساب *"), _name, _content), 2);
  box->addLayout(line);
  _nameError = named(new QLabel(_content), "nameError");
  _nameError->setProperty("role", "fieldError");
  _nameError->setVisible(false);
  box->addWidget(_nameError);
  _kind = named(new QComboBox(_content), "kindField");
  for (const auto& k : state::PartyProvider::kinds()) _kind->addItem(k.label, k.type);
  box->addWidget(labelled(QStringLiteral("نوع طرف حساب"), _kind, _content));

  column->addWidget(card(QStringLiteral("اطلاعات تماس"), _content, box));
  line = new QHBoxLayout();
  _phone = named(new QLineEdit(_content), "phoneField");
  _mobile = named(new QLineEdit(_content), "mobileField");
  for (QLineEdit* e : {_phone, _mobile}) e->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  line->addWidget(labelled(QStringLiteral("تلفن ثابت"), _phone, _content));
  line->addWidget(labelled(QStringLiteral("موبایل"), _mobile, _content));
  box->addLayout(line);
  _address = twoLines(_content, "addressField");
  box->addWidget(labelled(QStringLiteral("آدرس"), _address, _content));
  _nationalCode = named(new QLineEdit(_content), "nationalCodeField");
  box->addWidget(labelled(QStringLiteral("کد ملی / شناسه ملی"), _nationalCode, _content));

  column->addWidget(card(QStringLiteral("اطلاعات مالی اولیه"), _content, box));
  line = new QHBoxLayout();
  _debit = named(new QLineEdit(_content), "debitField");
  _credit = named(new QLineEdit(_content), "creditField");
  for (QLineEdit* e : {_debit, _credit}) makeAmountField(e);
  line->addWidget(labelled(QStringLiteral("بدهکاری اولیه (ریال)"), _debit, _content));
  line->addWidget(labelled(QStringLiteral("بستانکاری اولیه (ریال)"), _credit, _content));
  box->addLayout(line);
  _amountError = named(new QLabel(_content), "amountError");
  _amountError->setProperty("role", "fieldError");
  _amountError->setVisible(false);
  box->addWidget(_amountError);
  _note = twoLines(_content, "noteField");
  box->addWidget(labelled(QStringLiteral("توضیحات"), _note, _content));

  _saveButton = makeSaveButton(QString(), _content);
  _saveButton->setFixedHeight(50);
  _saveButton->setIconSize(QSize(22, 22));
  column->addWidget(_saveButton);
  column->addStretch(1);

  if (party) {
    _code->setText(party->code.value_or(QString()));
    _name->setText(party->name);
    const int at = _kind->findData(party->type);
    if (at < 0) _kind->addItem(party->type, party->type);  // an unknown stored kind is kept as it is
    _kind->setCurrentIndex(at >= 0 ? at : _kind->count() - 1);
    _phone->setText(core::toPersianDigits(party->phone.value_or(QString())));
    _mobile->setText(core::toPersianDigits(party->mobile.value_or(QString())));
    _address->setPlainText(party->address.value_or(QString()));
    _nationalCode->setText(party->nationalCode.value_or(QString()));
    _note->setPlainText(party->note.value_or(QString()));
    setNumberField(_debit, std::trunc(party->openingDebit));
    setNumberField(_credit, std::trunc(party->openingCredit));
  } else {
    try {
      _code->setText(core::toPersianDigits(QString::number(_parties.nextFreeCode())));
    } catch (const data::DataError& e) {
      qCWarning(lcPartyEdit) << "Next party code not read:" << e.what();
    }
  }
  _updateTexts();

  connect(_name, &QLineEdit::textEdited, this, [this] {
    _nameError->setVisible(false);
    _name->setProperty("invalid", false);
    _name->style()->unpolish(_name);
    _name->style()->polish(_name);
  });
  for (QLineEdit* e : {_code, _name, _phone, _mobile, _nationalCode, _debit, _credit}) {
    connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
  }
  setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(_name);
  setFirstField(_name);
}

void PartyEditScreen::_updateTexts() {
  frame()->setTitle(_id ? QStringLiteral("ویرایش طرف حساب") : QStringLiteral("ثبت طرف حساب جدید"));
  if (!isBusy())
    _saveButton->setText(_id ? QStringLiteral("ذخیره تغییرات (F2)") : QStringLiteral("ثبت طرف حساب (F2)"));
}

void PartyEditScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _content->setFixedWidth(width() <= 900 ? qMax(320, width() - 40) : 850);
}

bool PartyEditScreen::_validate() {
  const bool nameOk = !_name->text().trimmed().isEmpty();
  _nameError->setText(nameOk ? QString() : QStringLiteral("نام الزامی است"));
  _nameError->setVisible(!nameOk);
  _name->setProperty("invalid", !nameOk);
  QStringList bad;
  for (auto [edit, label] : {std::pair{_debit, QStringLiteral("بدهکاری اولیه")}, std::pair{_credit, QStringLiteral("بستانکاری اولیه")}}) {
    const bool ok = readAmount(edit).has_value();
    edit->setProperty("invalid", !ok);
    edit->style()->unpolish(edit);
    edit->style()->polish(edit);
    if (!ok) bad << label;
  }
  _amountError->setText(bad.isEmpty() ? QString() : QStringLiteral("مبلغ %1 عدد معتبر نیست.").arg(bad.join(QStringLiteral(" و "))));
  _amountError->setVisible(!bad.isEmpty());
  _name->style()->unpolish(_name);
  _name->style()->polish(_name);
  return nameOk && bad.isEmpty();
}

void PartyEditScreen::save() {
  if (!_validate()) return;
  setBusy(true);
  QTimer::singleShot(0, this, &PartyEditScreen::_runSave);
}

void PartyEditScreen::_runSave() {
  state::PartyInput in;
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
  in.openingDebit = readAmount(_debit).value_or(0);
  in.openingCredit = readAmount(_credit).value_or(0);
  try {
    const qint64 id = _parties.saveParty(_id, in);
    // Saving again after the confirmation was dismissed changes this row, not a new one.
    _id = id;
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
  QPointer<PartyEditScreen> self(this);
  connect(ok, &QPushButton::clicked, dialog, [dialog, self] {
    dialog->accept();
    if (self) emit self->backRequested();
  });
  dialog->open();
}

}  // namespace kalvora::ui
