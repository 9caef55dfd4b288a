/*
 * Builds the sidebar: the store's logo and name, a scrolling menu of collapsible groups, then the
 * logout button and the version. The static table in menu() is the common source for the buttons,
 * the shortcut keys that DashboardScreen creates and the lookups by id. _buildMenu turns it into
 * buttons and files them in _entries; a click just emits entryActivated with the id, so what opens
 * is decided outside. Name and logo begin with fallbacks and can be replaced at any time through
 * their setters.
 */
#include "ui/screens/dashboard/dashboard_sidebar.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/build_settings.h"
#include "core/number_utils.h"
#include "ui/icons.h"
#include "ui/screens/dashboard/cropped_picture.h"

namespace kalvora::ui {

namespace {

const QColor kIndigo(0x63, 0x66, 0xF1);
const QColor kMenuIcon(0x45, 0x5A, 0x64);
constexpr int kLogoSize = 60;

// The selectors match object names and the dynamic properties `role` and `active`. The rule for
// active="true" must stay after the role rules: it is equally specific, so its background and
// colour win by coming later. A property changed after a button has been styled needs the style
// applied again before it shows.
QString sidebarStyle() {
  return QStringLiteral(R"(
QWidget#dashboardSidebar { background: #FFFFFF; border-left: 1px solid #E3EAF2; }
QPushButton[role="menuEntry"], QPushButton[role="menuGroup"] {
  background: transparent; color: #263238; border: none; border-radius: 8px;
  padding: 8px 12px; text-align: left; font-weight: normal; min-height: 20px;
}
QScrollArea#sidebarMenu, QScrollArea#sidebarMenu > QWidget, QScrollArea#sidebarMenu > QWidget > QWidget { background: transparent; }
QPushButton[role="menuEntry"] { padding-right: 40px; }
QPushButton[role="menuEntry"]:hover, QPushButton[role="menuGroup"]:hover { background: #E3F2FD; }
QPushButton[role="menuEntry"]:focus, QPushButton[role="menuGroup"]:focus { border: 1px solid #2196F3; }
QPushButton[role="menuEntry"]:disabled { color: #B0BEC5; background: transparent; }
QPushButton[role="menuGroup"] { font-weight: bold; }
QPushButton[active="true"] { background: #E3F2FD; color: #1565C0; font-weight: bold; padding-right: 12px; }
QPushButton#logoutButton { color: #C62828; }
QPushButton#logoutButton:hover { background: #FFEBEE; }
QLabel#shortcutHint { color: #78909C; background: transparent; font-size: 9pt; }
)");
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references and
// pointers into it stay valid. Ids must be unique, since _entries is keyed by them; texts may
// repeat, as the sales and purchase lists do. A group with an empty title puts its entries
// straight into the menu, without a header. kDashboard must remain in the table, because
// _buildMenu uses its button without a null check.
const std::vector<SidebarGroup>& DashboardSidebar::menu() {
  using namespace entry;
  // Key_unknown stands for "no key" and becomes an empty QKeySequence, which is what the callers
  // test for. A key given here produces a working shortcut on the dashboard as well as the hint on
  // the entry.
  auto e = [](const char* id, const char* text, Qt::Key key = Qt::Key_unknown) {
    return SidebarEntry{QString::fromLatin1(id), QString::fromUtf8(text),
                        key == Qt::Key_unknown ? QKeySequence() : QKeySequence(key)};
  };
  static const std::vector<SidebarGroup> groups = {
      {QString(), int(IconKind::Grid), {e(kDashboard, "داشبورد")}},
      {QStringLiteral("انبار"), int(IconKind::Box), {e(kProductList, "لیست کالاها"), e(kProductNew, "افزودن کالای جدید")}},
      {QStringLiteral("فروش"),
       int(IconKind::Cart),
       {e(kSaleInvoice, "فاکتور فروش جدید", Qt::Key_F4), e(kSaleInvoiceList, "لیست فاکتورها"),
        e(kSaleReturn, "برگشت از فروش", Qt::Key_F5),
        e(kSaleReturnList, "لیست برگشتی‌ها")}},
      {QStringLiteral("خرید"),
       int(IconKind::Bag),
       {e(kPurchaseInvoice, "فاکتور خرید جدید", Qt::Key_F6), e(kPurchaseInvoiceList, "لیست فاکتورها"),
        e(kPurchaseReturn, "برگشت از خرید", Qt::Key_F7), e(kPurchaseReturnList, "لیست فاکتورهای برگشت")}},
      {QStringLiteral("امور مالی"),
       int(IconKind::Wallet),
       {e(kCashboxList, "لیست صندوق‌ها"), e(kReceiptNew, "سند دریافت", Qt::Key_F8), e(kReceiptList, "لیست دریافت"),
        e(kPaymentNew, "سند پرداخت", Qt::Key_F9), e(kPaymentList, "لیست پرداخت"), e(kExpenseNew, "ثبت هزینه"),
        e(kExpenseList, "لیست هزینه‌ها"), e(kIncomeNew, "ثبت درآمد"), e(kIncomeList, "لیست درآمدها"),
        e(kChequesIn, "چک‌های دریافتی"), e(kChequesOut, "چک‌های پرداختی")}},
      {QStringLiteral("طرف‌حساب‌ها"),
       int(IconKind::People),
       {e(kPartyList, "لیست مشتریان"), e(kPartyNew, "افزودن طرف حساب")}},
      {QStringLiteral("گزارشات"),
       int(IconKind::Chart),
       {e(kProductSalesReport, "گزارش فروش کالا"), e(kCustomerAccountReport, "گزارش حساب مشتری"),
        e(kStats, "آمار و نمودارها"), e(kDayClose, "بستن روز")}},
      {QStringLiteral("تنظیمات"),
       int(IconKind::Gear),
       {e(kStoreSettings, "تنظیمات فروشگاه"), e(kAdminAccount, "تنظیمات مدیر"), e(kUserManagement, "مدیریت کاربران"),
        e(kBackup, "پشتیبان‌گیری")}},
      {QString(), int(IconKind::Info), {e(kAbout, "درباره ما")}},
  };
  return groups;
}

DashboardSidebar::DashboardSidebar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("dashboardSidebar"));
  setAttribute(Qt::WA_StyledBackground);
  setFixedWidth(kWidth);
  setStyleSheet(sidebarStyle());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 20, 12, 12);
  layout->setSpacing(6);

  _logo = new QLabel(this);
  _logo->setObjectName(QStringLiteral("storeLogo"));
  _logo->setFixedSize(kLogoSize, kLogoSize);
  _logo->setAlignment(Qt::AlignCenter);
  layout->addWidget(_logo, 0, Qt::AlignHCenter);

  _storeName = new QLabel(this);
  _storeName->setObjectName(QStringLiteral("storeName"));
  _storeName->setAlignment(Qt::AlignCenter);
  _storeName->setWordWrap(true);
  QFont nf = _storeName->font();
  nf.setBold(true);
  nf.setPointSizeF(13);
  _storeName->setFont(nf);
  layout->addWidget(_storeName);

  auto* tagline = new QLabel(QStringLiteral("فروش، انبار و حساب\u200cهای فروشگاه"), this);
  tagline->setObjectName(QStringLiteral("storeTagline"));
  tagline->setAlignment(Qt::AlignCenter);
  tagline->setProperty("role", "tagline");
  layout->addWidget(tagline);
  layout->addSpacing(8);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("sidebarMenu"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // _buildMenu returns a widget without a parent; the scroll area takes ownership of it here.
  scroll->setWidget(_buildMenu());
  
  // The menu alone gets the spare height and scrolls when its groups are open, so the logo above
  // and the logout button below stay in view.
  layout->addWidget(scroll, 1);

  auto* logout = new QPushButton(makeIcon(IconKind::Logout, QColor(0xC6, 0x28, 0x28)), QStringLiteral("خروج از حساب"), this);
  logout->setObjectName(QStringLiteral("logoutButton"));
  logout->setProperty("role", "menuGroup");
  connect(logout, &QPushButton::clicked, this, &DashboardSidebar::logoutRequested);
  layout->addWidget(logout);

  auto* version = new QLabel(
      QStringLiteral("نسخه برنامه: ") + core::toPersianDigits(QString::fromLatin1(core::build::kVersion)), this);
  version->setObjectName(QStringLiteral("versionLine"));
  version->setAlignment(Qt::AlignCenter);
  version->setProperty("role", "versionLine");
  layout->addWidget(version);

  // Both setters write to labels created above, so they come last. They show the default title and
  // the plain logo square until stored values are passed in.
  setStoreName(QString());
  setLogoPath(std::nullopt);
}

QWidget* DashboardSidebar::_buildMenu() {
  auto* menuWidget = new QWidget();
  auto* menuLayout = new QVBoxLayout(menuWidget);
  menuLayout->setContentsMargins(0, 0, 0, 0);
  menuLayout->setSpacing(2);
  // Counts groups with a title, not rows of the table: the first row has none, so the second row's
  // header is named group_0.
  int groupIndex = 0;
  for (const SidebarGroup& group : menu()) {
    const QIcon icon = makeIcon(IconKind(group.icon), kMenuIcon, 20);
    if (group.title.isEmpty()) {
      for (const SidebarEntry& item : group.entries) {
        auto* button = new QPushButton(icon, item.text, menuWidget);
        button->setObjectName(QStringLiteral("entry_") + item.id);
        button->setProperty("role", "menuGroup");
        // The id is captured by value, so the handler needs neither the loop variable nor the
        // button.
        connect(button, &QPushButton::clicked, this, [this, id = item.id] { emit entryActivated(id); });
        _entries.insert(item.id, button);
        menuLayout->addWidget(button);
      }
      // An untitled group needs no header or collapsible body, and it uses up no group number.
      continue;
    }
    auto* header = new QPushButton(icon, group.title, menuWidget);
    header->setObjectName(QStringLiteral("group_%1").arg(groupIndex++));
    header->setProperty("role", "menuGroup");
    header->setCheckable(true);
    header->setLayoutDirection(Qt::RightToLeft);
    menuLayout->addWidget(header);
    auto* body = new QWidget(menuWidget);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 4);
    bodyLayout->setSpacing(1);
    for (const SidebarEntry& item : group.entries) {
      auto* button = new QPushButton(item.text, body);
      button->setObjectName(QStringLiteral("entry_") + item.id);
      button->setProperty("role", "menuEntry");
      if (!item.key.isEmpty()) _showKey(button, item);
      connect(button, &QPushButton::clicked, this, [this, id = item.id] { emit entryActivated(id); });
      _entries.insert(item.id, button);
      bodyLayout->addWidget(button);
    }
    // Starts closed to match the header's unchecked state. From then on the header's toggled
    // signal sets the visibility, so checked means open, and each group opens and closes
    // independently of the others.
    body->setVisible(false);
    connect(header, &QPushButton::toggled, body, &QWidget::setVisible);
    menuLayout->addWidget(body);
  }
  // Keeps the entries together at the top when the closed groups leave room below.
  menuLayout->addStretch(1);
  // The dashboard entry stands for the screen already shown.
  _entries.value(QString::fromLatin1(entry::kDashboard))->setProperty("active", true);
  return menuWidget;
}

// Searches the groups in order. The result points into the static table, so the caller may keep it
// but must not delete it; an unknown id gives null.
const SidebarEntry* DashboardSidebar::findEntry(const QString& id) {
  for (const SidebarGroup& group : menu())
    for (const SidebarEntry& item : group.entries)
      if (item.id == id) return &item;
  return nullptr;
}

// Also called by DashboardScreen to restore the tooltip once an entry is no longer refused. An
// entry with F4 gets the Persian label followed by "F4"; one without a key gets an empty string,
// which means no tooltip.
QString DashboardSidebar::keyHint(const SidebarEntry& entry) {
  if (entry.key.isEmpty()) return QString();
  return QStringLiteral("کلید میان\u200cبر: ") + entry.key.toString(QKeySequence::PortableText);
}

// The key sits at the far end of the entry, apart from its text; the tooltip names it too.
void DashboardSidebar::_showKey(QPushButton* button, const SidebarEntry& entry) {
  // The layout sits on the button itself, over its own text. The stretch comes first, so the label
  // is pushed to the end of the row.
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(8, 0, 8, 0);
  row->addStretch(1);
  auto* hint = new QLabel(entry.key.toString(QKeySequence::PortableText), button);
  hint->setObjectName(QStringLiteral("shortcutHint"));
  // Lets the mouse through to the button, so a click on the key's name counts as a click on the
  // entry.
  hint->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(hint);
  button->setToolTip(keyHint(entry));
}

void DashboardSidebar::setStoreName(const QString& name) {
  // An empty name, whether not yet loaded or stored that way, shows the default title, so the line
  // is not left blank.
  _storeName->setText(name.isEmpty() ? QStringLiteral("پنل ادمین") : name);
}

void DashboardSidebar::setLogoPath(const std::optional<QString>& path) {
  // Indigo with no path at all; white once a path is stored, even an empty one.
  const bool stored = path.has_value();
  _logo->setStyleSheet(QStringLiteral("QLabel#storeLogo { background: %1; border-radius: 12px; border: %2; }")
                           .arg(stored ? QStringLiteral("#FFFFFF") : kIndigo.name(),
                                stored ? QStringLiteral("1px solid #E3EAF2") : QStringLiteral("none")));
  // The icons are white on indigo and indigo on white, so they show on either square.
  const QColor iconColor = stored ? kIndigo : QColor(Qt::white);
  const QString file = path.value_or(QString());
  QString state = QStringLiteral("grid");
  QPixmap picture;
  // Three results are possible. A readable picture gives "picture"; a file that exists but cannot
  // be decoded gives "shop"; no path, an empty one or one that names no file gives "grid". The
  // background depends on the path alone, so a path to a deleted file shows an indigo grid icon on
  // white.
  if (!file.isEmpty() && QFileInfo(file).isFile()) {
    // The screen's pixel ratio is passed along so the logo stays sharp: at ratio 2 the 60-unit
    // square is rendered as 120x120 pixels. The radius of 12 matches the square's style sheet.
    picture = croppedPicture(file, QSize(kLogoSize, kLogoSize), 12, devicePixelRatioF());
    state = picture.isNull() ? QStringLiteral("shop") : QStringLiteral("picture");
  }
  if (picture.isNull())
    picture = makeIcon(state == QStringLiteral("shop") ? IconKind::Store : IconKind::Grid, iconColor, 32).pixmap(32, 32);
  _logo->setPixmap(picture);
  // Kept as a property on the label, which is where logoState() reads it back.
  _logo->setProperty("logoState", state);
  _logo->setProperty("hasPath", stored);
}

QString DashboardSidebar::logoState() const { return _logo->property("logoState").toString(); }

void DashboardSidebar::setEntryEnabled(const QString& id, bool enabled) {
  // An id without a button is ignored, as value() then returns null. Just the button changes: its
  // tooltip and any shortcut key for the entry are handled by DashboardScreen.
  if (QPushButton* button = _entries.value(id)) button->setEnabled(enabled);
}

}  // namespace kalvora::ui
