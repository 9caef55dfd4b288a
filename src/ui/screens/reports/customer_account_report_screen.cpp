/*
 * Lets the user choose a party, a report type and a date range, runs the report and shows it, then
 * prints or saves it as a PDF. The choices live in _party, _from, _to and the type box; _run()
 * checks them and stores its outcome in _statement or, for the other types, in _results.
 * _showBody() is the one place that turns this state into a visible page and enabled buttons, so
 * each change of party, type or busy state ends with a call to it. _printOrSave() works only from
 * a result that has already been run.
 */
#include "ui/screens/reports/customer_account_report_screen.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/date_utils.h"
#include "documents/report_documents.h"
#include "documents/pdf_output.h"
#include "state/party_provider.h"
#include "state/store_info_provider.h"
#include "ui/widgets/type_ahead_field.h"
#include "ui/lists/list_columns.h"
#include "ui/screens/reports/report_widgets.h"
#include "ui/screens/reports/statement_table_model.h"
#include "ui/widgets/back_button.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/jalali_date_picker.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/first_field_focus.h"

Q_LOGGING_CATEGORY(lcAccountReport, "kalvora.ui.reports.account")

namespace kalvora::ui {

using reports::AccountReportType;

namespace {

// Indexes into _body, so the values must match the order in which the pages join the stack; the
// constructor adds the result page last.
enum Page { kMessagePage, kBusyPage, kResultPage };

QLabel* fieldLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setProperty("role", "fieldLabel");
  return l;
}

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// type. The empty string after it covers a value outside the enum.
QString emptyText(AccountReportType type) {
  switch (type) {
    case AccountReportType::Statement: return QStringLiteral("در این بازه هیچ تراکنشی یافت نشد.");
    case AccountReportType::Invoices: return QStringLiteral("در این بازه فاکتوری برای این طرف حساب یافت نشد.");
    case AccountReportType::Receipts: return QStringLiteral("در این بازه دریافتی‌ای برای این طرف حساب یافت نشد.");
    case AccountReportType::Payments: return QStringLiteral("در این بازه پرداختی‌ای برای این طرف حساب یافت نشد.");
    case AccountReportType::ItemDetails:
      return QStringLiteral("در این بازه هیچ جزئیات فاکتوری برای این طرف حساب یافت نشد.");
  }
  return {};
}

// A statement keeps its lines in `rows`, while the other alternatives are containers themselves.
// The choice has to be made with if constexpr, because std::visit compiles the lambda for each
// alternative and the wrong branch would not compile.
bool isEmptyResult(const reports::AccountReportResult& r) {
  return std::visit(
      [](const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, reports::StatementResult>) return v.rows.empty();
        else return v.empty();
      },
      r);
}

}  // namespace

CustomerAccountReportScreen::CustomerAccountReportScreen(state::PartyProvider& parties, PrintService& printer,
                                                         QWidget* parent)
    : QWidget(parent), _db(parties.database()), _parties(parties), _printer(printer) {
  setObjectName(QStringLiteral("customerAccountReportScreen"));
  const ReportFrame parts = makeReportFrame(this, QStringLiteral("گزارش حساب / فاکتورهای مشتری"), [this] { emit backRequested(); });
  ScreenFrame* frame = parts.frame;
  QWidget* controls = parts.controls;
  QHBoxLayout* row = parts.row;
  row->addWidget(fieldLabel(QStringLiteral("مشتری / طرف حساب (نام یا کد)"), controls));
  _partyField = new TypeAheadField(controls);
  _partyField->setObjectName(QStringLiteral("partyField"));
  _partyField->setMinimumWidth(220);
  row->addWidget(_partyField, 2);
  row->addWidget(fieldLabel(QStringLiteral("نوع گزارش"), controls));
  _typeBox = new QComboBox(controls);
  _typeBox->setObjectName(QStringLiteral("reportTypeBox"));
  // The enum value travels as the item's data, and _type() reads it back from there, so the order
  // of the list can change freely.
  for (AccountReportType t : reports::accountReportTypes()) _typeBox->addItem(reports::accountReportLabel(t), int(t));
  row->addWidget(_typeBox);
  // The fields are read-only because their text is never parsed: _from and _to hold the dates, and
  // only _pickDate() sets them. The event filter is what makes a read-only field open the picker.
  const auto dateField = [&](const QString& label, const QString& name) {
    row->addWidget(fieldLabel(label, controls));
    auto* f = new QLineEdit(controls);
    f->setObjectName(name);
    f->setReadOnly(true);
    f->setFixedWidth(110);
    f->setAlignment(Qt::AlignCenter);
    f->installEventFilter(this);
    row->addWidget(f);
    return f;
  };
  _fromField = dateField(QStringLiteral("از تاریخ"), QStringLiteral("fromDateField"));
  _toField = dateField(QStringLiteral("تا تاریخ"), QStringLiteral("toDateField"));
  _runButton = new QPushButton(QStringLiteral("نمایش گزارش"), controls);
  _runButton->setObjectName(QStringLiteral("runButton"));
  row->addWidget(_runButton);
  _printButton = new QPushButton(QStringLiteral("چاپ / ذخیره PDF"), controls);
  _printButton->setObjectName(QStringLiteral("printButton"));
  _printButton->setProperty("variant", "outlined");
  row->addWidget(_printButton);
  frame->body()->addWidget(controls);

  const ReportBody body = makeReportBody(frame);
  _body = body.pages;
  _message = body.message;
  auto* result = new QWidget(_body);
  auto* resultLayout = new QVBoxLayout(result);
  resultLayout->setContentsMargins(16, 4, 16, 16);
  // Both balance labels sit in one widget, so _showBody() can hide them together for the types
  // that have no balances.
  _balances = new QWidget(result);
  auto* balanceRow = new QHBoxLayout(_balances);
  balanceRow->setContentsMargins(0, 0, 0, 0);
  _opening = new QLabel(_balances);
  _opening->setObjectName(QStringLiteral("openingBalance"));
  _opening->setProperty("role", "strong");
  _closing = new QLabel(_balances);
  _closing->setObjectName(QStringLiteral("closingBalance"));
  _closing->setProperty("role", "strong");
  balanceRow->addWidget(_opening);
  balanceRow->addStretch();
  balanceRow->addWidget(_closing);
  resultLayout->addWidget(_balances);
  auto* line = new QFrame(result);
  line->setProperty("role", "divider");
  resultLayout->addWidget(line);
  _empty = new QLabel(result);
  _empty->setObjectName(QStringLiteral("emptyResult"));
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setProperty("role", "emptyText");
  resultLayout->addWidget(_empty, 1);
  // Two tables share the result page: this one is filled with whole reports, the view below it
  // draws a statement through a model. _showBody() shows one of them at most.
  _table = makeReportTable(QStringLiteral("reportTable"), result);
  resultLayout->addWidget(_table, 1);
  _statementTable = new QTableView(result);
  _statementTable->setObjectName(QStringLiteral("statementTable"));
  setUpReportView(_statementTable);
  resultLayout->addWidget(_statementTable, 1);
  _body->addWidget(result);
  frame->body()->addWidget(_body, 1);

  connect(_partyField, &TypeAheadField::picked, this, &CustomerAccountReportScreen::_pickParty);
  // Connected after the types were added: the first addItem() on an empty box already changes the
  // index, and _showBody() would then touch widgets that did not exist yet.
  connect(_typeBox, &QComboBox::currentIndexChanged, this, [this] { _showBody(); });
  connect(_runButton, &QPushButton::clicked, this, &CustomerAccountReportScreen::_run);
  connect(_printButton, &QPushButton::clicked, this, &CustomerAccountReportScreen::_printOrSave);

  // Every party that can have an account, active or not, by name; kept current while open.
  _parties.watchParties(std::nullopt, this, [this](std::vector<data::Party> rows) {
    // Parties of any other type are dropped here, so they are neither offered nor found by
    // _pickParty().
    std::erase_if(rows, [](const data::Party& p) {
      return p.type != QLatin1String("customer") && p.type != QLatin1String("supplier") && p.type != QLatin1String("both");
    });
    auto offers = std::make_shared<std::vector<Offer>>();
    for (const data::Party& p : rows) offers->push_back(makeOffer(p.id, p.name, p.code));
    // The offers are built first, because this move empties `rows`. _party is a copy of its own,
    // so replacing the candidates leaves the chosen party intact.
    _candidates = std::move(rows);
    _partyField->setOffers(offers);
  });
  focusFirstFieldOnEntry(this, _partyField);
  _showBody();
}

AccountReportType CustomerAccountReportScreen::_type() const { return AccountReportType(_typeBox->currentData().toInt()); }

bool CustomerAccountReportScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _fromField && watched != _toField) return QWidget::eventFilter(watched, event);
  // The date fields open the picker with a click, or with Space or Enter once Tab reached them.
  bool open = event->type() == QEvent::MouseButtonRelease;
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Key_Return is the main key and Key_Enter the one on the number pad. Tab and the other keys
    // go on to the field, so the focus can still move.
    open = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
  }
  if (open) {
    _pickDate(watched == _fromField);
    // Returning true ends the event here, so the field does not handle the same click or key as
    // well.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Looks the id up in the current candidates. An id that is no longer among them leaves the earlier
// choice as it was.
void CustomerAccountReportScreen::_pickParty(qint64 id) {
  for (const data::Party& p : _candidates)
    if (p.id == id) _party = p;
  if (_party) _partyField->setPlaceholderText(_party->name);
  _showBody();
}

void CustomerAccountReportScreen::_pickDate(bool from) {
  // A reference to the chosen end of the range, so the assignment below writes straight into _from
  // or _to.
  std::optional<QDate>& date = from ? _from : _to;
  const std::optional<QDateTime> picked =
      JalaliDatePicker::pick(this, date ? date->startOfDay(Qt::LocalTime) : QDateTime());
  // A cancelled picker keeps the earlier date and its text.
  if (!picked) return;
  date = picked->date();
  (from ? _fromField : _toField)->setText(core::formatJalali(*picked));
}

void CustomerAccountReportScreen::_run() {
  if (_busy) return;
  if (!_party) return void(Toast::show(this, QStringLiteral("لطفاً مشتری/طرف حساب را انتخاب کنید.")));
  if (!_from || !_to) return void(Toast::show(this, QStringLiteral("لطفاً بازه تاریخ را انتخاب کنید.")));
  // Equal dates pass, which gives a report of a single day; only an end before the start is
  // refused.
  if (*_to < *_from) return void(Toast::show(this, QStringLiteral("تاریخ پایان نباید قبل از تاریخ شروع باشد.")));
  // Must come before the results are dropped: with _busy set, _showBody() stops at the busy page
  // and does not look at them.
  _setBusy(true);
  // Both stores are emptied, so a failed run leaves nothing to show or print. It also means that
  // one type at most has a result: after running Invoices, switching to Receipts asks for a new
  // run, and switching back shows the invoices without another query.
  _results.clear();
  _statement.reset();
  try {
    if (_type() == AccountReportType::Statement)
      _statement = std::make_shared<const reports::StatementPages>(_db, _party->id, reports::DateRange{*_from, *_to});
    else
      _results.emplace(_type(), reports::runAccountReport(_db, _type(), _party->id, {*_from, *_to}));
  } catch (const std::exception& e) {
    qCWarning(lcAccountReport).noquote() << "Account report error: " << e.what();
    Toast::show(this, QStringLiteral("خطا در تهیه گزارش: ") + QString::fromStdString(e.what()));
  }
  // Reached after success and failure alike, and only once the result is stored, because this call
  // picks the page from it.
  _setBusy(false);
}

void CustomerAccountReportScreen::_printOrSave() {
  if (!hasResult(_type()))
    return void(Toast::show(this, QStringLiteral("ابتدا گزارش را نمایش دهید، سپس چاپ/ذخیره کنید.")));
  const ReportAction action =
      askReportAction(this, QStringLiteral("چاپ / ذخیره گزارش"),
                      QStringLiteral("نوع گزارش و بازه تاریخ فعلی چاپ/ذخیره خواهد شد.\nلطفاً گزینه مورد نظر را انتخاب کنید."));
  // The head carries the party and dates chosen now, even when changed since the run.
  const AccountReportType type = _type();
  // The printed statement holds every row: read whole now, for the party and range of the run.
  const std::shared_ptr<const reports::StatementPages> statement = type == AccountReportType::Statement ? _statement : nullptr;
  // _results never holds a statement, so at() would throw for that type; it gets an empty
  // placeholder, and the builder below reads the rows itself.
  const reports::AccountReportResult result = statement ? reports::AccountReportResult{} : _results.at(type);
  const std::optional<data::Party> party = _party;
  const std::optional<QDate> from = _from, to = _to;
  // The builder captures these locals by reference, so it may run only until this method returns.
  runReportAction(this, _printer, action, [&] {
    const reports::AccountReportResult printed =
        statement ? reports::accountStatement(_db, statement->partyId(), statement->range()) : result;
    return documents::renderPdf(documents::customerAccountDocument(type, printed, state::StoreInfoProvider::storeNameFor(_db), party, from, to));
  }, QStringLiteral("report_") + (party ? QString::number(party->id) : QString()) + QStringLiteral(".pdf"));
}

void CustomerAccountReportScreen::_setBusy(bool busy) {
  _busy = busy;
  _showBody();
}

// The order of the checks decides the page: no party, then busy, then no result, then the result
// itself. A party must be chosen before anything else counts.
void CustomerAccountReportScreen::_showBody() {
  _runButton->setEnabled(!_busy);
  // May be end(). It is dereferenced further down only for a type other than Statement, and only
  // after hasResult() has found the entry.
  const auto found = _results.find(_type());
  const bool shown = hasResult(_type());
  _printButton->setEnabled(!_busy && shown);
  if (!_party) {
    _message->setText(QStringLiteral("لطفاً مشتری و بازه تاریخ را انتخاب کرده و دکمه \"نمایش گزارش\" را بزنید."));
    return _body->setCurrentIndex(kMessagePage);
  }
  if (_busy) return _body->setCurrentIndex(kBusyPage);
  if (!shown) {
    _message->setText(QStringLiteral("گزارشی برای نمایش وجود ندارد.\nلطفاً دکمه \"نمایش گزارش\" را بزنید."));
    return _body->setCurrentIndex(kMessagePage);
  }
  const AccountReportType type = _type();
  const bool statement = type == AccountReportType::Statement;
  _balances->setVisible(statement);
  if (statement) {
    _opening->setText(documents::openingBalanceLine(_statement->summary().opening));
    _closing->setText(documents::closingBalanceLine(_statement->summary().closing));
  }
  // A statement is judged by the row count in its summary, without asking for the rows.
  const bool empty = statement ? _statement->summary().rows == 0 : isEmptyResult(found->second);
  _empty->setVisible(empty);
  _empty->setText(emptyText(type));
  // With the line above and the one below, exactly one of the empty text, the table and the
  // statement view is visible.
  _table->setVisible(!empty && !statement);
  _statementTable->setVisible(!empty && statement);
  _body->setCurrentIndex(kResultPage);
  if (empty) return;
  if (!statement) return fillReportTable(_table, documents::accountReportTable(type, found->second, documents::TableUse::Screen));
  // A new model for each run; the view keeps the one shown until then.
  auto* model = qobject_cast<StatementTableModel*>(_statementTable->model());
  // Compares the address of the statement, not its content. Switching types and back keeps the
  // same model, while a new run has a new StatementPages and gets a new one.
  if (!model || &model->statement() != _statement.get()) {
    auto* fresh = new StatementTableModel(_statement, _statementTable);
    _statementTable->setModel(fresh);
    // setModel() does not delete the model it replaces. Without this each run would leave one
    // behind until the view is destroyed.
    if (model) model->deleteLater();
  }
  fitReportColumns(_statementTable, StatementTableModel::kPageSize);
}

}  // namespace kalvora::ui
