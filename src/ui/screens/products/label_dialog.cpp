/*
 * Lets the user set up barcode labels for a fixed list of products and shows the first page as it
 * will print. A change of layout, copies or margins runs _refresh, which builds a one-page
 * document, renders it to PDF and draws that PDF with Poppler, so preview and paper share one
 * renderer. Printing and saving first ask LabelDocument for a refusal, then hand listfiles a
 * callback that renders the whole document from the choices as they stand. The PrintService is
 * held by reference and has to outlive the dialog.
 */
#include "ui/screens/products/label_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <poppler-qt6.h>

#include <memory>

#include "documents/pdf_output.h"
#include "print/print_error.h"
#include "ui/icons.h"
#include "ui/lists/list_file_actions.h"
#include "ui/widgets/error_text.h"
#include "ui/widgets/persian_spin_box.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcLabels, "kalvora.labels")

namespace kalvora::ui {

using documents::LabelDocument;
using documents::LabelLayout;

namespace {

constexpr int kSheetPreviewWidth = 420;
constexpr int kLabelPreviewWidth = 320;
// Upper bound of the copies field; setCopies goes through the same spin box, so 5000 ends as 1000
// and 0 as 1.
constexpr int kMaxCopies = 1000;

// The layout's name in the saved file and its message.
QString formatName(const LabelLayout& layout) {
  // Whatever is not one of the two small sizes is named A4, so a new small label kind needs its
  // own case here or its files carry the sheet's name.
  switch (layout.kind) {
    case LabelLayout::Kind::Label40x30: return QStringLiteral("۴۰×۳۰");
    case LabelLayout::Kind::Label50x25: return QStringLiteral("۵۰×۲۵");
    default: return QStringLiteral("A4");
  }
}

}  // namespace

LabelDialog::LabelDialog(std::vector<data::Product> products, PrintService& printer, QWidget* parent)
    : QDialog(parent), _products(std::move(products)), _printer(printer) {
  setObjectName(QStringLiteral("labelDialog"));
  setLayoutDirection(Qt::RightToLeft);
  setWindowTitle(QStringLiteral("چاپ برچسب بارکد"));
  auto* outer = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout();
  outer->addLayout(columns, 1);

  auto* choices = new QFormLayout();
  choices->setLabelAlignment(Qt::AlignRight);
  _layout = new QComboBox(this);
  _layout->setObjectName(QStringLiteral("labelLayoutBox"));
  // The enum value travels as the item's data and layout() casts it back, so entries can be
  // reordered or retitled without changing what they select.
  for (LabelLayout::Kind kind : LabelLayout::all()) _layout->addItem(LabelLayout::title(kind), int(kind));
  choices->addRow(QStringLiteral("چیدمان:"), _layout);
  _copies = new PersianSpinBox(this);
  _copies->setObjectName(QStringLiteral("labelCopiesField"));
  _copies->setRange(1, kMaxCopies);
  choices->addRow(QStringLiteral("تعداد از هر کالا:"), _copies);
  _sideMargin = new PersianSpinBox(this);
  _sideMargin->setObjectName(QStringLiteral("labelSideMarginField"));
  // The box counts whole millimetres, so the cast would drop a fraction in the limit.
  _sideMargin->setRange(0, int(LabelLayout::kMaxMarginMm));
  _sideMargin->setSuffix(QStringLiteral(" میلی‌متر"));
  choices->addRow(QStringLiteral("حاشیهٔ چپ و راست برگه:"), _sideMargin);
  _topMargin = new PersianSpinBox(this);
  _topMargin->setObjectName(QStringLiteral("labelTopMarginField"));
  _topMargin->setRange(0, int(LabelLayout::kMaxMarginMm));
  _topMargin->setSuffix(QStringLiteral(" میلی‌متر"));
  choices->addRow(QStringLiteral("حاشیهٔ بالا و پایین برگه:"), _topMargin);
  auto* choiceBox = new QWidget(this);
  choiceBox->setFixedWidth(420);
  auto* choiceColumn = new QVBoxLayout(choiceBox);
  choiceColumn->setContentsMargins(0, 0, 0, 0);
  choiceColumn->addLayout(choices);
  _summary = new QLabel(this);
  _summary->setObjectName(QStringLiteral("labelSummary"));
  choiceColumn->addWidget(_summary);
  // Wrapping text sits outside the form: a form row does not grow with its wrapped lines.
  _note = new QLabel(this);
  _note->setObjectName(QStringLiteral("labelNote"));
  _note->setWordWrap(true);
  _note->setProperty("role", "caption");
  // Worked out once, since the products do not change while the dialog is open; an empty note is
  // hidden and takes no room in the column.
  _note->setText(LabelDocument::withoutBarsNote(_products));
  _note->setVisible(!_note->text().isEmpty());
  choiceColumn->addWidget(_note);
  choiceColumn->addStretch(1);
  columns->addWidget(choiceBox);

  _preview = new QLabel(this);
  _preview->setObjectName(QStringLiteral("labelPreview"));
  _preview->setAlignment(Qt::AlignCenter);
  _preview->setFrameShape(QFrame::Box);
  // The proportions of A4: 420 * 297 = 124740, and / 210 gives 594. The multiplication has to come
  // first, as 297 / 210 alone is 1 in integers.
  _preview->setMinimumSize(kSheetPreviewWidth, kSheetPreviewWidth * 297 / 210);
  columns->addWidget(_preview, 1);

  auto* bar = new QHBoxLayout();
  auto* print = new QPushButton(makeIcon(IconKind::Print), QStringLiteral("چاپ"), this);
  print->setObjectName(QStringLiteral("printLabelsButton"));
  print->setToolTip(QKeySequence(QKeySequence::Print).toString(QKeySequence::NativeText));
  auto* save = new QPushButton(makeIcon(IconKind::Pdf), QStringLiteral("ذخیره PDF"), this);
  save->setObjectName(QStringLiteral("saveLabelsButton"));
  save->setToolTip(QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText));
  auto* close = new QPushButton(QStringLiteral("بستن"), this);
  close->setObjectName(QStringLiteral("closeButton"));
  for (QPushButton* b : {print, save, close}) {
    b->setAutoDefault(false);  // Enter in a number field never prints
    b->setProperty("variant", "outlined");
  }
  bar->addWidget(print);
  bar->addWidget(save);
  bar->addStretch(1);
  bar->addWidget(close);
  outer->addLayout(bar);

  connect(print, &QPushButton::clicked, this, &LabelDialog::printLabels);
  connect(save, &QPushButton::clicked, this, &LabelDialog::saveLabels);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // The shortcuts call the same slots as the buttons, so both ways meet the same refusal check.
  connect(new QShortcut(QKeySequence::Print, this), &QShortcut::activated, this, &LabelDialog::printLabels);
  connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, &LabelDialog::saveLabels);
  // Connected only after items and ranges are in place: setRange(1, ...) moves a spin box from 0
  // to 1 and would otherwise run _refresh before _summary and _preview exist. The call at the end
  // of the constructor draws the first preview instead.
  connect(_layout, &QComboBox::currentIndexChanged, this, &LabelDialog::_refresh);
  for (QSpinBox* spin : {_copies, _sideMargin, _topMargin}) {
    connect(spin, &QSpinBox::valueChanged, this, &LabelDialog::_refresh);
  }
  setTabOrder(_layout, _copies);
  setTabOrder(_copies, _sideMargin);
  setTabOrder(_sideMargin, _topMargin);
  setTabOrder(_topMargin, print);
  setTabOrder(print, save);
  setTabOrder(save, close);
  _layout->setFocus();
  _refresh();
}

LabelLayout LabelDialog::layout() const {
  // The margins are passed on even for a label printer, where their boxes are disabled but keep
  // their numbers; whether they count is up to the layout's kind.
  return {LabelLayout::Kind(_layout->currentData().toInt()), double(_sideMargin->value()), double(_topMargin->value())};
}

int LabelDialog::copies() const { return _copies->value(); }

void LabelDialog::setCopies(int copies) { _copies->setValue(copies); }

print::Document LabelDialog::document() const {
  return LabelDocument::build(LabelDocument::entries(_products, copies()), layout());
}

// The first page as it prints: drawn from the PDF itself.
void LabelDialog::_refresh() {
  const LabelLayout chosen = layout();
  // Disabling leaves the values alone, so a switch to a label printer and back to the sheet finds
  // the margins as they were.
  _sideMargin->setEnabled(chosen.isSheet());
  _topMargin->setEnabled(chosen.isSheet());
  _summary->setText(LabelDocument::summary(_products.size(), copies(), chosen));
  try {
    // The third argument limits the entries to one page, so a preview at 1000 copies costs no more
    // than one full page; document() leaves it out and gets them all.
    const auto firstPage = LabelDocument::entries(_products, copies(), std::size_t(chosen.perPage()));
    const QByteArray pdf = documents::renderPdf(LabelDocument::build(firstPage, chosen));
    const std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf);
    // Thrown to reach the catch below, so a PDF that cannot be read back is reported in the same
    // place as one that could not be built.
    if (!doc || doc->numPages() < 1) throw print::PrintError(QStringLiteral("the label PDF cannot be read back"));
    doc->setRenderHint(Poppler::Document::Antialiasing);
    doc->setRenderHint(Poppler::Document::TextAntialiasing);
    // Declared after doc and therefore released before it, so the page does not outlast its
    // document.
    const std::unique_ptr<Poppler::Page> page(doc->page(0));
    const int shown = chosen.isSheet() ? kSheetPreviewWidth : kLabelPreviewWidth;
    const qreal ratio = devicePixelRatioF();
    // Page sizes are in points, 72 to the inch: an A4 page about 595 points wide shown at 420
    // pixels needs 420 * 72 / 595, about 51 dpi.
    const double dpi = shown * 72.0 / page->pageSizeF().width();
    // Rendered in physical pixels and then marked with the ratio: at a ratio of 2 the sheet is
    // about 840 pixels wide but still takes 420 on screen, and stays sharp.
    QImage image = page->renderToImage(dpi * ratio, dpi * ratio);
    image.setDevicePixelRatio(ratio);
    _preview->setPixmap(QPixmap::fromImage(image));
  } catch (...) {
    // Takes no argument, so it is called inside the handler, while the exception is still the
    // current one.
    const QString text = currentErrorText();
    qCWarning(lcLabels) << "Label preview error:" << text;
    // A QLabel holds either text or a pixmap: the message replaces the old preview, and the next
    // successful _refresh replaces the message.
    _preview->setText(QStringLiteral("خطا در ساخت پیش‌نمایش: ") + text);
  }
}

void LabelDialog::printLabels() {
  // A refusal carries its own text for the toast and ends the call before a full document is
  // built.
  if (const auto refused = LabelDocument::refusal(_products.size(), copies())) {
    Toast::show(this, *refused);
    return;
  }
  listfiles::printPdf(this, _printer, [this] { return documents::renderPdf(document()); });
}

void LabelDialog::saveLabels() {
  if (const auto refused = LabelDocument::refusal(_products.size(), copies())) {
    Toast::show(this, *refused);
    return;
  }
  // The callback reads the controls through document() when it runs. _reportsFolder stays empty
  // unless the opener has called setReportsFolder.
  listfiles::savePdf(this, _printer, [this] { return documents::renderPdf(document()); },
                     QStringLiteral("product_labels.pdf"), QStringLiteral("product_labels_"), formatName(layout()),
                     _reportsFolder);
}

}  // namespace kalvora::ui
