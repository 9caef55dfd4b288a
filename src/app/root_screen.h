// RootScreen: the login screen (with password recovery) while nobody is logged in, the
// dashboard with its navigation stack afterwards; switches whenever AuthProvider changes.
#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <functional>
#include <memory>

#include "ui/screens/dashboard/dashboard_screen.h"
#include "ui/widgets/navigation_stack.h"

namespace kalvora::ui {
class InvoiceFormScreen;
}
namespace kalvora::state {
class AutoBackup;
}
namespace kalvora::devices {
class ReceiptPrinter;
}

class QSettings;

namespace kalvora::app {

class AppServices;

class RootScreen : public QStackedWidget {
  Q_OBJECT
 public:
  struct Options {
    bool adBanner = true;                  // the dashboard's bottom banner
    std::function<QString()> storedDbPath;  // the "db_path" preference; empty: the open file's path
    QSettings* settings = nullptr;          // the program's settings; none: a default QSettings
    state::AutoBackup* autoBackup = nullptr;  // the automatic backups' settings; none: not taken
  };

  explicit RootScreen(AppServices& services, QWidget* parent = nullptr);
  RootScreen(AppServices& services, Options options, QWidget* parent = nullptr);
  ~RootScreen() override;

  // This counter's receipt printer and drawer: after each new sale, and the reprint key (F12).
  devices::ReceiptPrinter& receiptPrinter() { return *_receiptPrinter; }
  static constexpr Qt::Key kReprintKey = Qt::Key_F12;

  bool showsLogin() const;
  ui::NavigationStack* navigation() const { return _navigation; }
  ui::DashboardScreen* dashboard() const { return _dashboard; }

  // Pushes `screen` on the navigation stack; its backRequested() signal, when it has one, pops it.
  void push(QWidget* screen);
  // Whether the window may close: every open form holding unsaved work is asked, top first.
  bool mayClose();

 signals:
  // A backup was restored over the open file: the application opens it again.
  void databaseRestored();
  // The manager chose other books (a server book) in the settings; their check has passed.
  void bookLocationChosen(const QString& location);

 private slots:
  void _popScreen();

 private:
  void _rebuild();
  QWidget* _buildLogin();
  QWidget* _buildDashboard();
  void _installScreens(ui::DashboardScreen& dashboard);
  template <class Opening>
  ui::InvoiceFormScreen* _invoiceForm(Opening opening);
  template <class Read, class Editor>
  void _openSearchHit(Read read, const QString& what, const QString& thisOne, Editor editor);

  AppServices& _services;
  Options _options;
  std::unique_ptr<QSettings> _ownSettings;  // when the options bring none
  std::unique_ptr<devices::ReceiptPrinter> _receiptPrinter;
  QPointer<ui::NavigationStack> _navigation;
  QPointer<ui::DashboardScreen> _dashboard;
  bool _loggedIn = false;
  bool _reprintAsked = false;  // the printer's next answer is for a print someone asked for
  bool _built = false;
};

}  // namespace kalvora::app
