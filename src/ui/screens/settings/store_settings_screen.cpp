/*
 * Builds the settings page of the store and moves its values between the widgets and the state
 * objects it is given. The constructor shows a loading page and queues the load. Once that has
 * run, the fields are filled from the provider and the form takes the loading page's place. Saving
 * goes the other way: validation, a busy state, then a queued write whose outcome is told in a
 * toast. Two flags, one for loading and one for saving, keep a save from starting too early or
 * twice. Cards added later, such as the automatic backup card, stand below the store's save button
 * and bring their own controls.
 */
#include "ui/widgets/file_dialogs.h"
#include "ui/forms/amount_field.h"
#include "ui/forms/field_form.h"
#include "ui/screens/settings/store_settings_screen.h"

#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "core/number_utils.h"
#include "state/auth_provider.h"
#include "state/auto_backup.h"
#include "state/store_info_provider.h"
#include "ui/icons.h"
#include "ui/widgets/back_button.h"
#include "ui/screens/dashboard/cropped_picture.h"
#include "ui/screens/settings/in_store_code_setting_row.h"
#include "ui/screens/settings/low_stock_setting_row.h"
#include "ui/screens/settings/scale_code_setting_card.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcStoreSettings, "kalvora.settings")

namespace kalvora::ui {

namespace {

// Side of the square logo preview in logical pixels. The label and the cropped picture both use
// it, so the picture fills the label exactly.
constexpr int kPreviewSize = 90;

// Turns a blank optional field into "no value" instead of an empty text: "  " gives nullopt and "
// Ali " gives "Ali". _runSave passes the optional fields through it.
data::OptText textOrNull(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  return t;
}

}  // namespace

// Only references and pointers to the state objects are kept, so they must outlive the screen.
// inStoreCodes may be null, and then _buildForm leaves its card out.
StoreSettingsScreen::StoreSettingsScreen(state::StoreInfoProvider& provider, state::LowStockThreshold& lowStock,
                                         QWidget* parent, state::InStoreCodes* inStoreCodes)
    : QWidget(parent), _provider(provider), _lowStock(lowStock), _inStoreCodes(inStoreCodes) {
  setObjectName(QStringLiteral("storeSettingsScreen"));
  setLayoutDirection(Qt::RightToLeft);
  // These three defaults open the real dialogs. The setters in the header replace them, and the
  // handlers read an empty result as a cancelled choice.
  _pickLogoFile = [](QWidget* p) {
    return pickOpenFile(p, QStringLiteral("انتخاب لوگو"), QStringLiteral("تصویر (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"),
                        QStandardPaths::PicturesLocation);
  };
  _pickFolder = [](QWidget* p) { return pickFolder(p, QStringLiteral("مسیر ذخیره خودکار PDF")); };
  _pickBackupFolder = [](QWidget* p) { return pickFolder(p, QStringLiteral("پوشه پشتیبان خودکار")); };

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* frame = new ScreenFrame(QStringLiteral("تنظیمات فروشگاه"), this);
  outer->addWidget(frame);
  addBackButton(frame, this, [this] { emit backRequested(); });

  _pages = new QStackedWidget(frame);
  auto* loading = new QWidget(_pages);
  auto* loadingLayout = new QVBoxLayout(loading);
  auto* ring = new BusyIndicator(40, QColor(0x21, 0x96, 0xF3), 3.0, loading);
  ring->setObjectName(QStringLiteral("loadingIndicator"));
  loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
  // The order of the two pages matters: the loading page gets index 0 and is shown first, the form
  // gets index 1, which _loadInitial switches to by number.
  _pages->addWidget(loading);
  // _buildForm makes its scroll area a child of _pages, so the stack has to exist before this
  // call.
  _pages->addWidget(_buildForm());
  frame->body()->addWidget(_pages);

  // The load waits for the event loop, so the constructor returns first and the loading page is
  // already in place. With this as the context object, the call is dropped if the screen is
  // destroyed before it runs.
  QTimer::singleShot(0, this, &StoreSettingsScreen::_loadInitial);
}

QWidget* StoreSettingsScreen::_buildForm() {
  auto* scroll = new QScrollArea(_pages);
  scroll->setObjectName(QStringLiteral("settingsScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Made without a parent on purpose: scroll->setWidget at the end of the method takes ownership.
  auto* page = new QWidget();
  page->setObjectName(QStringLiteral("settingsPage"));
  auto* centre = new QHBoxLayout(page);
  centre->setContentsMargins(16, 16, 16, 16);
  auto* form = new QWidget(page);
  // The form takes the width it is offered up to this limit, and the stretches on both sides share
  // the rest. In a page 1232 wide the margins leave 1200, so the form gets 900 and each side 150.
  form->setMaximumWidth(900);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  // Kept because addSettingsCard and addAutoBackupCard insert their cards into this column after
  // the form is built.
  _formColumn = column;
  centre->addStretch(0);
  centre->addWidget(form, 1);
  centre->addStretch(0);

  // 1. logo
  auto* logoRow = new QWidget(form);
  auto* logoLayout = new QHBoxLayout(logoRow);
  logoLayout->setContentsMargins(0, 0, 0, 0);
  _logoPreview = new QLabel(logoRow);
  _logoPreview->setObjectName(QStringLiteral("logoPreview"));
  _logoPreview->setFixedSize(kPreviewSize, kPreviewSize);
  _logoPreview->setAlignment(Qt::AlignCenter);
  logoLayout->addWidget(_logoPreview);
  auto* pickLogo = new QPushButton(makeIcon(IconKind::Image, Qt::white), QStringLiteral("انتخاب لوگو"), logoRow);
  pickLogo->setObjectName(QStringLiteral("pickLogoButton"));
  connect(pickLogo, &QPushButton::clicked, this, &StoreSettingsScreen::_pickLogo);
  logoLayout->addWidget(pickLogo);
  logoLayout->addStretch(1);
  column->addWidget(_section(QStringLiteral("لوگوی فروشگاه"), int(IconKind::Image), {logoRow}, QStringLiteral("logoSection")));

  // 2.-4. the store, its contacts and the PDF folder
  auto* pickDirButton = new QPushButton(makeIcon(IconKind::FolderOpen, QColor(0x19, 0x76, 0xD2)), QString(), form);
  pickDirButton->setObjectName(QStringLiteral("pickPdfDirButton"));
  pickDirButton->setToolTip(QStringLiteral("انتخاب پوشه"));
  pickDirButton->setProperty("variant", "outlined");
  connect(pickDirButton, &QPushButton::clicked, this, &StoreSettingsScreen::_pickInvoicePdfDir);
  // One FieldForm holds the rows of three cards. The group of a row decides its card: rows 0 to 2
  // go to "store", 3 to 5 to "contact" and 6 to "pdf". Validation in _save therefore covers all
  // three cards with one call.
  std::vector<FieldRow> rows(7);
  rows[0] = {.caption = QStringLiteral("نام فروشگاه *"), .name = QStringLiteral("storeNameField"),
             .errorName = QStringLiteral("storeNameError"), .group = QStringLiteral("store"),
             .icon = makeIcon(IconKind::Store)};
  // Returns the error text, or an empty text when the field is valid. The cast to QLineEdit relies
  // on this row keeping the default field kind; changing the kind means changing the cast. A name
  // of spaces counts as empty, which matches the trimming in _runSave.
  rows[0].check = [](QWidget* field) {
    return static_cast<QLineEdit*>(field)->text().trimmed().isEmpty() ? QStringLiteral("نام فروشگاه الزامی است")
                                                                       : QString();
  };
  rows[1] = {.caption = QStringLiteral("نام مدیر"), .name = QStringLiteral("managerNameField"),
             .group = QStringLiteral("store"), .beside = true, .icon = makeIcon(IconKind::Person)};
  rows[2] = {.caption = QStringLiteral("آدرس فروشگاه"), .name = QStringLiteral("addressField"), .kind = FieldKind::Text,
             .group = QStringLiteral("store")};
  rows[3] = {.caption = QStringLiteral("تلفن ثابت"), .name = QStringLiteral("phoneField"), .group = QStringLiteral("contact"),
             .icon = makeIcon(IconKind::Phone)};
  rows[4] = {.caption = QStringLiteral("موبایل"), .name = QStringLiteral("mobileField"), .group = QStringLiteral("contact"),
             .beside = true, .icon = makeIcon(IconKind::Phone)};
  rows[5] = {.caption = QStringLiteral("ایمیل"), .name = QStringLiteral("emailField"), .group = QStringLiteral("contact"),
             .icon = makeIcon(IconKind::Email)};
  // The folder is chosen with its button, never typed: Tab goes to the button.
  rows[6] = {.caption = QStringLiteral("مسیر ذخیره خودکار PDF"), .name = QStringLiteral("pdfDirField"),
             .group = QStringLiteral("pdf"), .tabStop = false, .icon = makeIcon(IconKind::Pdf), .trailing = pickDirButton};
  _form = new FieldForm(std::move(rows), form);
  // The fields are looked up by the names given in the rows above, so a renamed row has to be
  // renamed here as well. The pointers are kept for loading and saving.
  _name = _form->edit(QStringLiteral("storeNameField"));
  _manager = _form->edit(QStringLiteral("managerNameField"));
  _address = _form->field<QPlainTextEdit>(QStringLiteral("addressField"));
  _phone = _form->edit(QStringLiteral("phoneField"));
  _mobile = _form->edit(QStringLiteral("mobileField"));
  _email = _form->edit(QStringLiteral("emailField"));
  _pdfDir = _form->edit(QStringLiteral("pdfDirField"));
  // Read-only for the user, but setText still works, which is how the load and the folder button
  // fill it.
  _pdfDir->setReadOnly(true);
  column->addWidget(_section(QStringLiteral("اطلاعات فروشگاه"), int(IconKind::Store), {}, QStringLiteral("storeSection"), _form,
                             QStringLiteral("store")));
  column->addWidget(_section(QStringLiteral("اطلاعات تماس"), int(IconKind::Phone), {}, QStringLiteral("contactSection"), _form,
                             QStringLiteral("contact")));
  column->addWidget(_section(QStringLiteral("تنظیمات PDF"), int(IconKind::Pdf), {}, QStringLiteral("pdfSection"), _form,
                             QStringLiteral("pdf")));
  column->addWidget(_section(QStringLiteral("هشدار موجودی"), int(IconKind::Box),
                             {new LowStockSettingRow(_lowStock, _provider.auth(), form)},
                             QStringLiteral("lowStockSection")));
  column->addWidget(_section(QStringLiteral("کد ترازو"), int(IconKind::Cart), {new ScaleCodeSettingCard(_provider.auth(), form)},
                             QStringLiteral("scaleCodeSection")));
  // This card exists only when a range of in-store codes was given, since the row takes it by
  // reference.
  if (_inStoreCodes) column->addWidget(_section(QStringLiteral("کدهای داخلی کالا"), int(IconKind::Box),
                                                {new InStoreCodeSettingRow(*_inStoreCodes, _provider.auth(), form)},
                                                QStringLiteral("inStoreCodeSection")));

  // 5. save
  _saveButton = new QPushButton(makeIcon(IconKind::Save, Qt::white), QStringLiteral("ذخیره تنظیمات"), form);
  _saveButton->setObjectName(QStringLiteral("saveButton"));
  _saveButton->setFixedHeight(50);
    // icon beside the text
  auto* saveLayout = new QHBoxLayout(_saveButton);
  saveLayout->setContentsMargins(0, 0, 0, 0);
  _saveBusy = new BusyIndicator(22, Qt::white, 2.0, _saveButton);
  _saveBusy->setVisible(false);
  saveLayout->addWidget(_saveBusy, 0, Qt::AlignCenter);
  connect(_saveButton, &QPushButton::clicked, this, &StoreSettingsScreen::_save);
  column->addWidget(_saveButton);
  column->addStretch(1);

  // Enter in the store name saves too. This path does not go through the button, so disabling the
  // button does not stop it; the check at the top of _save does.
  connect(_name, &QLineEdit::returnPressed, this, &StoreSettingsScreen::_save);
  _form->chainTabOrder();
  // Runs after the form has chained its own fields, so that Tab goes from the folder button on to
  // the save button.
  setTabOrder(pickDirButton, _saveButton);

  scroll->setWidget(page);
  return scroll;
}

// Builds one titled card and returns it without a parent; the caller's layout takes it over. A
// null entry in children marks where the field rows go. For {notice, null, note, button} the card
// shows the notice, the rows, the note and the button. Without a null entry the rows come first.
QWidget* StoreSettingsScreen::_section(const QString& title, int icon, const QList<QWidget*>& children, const QString& name,
                                       FieldForm* fields, const QString& group) {
  auto* card = new QFrame();
  // The object name is shared by the cards: the style sheet draws them through it, and
  // addSettingsCard recognises them by it. The card's own name goes into the "section" property
  // instead.
  card->setObjectName(QStringLiteral("card"));
  card->setProperty("section", name);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(20, 16, 20, 20);
  layout->setSpacing(10);
  auto* head = new QHBoxLayout();
  auto* iconLabel = new QLabel(card);
  // The icon arrives as an int and is cast back, so callers must pass the value of an IconKind.
  iconLabel->setPixmap(makeIcon(IconKind(icon), QColor(0x19, 0x76, 0xD2), 22).pixmap(22, 22));
  
  head->addWidget(iconLabel);
  auto* titleLabel = new QLabel(title, card);
  titleLabel->setProperty("role", "cardTitle");
  head->addWidget(titleLabel, 1);
  layout->addLayout(head);
  auto* divider = new QFrame(card);
  divider->setFixedHeight(1);
  divider->setProperty("role", "divider");
  layout->addWidget(divider);
  // Looked up before anything is placed, so that the rows are laid out either here or at the null
  // entry, not in both places.
  const bool placed = children.contains(nullptr);
  if (fields && !placed) fields->layOut(layout, group);
  for (QWidget* child : children) {
    if (!child) {
      if (fields) fields->layOut(layout, group);
      continue;
    }
    // The children were made under the form; from here on the card owns them.
    child->setParent(card);
    layout->addWidget(child);
  }
  return card;
}

// Fills the form and swaps it in for the loading page. An error in loading is logged and shown in
// a toast, and control still goes on to the form, so the screen does not stay on the loading page.
void StoreSettingsScreen::_loadInitial() {
  // The screen may be destroyed while the provider call or the toast runs. The guarded pointer
  // turns null then, and the method leaves before touching a member.
  QPointer<StoreSettingsScreen> self(this);
  try {
    _provider.load();
  } catch (const std::exception& e) {
    qCWarning(lcStoreSettings) << "Store settings load error:" << e.what();
    if (self) Toast::show(this, QStringLiteral("خطا در خواندن تنظیمات فروشگاه: ") + QString::fromUtf8(e.what()));
  }
  if (!self) return;
  // From here on _save accepts requests; until now it returned at once.
  _loading = false;
  if (const auto& info = _provider.info()) {
    _name->setText(info->storeName);
    _manager->setText(info->managerName.value_or(QString()));
    _address->setPlainText(info->address.value_or(QString()));
    _email->setText(info->email.value_or(QString()));
    _pdfDir->setText(info->invoicePdfDir.value_or(QString()));
    // Phone numbers are shown with Persian digits, and _runSave turns them back into English ones
    // before they are stored.
    _phone->setText(core::toPersianDigits(info->phone.value_or(QString())));
    _mobile->setText(core::toPersianDigits(info->mobile.value_or(QString())));
    _logoPath = info->logoPath;
  }
  _buildLogoPreview();
  _pages->setCurrentIndex(1);
  _form->focusFirstField();
}

// Picks one of three states: "none" without a path, "missing" when a path is set but gives no
// picture, and "picture" otherwise. The state is also put on the label as a property, where the
// style sheet and logoPreviewState read it.
void StoreSettingsScreen::_buildLogoPreview() {
  QString state = QStringLiteral("none");
  QPixmap picture;
  if (_logoPath && !_logoPath->isEmpty()) {
    // The device pixel ratio is passed along so that the picture can be made for the real
    // resolution of the display.
    picture = croppedPicture(*_logoPath, QSize(kPreviewSize, kPreviewSize), 12, devicePixelRatioF());
    state = picture.isNull() ? QStringLiteral("missing") : QStringLiteral("picture");
  }
  if (state == QLatin1String("none")) {
    _logoPreview->setPixmap(makeIcon(IconKind::Store, QColor(0x9E, 0x9E, 0x9E), 40).pixmap(40, 40));
  } else if (state == QLatin1String("missing")) {
    _logoPreview->setPixmap(makeIcon(IconKind::BrokenImage, QColor(0xD3, 0x2F, 0x2F), 40).pixmap(40, 40));
  } else {
    _logoPreview->setPixmap(picture);
  }
  _logoPreview->setProperty("previewState", state);
  // Qt does not apply property selectors again when a dynamic property changes. Unpolishing and
  // polishing makes the previewState rules take effect.
  _logoPreview->style()->unpolish(_logoPreview);
  _logoPreview->style()->polish(_logoPreview);
}

QString StoreSettingsScreen::logoPreviewState() const { return _logoPreview->property("previewState").toString(); }

void StoreSettingsScreen::_pickLogo() {
  const QString path = _pickLogoFile(this);
  if (path.isEmpty()) return;
  // The choice changes just the preview and this member; the provider hears of it when the form is
  // saved.
  _logoPath = path;
  _buildLogoPreview();
}

void StoreSettingsScreen::_pickInvoicePdfDir() {
  const QString dir = _pickFolder(this);
  if (!dir.isEmpty()) _pdfDir->setText(dir);
}

// First half of a save: it refuses to start while a load or another save is going on, and puts the
// focus on the first field reported wrong. The write itself is left to _runSave.
void StoreSettingsScreen::_save() {
  if (_saving || _loading) return;
  if (FieldRowWidget* wrong = _form->validate()) {
    wrong->field()->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Set before the write is queued, so a second click or Enter in between finds _saving true and
  // queues nothing.
  _setSaving(true);
  // Let the saving state paint before the write runs.
  QTimer::singleShot(0, this, &StoreSettingsScreen::_runSave);
}

// Second half of a save. It ends in one of three ways: the provider refuses and gives a text to
// show, it throws, or the settings are stored. In each case the busy state is lifted first, so the
// user can try again with the fields as they were.
void StoreSettingsScreen::_runSave() {
  // Guards against the screen being closed during the save, as in _loadInitial.
  QPointer<StoreSettingsScreen> self(this);
  auto phone = textOrNull(_phone->text());
  auto mobile = textOrNull(_mobile->text());
  if (phone) phone = core::toEnglishDigits(*phone);
  if (mobile) mobile = core::toEnglishDigits(*mobile);
  QString failure;
  std::optional<QString> refusal;
  try {
    refusal = _provider.save(_name->text().trimmed(), textOrNull(_manager->text()), textOrNull(_address->toPlainText()), phone,
                   mobile, textOrNull(_email->text()), _logoPath, textOrNull(_pdfDir->text()));
  } catch (const std::exception& e) {
    qCWarning(lcStoreSettings) << "Store settings save error:" << e.what();
    failure = QString::fromUtf8(e.what());
  }
  if (!self) return;
  _setSaving(false);
  if (refusal)
    Toast::show(this, *refusal);
  else if (failure.isEmpty())
    Toast::show(this, QStringLiteral("تنظیمات فروشگاه ذخیره شد"));
  else
    Toast::show(this, QStringLiteral("خطا در ذخیره تنظیمات: ") + failure);
}

// Keeps the flag, the button and the busy ring in step. Changing _saving elsewhere would leave the
// button showing the wrong state.
void StoreSettingsScreen::_setSaving(bool saving) {
  _saving = saving;
  _saveButton->setEnabled(!saving);
  _saveButton->setText(saving ? QString() : QStringLiteral("ذخیره تنظیمات"));
  _saveButton->setIcon(saving ? QIcon() : makeIcon(IconKind::Save, Qt::white));
  _saveBusy->setVisible(saving);
}

// The save button was made under the form and stays there, so its parent is the form widget
// itself.
QWidget* StoreSettingsScreen::cardParent() const { return _saveButton->parentWidget(); }

void StoreSettingsScreen::addSettingsCard(const QString& title, int icon, const QList<QWidget*>& children,
                                          const QString& name, FieldForm* fields) {
  // After the store's own save button and the cards added before this one.
  int at = _formColumn->indexOf(_saveButton) + 1;
  // Steps over the cards already standing below the save button. The stretch at the end of the
  // column has no widget and stops the loop. With the save button at index 6 and one card at 7,
  // the new card goes in at 8, ahead of the stretch.
  while (at < _formColumn->count() && _formColumn->itemAt(at)->widget() &&
         _formColumn->itemAt(at)->widget()->objectName() == QLatin1String("card"))
    ++at;
  _formColumn->insertWidget(at, _section(title, icon, children, name, fields));
  // Done after the insertion, because Qt links tab order between widgets of the same window and
  // the card has no window of its own to share before that.
  if (fields) fields->chainTabOrder();
}

void StoreSettingsScreen::addAutoBackupCard(state::AutoBackup& autoBackup, const state::AuthProvider& auth) {
  // Both are kept as plain pointers for _saveAutoBackup and are not owned, so they must outlive
  // the screen.
  _autoBackup = &autoBackup;
  _auth = &auth;
  QWidget* form = _saveButton->parentWidget();
  // Read once while the card is built; the notice and the disabled controls below follow this
  // value.
  const bool manager = auth.isManager();

  auto* pick = new QPushButton(makeIcon(IconKind::FolderOpen, QColor(0x19, 0x76, 0xD2)), QString(), form);
  pick->setObjectName(QStringLiteral("pickAutoBackupFolderButton"));
  pick->setToolTip(QStringLiteral("انتخاب پوشه"));
  pick->setProperty("variant", "outlined");
  // Changes just the text in the field. The backup settings change when this card's own save
  // button is pressed.
  connect(pick, &QPushButton::clicked, this, [this] {
    const QString dir = _pickBackupFolder(this);
    if (!dir.isEmpty()) _backupFolder->setText(QDir::toNativeSeparators(dir));
  });
  _backupKeep = new QSpinBox(form);
  _backupKeep->setLocale(QLocale(QLocale::Persian, QLocale::Iran));  // Persian digits
  // The range has to come before the value: a spin box clamps to its current range, which is 0 to
  // 99 by default, and would cut a larger stored count.
  _backupKeep->setRange(1, state::AutoBackup::kMaxKeep);
  _backupKeep->setValue(autoBackup.keep());
  _backupKeep->setMinimumWidth(140);
  std::vector<FieldRow> rows(2);
  rows[0] = {.caption = QStringLiteral("پوشه پشتیبان خودکار"), .name = QStringLiteral("autoBackupFolderField"),
             .icon = makeIcon(IconKind::Folder), .trailing = pick};
  rows[1] = {.caption = QStringLiteral("تعداد پشتیبان‌های نگه‌داشته"), .name = QStringLiteral("autoBackupKeepField"),
             .kind = FieldKind::Custom, .widget = _backupKeep, .stretch = 0};
  auto* backupFields = new FieldForm(std::move(rows), form);
  _backupFolder = backupFields->edit(QStringLiteral("autoBackupFolderField"));
  _backupFolder->setReadOnly(true);
  // A path reads from left to right, even on this right-to-left screen.
  _backupFolder->setLayoutDirection(Qt::LeftToRight);
  _backupFolder->setText(QDir::toNativeSeparators(autoBackup.folder()));

  auto* note = new QLabel(QStringLiteral("هنگام بستن برنامه و در نخستین اجرای هر روز پشتیبان خودکار گرفته می‌شود. "
                                         "از پشتیبان‌های خودکار فقط همین تعداد آخر نگه داشته می‌شود؛ "
                                         "بکاپ‌هایی که خودتان می‌گیرید هرگز پاک نمی‌شوند."),
                          form);
  note->setWordWrap(true);
  note->setProperty("role", "muted");

  auto* save = new QPushButton(makeIcon(IconKind::Save, QColor(0x19, 0x76, 0xD2)), QStringLiteral("ذخیره تنظیمات پشتیبان"), form);
  save->setObjectName(QStringLiteral("saveAutoBackupButton"));
  save->setProperty("variant", "outlined");
  save->setMinimumHeight(40);
  connect(save, &QPushButton::clicked, this, &StoreSettingsScreen::_saveAutoBackup);
  auto* saveRow = new QWidget(form);
  auto* saveLayout = new QHBoxLayout(saveRow);
  saveLayout->setContentsMargins(0, 0, 0, 0);
  saveLayout->addWidget(save);
  saveLayout->addStretch(1);

  QList<QWidget*> children{nullptr, note, saveRow};  // the fields go in place of the null
  if (!manager) {
    auto* managerOnly = new QLabel(QStringLiteral("فقط مدیر می‌تواند تنظیمات پشتیبان خودکار را تغییر دهد."), form);
    managerOnly->setObjectName(QStringLiteral("autoBackupManagerOnly"));
    managerOnly->setProperty("role", "muted");
    // Put in front of the null entry, so the notice stands above the fields.
    children.prepend(managerOnly);
    // The folder field needs no disabling, as it is read-only for everyone.
    for (QWidget* w : {static_cast<QWidget*>(pick), static_cast<QWidget*>(_backupKeep), static_cast<QWidget*>(save)})
      w->setEnabled(false);
  }
  // After the store's own save button: this card keeps its own settings and its own button.
  _formColumn->insertWidget(_formColumn->indexOf(_saveButton) + 1,
                            _section(QStringLiteral("پشتیبان‌گیری خودکار"), int(IconKind::Backup), children,
                                     QStringLiteral("autoBackupSection"), backupFields));
  backupFields->chainTabOrder();
}

// The signed-in user is passed along with the values, and a refusal comes back as text. The method
// then returns early, leaving the fields as the user set them.
void StoreSettingsScreen::_saveAutoBackup() {
  if (!_autoBackup || !_auth) return;
  const auto refusal = _autoBackup->saveSettings(*_auth, _backupFolder->text(), _backupKeep->value());
  if (refusal) {
    Toast::show(this, *refusal);
    return;
  }
  // Shows the folder as the backup object now reports it, not the text that was sent.
  _backupFolder->setText(QDir::toNativeSeparators(_autoBackup->folder()));
  Toast::show(this, QStringLiteral("تنظیمات پشتیبان خودکار ذخیره شد"));
}

}  // namespace kalvora::ui
