/*
 * Assembles the dashboard from a sidebar and a column of header, tiles, lists and charts, then
 * keeps it current through signals from the figures, the charts and the account, and through a
 * one-second timer. Sidebar clicks, shortcut keys and the warning's button meet in _onEntry, which
 * runs the factory registered for the entry and hands the finished widget over through
 * screenRequested. Factories arrive through setScreenFactory after construction; until then the
 * dashboard's own entry is the one enabled. _factories and the manager check decide together what
 * is usable, once for the button's state and again when an entry is triggered.
 */
#include "ui/widgets/toast.h"
#include "ui/screens/dashboard/dashboard_screen.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/date_utils.h"
#include "core/number_utils.h"
#include "data/app_database.h"
#include "reports/dashboard_figures.h"
#include "reports/sales_charts.h"
#include "state/auth_provider.h"
#include "state/store_info_provider.h"
#include "ui/icons.h"
#include "ui/screens/dashboard/dashboard_sidebar.h"
#include "ui/screens/dashboard/due_cheques_panel.h"
#include "ui/screens/dashboard/low_stock_line.h"
#include "ui/screens/dashboard/sales_charts_view.h"
#include "ui/screens/dashboard/search_popup.h"
#include "ui/screens/dashboard/stat_card.h"
#include "ui/widgets/bottom_rotating_ad_banner.h"

Q_LOGGING_CATEGORY(lcDashboard, "kalvora.dashboard")

namespace kalvora::ui {

namespace {

// `round` picks both the icon colour, white instead of grey, and the role the style sheet matches.
QLabel* decorativeSquare(IconKind kind, QWidget* parent, bool round = false) {
  auto* l = new QLabel(parent);
  l->setFixedSize(40, 40);
  l->setAlignment(Qt::AlignCenter);
  l->setPixmap(makeIcon(kind, round ? QColor(Qt::white) : QColor(0x54, 0x6E, 0x7A), 22).pixmap(22, 22));
  l->setProperty("role", round ? "decorRound" : "decorSquare");
  return l;
}

// Takes over `body`: it is moved from its former parent into the panel, which then owns it and
// gives it the height left under the title.
QFrame* chartPanel(const QString& title, const QString& name, QWidget* body, QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setProperty("role", "panel");
  
  panel->setFixedHeight(350);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(20, 16, 20, 16);
  auto* label = new QLabel(title, panel);
  label->setObjectName(QStringLiteral("panelTitle"));
  label->setProperty("role", "strong");
  layout->addWidget(label);
  body->setParent(panel);
  layout->addWidget(body, 1);
  return panel;
}

}  // namespace

DashboardScreen::DashboardScreen(data::AppDatabase& db, state::AuthProvider& auth, state::LowStockThreshold& lowStock,
                                 QWidget* parent)
    : DashboardScreen(db, auth, lowStock, Options{}, parent) {}

// _now is settled once and serves two purposes: it drives the clock line, and it supplies the day
// and month boundaries when options.now is invalid. With a fixed options.now and no options.clock,
// the figures use the fixed moment while the clock line keeps running.
DashboardScreen::DashboardScreen(data::AppDatabase& db, state::AuthProvider& auth, state::LowStockThreshold& lowStock,
                                 const Options& options, QWidget* parent)
    : QWidget(parent),
      _db(db),
      _auth(auth),
      _lowStockThreshold(lowStock),
      _clockTimer(new QTimer(this)),
      _now(options.clock ? options.clock : [] { return core::now(); }) {
  setObjectName(QStringLiteral("dashboardScreen"));
  setLayoutDirection(Qt::RightToLeft);
  setAttribute(Qt::WA_StyledBackground);

  // Read once and given to both, so the figures and the charts agree on the day even if midnight
  // passes during construction.
  const QDateTime now = options.now.isValid() ? options.now : _now();
  // Must exist before _buildContent runs, since the due cheques panel is built from
  // _figures->todayStart().
  _figures = new reports::DashboardFigures(db, now, this);
  _charts = new reports::SalesCharts(db, now, this);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _sidebar = new DashboardSidebar(this);
  row->addWidget(_sidebar);  // first in a right-to-left row: the right edge

  // Assigned before the builders below are called, because _buildHeader and _buildContent use it
  // as a parent.
  _contentColumn = new QWidget(this);
  _contentColumn->setObjectName(QStringLiteral("dashboardColumn"));
  auto* column = new QVBoxLayout(_contentColumn);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_buildHeader());
  column->addWidget(_buildContent(), 1);
  if (options.withBanner) column->addWidget(new BottomRotatingAdBanner(_contentColumn));
  row->addWidget(_contentColumn, 1);
  _contentColumn->installEventFilter(this);
  // Comes after _buildHeader, which sets _searchField.
  _searchPopup = new SearchPopup(db, _searchField, this);
  connect(_searchPopup, &SearchPopup::chosen, this, &DashboardScreen::_openSearchHit);

  // Starts with every entry but the dashboard's disabled; setScreenFactory enables the others as
  // their screens become known.
  for (const SidebarGroup& group : DashboardSidebar::menu())
    for (const SidebarEntry& item : group.entries)
      _sidebar->setEntryEnabled(item.id, item.id == QLatin1String(entry::kDashboard));
  connect(_sidebar, &DashboardSidebar::entryActivated, this, &DashboardScreen::_onEntry);
  // The counter's keys work wherever the focus is on the dashboard, and only while it is
  // shown: a screen pushed on top hides it, and a hidden widget's shortcuts do not fire.
  for (const SidebarGroup& group : DashboardSidebar::menu())
    for (const SidebarEntry& item : group.entries) {
      if (item.key.isEmpty()) continue;
      // The shortcut belongs to the screen and not to the entry's button, so a disabled button
      // does not stop it. _onEntry therefore makes its own checks. The id is captured by value, so
      // the connection does not depend on the menu item.
      auto* key = new QShortcut(item.key, this);
      key->setObjectName(QStringLiteral("key_") + item.id);
      connect(key, &QShortcut::activated, this, [this, id = item.id] { _onEntry(id); });
    }
  connect(_sidebar, &DashboardSidebar::logoutRequested, &_auth, &state::AuthProvider::logout);
  // A change of role or password while the dashboard is shown takes effect at once.
  connect(&_auth, &state::AuthProvider::changed, this, &DashboardScreen::_followUser);
  // No factory is registered yet, so this first call settles just the password warning.
  _followUser();

  connect(_figures, &reports::DashboardFigures::changed, this, &DashboardScreen::_showFigures);
  _showFigures();
  connect(_charts, &reports::SalesCharts::changed, this, &DashboardScreen::_showCharts);
  _showCharts();

  // Fills the line now; the timer's first tick comes a second later.
  _updateClock();
  _clockTimer->setInterval(1000);
  connect(_clockTimer, &QTimer::timeout, this, &DashboardScreen::_updateClock);
  _clockTimer->start();

  // A starting arrangement; the first resize of the content column replaces it if the width calls
  // for fewer columns.
  _layOutTiles(4);
  // The store's name and logo are read once, after the first frame.
  QTimer::singleShot(0, this, &DashboardScreen::_loadStoreInfo);
}

DashboardScreen::~DashboardScreen() = default;

QWidget* DashboardScreen::_buildHeader() {
  auto* header = new QFrame(_contentColumn);
  header->setObjectName(QStringLiteral("dashboardHeader"));
  header->setFixedHeight(70);
  
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(24, 0, 24, 0);
  row->setSpacing(12);
  auto* search = new QLineEdit(header);
  search->setObjectName(QStringLiteral("searchField"));
  search->setPlaceholderText(QStringLiteral("جستجو در فاکتورها، کالاها و..."));
  search->addAction(makeIcon(IconKind::Search), QLineEdit::LeadingPosition);
  search->setMaximumWidth(420);
  row->addWidget(search, 1);
  _searchField = search;
  // The field and this blank share the free width equally until the field reaches its maximum of
  // 420 pixels; the blank takes the rest.
  row->addStretch(1);
  row->addWidget(decorativeSquare(IconKind::Bell, header));
  row->addWidget(decorativeSquare(IconKind::Sun, header));
  auto* avatar = decorativeSquare(IconKind::Person, header, true);
  avatar->setObjectName(QStringLiteral("avatar"));
  row->addWidget(avatar);
  return header;
}

QWidget* DashboardScreen::_buildContent() {
  auto* scroll = new QScrollArea(_contentColumn);
  scroll->setObjectName(QStringLiteral("dashboardContent"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Created without a parent; setWidget at the end gives it to the scroll area, which then owns
  // it.
  auto* page = new QWidget();
  page->setObjectName(QStringLiteral("dashboardPage"));
  
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(16);

  layout->addWidget(_buildPasswordWarning(page));

  auto* heading = new QLabel(QStringLiteral("خلاصه وضعیت فروشگاه"), page);
  heading->setObjectName(QStringLiteral("summaryHeading"));
  QFont hf = heading->font();
  hf.setBold(true);
  hf.setPointSizeF(15);
  heading->setFont(hf);
  layout->addWidget(heading);

  _clock = new QLabel(page);
  _clock->setObjectName(QStringLiteral("clockLine"));
  _clock->setProperty("role", "muted");
  layout->addWidget(_clock);

  auto* gridHolder = new QWidget(page);
  // The cards are created below but not placed here: _layOutTiles puts them into this grid, so the
  // constructor must call it once.
  _grid = new QGridLayout(gridHolder);
  _grid->setContentsMargins(0, 0, 0, 0);
  _grid->setSpacing(16);
  const struct {
    const char* name;
    const char* title;
    IconKind icon;
    QColor accent;
  } tiles[] = {
      {"tileSales", "فروش امروز", IconKind::Money, QColor(0x10, 0xB9, 0x81)},
      {"tileCustomers", "مشتریان فعال", IconKind::People, QColor(0x21, 0x96, 0xF3)},
      {"tileStock", "موجودی انبار", IconKind::Box, QColor(0xF5, 0x9E, 0x0B)},
      {"tileInvoices", "فاکتورهای ماه", IconKind::Receipt, QColor(0x8B, 0x5C, 0xF6)},
  };
  // The order of this table is fixed by _showFigures, which writes to the cards by position.
  // Moving a row without changing the indexes there would show a figure under the wrong title.
  for (const auto& t : tiles) {
    auto* card = new StatCard(QString::fromUtf8(t.title), int(t.icon), t.accent, gridHolder);
    card->setObjectName(QString::fromLatin1(t.name));
    _tiles << card;
  }
  layout->addWidget(gridHolder);
  _dueCheques = new DueChequesPanel(_db, _figures->todayStart(), page);
  layout->addWidget(_dueCheques);
  _lowStock = new LowStockLine(_db, _lowStockThreshold, page);
  layout->addWidget(_lowStock);

  auto* panels = new QHBoxLayout();
  panels->setSpacing(16);
  _dailyChart = new DailySalesChart(page);
  _productsChart = new TopProductsChart(page);
  // Stretch 2 against 1: of 900 pixels to share, the daily chart gets about 600 and the products
  // chart about 300.
  panels->addWidget(chartPanel(QStringLiteral("نمودار تحلیل فروش زنده"), QStringLiteral("salesChartPanel"), _dailyChart, page), 2);
  panels->addWidget(chartPanel(QStringLiteral("دسته‌بندی محصولات"), QStringLiteral("categoryPanel"), _productsChart, page), 1);
  layout->addLayout(panels);
  layout->addStretch(1);
  scroll->setWidget(page);
  return scroll;
}

QWidget* DashboardScreen::_buildPasswordWarning(QWidget* parent) {
  _passwordWarning = new QFrame(parent);
  _passwordWarning->setObjectName(QStringLiteral("passwordWarning"));
  auto* row = new QHBoxLayout(_passwordWarning);
  row->setContentsMargins(16, 10, 16, 10);
  auto* text = new QLabel(QStringLiteral("رمز عبور مدیر هنوز رمز اولیه نرم‌افزار است؛ برای امنیت اطلاعات آن را تغییر دهید."),
                          _passwordWarning);
  text->setObjectName(QStringLiteral("passwordWarningText"));
  text->setWordWrap(true);
  text->setProperty("role", "warningText");
  row->addWidget(text, 1);
  auto* button = new QPushButton(QStringLiteral("حساب مدیر"), _passwordWarning);
  button->setObjectName(QStringLiteral("adminAccountButton"));
  // Goes through _onEntry like a sidebar click, so it has no effect until a factory is registered
  // for kAdminAccount.
  connect(button, &QPushButton::clicked, this, [this] { _onEntry(QString::fromLatin1(entry::kAdminAccount)); });
  row->addWidget(button);
  // Stays hidden until _followUser has asked AuthProvider about the password.
  _passwordWarning->setVisible(false);
  return _passwordWarning;
}

bool DashboardScreen::isManagerOnly(const QString& entryId) {
  return entryId == QLatin1String(entry::kStoreSettings) || entryId == QLatin1String(entry::kBackup);
}

// isHidden tells whether the line itself was hidden, so the answer holds even while the whole
// screen is not on display; isVisible would then be false in either case.
bool DashboardScreen::showsPasswordWarning() const { return !_passwordWarning->isHidden(); }

void DashboardScreen::_followUser() {
  // Entries without a factory are skipped, as a change of role cannot make them usable.
  for (auto it = _factories.cbegin(); it != _factories.cend(); ++it) _updateEntry(it.key());
  bool initial = false;
  try {
    // If the check throws, `initial` stays false: the failure is logged and the warning is hidden.
    initial = _auth.usesInitialPassword();
  } catch (const std::exception& e) {
    qCWarning(lcDashboard) << "Password check failed:" << e.what();
  }
  _passwordWarning->setVisible(initial);
}

// An entry opens only with a screen to open, and a manager's entry only for a manager; a
// plain user sees why in the tooltip.
void DashboardScreen::_updateEntry(const QString& id) {
  QPushButton* button = _sidebar->entryButton(id);
  if (!button) return;
  // Refusal outweighs a registered factory. With a factory for kBackup, a manager gets an enabled
  // button, while a plain user gets a disabled one with the reason in its tooltip.
  const bool refused = isManagerOnly(id) && !_auth.isManager();
  const bool usable = static_cast<bool>(_factories.value(id)) || id == QLatin1String(entry::kDashboard);
  button->setEnabled(usable && !refused);
  // Rewritten even when nothing is refused, so that a reason left from an earlier role disappears.
  // The two manager entries have no key, so their hint is empty and clears the tooltip.
  if (!refused) {
    const SidebarEntry* item = DashboardSidebar::findEntry(id);
    button->setToolTip(item ? DashboardSidebar::keyHint(*item) : QString());
  } else if (id == QLatin1String(entry::kBackup)) {
    button->setToolTip(QStringLiteral("فقط مدیر می‌تواند از اطلاعات بکاپ بگیرد یا بکاپ را بازیابی کند."));
  } else {
    button->setToolTip(QStringLiteral("فقط مدیر می‌تواند تنظیمات فروشگاه را تغییر دهد."));
  }
}

// The limits belong to the lower step: 1000 gives 2 columns and 1001 gives 4; 600 gives 1 and 601
// gives 2.
int DashboardScreen::columnsFor(int availableWidth) {
  if (availableWidth > 1000) return 4;
  if (availableWidth > 600) return 2;
  return 1;
}

void DashboardScreen::_layOutTiles(int columns) {
  // Resize events come in quick succession, and most leave the column count as it was. _columns
  // starts at 0, so the first call gets through.
  if (columns == _columns) return;
  _columns = columns;
  // Takes the cards out of the grid without deleting them; they keep their parent and are added
  // again below.
  for (StatCard* card : _tiles) _grid->removeWidget(card);
  // All four columns are set each time, because the grid remembers the stretch of columns no
  // longer used. Going from 4 to 2 without the reset would leave columns 2 and 3 claiming half the
  // width.
  for (int c = 0; c < 4; ++c) _grid->setColumnStretch(c, c < columns ? 1 : 0);
  // Fills row by row: with 2 columns, card 3 lands in row 1, column 1; with 4 columns, in row 0,
  // column 3.
  for (int i = 0; i < _tiles.size(); ++i) _grid->addWidget(_tiles[i], i / columns, i % columns);
}

bool DashboardScreen::eventFilter(QObject* watched, QEvent* event) {
  // The grid follows the width of the area beside the sidebar.
  if (watched == _contentColumn && event->type() == QEvent::Resize) _layOutTiles(columnsFor(_contentColumn->width()));
  // The event is just observed: passing it on lets the column handle its own resize as usual.
  return QWidget::eventFilter(watched, event);
}

QString DashboardScreen::clockText(const QDateTime& time) {
  return core::formatJalali(time) + QStringLiteral(" | ساعت ") +
         core::toPersianDigits(time.toLocalTime().toString(QStringLiteral("HH:mm")));
}

// Runs every second although the text shows minutes, so a new minute appears within about a
// second.
void DashboardScreen::_updateClock() { _clock->setText(clockText(_now())); }

void DashboardScreen::_showFigures() {
  using F = reports::DashboardFigures;
  _tiles[0]->setValue(F::salesText(_figures->todaySales()));
  _tiles[1]->setValue(F::customersText(_figures->activeCustomers()));
  _tiles[2]->setValue(F::stockText(_figures->totalStock()));
  _tiles[3]->setValue(F::invoicesText(_figures->monthInvoices()));
}

void DashboardScreen::_showCharts() {
  _dailyChart->setDays(_charts->days(), _charts->ready());
  _productsChart->setProducts(_charts->products(), _charts->ready());
}

void DashboardScreen::_openSearchHit(const reports::SearchHit& hit) {
  // An id alone does not tell a product from a party or an invoice, so the kind selects the signal
  // that carries it.
  switch (hit.kind) {
    case reports::SearchHit::Kind::Product:
      emit productRequested(hit.id);
      break;
    case reports::SearchHit::Kind::Party:
      emit partyRequested(hit.id);
      break;
    case reports::SearchHit::Kind::Invoice:
      emit invoiceRequested(hit.id);
      break;
  }
}

void DashboardScreen::_loadStoreInfo() {
  try {
    // With no stored record, the name is passed empty and the logo as nullopt, which brings up the
    // sidebar's fallbacks. If the read throws, neither setter runs and the sidebar keeps what its
    // constructor set.
    const std::optional<data::StoreInfo> info = state::StoreInfoProvider::readFirst(_db);
    _sidebar->setStoreName(info ? info->storeName : QString());
    _sidebar->setLogoPath(info ? info->logoPath : std::nullopt);
  } catch (const std::exception& e) {
    qCWarning(lcDashboard) << "Store info read failed:" << e.what();
  }
}

void DashboardScreen::setScreenFactory(const QString& entryId, ScreenFactory factory) {
  // A second call for the same id replaces the earlier factory, and an empty factory disables the
  // entry again. The insert must come first, since _updateEntry looks the factory up in
  // _factories.
  _factories.insert(entryId, std::move(factory));
  _updateEntry(entryId);
}

void DashboardScreen::_onEntry(const QString& id) {
  // Repeated here because shortcut keys arrive without passing through the button, whose disabled
  // state would otherwise hold them back.
  if (isManagerOnly(id) && !_auth.isManager()) return;
  // A copy, so the factory stays alive while it runs even if _factories changes meanwhile.
  const ScreenFactory factory = _factories.value(id);
  if (!factory) return;  // the dashboard itself, or a screen not built yet
  QWidget* screen = nullptr;
  try {
    screen = factory();
  } catch (const std::exception& e) {
    // A screen whose first read fails (the books busy, a disk error) is not opened; the
    // dashboard stays and says why.
    qCWarning(lcDashboard) << "Screen not opened:" << e.what();
    Toast::show(this, QStringLiteral("صفحه باز نشد: ") + QString::fromUtf8(e.what()));
    return;
  }
  // A factory that returns null opens nothing and shows no message. No pointer to the screen is
  // kept here; whoever receives the signal takes charge of it.
  if (screen) emit screenRequested(screen);
}

}  // namespace kalvora::ui
