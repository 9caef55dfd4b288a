/*
 * Shows an invoice as rendered PDF pages in a dialog and prints or saves it on A4, A5 or, where
 * offered, an 80 mm receipt. Preview, print and save all get their bytes from buildPdf, each with
 * a fresh render. The invoice is fixed when the dialog is made, but the store's details are read
 * from the database for each render. Failures are caught in the method that hits them, logged, and
 * shown as a label in the preview or as a toast. showStored is the way in when only the id of a
 * stored invoice is known.
 */
#include "ui/screens/invoices/invoice_preview_dialog.h"

#include "ui/widgets/error_text.h"
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <poppler-qt6.h>

#include "data/database_error.h"
#include "documents/invoice_receipt_document.h"
#include "documents/pdf_output.h"
#include "ledger/invoice_kind.h"
#include "ledger/ledger_reads.h"
#include "ledger/posting_error.h"
#include "print/pdf_files.h"
#include "print/print_error.h"
#include "state/store_info_provider.h"
#include "ui/icons.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcInvoicePreview, "kalvora.invoices")

namespace kalvora::ui {

using documents::InvoiceDocument;
using documents::InvoiceReceiptDocument;
using Paper = InvoicePreviewDialog::Paper;

namespace {

// Used both as the dialog's preferred width and as the base for page size: pages are drawn 60
// narrower, at 890, to leave room for margins and the scroll bar.
constexpr int kPreviewWidth = 950;
// The receipt is shown about as wide as it is held, not blown up to the dialog's width.
constexpr int kReceiptPreviewWidth = 420;

// Takes no argument, so it is called only inside catch blocks, while the exception is still the
// current one.
QString errorText() { return currentErrorText(); }

bool isPurchase(const QString& type) { return ledger::invoiceKindOf(type) == ledger::InvoiceKind::Purchase; }

// The paper's name in messages: "A4", "A5", "۸۰ میلی‌متری"; in the log, Latin.
QString paperText(Paper paper) {
  // There is no default case, so compilers can warn when a new Paper value is not handled. The
  // return after the switch covers a value outside the enum.
  switch (paper) {
    case Paper::A4: return QStringLiteral("A4");
    case Paper::A5: return QStringLiteral("A5");
    case Paper::Roll80: return QStringLiteral("۸۰ میلی\u200cمتری");
  }
  return {};
}
// Only the roll has a Persian name; the two page sizes are Latin already and are reused.
QString paperLogText(Paper paper) { return paper == Paper::Roll80 ? QStringLiteral("80mm") : paperText(paper); }

}  // namespace

InvoicePreviewDialog::InvoicePreviewDialog(data::AppDatabase& db, PrintService& printer,
                                           documents::InvoicePrintout invoice, QWidget* parent)
    : QDialog(parent), _db(db), _printer(printer), _invoice(std::move(invoice)) {
  setObjectName(QStringLiteral("invoicePreviewDialog"));
  setLayoutDirection(Qt::RightToLeft);
  setWindowTitle(isPurchase(_invoice.type) ? QStringLiteral("پیش\u200cنمایش فاکتور خرید")
                                                            : QStringLiteral("پیش\u200cنمایش فاکتور"));
  // As tall as the page wants, within the screen it opens on (a 768-line display with a panel).
  const QScreen* shown = parent ? parent->screen() : screen();
  // With 1366 x 728 available, the room is 1342 x 680 and the dialog opens at 950 x 680. The
  // margin taken off leaves space for the window frame.
  const QSize room = shown ? shown->availableGeometry().size() - QSize(24, 48) : QSize(kPreviewWidth, 760);
  resize(QSize(kPreviewWidth, 760).boundedTo(room));
  auto* outer = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("previewPages"));
  // The page labels are added after setWidget and replaced on each switch, so the scroll area has
  // to resize its content widget itself.
  scroll->setWidgetResizable(true);
  auto* pages = new QWidget(scroll);
  _pages = new QVBoxLayout(pages);
  _pages->setSpacing(12);
  _pages->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll->setWidget(pages);
  outer->addWidget(scroll, 1);

  auto* bar = new QHBoxLayout();
  bar->setSpacing(8);
  // The receipt's buttons get a row of their own above the page sizes', so the dialog keeps
  // its width.
  auto* rollBar = new QHBoxLayout();
  rollBar->setSpacing(8);
  // Decides on the whole roll row: both roll buttons and the switch below exist only for invoice
  // types that have a receipt.
  const bool receipt = InvoiceReceiptDocument::offeredFor(_invoice.type);
  const struct {
    const char* name;
    QString text;
    IconKind icon;
    Paper paper;
    bool save;
  } buttons[] = {
      {"saveA4Button", QStringLiteral("ذخیره PDF A4"), IconKind::Pdf, Paper::A4, true},
      {"saveA5Button", QStringLiteral("ذخیره PDF A5"), IconKind::Pdf, Paper::A5, true},
      {"saveRollButton", QStringLiteral("ذخیره PDF ۸۰ میلی\u200cمتری"), IconKind::Pdf, Paper::Roll80, true},
      {"printA4Button", QStringLiteral("چاپ A4"), IconKind::Print, Paper::A4, false},
      {"printA5Button", QStringLiteral("چاپ A5"), IconKind::Print, Paper::A5, false},
      {"printRollButton", QStringLiteral("چاپ ۸۰ میلی\u200cمتری"), IconKind::Receipt, Paper::Roll80, false},
  };
  for (const auto& b : buttons) {
    if (b.paper == Paper::Roll80 && !receipt) continue;
    auto* button = new QPushButton(makeIcon(b.icon), b.text, this);
    button->setObjectName(QLatin1String(b.name));
    button->setProperty("variant", "outlined");
    // Buttons in a QDialog are auto-default, so Enter could start a save or a print. This is
    // turned off for each button in the dialog.
    button->setAutoDefault(false);
    // Copied because the table is local to the constructor, while the click handlers run long
    // after it has returned.
    const Paper paper = b.paper;
    if (b.save) connect(button, &QPushButton::clicked, this, [this, paper] { savePdf(paper); });
    else connect(button, &QPushButton::clicked, this, [this, paper] { printInvoice(paper); });
    (paper == Paper::Roll80 ? rollBar : bar)->addWidget(button);
  }
  if (receipt) {
    // The shown pages switch between the invoice and the receipt; what prints is unchanged.
    auto* show = new QPushButton(QStringLiteral("نمایش رسید ۸۰ میلی\u200cمتری"), this);
    show->setObjectName(QStringLiteral("showRollButton"));
    show->setProperty("variant", "outlined");
    show->setCheckable(true);
    show->setAutoDefault(false);
    connect(show, &QPushButton::toggled, this, [this, show](bool roll) {
      // The text names what the next click will show, not what is on screen now.
      show->setText(roll ? QStringLiteral("نمایش فاکتور A4") : QStringLiteral("نمایش رسید ۸۰ میلی\u200cمتری"));
      _showPages(roll ? Paper::Roll80 : Paper::A4);
    });
    rollBar->addWidget(show);
    rollBar->addStretch(1);
    outer->addLayout(rollBar);
  } else {
    // The row was made without a parent and never joined a layout, so nothing else would free it.
    delete rollBar;
  }
  bar->addStretch(1);
  auto* close = new QPushButton(QStringLiteral("بستن"), this);
  close->setObjectName(QStringLiteral("closeButton"));
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  bar->addWidget(close);
  outer->addLayout(bar);
  // The first preview is made during construction, once _pages exists. If it fails, the error
  // appears as a label and the dialog still opens.
  _showPages(Paper::A4);
}

InvoicePreviewDialog::~InvoicePreviewDialog() = default;

// Errors are not handled here: each caller has its own try block and message. A missing store
// record is passed on as an empty optional.
QByteArray InvoicePreviewDialog::buildPdf(Paper paper) {
  const std::optional<data::StoreInfo> store = state::StoreInfoProvider::readFirst(_db);
  const QByteArray logo = InvoiceDocument::readLogo(store);
  const print::PdfRenderer renderer = documents::pdfRenderer();
  switch (paper) {
    case Paper::Roll80: return renderer.render(InvoiceReceiptDocument::build(_invoice, store, logo));
    case Paper::A5: return renderer.render(InvoiceDocument::build(_invoice, store, logo, print::PageFormat::a5()));
    // A4 leaves the switch for the return below, so the function has a result on each path.
    case Paper::A4: break;
  }
  return renderer.render(InvoiceDocument::build(_invoice, store, logo, print::PageFormat::a4()));
}

// The preview shows the pages themselves, so what is seen is what prints.
void InvoicePreviewDialog::_showPages(Paper paper) {
  // takeAt hands the layout item over without deleting it or its widget, so both are freed here.
  // It returns null once the layout is empty, which ends the loop.
  while (QLayoutItem* item = _pages->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  try {
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(buildPdf(paper));
    // Poppler returns null for data it cannot read. Throwing sends this case through the same
    // catch block as a failed render.
    if (!pdf) throw print::PrintError(QStringLiteral("the invoice PDF cannot be read back"));
    pdf->setRenderHint(Poppler::Document::Antialiasing);
    pdf->setRenderHint(Poppler::Document::TextAntialiasing);
    const qreal ratio = devicePixelRatioF();
    const int shownWidth = paper == Paper::Roll80 ? kReceiptPreviewWidth : kPreviewWidth - 60;
    for (int i = 0; i < pdf->numPages(); ++i) {
      const std::unique_ptr<Poppler::Page> page(pdf->page(i));
      if (!page) continue;
      // PDF sizes are in points, 72 to the inch. An A4 page about 595 points wide shown at 890
      // needs 890 * 72 / 595, or about 108 dpi.
      const double dpi = shownWidth * 72.0 / page->pageSizeF().width();
      QImage image = page->renderToImage(dpi * ratio, dpi * ratio);
      // On a screen with a ratio of 2 the image has twice the pixels in each direction. Telling it
      // the ratio keeps the label at 890 wide and the text sharp instead of doubling the page.
      image.setDevicePixelRatio(ratio);
      auto* label = new QLabel(_pages->parentWidget());
      label->setObjectName(QStringLiteral("previewPage"));
      label->setPixmap(QPixmap::fromImage(image));
      label->setFrameShape(QFrame::Box);
      _pages->addWidget(label);
    }
  } catch (...) {
    // Pages drawn before the failure stay in place, with the message below them.
    const QString text = errorText();
    qCWarning(lcInvoicePreview) << "Invoice preview error:" << text;
    auto* label = new QLabel(QStringLiteral("خطا در ساخت پیش\u200cنمایش: ") + text, _pages->parentWidget());
    label->setObjectName(QStringLiteral("previewError"));
    label->setWordWrap(true);
    _pages->addWidget(label);
  }
}

void InvoicePreviewDialog::printInvoice(Paper paper) {
  try {
    // Renders for the paper of the clicked button, whichever pages the preview shows at the
    // moment.
    _printer.print(this, buildPdf(paper));
  } catch (...) {
    const QString text = errorText();
    qCWarning(lcInvoicePreview).noquote() << QStringLiteral("Print %1 error: ").arg(paperLogText(paper)) + text;
    Toast::show(this, QStringLiteral("خطا در چاپ (%1): ").arg(paperText(paper)) + text);
  }
}

// Works in two stages: first the user's own save through the print service, then an automatic copy
// if the store's settings give a path for one. A failure in the first stage ends the method; a
// failure in the second is reported without undoing the first.
void InvoicePreviewDialog::savePdf(Paper paper) {
  // Taken before the save, like the purchase flag, so the handler below can use them without
  // reading members.
  const QString format = paperText(paper);
  const bool purchase = isPurchase(_invoice.type);
  const bool roll = paper == Paper::Roll80;
  // Turns null if the dialog is destroyed while saveAs is running. After that no member may be
  // touched, so it is checked on both the failing and the successful path.
  QPointer<InvoicePreviewDialog> guard(this);
  // Declared outside the try block because the automatic copy writes these same bytes instead of
  // rendering again.
  QByteArray pdf;
  try {
    pdf = buildPdf(paper);
    _printer.saveAs(this, pdf,
                    roll ? InvoiceReceiptDocument::shareName(_invoice.type, _invoice.number)
                         : InvoiceDocument::shareName(_invoice.type, _invoice.number));
  } catch (...) {
    const QString text = errorText();
    qCWarning(lcInvoicePreview).noquote() << QStringLiteral("SavePdf %1 error: ").arg(paperLogText(paper)) + text;
    // The log entry is written in either case; the toast needs a living dialog as its parent.
    if (guard)
      Toast::show(this, QStringLiteral("خطا در ذخیره PDF (%1)%2: ").arg(format, purchase ? QStringLiteral(" فاکتور خرید") : QString()) +
                            text);
    return;
  }
  if (!guard) return;
  // The copy and the ready line go in one message, so neither hides the other.
  const QString ready = QStringLiteral("فایل PDF (%1) آماده شد.").arg(format);
  try {
    std::optional<QString> path =
        InvoiceDocument::copyPath(state::StoreInfoProvider::readFirst(_db), _invoice.party, _invoice.date);
    // "a.pdf" becomes "a_80mm.pdf", which keeps the receipt's copy from taking the name of the
    // full-page one. The path must end in a four-character extension for this to land in the right
    // place.
    if (path && roll) path->insert(path->size() - 4, QStringLiteral("_80mm"));  // before ".pdf"
    // No path means that no copy is wanted or possible, so just the ready line is shown.
    if (!path) {
      Toast::show(this, ready);
      return;
    }
    print::writeFile(*path, pdf);
    Toast::show(this,
                (purchase ? QStringLiteral("فاکتور خرید PDF در \"") : QStringLiteral("فاکتور PDF در \"")) +
                    QDir::toNativeSeparators(*path) + QStringLiteral("\" ذخیره شد.\n") + ready,
                Toast::kFilePathMs);
  } catch (...) {
    const QString text = errorText();
    qCWarning(lcInvoicePreview).noquote() << QStringLiteral("Auto save PDF error: ") + text;
    // The ready line is still added, because the first stage had already finished when the copy
    // failed.
    Toast::show(this, QStringLiteral("خطا در ذخیره خودکار PDF: ") + text + QLatin1Char('\n') + ready);
  }
}

// Loads the invoice before making the dialog, so an unreadable one gives a toast on the parent and
// no empty window.
void InvoicePreviewDialog::showStored(data::AppDatabase& db, PrintService& printer, qint64 invoiceId, QWidget* parent) {
  documents::InvoicePrintout printout;
  try {
    const ledger::StoredInvoice stored = ledger::loadInvoice(db, invoiceId);
    printout = documents::InvoicePrintout::fromStored(stored, documents::InvoiceDocument::defaultTitle(stored.invoice.type));
  } catch (const std::exception& e) {
    Toast::show(parent, QStringLiteral("پیش‌نمایش فاکتور ساخته نشد: ") + QString::fromUtf8(e.what()));
    return;
  }
  // The dialog lives on the stack and exec blocks until it is closed, so the references to db and
  // printer stay valid for as long as it uses them.
  InvoicePreviewDialog dialog(db, printer, std::move(printout), parent);
  dialog.exec();
}

}  // namespace kalvora::ui
