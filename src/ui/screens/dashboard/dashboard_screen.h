// DashboardScreen: the home of a logged-in user: the sidebar that opens every other screen,
// the header, the clock, the four live figures, two chart panels and the ad banner.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QGridLayout;
class QScrollArea;
class QTimer;

namespace kalvora::data {
class AppDatabase;
}
namespace kalvora::state {
class AuthProvider;
class LowStockThreshold;
}
namespace kalvora::reports {
class DashboardFigures;
class SalesCharts;
struct SearchHit;
}

namespace kalvora::ui {

class DailySalesChart;
class DashboardSidebar;
class DueChequesPanel;
class LowStockLine;
class SearchPopup;
class StatCard;
class TopProductsChart;

class DashboardScreen : public QWidget {
  Q_OBJECT
 public:
  // Builds the screen a sidebar entry opens; the screen emits backRequested() to return.
  using ScreenFactory = std::function<QWidget*()>;

  struct Options {
    QDateTime now;            // the moment the day and month boundaries come from; invalid: the clock's
    std::function<QDateTime()> clock;  // the time the clock line shows; empty: the system clock
    bool withBanner = true;   // the ad banner along the bottom
  };

  // The low-stock line counts the products at or under `lowStock`, following it.
  DashboardScreen(data::AppDatabase& db, state::AuthProvider& auth, state::LowStockThreshold& lowStock,
                  QWidget* parent = nullptr);
  DashboardScreen(data::AppDatabase& db, state::AuthProvider& auth, state::LowStockThreshold& lowStock,
                  const Options& options, QWidget* parent = nullptr);
  ~DashboardScreen() override;

  // Enables the entry `entryId` (an id of ui::entry) and makes it open what `factory` builds.
  // Entries without a factory stay disabled, and so do a manager's entries for anyone else.
  void setScreenFactory(const QString& entryId, ScreenFactory factory);

  DashboardSidebar* sidebar() const { return _sidebar; }
  const reports::DashboardFigures& figures() const { return *_figures; }
  int gridColumns() const { return _columns; }
  // The tiles in their order: sales today, active customers, stock, invoices this month.
  QList<StatCard*> tiles() const { return _tiles; }
  // The cheques falling due; its listRequested() is the owner's to open.
  DueChequesPanel* dueChequesPanel() const { return _dueCheques; }
  // The count of products running out; its listRequested() is the owner's to open.
  LowStockLine* lowStockLine() const { return _lowStock; }
  const reports::SalesCharts& charts() const { return *_charts; }
  DailySalesChart* dailySalesChart() const { return _dailyChart; }
  TopProductsChart* topProductsChart() const { return _productsChart; }
  QLineEdit* searchField() const { return _searchField; }
  SearchPopup* searchPopup() const { return _searchPopup; }

  // Entries only a manager may open (store settings, backup and restore).
  static bool isManagerOnly(const QString& entryId);
  // Whether the line warning about the initial administrator password is shown.
  bool showsPasswordWarning() const;

  // "۱۴۰۳/۰۱/۰۱ | ساعت ۰۹:۰۵"
  static QString clockText(const QDateTime& time);
  // 4 above 1000, 2 above 600, otherwise 1.
  static int columnsFor(int availableWidth);

 signals:
  // A sidebar entry built its screen: the owner pushes it on the navigation stack.
  void screenRequested(QWidget* screen);
  // A match of the header's search was chosen: the owner opens it in its editor.
  void productRequested(qint64 productId);
  void partyRequested(qint64 partyId);
  void invoiceRequested(qint64 invoiceId);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* _buildHeader();
  QWidget* _buildContent();
  void _loadStoreInfo();
  void _showFigures();
  void _showCharts();
  void _openSearchHit(const reports::SearchHit& hit);
  void _updateClock();
  void _layOutTiles(int columns);
  void _onEntry(const QString& id);
  void _updateEntry(const QString& id);
  void _followUser();
  QWidget* _buildPasswordWarning(QWidget* parent);

  data::AppDatabase& _db;
  state::AuthProvider& _auth;
  state::LowStockThreshold& _lowStockThreshold;
  reports::DashboardFigures* _figures;
  reports::SalesCharts* _charts;
  DashboardSidebar* _sidebar;
  QWidget* _contentColumn = nullptr;
  QLabel* _clock = nullptr;
  QFrame* _passwordWarning = nullptr;
  QTimer* _clockTimer;
  QGridLayout* _grid = nullptr;
  QList<StatCard*> _tiles;
  DueChequesPanel* _dueCheques = nullptr;
  LowStockLine* _lowStock = nullptr;
  DailySalesChart* _dailyChart = nullptr;
  TopProductsChart* _productsChart = nullptr;
  QLineEdit* _searchField = nullptr;
  SearchPopup* _searchPopup = nullptr;
  int _columns = 0;
  std::function<QDateTime()> _now;
  QHash<QString, ScreenFactory> _factories;
};

}  // namespace kalvora::ui
