/*
 * Configures a list screen for parties: columns, kind chips, deletion, printing and CSV exchange.
 * ListScreen drives it through the callbacks built in _config, which decode each raw row with
 * partyOf. Opening a row or pressing the add button leaves through openEditor, with or without a
 * party. Deletion, export and import go through the shared PartyProvider or its database, so the
 * provider must outlive the screen.
 */
#include "ui/screens/parties/party_list_screen.h"

#include <QLoggingCategory>

#include "core/csv.h"
#include "core/number_utils.h"
#include "data/database_error.h"
#include "documents/party_list_document.h"
#include "state/csv_exchange.h"
#include "state/party_csv.h"
#include "state/party_provider.h"
#include "ui/lists/list_columns.h"
#include "ui/lists/list_file_actions.h"
#include "ui/theme.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {

using data::Party;

namespace {

Party partyOf(const data::SqlRow& row) { return state::recordOfListRow<Party>(row); }

// The order must match the Column enum, because deletion is tied to the icon column by its index.
// Zero amounts and absent codes or mobiles appear as "-". The helper lambdas are copied into the
// cells since the columns outlive this function.
std::vector<ListColumn> partyColumns() {
  const auto money = [](double v) { return v == 0 ? QStringLiteral("-") : core::formatRial(v); };
  const auto digitsOrDash = [](const std::optional<QString>& v) {
    return v ? leftToRight(core::toPersianDigits(*v)) : QStringLiteral("-");
  };
  return {
      positionColumn(40),
      textColumn(QStringLiteral("کد"), [digitsOrDash](const data::SqlRow& r) { return digitsOrDash(partyOf(r).code); }, 80),
      textColumn(QStringLiteral("نام طرف حساب"), [](const data::SqlRow& r) { return partyOf(r).name; }, 0, true),
      textColumn(QStringLiteral("نوع"),
                 [](const data::SqlRow& r) { return state::PartyProvider::kindLabel(partyOf(r).type); }),
      textColumn(QStringLiteral("موبایل"), [digitsOrDash](const data::SqlRow& r) { return digitsOrDash(partyOf(r).mobile); }),
      textColumn(QStringLiteral("بدهکار"), [money](const data::SqlRow& r) { return money(partyOf(r).openingDebit); }),
      textColumn(QStringLiteral("بستانکار"), [money](const data::SqlRow& r) { return money(partyOf(r).openingCredit); }),
      iconColumn(IconKind::Delete, theme::danger(), QStringLiteral("حذف طرف حساب"), 40),
  };
}

}  // namespace

// _config runs before _parties is bound, so its callbacks may reach members through self only when
// they are invoked later. The file picker starts as the ordinary open dialog and can be replaced
// through setImportFilePicker.
PartyListScreen::PartyListScreen(state::PartyProvider& parties, PrintService& printer, QWidget* parent)
    : ListScreen(parties.listSource(), partyColumns(), _config(this, printer), parent),
      _parties(parties),
      _pickImportFile([](QWidget* parent) {
        return pickOpenFile(parent, QStringLiteral("انتخاب فایل CSV"), QStringLiteral("CSV (*.csv)"));
      }) {}

PartyListScreen::~PartyListScreen() = default;

ListScreenConfig PartyListScreen::_config(PartyListScreen* self, PrintService& printer) {
  ListScreenConfig config;
  config.objectName = QStringLiteral("partyListScreen");
  config.title = QStringLiteral("طرف‌حساب‌ها");
  config.tableObjectName = QStringLiteral("partyTable");
  config.searchPlaceholder = QStringLiteral("جستجو بر اساس نام، کد یا موبایل");
  config.emptyText = QStringLiteral("طرف حسابی مطابق با جستجو/فیلتر یافت نشد.");
  config.readErrorPrefix = QStringLiteral("خطا در خواندن طرف‌حساب‌ها: ");
  // The kind goes into the query, so the list matches the stored kind exactly.
  config.kinds.push_back({QStringLiteral("همه"), QStringLiteral("chipAll"), {}, {}});
  // These chips come after the "all" chip and keep the order of kinds(), so the kind at position n
  // has chip n + 1. kindFilter depends on that offset.
  for (const auto& k : state::PartyProvider::kinds())
    config.kinds.push_back({k.filterLabel, QStringLiteral("chip_") + k.type, state::PartyProvider::kindCondition(), {k.type}});
  config.onActivate = [self](const data::SqlRow& row) { emit self->openEditor(partyOf(row)); };
  config.deletion.emplace();
  config.deletion->title = QStringLiteral("حذف طرف حساب");
  config.deletion->question = [](const data::SqlRow& row) {
    return QStringLiteral("طرف حساب \"") + partyOf(row).name + QStringLiteral("\" حذف شود؟");
  };
  // The provider is reached through self at the time of deletion, because the member is not yet
  // bound while this lambda is being created.
  config.deletion->remove = [self](const data::SqlRow& row) { self->_parties.deleteParty(partyOf(row).id); };
  config.deletion->errorPrefix = QStringLiteral("خطا در حذف طرف حساب: ");
  // Points deletion at the trash icon column, so this index has to stay in step with partyColumns.
  config.deletion->column = Delete;
  // The add action emits openEditor without a party, which asks for an empty editor; it also has
  // the platform's shortcut for New.
  config.actions = {
      {QStringLiteral("افزودن طرف حساب جدید"), QStringLiteral("addPartyButton"), IconKind::Add,
       [self] { emit self->openEditor(std::nullopt); }, ListAction::Primary, false, QKeySequence::New},
      {QStringLiteral("چاپ / ذخیره PDF"), QStringLiteral("printButton"), IconKind::Print, [self] { self->printAndSave(); }},
      {QStringLiteral("ورود از CSV/اکسل"), QStringLiteral("importCsvButton"), IconKind::Import,
       [self] { self->_importPartiesFromCsv(); }},
      {QStringLiteral("خروجی CSV/اکسل"), QStringLiteral("exportCsvButton"), IconKind::Export,
       [self] { self->_exportPartiesToCsv(); }},
  };
  using documents::PartyListDocument;
  ListPrinting& printing = config.printing.emplace();
  printing.printer = &printer;
  printing.previewTitle = QStringLiteral("پیش‌نمایش لیست طرف‌حساب‌ها");
  printing.nothingToPrint = QStringLiteral("طرف حسابی برای چاپ/ذخیره یافت نشد.");
  printing.filePrefix = QStringLiteral("parties_list");
  printing.fixedWidths = {50, 100, -30, -20, -20, -20, -20};
  printing.alignedRightColumn = 2;
  printing.followsSearch = false;  // the printout follows the kind chip, not the search text
  // Nothing is captured: the printout depends only on the rows passed in. The small totals lambda
  // is there to supply the label of the totals line.
  printing.prepare = [](const std::vector<data::SqlRow>& rows) {
    return listPrintable<Party>(
        rows, partyOf, PartyListDocument::headers(), PartyListDocument::rowCells,
        [](const std::vector<Party>& all) { return PartyListDocument::totalsCells(all, QStringLiteral("جمع کل:")); },
        PartyListDocument::build);
  };
  return config;
}

// Chip 0 means no filter. The others are shifted by one, so chip 1 is kinds()[0] and chip 3 is
// kinds()[2].
std::optional<QString> PartyListScreen::kindFilter() const {
  const int i = kindIndex();
  if (i == 0) return std::nullopt;
  return state::PartyProvider::kinds()[std::size_t(i - 1)].type;
}

// Nothing is returned when the model has no row at this index.
std::optional<Party> PartyListScreen::partyAt(int row) const {
  const auto r = model()->rowAt(row);
  if (!r) return std::nullopt;
  return partyOf(*r);
}

// The parties are read from the database and not from the visible rows, so neither the search text
// nor the chosen chip narrows the export. A read error or an empty result ends with a toast before
// exportCsv is called.
void PartyListScreen::_exportPartiesToCsv() {
  std::vector<Party> all;
  try {
    all = state::PartyCsv::exported(_parties.database());
  } catch (const data::DataError& e) {
    Toast::show(this, QStringLiteral("خطا در خروجی CSV: ") + e.text());
    return;
  }
  if (all.empty()) {
    Toast::show(this, QStringLiteral("طرف حسابی برای خروجی گرفتن وجود ندارد."));
    return;
  }
  // The lambda refers to the local vector, so it has to run before this method returns.
  listfiles::exportCsv(
      this, [&] { return core::writeCsv(state::PartyCsv::exportRows(all)); }, QStringLiteral("parties_"), reportsFolder());
}

void PartyListScreen::_importPartiesFromCsv() {
  const QString path = _pickImportFile(this);
  // An empty path means that no file was picked, and nothing is imported.
  if (path.isEmpty()) return;
  // importCsv supplies the device and the progress callback; the lambda adds only the database to
  // write to.
  listfiles::importCsv(
      this, path,
      [this](QIODevice& file, const state::CsvProgress& progress) {
        return state::PartyCsv::importFile(_parties.database(), file, progress);
      },
      &state::PartyCsv::summary);
}

}  // namespace kalvora::ui
