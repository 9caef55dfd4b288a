// The receipt printer's card in the store settings: how this computer reaches its printer, the
// paper, the cut, the drawer and the cashboxes whose money opens it, and a test page. Kept in
// this computer's settings and changed by the manager only.
#pragma once

#include <QObject>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kalvora::devices {
class ReceiptPrinter;
struct ReceiptPrinterSettings;
}
namespace kalvora::state {
class AuthProvider;
}

namespace kalvora::ui {

class FieldForm;
class StoreSettingsScreen;

class ReceiptPrinterCard : public QObject {
  Q_OBJECT
 public:
  // Builds the card into `screen`; `printer` and `auth` outlive the screen.
  static ReceiptPrinterCard* addTo(StoreSettingsScreen& screen, devices::ReceiptPrinter& printer,
                                   const state::AuthProvider& auth);

 private:
  ReceiptPrinterCard(StoreSettingsScreen& screen, devices::ReceiptPrinter& printer, const state::AuthProvider& auth);
  void _show(const devices::ReceiptPrinterSettings& settings);
  devices::ReceiptPrinterSettings _read() const;
  void _followConnection();
  void _save();
  void _testPage();
  void _tell(bool ok, const QString& message);

  devices::ReceiptPrinter& _printer;
  const state::AuthProvider& _auth;
  FieldForm* _fields = nullptr;
  QComboBox* _connection = nullptr;
  QComboBox* _paper = nullptr;
  QComboBox* _drawer = nullptr;
  QCheckBox* _cut = nullptr;
  QCheckBox* _afterSale = nullptr;
  QWidget* _boxes = nullptr;  // one check box a cashbox, its id in the "cashboxId" property
  QLabel* _status = nullptr;
  QPushButton* _saveButton = nullptr;
  QPushButton* _testButton = nullptr;
  bool _testAsked = false;
};

}  // namespace kalvora::ui
