/*
 * Builds the form for one product, fills it from the row being edited or with defaults, and writes
 * it back through ProductProvider. save() works in stages: the form's own checks, the number
 * fields, the duplicate lookup, then a queued _runSave that stores the row and emits saved before
 * backRequested. A refusal on the way leaves the typed values in place. The picture is held apart
 * from the fields as a path in _imagePath, and _showPicture redraws it when the path or the size
 * of its square changes. The provider and the code generator are borrowed and have to outlive the
 * screen.
 */
#include "ui/forms/amount_field.h"
#include "ui/forms/field_form.h"
#include "ui/forms/number_field.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/screens/products/product_edit_screen.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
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
#include "state/in_store_codes.h"
#include "state/product_provider.h"
#include "ui/icons.h"
#include "ui/lists/list_file_actions.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcProductEdit, "kalvora.products")

namespace kalvora::ui {

namespace {
// Bounds of the square that _fitPicture picks, in pixels; the panel starts at the largest.
constexpr int kLargestPicture = 600;
constexpr int kSmallestPicture = 240;
}  // namespace

using data::Product;

ProductEditScreen::ProductEditScreen(state::ProductProvider& products, std::optional<Product> product, QWidget* parent,
                                     const state::InStoreCodes* inStoreCodes)
    : FormScreen(QStringLiteral("productEditScreen"),
                 product ? QStringLiteral("ویرایش کالا") : QStringLiteral("کالای جدید"), parent),
      _products(products),
      _product(std::move(product)),
      _inStoreCodes(inStoreCodes),
      _pickImage([](QWidget* parent) {
        return pickOpenFile(parent, QStringLiteral("انتخاب تصویر کالا"),
                                            QStringLiteral("تصویر (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"),
                            QStandardPaths::PicturesLocation);
      }) {
  ScreenFrame* frame = this->frame();

  auto* scroll = new QScrollArea(frame);
  scroll->setObjectName(QStringLiteral("editorScroll"));
  // Lets the page follow the width of the scroll area, so the form and the picture share the room
  // there is.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  frame->body()->addWidget(scroll);
  auto* page = new QWidget(scroll);
  page->setObjectName(QStringLiteral("editorPage"));
  scroll->setWidget(page);
  auto* columns = new QHBoxLayout(page);
  columns->setContentsMargins(24, 20, 24, 20);
  columns->setSpacing(24);

  auto* formBox = new QWidget(page);
  formBox->setMaximumWidth(840);
  auto* form = new QVBoxLayout(formBox);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(6);
  _fileName = new QLabel(formBox);
  _fileName->setObjectName(QStringLiteral("pictureFileName"));
  _fileName->setProperty("role", "caption");
  form->addWidget(_fileName);
  // The names given to the rows are also keys: _form->edit() finds each line edit by the same
  // string further down, so a rename has to be made in both places.
  std::vector<FieldRow> rows(6);
  rows[0] = {.caption = QStringLiteral("نام کالا *"), .name = QStringLiteral("nameField"),
             .errorName = QStringLiteral("nameError"), .clearErrorOnEdit = true};
  // The cast holds only while this row is a plain line edit. An empty result means the field is
  // right; text is the error to show. A name of blanks alone counts as empty.
  rows[0].check = [](QWidget* field) {
    return static_cast<QLineEdit*>(field)->text().trimmed().isEmpty() ? QStringLiteral("نام کالا الزامی است.")
                                                                       : QString();
  };
  rows[1] = {.caption = QStringLiteral("کد / بارکد"), .name = QStringLiteral("codeField")};
  QPushButton* generateCode = nullptr;
  // Without a generator the row has no button and generateCode stays null, which also skips the
  // connections made for it below.
  if (_inStoreCodes) {
    generateCode = new QPushButton(QStringLiteral("ساخت کد"), formBox);
    generateCode->setObjectName(QStringLiteral("generateCodeButton"));
    generateCode->setProperty("variant", "outlined");
    generateCode->setToolTip(QStringLiteral("یک بارکد داخلی آزاد برای کالایی که کد ندارد"));
    generateCode->setAutoDefault(false);
    rows[1].trailing = generateCode;
  }
  rows[2] = {.caption = QStringLiteral("واحد کالا (مثلاً کیلوگرم، لیتر)"), .name = QStringLiteral("unitField")};
  rows[3] = {.caption = QStringLiteral("قیمت خرید (ریال)"), .name = QStringLiteral("buyPriceField"), .kind = FieldKind::Amount};
  rows[4] = {.caption = QStringLiteral("قیمت فروش (ریال)"), .name = QStringLiteral("sellPriceField"),
             .kind = FieldKind::Amount};
  rows[5] = {.caption = QStringLiteral("موجودی"), .name = QStringLiteral("stockField"), .kind = FieldKind::Number,
             .number = NumberKind::Stock};
  // The rows are moved away here, so captions, checks and the trailing button have to be set
  // before this point.
  _form = new FieldForm(std::move(rows), formBox);
  _form->layOut(form);
  _name = _form->edit(QStringLiteral("nameField"));
  _code = _form->edit(QStringLiteral("codeField"));
  _unit = _form->edit(QStringLiteral("unitField"));
  _buyPrice = _form->edit(QStringLiteral("buyPriceField"));
  _sellPrice = _form->edit(QStringLiteral("sellPriceField"));
  _stock = _form->edit(QStringLiteral("stockField"));
  setFirstField(_form->firstField());
  form->addSpacing(12);
  auto* saveButton = makeSaveButton(_product ? QStringLiteral("ذخیره تغییرات") : QStringLiteral("ثبت کالا"), formBox);
  saveButton->setFixedWidth(160);
  // AlignAbsolute keeps the button on the right-hand side even where a right-to-left layout would
  // mirror the alignment.
  form->addWidget(saveButton, 0, Qt::AlignRight | Qt::AlignAbsolute);
  form->addStretch(1);
  columns->addWidget(formBox, 1, Qt::AlignTop);

  auto* picturePanel = new QVBoxLayout();
  _picture = new QLabel(page);
  _picture->setObjectName(QStringLiteral("picturePanel"));
  _picture->setFixedSize(kLargestPicture, kLargestPicture);
  _picture->setAlignment(Qt::AlignCenter);
  picturePanel->addWidget(_picture);
  auto* choose = new QPushButton(QStringLiteral("انتخاب تصویر کالا"), page);
  choose->setObjectName(QStringLiteral("chooseImageButton"));
  choose->setProperty("variant", "outlined");
  picturePanel->addWidget(choose, 0, Qt::AlignCenter);
  picturePanel->addStretch(1);
  columns->addLayout(picturePanel);

  if (_product) {
    _name->setText(_product->name);
    // No code shows as an empty field, and save() turns an empty field back into no code.
    _code->setText(_product->code.value_or(QString()));
    _unit->setText(_product->unit.isEmpty() ? QStringLiteral("عدد") : _product->unit);
    // Prices enter their fields as whole rials, 1250.75 as 1250, while the stock quantity below is
    // passed with its fraction.
    setNumberField(_buyPrice, std::trunc(_product->buyPrice));
    setNumberField(_sellPrice, std::trunc(_product->sellPrice));
    setNumberField(_stock, _product->stockQty);
    _imagePath = _product->imagePath;
  } else {
    _unit->setText(QStringLiteral("عدد"));
  }
  _showPicture();

  connect(choose, &QPushButton::clicked, this, &ProductEditScreen::_chooseImage);
  if (generateCode) {
    // A code once there is kept: the button only fills an empty field.
    const auto follow = [this, generateCode] { generateCode->setEnabled(_code->text().trimmed().isEmpty()); };
    connect(_code, &QLineEdit::textChanged, generateCode, follow);
    // Run once by hand, because the code's text was set before textChanged was connected.
    follow();
    connect(generateCode, &QPushButton::clicked, this, &ProductEditScreen::_generateCode);
  }
  // Enter moves to the next field (past the buttons between them); in the last one it saves.
  std::vector<QLineEdit*> order;
  for (QWidget* w : _form->tabChain())
    if (auto* edit = qobject_cast<QLineEdit*>(w)) order.push_back(edit);
  for (std::size_t i = 0; i < order.size(); ++i) {
    QWidget* next = i + 1 < order.size() ? order[i + 1] : nullptr;
    connect(order[i], &QLineEdit::returnPressed, this, [this, next] {
      if (next) next->setFocus(Qt::TabFocusReason);
      else save();
    });
  }
  // Focus given to the screen as a whole goes to the name field.
  setFocusProxy(_name);
}

// Shows one of three things for _imagePath: a grey icon when there is no path, a sentence when the
// file cannot be read, or the picture scaled to the label. The scaling uses the label's size of
// the moment, so a resize has to be followed by another call.
void ProductEditScreen::_showPicture() {
  const QString path = _imagePath.value_or(QString());
  _fileName->setText(QFileInfo(path).fileName());
  _fileName->setVisible(!path.isEmpty());
  if (path.isEmpty()) {
    _picture->setPixmap(makeIcon(IconKind::Image, QColor(0x9E, 0x9E, 0x9E), 160).pixmap(160, 160));
    return;
  }
  QImageReader reader(path);
  // Applies the orientation stored in the file, so a photo taken with the camera turned is shown
  // upright.
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) {
    _picture->setPixmap({});
    _picture->setText(QStringLiteral("تصویر نمایش داده نشد."));
    return;
  }
  // The picture fits a box ten pixels smaller than the label: at 600 a 1200 by 800 image becomes
  // 590 by 393. Small images are enlarged in the same way.
  _picture->setPixmap(
      QPixmap::fromImage(image.scaled(_picture->size() - QSize(10, 10), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void ProductEditScreen::resizeEvent(QResizeEvent* event) {
  FormScreen::resizeEvent(event);
  _fitPicture();
}

void ProductEditScreen::_fitPicture() {
  // Room under the title bar less the page's margins and the button under the picture.
  const int tall = height() - 56 - 40 - 64;
  // Two fifths of the width. At 1280 by 800, tall is 800 - 160 = 640 and wide is 512, so the
  // square gets 512; at a height of 380, tall is 220 and the lower bound lifts it to 240.
  const int wide = width() * 2 / 5;
  const int side = qBound(kSmallestPicture, qMin(tall, wide), kLargestPicture);
  // _showPicture reads the file from disk again each time, so a resize that leaves the side
  // unchanged, as on a large window already at 600, stops here.
  if (_picture->width() == side) return;
  _picture->setFixedSize(side, side);
  _showPicture();
}

void ProductEditScreen::_chooseImage() {
  const QString path = _pickImage(this);
  // An empty path means nothing was chosen, and the earlier picture stays.
  if (path.isEmpty()) return;
  // Only the path is remembered here; it reaches the product when save() copies it into the
  // values.
  _imagePath = path;
  _showPicture();
}

void ProductEditScreen::save() {
  // Gives back a row that failed its check, or null when the form is in order.
  if (FieldRowWidget* wrong = _form->validate()) {
    wrong->field()->setFocus(Qt::OtherFocusReason);
    return;
  }
  const QString name = _name->text().trimmed();
  Product values;
  values.name = name;
  const QString code = _code->text().trimmed();
  // Digits are stored in English form, so ۱۲۳ is compared and saved as 123. A blank code stays
  // unset instead of becoming an empty string.
  if (!code.isEmpty()) values.code = core::toEnglishDigits(code);
  const QString unit = _unit->text().trimmed();
  values.unit = unit.isEmpty() ? QStringLiteral("عدد") : unit;
  // The three fields are tested before a value is taken from them, in the order they stand on the
  // form, so the focus lands on the first one that cannot be read.
  for (QLineEdit* e : {_buyPrice, _sellPrice, _stock}) {
    const core::TypedNumber n = readNumberField(e);
    if (!n.ok()) {
      Toast::show(this, n.refusal);
      e->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  values.buyPrice = numberFieldValue(_buyPrice);
  values.sellPrice = numberFieldValue(_sellPrice);
  values.stockQty = numberFieldValue(_stock);
  values.imagePath = _imagePath;

  try {
    // The row's own id goes into the lookup so that an edited product is not reported as a
    // duplicate of itself; a new product has no id to leave out.
    const std::optional<qint64> self = _product ? std::optional<qint64>(_product->id) : std::nullopt;
    if (!_products.findDuplicates(values.name, values.code, self).empty()) {
      Toast::show(this, QStringLiteral("کالایی با همین نام یا کد/بارکد قبلاً ثبت شده است."));
      return;
    }
  } catch (const data::DataError& e) {
    // A lookup that fails ends the save too, so nothing is stored without the duplicate check
    // having run.
    Toast::show(this, QStringLiteral("خطا در بررسی تکراری بودن کالا: ") + e.text());
    return;
  }
  // Busy from here until _runSave clears it, after success or after a data error.
  setBusy(true);
  // The busy button paints before the statement runs.
  QTimer::singleShot(0, this, [this, values] { _runSave(values); });
}

void ProductEditScreen::_runSave(const Product& values) {
  try {
    // An id changes that row and nullopt creates one. The values are given by position, so their
    // order has to match the type saveProduct takes.
    const qint64 id = _products.saveProduct(_product ? std::optional<qint64>(_product->id) : std::nullopt,
                                            {values.name, values.code, values.unit, values.buyPrice, values.sellPrice,
                                             values.stockQty, values.imagePath});
    // A slot connected to saved or backRequested may delete the screen. The guarded pointer is
    // then null, and neither the next signal nor setBusy touches a dead object.
    QPointer<ProductEditScreen> self(this);
    emit saved(id);
    if (self) emit backRequested();
    if (self) setBusy(false);
  } catch (const data::DataError& e) {
    // What the user typed stays; the reason shows at the bottom of the window.
    qCWarning(lcProductEdit) << "Product save error:" << e.what();
    // The button is freed before the message shows, so the user can correct the form and try
    // again.
    setBusy(false);
    Toast::show(this, QStringLiteral("ذخیره کالا انجام نشد: ") + e.text());
  }
}

void ProductEditScreen::_generateCode() {
  // Repeats the button's own rule inside the slot: without a generator, or with a code already
  // typed, nothing happens.
  if (!_inStoreCodes || !_code->text().trimmed().isEmpty()) return;
  state::InStoreCodes::Generated generated;
  try {
    generated = _inStoreCodes->next(_products.database());
  } catch (const data::DataError& e) {
    qCWarning(lcProductEdit) << "In-store code read error:" << e.what();
    Toast::show(this, QStringLiteral("خطا در ساخت کد: ") + e.text());
    return;
  }
  // A refusal is an answer and not an error: the database was read, but no code is offered, and
  // the text says why.
  if (generated.refusal) {
    Toast::show(this, *generated.refusal);
    return;
  }
  // Setting the text also disables the button through textChanged. The code is only in the field
  // so far and goes through the duplicate check in save() like a typed one.
  _code->setText(generated.code);
  _code->setFocus(Qt::OtherFocusReason);
  Toast::show(this, QStringLiteral("کد داخلی ساخته شد؛ با ثبت کالا ذخیره می‌شود."));
}

}  // namespace kalvora::ui
