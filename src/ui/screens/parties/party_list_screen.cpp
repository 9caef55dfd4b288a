#include "ui/screens/parties/party_list_screen.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/csv.h"
#include "data/database_error.h"
#include "data/live_query.h"
#include "documents/party_list_document.h"
#include "print/pdf_fonts.h"
#include "print/pdf_renderer.h"
#include "state/party_csv.h"
#include "state/party_provider.h"
#include "ui/screens/parties/party_table_model.h"
#include "ui/screens/products/catalogue_icons.h"
#include "ui/screens/products/icon_cell_delegate.h"
#include "ui/screens/products/list_file_actions.h"
#include "ui/screens/products/list_preview_dialog.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcPartyList, "kalvora.parties")

namespace kalvora::ui {

using data::Party;
using Col = PartyTableModel::Column;

PartyListScreen::PartyListScreen(state::PartyProvider& parties, PrintService& printer, QWidget* parent)
    : QWidget(parent),
      _parties(parties),
      _printer(printer),
      _reportsFolder(state::defaultReportsFolder()),
      _pickImportFile([](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("انتخاب فایل CSV"), QString(),
                                            QStringLiteral("CSV (*.csv)"));
      }),
      _model(new PartyTableModel(this)) {
  setObjectName(QStringLiteral("partyListScreen"));
  setLayoutDirection(Qt::RightToLeft);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* frame = new ScreenFrame(QStringLiteral("طرف حساب\u200cها"), this);
  outer->addWidget(frame);
  listfiles::addBackButton(frame, [this] { emit backRequested(); });

  auto* body = new QVBoxLayout();
  body->setContentsMargins(16, 12, 16, 12);
  body->setSpacing(10);
  frame->body()->addLayout(body);

  _search = new QLineEdit(this);
  _search->setObjectName(QStringLiteral("searchField"));
  _search->setPlaceholderText(QStringLiteral("جستجو بر اساس نام، کد یا موبایل"));
  _search->setAccessibleName(QStringLiteral("جستجو بر اساس نام، کد یا موبایل"));
  _search->addAction(catalogueIcon(CatalogueIcon::Search), QLineEdit::LeadingPosition);
  _search->setClearButtonEnabled(true);
  body->addWidget(_search);

  auto* chipRow = new QHBoxLayout();
  chipRow->setSpacing(8);
  _chips = new QButtonGroup(this);
  _chips->setExclusive(true);
  std::vector<std::tuple<QString, std::optional<QString>, QString>> chips{
      {QStringLiteral("همه"), std::nullopt, QStringLiteral("chipAll")}};
  for (const auto& k : state::PartyProvider::kinds()) chips.emplace_back(k.filterLabel, k.type, QStringLiteral("chip_") + k.type);
  for (const auto& [label, kind, name] : chips) {
    auto* chip = new QPushButton(label, this);
    chip->setObjectName(name);
    chip->setCheckable(true);
    chip->setChecked(!kind);
    chip->setStyleSheet(QStringLiteral(
        "QPushButton { background: #FFFFFF; color: #37474F; border: 1px solid #B0BEC5; border-radius: 16px;"
        " padding: 4px 14px; font-weight: normal; min-height: 20px; }"
        "QPushButton:checked { background: #BBDEFB; color: #0D47A1; border-color: #64B5F6; }"));
    _chips->addButton(chip);
    connect(chip, &QPushButton::clicked, this, [this, kind = kind] { _setKind(kind); });
    chipRow->addWidget(chip);
  }
  chipRow->addStretch(1);
  body->addLayout(chipRow);

  _stack = new QStackedWidget(this);
  auto* busyPage = new QWidget(_stack);
  auto* busyLayout = new QVBoxLayout(busyPage);
  auto* busy = new BusyIndicator(40, QColor(0x21, 0x96, 0xF3), 3.0, busyPage);
  busy->setObjectName(QStringLiteral("listBusy"));
  busyLayout->addWidget(busy, 0, Qt::AlignCenter);
  _stack->addWidget(busyPage);

  _view = new QTableView(_stack);
  _view->setObjectName(QStringLiteral("partyTable"));
  _view->setModel(_model);
  listfiles::styleListView(_view);
  _view->setItemDelegateForColumn(Col::Delete, new IconCellDelegate(_view));
  QHeaderView* header = _view->horizontalHeader();
  for (const auto& [column, width] : {std::pair{Col::Position, 40}, std::pair{Col::Code, 80}, std::pair{Col::Delete, 40}}) {
    header->setSectionResizeMode(column, QHeaderView::Fixed);
    _view->setColumnWidth(column, width);
  }
  for (Col column : {Col::Name, Col::Kind, Col::Mobile, Col::Debit, Col::Credit}) {
    header->setSectionResizeMode(column, QHeaderView::Stretch);
  }
  _view->installEventFilter(this);
  _stack->addWidget(_view);

  _empty = new QLabel(QStringLiteral("طرف حسابی مطابق با جستجو/فیلتر یافت نشد."), _stack);
  _empty->setObjectName(QStringLiteral("emptyText"));
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 12pt;"));
  _stack->addWidget(_empty);
  body->addWidget(_stack, 1);

  auto* bar = new QHBoxLayout();
  bar->setSpacing(10);
  struct Action {
    QString text;
    const char* name;
    CatalogueIcon icon;
    std::function<void()> run;
    bool primary;
  };
  const std::vector<Action> actions{
      {QStringLiteral("افزودن طرف حساب جدید"), "addPartyButton", CatalogueIcon::Add,
       [this] { emit openEditor(std::nullopt); }, true},
      {QStringLiteral("چاپ و ذخیره PDF"), "printButton", CatalogueIcon::Print, [this] { _printAndSave(); }, false},
      {QStringLiteral("ورود از CSV/اکسل"), "importCsvButton", CatalogueIcon::Import, [this] { _importPartiesFromCsv(); },
       false},
      {QStringLiteral("خروجی CSV/اکسل"), "exportCsvButton", CatalogueIcon::Export, [this] { _exportPartiesToCsv(); },
       false},
  };
  for (const Action& a : actions) {
    auto* b = new QPushButton(catalogueIcon(a.icon, a.primary ? Qt::white : QColor(0x19, 0x76, 0xD2)), a.text, this);
    b->setObjectName(QLatin1String(a.name));
    if (!a.primary) b->setProperty("variant", "outlined");
    connect(b, &QPushButton::clicked, this, a.run);
    bar->addWidget(b);
  }
  bar->addStretch(1);
  body->addLayout(bar);

  connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
    _model->setSearchText(text);
    _updateState();
  });
  connect(_view, &QTableView::clicked, this, &PartyListScreen::_onCellClicked);
  auto* find = new QShortcut(QKeySequence::Find, this);
  connect(find, &QShortcut::activated, this, [this] { _search->setFocus(Qt::ShortcutFocusReason); });
  auto* add = new QShortcut(QKeySequence::New, this);
  connect(add, &QShortcut::activated, this, [this] { emit openEditor(std::nullopt); });
  setFocusProxy(_search);

  QTimer::singleShot(0, this, [this] { _setKind(std::nullopt); });
}

PartyListScreen::~PartyListScreen() = default;

// The kind goes into the query, so the list matches the stored kind exactly.
void PartyListScreen::_setKind(std::optional<QString> kind) {
  _kind = std::move(kind);
  delete _query;
  _query = nullptr;
  try {
    _query = _parties.watchParties(_kind, this, [this](std::vector<Party> rows) { _onRows(std::move(rows)); });
  } catch (const data::DataError& e) {
    qCWarning(lcPartyList) << "Party list read error:" << e.what();
    Toast::show(this, QStringLiteral("خطا در خواندن طرف حساب\u200cها: ") + e.text());
  }
}

void PartyListScreen::_onRows(std::vector<Party> rows) {
  const int scroll = _view->verticalScrollBar()->value();
  _model->setParties(std::move(rows));
  _view->verticalScrollBar()->setValue(scroll);
  _updateState();
}

void PartyListScreen::_updateState() {
  if (!_model->loaded()) _stack->setCurrentIndex(0);
  else _stack->setCurrentWidget(_model->rowCount() == 0 ? static_cast<QWidget*>(_empty) : _view);
}

bool PartyListScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _view && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QModelIndex current = _view->currentIndex();
    if (current.isValid() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      emit openEditor(_model->partyAt(current.row()));
      return true;
    }
    if (current.isValid() && key->key() == Qt::Key_Delete) {
      _deleteParty(_model->partyAt(current.row()));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void PartyListScreen::_onCellClicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  const Party party = _model->partyAt(index.row());
  if (index.column() == Col::Delete) _deleteParty(party);
  else emit openEditor(party);
}

void PartyListScreen::_deleteParty(const Party& party) {
  const bool yes = askYesNo(this, {QStringLiteral("حذف طرف حساب"),
                                   QStringLiteral("طرف حساب \"") + party.name + QStringLiteral("\" حذف شود؟"),
                                   QStringLiteral("بله"), QStringLiteral("خیر"), true});
  if (!yes) return;
  try {
    _parties.deleteParty(party.id);
  } catch (const data::DataError& e) {
    qCWarning(lcPartyList) << "Party delete error:" << e.what();
    Toast::show(this, QStringLiteral("خطا در حذف طرف حساب: ") + e.text());
  }
}

void PartyListScreen::_printAndSave() {
  std::vector<Party> chosen;
  try {
    // The printout follows the kind chip, not the search text.
    for (Party& p : _parties.parties()) {
      if (!_kind || p.type == *_kind) chosen.push_back(std::move(p));
    }
  } catch (const data::DataError& e) {
    Toast::show(this, QStringLiteral("خطا در ذخیره PDF: ") + e.text());
    return;
  }
  if (chosen.empty()) {
    Toast::show(this, QStringLiteral("طرف حسابی برای چاپ/ذخیره یافت نشد."));
    return;
  }
  _showPartiesPreviewDialog(chosen);
}

void PartyListScreen::_showPartiesPreviewDialog(const std::vector<Party>& parties) {
  using documents::PartyListDocument;
  ListPreviewDialog::Content content;
  content.title = QStringLiteral("پیش\u200cنمایش لیست طرف حساب\u200c ها");
  content.headers = PartyListDocument::headers();
  content.fixedWidths = {50, 100, -30, -20, -20, -20, -20};
  content.rows.reserve(parties.size());
  for (std::size_t i = 0; i < parties.size(); ++i) content.rows.push_back(PartyListDocument::rowCells(parties[i], int(i) + 1));
  content.totals = PartyListDocument::totalsCells(parties, QStringLiteral("جمع کل:"));
  content.alignedRightColumn = 2;
  ListPreviewDialog dialog(content, this);
  const ListPreviewDialog::Action action = dialog.choose();
  if (action == ListPreviewDialog::Close) return;
  const bool a5 = action == ListPreviewDialog::SaveA5 || action == ListPreviewDialog::PrintA5;
  const auto build = [this, &parties, a5] { return _buildPartiesPdfBytes(parties, a5); };
  if (action == ListPreviewDialog::PrintA4 || action == ListPreviewDialog::PrintA5) {
    listfiles::printPdf(this, _printer, build);
  } else {
    listfiles::savePdf(this, _printer, build, QStringLiteral("parties_list.pdf"), QStringLiteral("parties_list_"),
                       a5 ? QStringLiteral("A5") : QStringLiteral("A4"), _reportsFolder);
  }
}

QByteArray PartyListScreen::_buildPartiesPdfBytes(const std::vector<Party>& parties, bool a5) {
  if (!_fonts) _fonts = print::PdfFonts::load();
  return print::PdfRenderer(_fonts).render(
      documents::PartyListDocument::build(parties, a5 ? print::PageFormat::a5() : print::PageFormat::a4()));
}

void PartyListScreen::_exportPartiesToCsv() {
  std::vector<Party> all;
  try {
    all = _parties.database().select<Party>();  // table order
  } catch (const data::DataError& e) {
    Toast::show(this, QStringLiteral("خطا در خروجی CSV: ") + e.text());
    return;
  }
  if (all.empty()) {
    Toast::show(this, QStringLiteral("طرف حسابی برای خروجی گرفتن وجود ندارد."));
    return;
  }
  listfiles::exportCsv(
      this, [&] { return core::writeCsv(state::PartyCsv::exportRows(all)); }, QStringLiteral("parties_"), _reportsFolder);
}

void PartyListScreen::_importPartiesFromCsv() {
  const QString path = _pickImportFile(this);
  if (path.isEmpty()) return;
  listfiles::importCsv(
      this, path,
      [this](QIODevice& file, const state::CsvProgress& progress) {
        return state::PartyCsv::importFile(_parties.database(), file, progress);
      },
      &state::PartyCsv::summary);
}

}  // namespace kalvora::ui
