// DashboardSidebar: the home screen's right-hand menu: logo, store name, the folding groups of
// entries that open the other screens, logout and the version line.
#pragma once

#include <QHash>
#include <QKeySequence>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace kalvora::ui {

// The ids of the menu entries; DashboardScreen::setScreenFactory takes them.
namespace entry {
inline constexpr const char* kDashboard = "dashboard";
inline constexpr const char* kProductList = "productList";
inline constexpr const char* kProductNew = "productNew";
inline constexpr const char* kSaleInvoice = "saleInvoice";
inline constexpr const char* kSaleInvoiceList = "saleInvoiceList";
inline constexpr const char* kSaleReturn = "saleReturn";
inline constexpr const char* kSaleReturnList = "saleReturnList";
inline constexpr const char* kPurchaseInvoice = "purchaseInvoice";
inline constexpr const char* kPurchaseInvoiceList = "purchaseInvoiceList";
inline constexpr const char* kPurchaseReturn = "purchaseReturn";
inline constexpr const char* kPurchaseReturnList = "purchaseReturnList";
inline constexpr const char* kCashboxList = "cashboxList";
inline constexpr const char* kReceiptNew = "receiptNew";
inline constexpr const char* kReceiptList = "receiptList";
inline constexpr const char* kPaymentNew = "paymentNew";
inline constexpr const char* kPaymentList = "paymentList";
inline constexpr const char* kExpenseNew = "expenseNew";
inline constexpr const char* kExpenseList = "expenseList";
inline constexpr const char* kIncomeNew = "incomeNew";
inline constexpr const char* kIncomeList = "incomeList";
inline constexpr const char* kChequesIn = "chequesIn";
inline constexpr const char* kChequesOut = "chequesOut";
inline constexpr const char* kPartyList = "partyList";
inline constexpr const char* kPartyNew = "partyNew";
inline constexpr const char* kProductSalesReport = "productSalesReport";
inline constexpr const char* kCustomerAccountReport = "customerAccountReport";
inline constexpr const char* kStats = "stats";
inline constexpr const char* kDayClose = "dayClose";
inline constexpr const char* kStoreSettings = "storeSettings";
inline constexpr const char* kAdminAccount = "adminAccount";
inline constexpr const char* kUserManagement = "userManagement";
inline constexpr const char* kBackup = "backup";
inline constexpr const char* kAbout = "about";
}  // namespace entry

struct SidebarEntry {
  QString id;
  QString text;
  QKeySequence key = {};  // opens the entry from anywhere on the dashboard; empty: none
};
struct SidebarGroup {
  QString title;  // empty for a single entry shown on its own
  int icon;       // an IconKind
  std::vector<SidebarEntry> entries;
};

class DashboardSidebar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 260;

  explicit DashboardSidebar(QWidget* parent = nullptr);

  // The menu in its order; every entry id in it is unique.
  static const std::vector<SidebarGroup>& menu();
  // The entry `id` of the menu, or nothing.
  static const SidebarEntry* findEntry(const QString& id);

  void setStoreName(const QString& name);
  // Nothing: no path stored; a text (even empty): the stored path.
  void setLogoPath(const std::optional<QString>& path);
  // "grid", "picture" or "shop": what the logo square shows (for tests).
  QString logoState() const;

  void setEntryEnabled(const QString& id, bool enabled);
  // "کلید میان‌بر: F4" for an entry with a key, empty otherwise.
  static QString keyHint(const SidebarEntry& entry);
  QPushButton* entryButton(const QString& id) const { return _entries.value(id); }

 signals:
  void entryActivated(const QString& id);
  void logoutRequested();

 private:
  QWidget* _buildMenu();
  void _showKey(QPushButton* button, const SidebarEntry& entry);

  QLabel* _logo;
  QLabel* _storeName;
  QHash<QString, QPushButton*> _entries;
};

}  // namespace kalvora::ui
