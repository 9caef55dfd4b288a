/*
 * Keeps one page on show, the login or the dashboard, and swaps it when the login state flips;
 * each page is the bottom of its own NavigationStack. Sidebar entries are registered as factories
 * that make a screen when the dashboard calls them, and the screens it requests arrive in push(),
 * which wires their way back and shows them. Lists and forms open further screens through signals
 * that end in push() too. One receipt printer serves new sales, the reprint key and the day close,
 * with _reprintAsked deciding whether its success is told. The services are held by reference and
 * have to outlive the screens.
 */
#include "app/root_screen.h"

#include <QLoggingCategory>
#include <QSettings>
#include <QShortcut>
#include <QTimer>

#include <QMetaMethod>

#include <tuple>

#include "app/app_services.h"
#include "devices/receipt_printer.h"
#include "ui/screens/settings/receipt_printer_card.h"
#include "ui/screens/settings/server_book_card.h"
#include "ui/screens/settings/about_screen.h"
#include "ui/screens/admin/admin_account_screen.h"
#include "ui/screens/admin/admin_forgot_password_screen.h"
#include "ui/screens/admin/user_management_screen.h"
#include "state/auto_backup.h"
#include "ui/screens/settings/backup_restore_screen.h"
#include "ui/screens/dashboard/dashboard_sidebar.h"
#include "ui/screens/dashboard/dashboard_screen.h"
#include "ui/screens/invoices/invoice_form_screen.h"
#include "ui/screens/invoices/invoice_list_screen.h"
#include "ui/screens/invoices/invoice_preview_dialog.h"
#include "ui/screens/admin/login_screen.h"
#include "ui/screens/money/cashbox_detail_screen.h"
#include "ui/screens/money/cashbox_list_screen.h"
#include "ui/screens/dashboard/due_cheques_panel.h"
#include "ui/screens/dashboard/low_stock_line.h"
#include "ui/screens/money/cheque_list_screen.h"
#include "ui/screens/money/money_movement_edit_screen.h"
#include "ui/screens/money/money_movement_list_screen.h"
#include "ui/screens/money/payment_edit_screen.h"
#include "ui/screens/money/payment_list_screen.h"
#include "ui/screens/parties/party_edit_screen.h"
#include "ui/screens/parties/party_list_screen.h"
#include "ui/screens/products/product_edit_screen.h"
#include "ui/screens/products/product_list_screen.h"
#include "ui/screens/reports/customer_account_report_screen.h"
#include "ui/screens/reports/product_sales_report_screen.h"
#include "ui/screens/reports/stats_screen.h"
#include "ui/screens/settings/store_settings_screen.h"
#include "ui/screens/reports/day_close_screen.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcRoot, "kalvora.app.root")

namespace kalvora::app {

// Delegates with default options: banner on, no stored path, a QSettings of its own and no
// automatic backups.
RootScreen::RootScreen(AppServices& services, QWidget* parent) : RootScreen(services, Options{}, parent) {}

// Defaulted here because the header only forward-declares QSettings and ReceiptPrinter, and
// unique_ptr needs the complete types to delete them. The printer is declared after _ownSettings,
// so it goes first and the settings it was given are still there.
RootScreen::~RootScreen() = default;

RootScreen::RootScreen(AppServices& services, Options options, QWidget* parent)
    : QStackedWidget(parent), _services(services), _options(std::move(options)) {
  setObjectName(QStringLiteral("rootScreen"));
  // Has to come before the printer is made, since the next statement dereferences _ownSettings
  // when the options bring no settings.
  if (!_options.settings) _ownSettings = std::make_unique<QSettings>();
  _receiptPrinter = std::make_unique<devices::ReceiptPrinter>(
      _services.database(), _options.settings ? *_options.settings : *_ownSettings, nullptr);
  // What the printer answers: always a failure (the sale stays saved and the shopkeeper must
  // know the receipt did not come out); a success only when someone asked for the print.
  connect(_receiptPrinter.get(), &devices::ReceiptPrinter::finished, this, [this](bool ok, const QString& message) {
    if (!ok || _reprintAsked) ui::Toast::show(this, message, ok ? ui::Toast::kShortMs : ui::Toast::kImportMs);
    // The flag covers one answer: cleared here, it leaves the success of the next sale's receipt
    // silent again.
    _reprintAsked = false;
  });
  auto* reprint = new QShortcut(QKeySequence(kReprintKey), this);
  // Window context lets the key work wherever the focus is in this window, also inside a pushed
  // form.
  reprint->setContext(Qt::WindowShortcut);
  connect(reprint, &QShortcut::activated, this, [this] {
    if (!_loggedIn) return;
    // Set before the call, so that an answer given while reprintLast() is still running already
    // counts as asked for.
    _reprintAsked = true;
    _receiptPrinter->reprintLast();
  });
  setLayoutDirection(Qt::RightToLeft);
  connect(&_services.auth(), &state::AuthProvider::changed, this, &RootScreen::_rebuild);
  // A list that could not re-read keeps its rows; the user is told at the bottom of the window.
  connect(&_services.database(), &data::AppDatabase::liveReadFailed, this,
          [this](const QString& reason) { ui::Toast::show(this, QStringLiteral("فهرست به‌روز نشد: ") + reason); });
  // The first page is built by the same path as later ones; _built is still false, so the early
  // return in _rebuild() cannot apply.
  _rebuild();
}

// False as well while another screen, such as the password recovery, lies over the login, because
// only the top of the stack is looked at.
bool RootScreen::showsLogin() const {
  return !_loggedIn && _navigation && qobject_cast<ui::LoginScreen*>(_navigation->top()) != nullptr;
}

void RootScreen::push(QWidget* screen) {
  if (!_navigation || !screen) return;
  // The signal is looked up by its text, so screens need no common base class. Only the form
  // without arguments matches; a screen that lacks it is pushed all the same, with no way back
  // wired here.
  const int signal = screen->metaObject()->indexOfSignal("backRequested()");
  if (signal >= 0) {
    // Also found by text: _popScreen() must keep its name and stay in the slots section of the
    // header, or the index becomes -1 and the connection fails at run time with no compile error.
    const int slot = metaObject()->indexOfSlot("_popScreen()");
    // Queued, so the pop runs from the event loop after the screen's own handler has returned, not
    // while the code that emitted the signal is still on the stack.
    connect(screen, screen->metaObject()->method(signal), this, metaObject()->method(slot), Qt::QueuedConnection);
  }
  _navigation->push(screen);
  screen->setFocus(Qt::OtherFocusReason);
}

bool RootScreen::mayClose() {
  if (!_navigation) return true;
  // Goes from the top of the stack to its bottom: with four widgets, i runs 3, 2, 1, 0. Widgets
  // that are not a FormScreen are passed over.
  for (int i = _navigation->count() - 1; i >= 0; --i) {
    auto* form = qobject_cast<ui::FormScreen*>(_navigation->widget(i));
    if (!form) continue;
    // The first refusal ends the walk, so forms further down are not asked once the user has
    // chosen to stay.
    if (!form->mayLeave()) return false;
  }
  return true;
}

// Reached through queued signals, so a screen that asked twice can send its second request after
// it has left the top; the sender check drops that one. Called directly, sender() is null and the
// top screen is popped.
void RootScreen::_popScreen() {
  if (!_navigation) return;
  // Only the screen on top may close itself.
  if (sender() && sender() != _navigation->top()) return;
  _navigation->pop();
  if (QWidget* top = _navigation->top()) top->setFocus(Qt::OtherFocusReason);
}

// Runs once from the constructor and then at each change of the AuthProvider. The new page is
// built in full before the old one is removed, and afterwards _navigation belongs to the new page.
void RootScreen::_rebuild() {
  const bool loggedIn = _services.auth().currentUser().has_value();
  // A refresh of the logged-in user (a changed name or role) keeps the open screens.
  if (_built && loggedIn == _loggedIn) return;
  // Both flags are set before building, so a change signalled during the build with the same login
  // state returns at the check above instead of building twice.
  _built = true;
  _loggedIn = loggedIn;

  QWidget* next = nullptr;
  QString failure;
  try {
    next = loggedIn ? _buildDashboard() : _buildLogin();
  } catch (const std::exception& e) {
    // The dashboard reads the books as it is built; when that fails the user is back at the
    // login with the reason, never left with a program that ended.
    failure = QString::fromUtf8(e.what());
    qCWarning(lcRoot) << "Dashboard not built:" << e.what();
    // Records what is on show, not what the AuthProvider says: the user is still logged in there
    // until the logout at the end of this method has run.
    _loggedIn = false;
    // Also clears _dashboard, which may already point to the new dashboard if the failure came
    // while its screens were being installed.
    next = _buildLogin();
  }
  // removeWidget() takes a page out without deleting it. Deletion is left to the event loop
  // because the old page may hold the very screen whose action changed the login state and whose
  // code is still running. The new page is not counted yet, so the loop cannot take it.
  while (count() > 0) {
    QWidget* old = widget(0);
    removeWidget(old);
    old->deleteLater();
  }
  addWidget(next);
  setCurrentWidget(next);
  // Tests the member and not the local loggedIn, so the login shown after a failed dashboard gets
  // the focus too.
  if (!_loggedIn) _navigation->top()->setFocus(Qt::OtherFocusReason);
  if (!failure.isEmpty()) {
    ui::Toast::show(this, QStringLiteral("داشبورد باز نشد: ") + failure);
    // Deferred so that it does not run inside the change signal being handled. When the logout's
    // own change arrives, both sides say logged out and _rebuild() returns early, which leaves
    // this login and its message in place. With auth as the context object, the call is dropped if
    // auth is gone by then.
    QTimer::singleShot(0, &_services.auth(), [auth = &_services.auth()] { auth->logout(); });
  }
}

QWidget* RootScreen::_buildLogin() {
  auto* login = new ui::LoginScreen(_services.auth());
  // The old dashboard is deleted later, so the QPointer would go on pointing to it until then;
  // dashboard() must be null as soon as the login is built.
  _dashboard = nullptr;
  _navigation = new ui::NavigationStack(login, this);
  connect(login, &ui::LoginScreen::forgotPasswordRequested, this,
          [this] { push(new ui::AdminForgotPasswordScreen(_services.auth())); });
  return _navigation;
}

QWidget* RootScreen::_buildDashboard() {
  ui::DashboardScreen::Options options;
  options.withBanner = _options.adBanner;
  _dashboard = new ui::DashboardScreen(_services.database(), _services.auth(), _services.lowStockThreshold(), options);
  // The factories and handlers read _navigation when they run, not now, so they can be installed
  // before the dashboard's stack exists.
  _installScreens(*_dashboard);
  connect(_dashboard, &ui::DashboardScreen::screenRequested, this, &RootScreen::push);
  connect(_dashboard->dueChequesPanel(), &ui::DueChequesPanel::listRequested, this,
          [this](const QString& direction, const QDate& from, const QDate& to) {
            AppServices& s = _services;
            auto* list = new ui::ChequeListScreen(s.database(), s.auth(), s.printService(), direction);
            // The range is set before the push, so the list first appears with the panel's dates
            // already applied.
            list->showDueRange(from, to);
            push(list);
          });
  connect(_dashboard->lowStockLine(), &ui::LowStockLine::listRequested, this, [this](int threshold) {
    AppServices& s = _services;
    auto* list = new ui::ProductListScreen(s.products(), s.printService(), ui::ProductListScreen::LowStock{threshold});
    connect(list, &ui::ProductListScreen::openEditor, this,
            [this, &s](const std::optional<data::Product>& product) {
              // An empty optional opens the editor for a new product, a filled one for that
              // product.
              push(new ui::ProductEditScreen(s.products(), product, nullptr, &s.inStoreCodes()));
            });
    push(list);
  });
  // The header's search opens what it found in its editor; a row deleted in between is said so.
  connect(_dashboard, &ui::DashboardScreen::productRequested, this, [this](qint64 id) {
    state::ProductProvider& products = _services.products();
    // Both lambdas are used up before _openSearchHit() returns, so they may capture id and
    // products by reference. The first text begins the message for a failed read, the second the
    // one for a missing row.
    _openSearchHit([&] { return products.productById(id); }, QStringLiteral("کالا"), QStringLiteral("این کالا"),
                   [&](const data::Product& p) {
                     return new ui::ProductEditScreen(products, p, nullptr, &_services.inStoreCodes());
                   });
  });
  connect(_dashboard, &ui::DashboardScreen::partyRequested, this, [this](qint64 id) {
    state::PartyProvider& parties = _services.parties();
    _openSearchHit([&] { return parties.partyById(id); }, QStringLiteral("طرف حساب"), QStringLiteral("این طرف حساب"),
                   [&](const data::Party& p) { return new ui::PartyEditScreen(parties, p); });
  });
  // The id is passed as a qint64, which makes _invoiceForm() open the stored invoice for editing.
  connect(_dashboard, &ui::DashboardScreen::invoiceRequested, this, [this](qint64 id) { push(_invoiceForm(id)); });
  _navigation = new ui::NavigationStack(_dashboard, this);
  return _navigation;
}

// Reads the row the header's search chose and pushes its editor; a failed read or a row gone
// meanwhile is told at the bottom of the window instead.
template <class Read, class Editor>
void RootScreen::_openSearchHit(Read read, const QString& what, const QString& thisOne, Editor editor) {
  // Declared outside the try so that only the read is covered by it: an exception from the
  // editor's constructor is not reported as a failed read. The result must be
  // default-constructible, testable and dereferenceable, as std::optional is.
  decltype(read()) row;
  try {
    row = read();
  } catch (const std::exception& e) {
    ui::Toast::show(this, what + QStringLiteral(" خوانده نشد: ") + QString::fromUtf8(e.what()));
    return;
  }
  if (!row) {
    ui::Toast::show(this, thisOne + QStringLiteral(" دیگر وجود ندارد."));
    return;
  }
  push(editor(*row));
}

// The invoice form, new of a kind or editing a stored invoice, with its party and product
// editors and its preview.
template <class Opening>
ui::InvoiceFormScreen* RootScreen::_invoiceForm(Opening opening) {
  // The type of `opening` chooses the mode at compile time: qint64 is the id of a stored invoice,
  // ui::InvoiceKind starts a new one. An id must have exactly the type qint64; an int would be
  // treated as a new invoice and wired to the printer.
  AppServices& s = _services;
  auto* form = new ui::InvoiceFormScreen(
      {s.database(), s.products(), s.parties(), s.invoiceCatalogue(), s.lowStockThreshold()}, opening);
  connect(form, &ui::InvoiceFormScreen::newPartyRequested, this,
          [this, &s] { push(new ui::PartyEditScreen(s.parties(), std::nullopt)); });
  connect(form, &ui::InvoiceFormScreen::newProductRequested, this,
          [this, &s] { push(new ui::ProductEditScreen(s.products(), std::nullopt, nullptr, &s.inStoreCodes())); });
  // A new sale, once saved, goes to the counter's printer and drawer; an edit prints nothing.
  if constexpr (!std::is_same_v<Opening, qint64>) {
    connect(form, &ui::InvoiceFormScreen::saved, this, [this](qint64 id) { _receiptPrinter->afterSale(id); });
  }
  // The form is the context object, so the connection ends with it. exec() blocks until the
  // preview is closed, which keeps `invoice` and the dialog on the stack valid for as long as it
  // is open.
  connect(form, &ui::InvoiceFormScreen::previewRequested, form, [form, &s](const documents::InvoicePrintout& invoice) {
    ui::InvoicePreviewDialog dialog(s.database(), s.printService(), invoice, form);
    dialog.exec();
  });
  return form;
}

// One line per sidebar entry whose screen exists; the others stay disabled.
void RootScreen::_installScreens(ui::DashboardScreen& dashboard) {
  using namespace ui::entry;
  // Capturing this reference by reference binds the lambdas to the AppServices object itself, not
  // to the local name, so they stay valid after this method has returned.
  AppServices& s = _services;
  dashboard.setScreenFactory(kProductList, [this, &s] {
    auto* list = new ui::ProductListScreen(s.products(), s.printService());
    connect(list, &ui::ProductListScreen::openEditor, this,
            [this, &s](const std::optional<data::Product>& product) {
              push(new ui::ProductEditScreen(s.products(), product, nullptr, &s.inStoreCodes()));
            });
    return list;
  });
  // Captures no `this`, as this editor opens no further screen from here; the lists need it for
  // push().
  dashboard.setScreenFactory(kProductNew, [&s] {
    return new ui::ProductEditScreen(s.products(), std::nullopt, nullptr, &s.inStoreCodes());
  });
  dashboard.setScreenFactory(kPartyList, [this, &s] {
    auto* list = new ui::PartyListScreen(s.parties(), s.printService());
    connect(list, &ui::PartyListScreen::openEditor, this,
            [this, &s](const std::optional<data::Party>& party) { push(new ui::PartyEditScreen(s.parties(), party)); });
    return list;
  });
  dashboard.setScreenFactory(kPartyNew, [&s] { return new ui::PartyEditScreen(s.parties(), std::nullopt); });
  for (const auto& [entryId, kind] : {std::pair{kSaleInvoiceList, ledger::InvoiceKind::Sale},
                                      std::pair{kSaleReturnList, ledger::InvoiceKind::SaleReturn},
                                      std::pair{kPurchaseInvoiceList, ledger::InvoiceKind::Purchase},
                                      std::pair{kPurchaseReturnList, ledger::InvoiceKind::PurchaseReturn}}) {
    // `kind` is copied into the factory because the pairs exist only while the loop runs and the
    // factory is called later.
    dashboard.setScreenFactory(entryId, [this, kind = kind] {
      auto* list = new ui::InvoiceListScreen(_services.database(), _services.printService(), kind);
      connect(list, &ui::InvoiceListScreen::editRequested, this, [this](qint64 id) { push(_invoiceForm(id)); });
      return list;
    });
  }
  // These entries open an empty form directly, while the loop above opens lists; passing the kind
  // instead of an id picks the new-invoice branch of _invoiceForm().
  for (const auto& [entryId, kind] : {std::pair{kSaleInvoice, ui::InvoiceKind::Sale},
                                      std::pair{kSaleReturn, ui::InvoiceKind::SaleReturn},
                                      std::pair{kPurchaseInvoice, ui::InvoiceKind::Purchase},
                                      std::pair{kPurchaseReturn, ui::InvoiceKind::PurchaseReturn}}) {
    dashboard.setScreenFactory(entryId, [this, kind = kind] { return _invoiceForm(kind); });
  }
  dashboard.setScreenFactory(kStoreSettings, [this, &s] {
    auto* screen = new ui::StoreSettingsScreen(s.storeInfo(), s.lowStockThreshold(), nullptr, &s.inStoreCodes());
    // The card gets the same printer object that new sales and the reprint key use, not a second
    // one.
    ui::ReceiptPrinterCard::addTo(*screen, *_receiptPrinter, s.auth());
    if (_options.autoBackup) screen->addAutoBackupCard(*_options.autoBackup, s.auth());
    // The role is checked when a book is chosen, not when the card is made: a changed role keeps
    // the open screens, so this one may outlast the user's time as manager.
    ui::ServerBookCard::addTo(*screen, s.database().path(), s.auth(), [this, &s](const QString& chosen) {
      // Only the manager moves the shop's books.
      if (s.auth().isManager()) emit bookLocationChosen(chosen);
    });
    return screen;
  });
  dashboard.setScreenFactory(kAdminAccount, [&s] { return new ui::AdminAccountScreen(s.auth()); });
  dashboard.setScreenFactory(kUserManagement, [&s] { return new ui::UserManagementScreen(s.auth()); });
  dashboard.setScreenFactory(kAbout, [&s] { return new ui::AboutScreen(s.database()); });
  dashboard.setScreenFactory(kStats, [&s] { return new ui::StatsScreen(s.database()); });
  dashboard.setScreenFactory(kDayClose, [this, &s] {
    // The program's settings keep the running Z number.
    QSettings& settings = _options.settings ? *_options.settings : *_ownSettings;
    auto* screen = new ui::DayCloseScreen(s.database(), s.printService(), settings);
    // Looked at when the screen is made, so a change of printer settings takes effect the next
    // time the factory runs. Without direct sending the screen gets no roll printer.
    if (_receiptPrinter->settings().sendsDirectly()) {
      screen->setRollPrinter(devices::rollPaper(_receiptPrinter->settings().paper).printableMm,
                             [this](const print::Document& roll) {
                               // Someone asked for this print, so its success is told as well as a
                               // failure.
                               _reprintAsked = true;
                               return _receiptPrinter->printRoll(roll);
                             });
    }
    return screen;
  });
  dashboard.setScreenFactory(kCustomerAccountReport,
                             [&s] { return new ui::CustomerAccountReportScreen(s.parties(), s.printService()); });
  dashboard.setScreenFactory(kProductSalesReport,
                             [&s] { return new ui::ProductSalesReportScreen(s.products(), s.printService()); });
  // The payment and receipt lists open their document in the editor; the dashboard opens a new one.
  for (const auto& [listId, newId, type] : {std::tuple{kPaymentList, kPaymentNew, "pay"},
                                            std::tuple{kReceiptList, kReceiptNew, "receive"}}) {
    // Wraps a string literal, which lives as long as the program, so the copied QLatin1String
    // stays valid in the factory and in the handler inside it.
    dashboard.setScreenFactory(listId, [this, &s, type = QLatin1String(type)] {
      auto* list = new ui::PaymentListScreen(s.database(), s.printService(), type);
      connect(list, &ui::PaymentListScreen::openEditor, this, [this, &s, type](qint64 id) {
        push(new ui::PaymentEditScreen(s.database(), s.invoiceCatalogue(), s.printService(), type, id));
      });
      return list;
    });
    // The same editor without an id starts a new document of that type.
    dashboard.setScreenFactory(newId, [&s, type = QLatin1String(type)] {
      return new ui::PaymentEditScreen(s.database(), s.invoiceCatalogue(), s.printService(), type);
    });
  }
  dashboard.setScreenFactory(kChequesIn, [&s] { return new ui::ChequeListScreen(s.database(), s.auth(), s.printService(), QStringLiteral("in")); });
  dashboard.setScreenFactory(kChequesOut, [&s] { return new ui::ChequeListScreen(s.database(), s.auth(), s.printService(), QStringLiteral("out")); });
  dashboard.setScreenFactory(kCashboxList, [this, &s] {
    auto* list = new ui::CashboxListScreen(s.database());
    connect(list, &ui::CashboxListScreen::openDetail, this,
            [this, &s](const data::Cashbox& cashbox) { push(new ui::CashboxDetailScreen(s.database(), cashbox)); });
    return list;
  });
  dashboard.setScreenFactory(kIncomeList, [this, &s] {
    // Incomes and expenses share the list and edit classes; the provider passed in is what tells
    // them apart, so a list and its editor must be given the same one.
    auto* list = ui::MoneyMovementListScreen::forProvider(s.database(), s.incomes());
    connect(list, &ui::MoneyMovementListScreen::addRequested, this,
            [this, &s] { push(ui::MoneyMovementEditScreen::forProvider(s.database(), s.incomes())); });
    return list;
  });
  dashboard.setScreenFactory(kExpenseList, [this, &s] {
    auto* list = ui::MoneyMovementListScreen::forProvider(s.database(), s.expenses());
    connect(list, &ui::MoneyMovementListScreen::addRequested, this,
            [this, &s] { push(ui::MoneyMovementEditScreen::forProvider(s.database(), s.expenses())); });
    return list;
  });
  dashboard.setScreenFactory(kIncomeNew,
                             [&s] { return ui::MoneyMovementEditScreen::forProvider(s.database(), s.incomes()); });
  dashboard.setScreenFactory(kExpenseNew,
                             [&s] { return ui::MoneyMovementEditScreen::forProvider(s.database(), s.expenses()); });
  dashboard.setScreenFactory(kBackup, [this, &s] {
    // Handed on as a function, not a value, so the path can be read when it is needed rather than
    // fixed when the screen is made.
    std::function<QString()> path = _options.storedDbPath;
    if (!path) path = [&s] { return s.database().path(); };
    auto* screen = new ui::BackupRestoreScreen(s.database(), s.auth(), path);
    if (_options.autoBackup) screen->setAutoBackupFolder(_options.autoBackup->folder());
    // Queued because the application opens the file afresh on this signal and replaces what is on
    // show; the backup screen's own handler has to finish first.
    connect(screen, &ui::BackupRestoreScreen::restored, this, &RootScreen::databaseRestored, Qt::QueuedConnection);
    return screen;
  });
}

}  // namespace kalvora::app
