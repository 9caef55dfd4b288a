#include "ui/screens/invoices/invoice_preview_dialog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <poppler-qt6.h>

#include "data/database_error.h"
#include "ledger/ledger_reads.h"
#include "ledger/posting_error.h"
#include "print/pdf_files.h"
#include "print/pdf_fonts.h"
#include "print/pdf_renderer.h"
#include "print/print_error.h"
#include "state/store_info_provider.h"
#include "ui/icons.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcInvoicePreview, "kalvora.invoices")

namespace kalvora::ui {

using documents::InvoiceDocument;

namespace {

constexpr int kPreviewWidth = 950;

QString errorText() {
  try {
    throw;
  } catch (const data::DataError& e) {
    return e.text();
  } catch (const print::PrintError& e) {
    return e.message();
  } catch (const ledger::PostingError& e) {
    return e.text();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("خطای ناشناخته");
  }
}

bool isPurchase(const QString& type) { return type == QLatin1String("purchase"); }

}  // namespace

InvoicePreviewDialog::InvoicePreviewDialog(data::AppDatabase& db, PrintService& printer,
                                           documents::InvoicePrintout invoice, QWidget* parent)
    : QDialog(parent), _db(db), _printer(printer), _invoice(std::move(invoice)) {
  setObjectName(QStringLiteral("invoicePreviewDialog"));
  setLayoutDirection(Qt::RightToLeft);
  setWindowTitle(isPurchase(_invoice.type) ? QStringLiteral("پیش\u200cنمایش فاکتور خرید")
                                                            : QStringLiteral("پیش\u200cنمایش فاکتور"));
  resize(kPreviewWidth, 760);
  auto* outer = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("previewPages"));
  scroll->setWidgetResizable(true);
  auto* pages = new QWidget(scroll);
  _pages = new QVBoxLayout(pages);
  _pages->setSpacing(12);
  _pages->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll->setWidget(pages);
  outer->addWidget(scroll, 1);

  auto* bar = new QHBoxLayout();
  bar->setSpacing(8);
  const struct {
    const char* name;
    QString text;
    IconKind icon;
    std::function<void()> run;
  } buttons[] = {
      {"saveA4Button", QStringLiteral("ذخیره PDF A4"), IconKind::Pdf, [this] { savePdf(false); }},
      {"saveA5Button", QStringLiteral("ذخیره PDF A5"), IconKind::Pdf, [this] { savePdf(true); }},
      {"printA4Button", QStringLiteral("چاپ A4"), IconKind::Print, [this] { printInvoice(false); }},
      {"printA5Button", QStringLiteral("چاپ A5"), IconKind::Print, [this] { printInvoice(true); }},
  };
  for (const auto& b : buttons) {
    auto* button = new QPushButton(makeIcon(b.icon), b.text, this);
    button->setObjectName(QLatin1String(b.name));
    button->setProperty("variant", "outlined");
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, b.run);
    bar->addWidget(button);
  }
  bar->addStretch(1);
  auto* close = new QPushButton(QStringLiteral("بستن"), this);
  close->setObjectName(QStringLiteral("closeButton"));
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  bar->addWidget(close);
  outer->addLayout(bar);
  _showPages();
}

InvoicePreviewDialog::~InvoicePreviewDialog() = default;

QByteArray InvoicePreviewDialog::buildPdf(bool a5) {
  if (!_fonts) _fonts = print::PdfFonts::load();
  const std::optional<data::StoreInfo> store = state::StoreInfoProvider::readFirst(_db);
  return print::PdfRenderer(_fonts).render(InvoiceDocument::build(
      _invoice, store, InvoiceDocument::readLogo(store), a5 ? print::PageFormat::a5() : print::PageFormat::a4()));
}

// The preview shows the A4 pages themselves, so what is seen is what prints.
void InvoicePreviewDialog::_showPages() {
  try {
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(buildPdf(false));
    if (!pdf) throw print::PrintError(QStringLiteral("the invoice PDF cannot be read back"));
    pdf->setRenderHint(Poppler::Document::Antialiasing);
    pdf->setRenderHint(Poppler::Document::TextAntialiasing);
    const qreal ratio = devicePixelRatioF();
    for (int i = 0; i < pdf->numPages(); ++i) {
      const std::unique_ptr<Poppler::Page> page(pdf->page(i));
      if (!page) continue;
      const double dpi = (kPreviewWidth - 60) * 72.0 / page->pageSizeF().width();
      QImage image = page->renderToImage(dpi * ratio, dpi * ratio);
      image.setDevicePixelRatio(ratio);
      auto* label = new QLabel(_pages->parentWidget());
      label->setObjectName(QStringLiteral("previewPage"));
      label->setPixmap(QPixmap::fromImage(image));
      label->setFrameShape(QFrame::Box);
      _pages->addWidget(label);
    }
  } catch (...) {
    const QString text = errorText();
    qCWarning(lcInvoicePreview) << "Invoice preview error:" << text;
    auto* label = new QLabel(QStringLiteral("خطا در ساخت پیش\u200cنمایش: ") + text, _pages->parentWidget());
    label->setObjectName(QStringLiteral("previewError"));
    label->setWordWrap(true);
    _pages->addWidget(label);
  }
}

void InvoicePreviewDialog::printInvoice(bool a5) {
  const QString format = a5 ? QStringLiteral("A5") : QStringLiteral("A4");
  try {
    _printer.print(this, buildPdf(a5));
  } catch (...) {
    const QString text = errorText();
    qCWarning(lcInvoicePreview).noquote() << QStringLiteral("Print %1 error: ").arg(format) + text;
    Toast::show(this, QStringLiteral("خطا در چاپ (%1): ").arg(format) + text);
  }
}

void InvoicePreviewDialog::savePdf(bool a5) {
  const QString format = a5 ? QStringLiteral("A5") : QStringLiteral("A4");
  const bool purchase = isPurchase(_invoice.type);
  QPointer<InvoicePreviewDialog> guard(this);
  QByteArray pdf;
  try {
    pdf = buildPdf(a5);
    _printer.saveAs(this, pdf, InvoiceDocument::shareName(_invoice.type, _invoice.number));
  } catch (...) {
    const QString text = errorText();
    qCWarning(lcInvoicePreview).noquote() << QStringLiteral("SavePdf %1 error: ").arg(format) + text;
    if (guard)
      Toast::show(this, QStringLiteral("خطا در ذخیره PDF (%1)%2: ").arg(format, purchase ? QStringLiteral(" فاکتور خرید") : QString()) +
                            text);
    return;
  }
  if (!guard) return;
  // The copy and the ready line go in one message, so neither hides the other.
  const QString ready = QStringLiteral("فایل PDF (%1) آماده شد.").arg(format);
  try {
    const std::optional<QString> path =
        InvoiceDocument::copyPath(state::StoreInfoProvider::readFirst(_db), _invoice.party, _invoice.date);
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
    Toast::show(this, QStringLiteral("خطا در ذخیره خودکار PDF: ") + text + QLatin1Char('\n') + ready);
  }
}

void InvoicePreviewDialog::showStored(data::AppDatabase& db, PrintService& printer, qint64 invoiceId, QWidget* parent) {
  documents::InvoicePrintout printout;
  try {
    const ledger::StoredInvoice stored = ledger::loadInvoice(db, invoiceId);
    printout = documents::InvoicePrintout::fromStored(stored, documents::InvoiceDocument::defaultTitle(stored.invoice.type));
  } catch (const std::exception& e) {
    Toast::show(parent, QStringLiteral("پیش‌نمایش فاکتور ساخته نشد: ") + QString::fromUtf8(e.what()));
    return;
  }
  InvoicePreviewDialog dialog(db, printer, std::move(printout), parent);
  dialog.exec();
}

}  // namespace kalvora::ui
