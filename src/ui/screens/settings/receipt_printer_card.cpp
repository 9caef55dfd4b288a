/*
 * Adds the receipt printer's card to the store settings screen and moves settings between its
 * widgets and `ReceiptPrinter`. The constructor builds the widgets, fills them through `_show` and
 * connects the signals; a save collects them again through `_read` and offers the result to the
 * printer together with the login state. The chosen connection decides which address fields are
 * visible and whether a test page can be asked for. Results of saving and testing share one status
 * line.
 */
#include "ui/screens/settings/receipt_printer_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/number_utils.h"
#include "devices/receipt_printer.h"
#include "state/auth_provider.h"
#include "ui/forms/field_form.h"
#include "ui/icons.h"
#include "ui/screens/settings/store_settings_screen.h"

namespace kalvora::ui {

using devices::PaperWidth;
using devices::PrinterConnection;
using devices::ReceiptPrinterSettings;

namespace {

// These names are also the keys by which the form's edits, rows and texts are looked up, so
// building, showing and reading must use the same ones.
const QString kHost = QStringLiteral("receiptPrinterHostField");
const QString kPort = QStringLiteral("receiptPrinterPortField");
const QString kDevice = QStringLiteral("receiptPrinterDeviceField");

}  // namespace

ReceiptPrinterCard* ReceiptPrinterCard::addTo(StoreSettingsScreen& screen, devices::ReceiptPrinter& printer,
                                              const state::AuthProvider& auth) {
  // The card is a QObject child of the screen, which deletes it; the caller must not.
  return new ReceiptPrinterCard(screen, printer, auth);
}

ReceiptPrinterCard::ReceiptPrinterCard(StoreSettingsScreen& screen, devices::ReceiptPrinter& printer,
                                       const state::AuthProvider& auth)
    : QObject(&screen), _printer(printer), _auth(auth) {
  QWidget* parent = screen.cardParent();
  _connection = new QComboBox(parent);
  // Each choice carries its enum value as item data. Showing and reading go by that data, so the
  // order and wording of the items can change without altering what is stored.
  _connection->addItem(QStringLiteral("چاپگر سیستم (با پنجره‌ی چاپ)"), int(PrinterConnection::System));
  _connection->addItem(QStringLiteral("چاپگر شبکه (IP)"), int(PrinterConnection::Network));
  _connection->addItem(QStringLiteral("چاپگر USB (فایل دستگاه)"), int(PrinterConnection::Device));
  _paper = new QComboBox(parent);
  _paper->addItem(QStringLiteral("۸۰ میلی‌متر"), int(PaperWidth::Mm80));
  _paper->addItem(QStringLiteral("۵۸ میلی‌متر"), int(PaperWidth::Mm58));
  _drawer = new QComboBox(parent);
  // -1 stands for no drawer, since the setting itself is an optional pin; `_show` and `_read`
  // translate between the two.
  _drawer->addItem(QStringLiteral("کشوی پول ندارد"), -1);
  _drawer->addItem(QStringLiteral("پایه‌ی ۲"), int(devices::escpos::DrawerPin::Pin2));
  _drawer->addItem(QStringLiteral("پایه‌ی ۵"), int(devices::escpos::DrawerPin::Pin5));

  // The cashboxes as check boxes: money paid into a checked one opens the drawer.
  _boxes = new QWidget(parent);
  auto* boxesLayout = new QVBoxLayout(_boxes);
  boxesLayout->setContentsMargins(0, 0, 0, 0);
  boxesLayout->setSpacing(4);
  // A failure to read the cashboxes is shown inside the card, so the other printer settings can
  // still be built and edited.
  try {
    const std::vector<qint64> drawer = printer.drawerCashboxes();
    for (const data::Cashbox& box : printer.cashboxes()) {
      auto* check = new QCheckBox(box.name, _boxes);
      // The id travels with the check box, because `_read` has only the widgets to rebuild the
      // list from.
      check->setProperty("cashboxId", box.id);
      check->setChecked(std::find(drawer.begin(), drawer.end(), box.id) != drawer.end());
      boxesLayout->addWidget(check);
    }
  } catch (const std::exception& e) {
    auto* failed = new QLabel(QStringLiteral("صندوق‌ها خوانده نشدند: ") + QString::fromUtf8(e.what()), _boxes);
    failed->setWordWrap(true);
    boxesLayout->addWidget(failed);
  }
  // The failure label above counts as an item too, so this text appears when the reading succeeded
  // but gave no cashboxes.
  if (boxesLayout->count() == 0) {
    boxesLayout->addWidget(new QLabel(QStringLiteral("هنوز صندوقی تعریف نشده است."), _boxes));
  }

  std::vector<FieldRow> rows(8);
  rows[0] = {.caption = QStringLiteral("اتصال"), .name = QStringLiteral("receiptPrinterConnectionField"),
             .kind = FieldKind::Custom, .widget = _connection};
  rows[1] = {.caption = QStringLiteral("نشانی چاپگر در شبکه"), .name = kHost, .stretch = 3};
  rows[2] = {.caption = QStringLiteral("درگاه"), .name = kPort, .beside = true};
  rows[3] = {.caption = QStringLiteral("فایل دستگاه"), .name = kDevice};
  rows[4] = {.caption = QStringLiteral("عرض کاغذ"), .name = QStringLiteral("receiptPrinterPaperField"),
             .kind = FieldKind::Custom, .widget = _paper};
  rows[5] = {.caption = QStringLiteral("کشوی پول"), .name = QStringLiteral("receiptPrinterDrawerField"),
             .kind = FieldKind::Custom, .widget = _drawer, .beside = true};
  rows[6] = {.caption = QStringLiteral("برش کاغذ پس از چاپ"), .name = QStringLiteral("receiptPrinterCutField"),
             .kind = FieldKind::Check};
  rows[7] = {.caption = QStringLiteral("چاپ رسید پس از هر فروش"), .name = QStringLiteral("receiptPrinterAfterSaleField"),
             .kind = FieldKind::Check, .beside = true};
  _fields = new FieldForm(std::move(rows), parent);
  // Host, port and device path are Latin text, which would be laid out awkwardly in a
  // right-to-left field.
  for (const QString& name : {kHost, kPort, kDevice}) _fields->edit(name)->setLayoutDirection(Qt::LeftToRight);
  _fields->edit(kHost)->setPlaceholderText(QStringLiteral("192.168.1.50"));
  _fields->edit(kDevice)->setPlaceholderText(QStringLiteral("/dev/usb/lp0"));
  _cut = _fields->field<QCheckBox>(QStringLiteral("receiptPrinterCutField"));
  _afterSale = _fields->field<QCheckBox>(QStringLiteral("receiptPrinterAfterSaleField"));

  auto* boxesCaption = new QLabel(QStringLiteral("صندوق‌هایی که پول آن‌ها در کشوی این پیشخوان است"), parent);
  auto* note = new QLabel(QStringLiteral("رسید به‌صورت تصویر به چاپگر فرستاده می‌شود تا حروف فارسی درست و چسبیده "
                                         "چاپ شوند. این تنظیمات فقط برای همین رایانه است."),
                          parent);
  note->setWordWrap(true);
  note->setProperty("role", "muted");
  _status = new QLabel(parent);
  _status->setObjectName(QStringLiteral("receiptPrinterStatus"));
  _status->setWordWrap(true);
  _status->hide();

  _saveButton = new QPushButton(makeIcon(IconKind::Save, QColor(0x19, 0x76, 0xD2)),
                                QStringLiteral("ذخیره تنظیمات چاپگر"), parent);
  _saveButton->setObjectName(QStringLiteral("saveReceiptPrinterButton"));
  _testButton = new QPushButton(makeIcon(IconKind::Print, QColor(0x19, 0x76, 0xD2)),
                                QStringLiteral("چاپ صفحه‌ی آزمایشی"), parent);
  _testButton->setObjectName(QStringLiteral("receiptPrinterTestButton"));
  for (QPushButton* b : {_saveButton, _testButton}) {
    b->setProperty("variant", "outlined");
    b->setMinimumHeight(40);
  }
  auto* buttons = new QWidget(parent);
  auto* buttonsLayout = new QHBoxLayout(buttons);
  buttonsLayout->setContentsMargins(0, 0, 0, 0);
  buttonsLayout->addWidget(_saveButton);
  buttonsLayout->addWidget(_testButton);
  buttonsLayout->addStretch(1);

  QList<QWidget*> children{nullptr, boxesCaption, _boxes, note, _status, buttons};
  if (!auth.isManager()) {
    auto* managerOnly = new QLabel(QStringLiteral("فقط مدیر می‌تواند چاپگر رسید را تنظیم کند."), parent);
    managerOnly->setObjectName(QStringLiteral("receiptPrinterManagerOnly"));
    managerOnly->setProperty("role", "muted");
    // Put at the front so that the reason for the disabled controls precedes the other children.
    children.prepend(managerOnly);
  }
  screen.addSettingsCard(QStringLiteral("چاپگر رسید و کشوی پول"), int(IconKind::Receipt), children,
                         QStringLiteral("receiptPrinterSection"), _fields);

  // Filled before the signals are connected; `_show` therefore applies the connection's visibility
  // itself.
  _show(printer.settings());
  // Comes after `_show`, whose last step sets the test button's state. `_followConnection` checks
  // the manager role as well, so a later call does not enable that button again.
  if (!auth.isManager()) {
    for (auto* row : _fields->rows()) row->setEnabled(false);
    _boxes->setEnabled(false);
    _saveButton->setEnabled(false);
    _testButton->setEnabled(false);
  }
  connect(_connection, &QComboBox::currentIndexChanged, this, &ReceiptPrinterCard::_followConnection);
  connect(_saveButton, &QPushButton::clicked, this, &ReceiptPrinterCard::_save);
  connect(_testButton, &QPushButton::clicked, this, &ReceiptPrinterCard::_testPage);
  connect(&printer, &devices::ReceiptPrinter::finished, this, [this](bool ok, const QString& message) {
    // `finished` belongs to the shared printer and can report jobs this card did not start; the
    // flag lets through one result for a test asked for here.
    if (!_testAsked) return;
    _testAsked = false;
    _tell(ok, message);
  });
}

void ReceiptPrinterCard::_show(const ReceiptPrinterSettings& s) {
  // `findData` gives -1 for a value not in the list; `max` turns that into index 0, so the first
  // choice is shown and not an empty box.
  _connection->setCurrentIndex(std::max(0, _connection->findData(int(s.connection))));
  _fields->edit(kHost)->setText(s.host);
  _fields->edit(kPort)->setText(QString::number(s.port));
  _fields->edit(kDevice)->setText(s.device);
  _paper->setCurrentIndex(std::max(0, _paper->findData(int(s.paper))));
  // With no pin stored, -1 is looked up and finds the first item, the one for no drawer.
  _drawer->setCurrentIndex(std::max(0, _drawer->findData(s.drawerPin ? int(*s.drawerPin) : -1)));
  _cut->setChecked(s.cut);
  _afterSale->setChecked(s.printAfterSale);
  // Called directly because `currentIndexChanged` is not emitted when the index stays the same,
  // and is not yet connected during construction.
  _followConnection();
}

// Shows host and port for a network printer, the device path for a device file, and none of them
// for the system printer. Hidden fields keep their text, and `_read` still collects it, so
// switching the connection back and forth loses nothing.
void ReceiptPrinterCard::_followConnection() {
  const auto connection = PrinterConnection(_connection->currentData().toInt());
  _fields->row(kHost)->setVisible(connection == PrinterConnection::Network);
  _fields->row(kPort)->setVisible(connection == PrinterConnection::Network);
  _fields->row(kDevice)->setVisible(connection == PrinterConnection::Device);
  // The system connection offers no test page here, even to a manager.
  _testButton->setEnabled(_auth.isManager() && connection != PrinterConnection::System);
}

ReceiptPrinterSettings ReceiptPrinterCard::_read() const {
  // Starts from the current settings so that whatever the card does not set below keeps its value.
  ReceiptPrinterSettings s = _printer.settings();
  s.connection = PrinterConnection(_connection->currentData().toInt());
  s.host = _fields->text(kHost).trimmed();
  bool ok = false;
  // Persian digits are converted first, so "۹۱۰۰" is read as 9100.
  const uint port = core::toEnglishDigits(_fields->text(kPort).trimmed()).toUInt(&ok);
  // Text that is empty or not a number gives 0, as does a number above 65535. Without the limit,
  // 70000 would be cut to 16 bits and become 4464, a different but plausible port.
  s.port = ok && port <= 65535 ? quint16(port) : 0;
  s.device = _fields->text(kDevice).trimmed();
  s.paper = PaperWidth(_paper->currentData().toInt());
  const int pin = _drawer->currentData().toInt();
  s.drawerPin = pin < 0 ? std::nullopt : std::optional(devices::escpos::DrawerPin(pin));
  s.cut = _cut->isChecked();
  s.printAfterSale = _afterSale->isChecked();
  // Without check boxes, because the reading failed or there are no cashboxes, the stored list is
  // kept. With check boxes present but none checked, an empty list is returned, which clears the
  // choice.
  if (!_boxes->findChildren<QCheckBox*>().isEmpty()) {
    QList<qint64> marked;
    for (const QCheckBox* check : _boxes->findChildren<QCheckBox*>())
      if (check->isChecked()) marked.append(check->property("cashboxId").toLongLong());
    s.drawerCashboxes = marked;
  }
  return s;
}

void ReceiptPrinterCard::_save() {
  // The printer decides whether the settings are accepted; on refusal the form keeps its contents
  // so they can be corrected.
  if (const std::optional<QString> refusal = _printer.change(_read(), _auth)) {
    _tell(false, *refusal);
    return;
  }
  _tell(true, QStringLiteral("تنظیمات چاپگر رسید ذخیره شد."));
}

void ReceiptPrinterCard::_testPage() {
  // Set before the call, since a refusal may be reported through `finished` while `printTestPage`
  // is still running and would otherwise be ignored. The form's values are not passed along, so
  // unsaved edits are not handed to the test.
  _testAsked = true;
  if (!_printer.printTestPage()) return;  // the refusal comes back through `finished`
  // An interim message; the result from `finished` replaces it.
  _tell(true, QStringLiteral("صفحه‌ی آزمایشی به چاپگر فرستاده شد…"));
}

void ReceiptPrinterCard::_tell(bool ok, const QString& message) {
  _status->setProperty("role", ok ? "muted" : "error");
  _status->setText(message);
  // The line stays hidden from construction until there is a first message.
  _status->show();
}

}  // namespace kalvora::ui
