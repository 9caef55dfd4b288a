// ServerBookDialog: the small form for a server book shared by several tills — the server's
// address and port, the database and the user — with a connection test; its confirm takes the
// book only once the same test has passed. The password never passes through it.
#pragma once

#include <functional>
#include <optional>

#include "data/book_location.h"
#include "ui/forms/service_form_dialog.h"

class QLabel;
class QPushButton;

namespace kalvora::ui {

class FieldForm;
class PersianSpinBox;

class ServerBookDialog : public ServiceFormDialog {
  Q_OBJECT
 public:
  // Tries an address: nothing when the book is ready, else the sentence saying what is wrong.
  // Runs on a worker thread, with nothing of the dialog's.
  using Checker = std::function<std::optional<QString>(const data::ServerBookAddress&)>;

  // `initial` fills the fields (a service name in it is kept); `note` is shown above the
  // buttons (what happens after the change); without `checker` the real check is run.
  ServerBookDialog(const data::ServerBookAddress& initial, const QString& note = {}, Checker checker = {},
                   QWidget* parent = nullptr);

  // What the fields say now.
  data::ServerBookAddress address() const;
  // The location to remember, once the dialog was accepted.
  QString location() const { return data::serverBookLocation(address()); }
  // The connection test's answer on show ("" while none).
  QString statusText() const;

  // Asks for a server book over `parent`; the location, or nothing when cancelled.
  static std::optional<QString> ask(QWidget* parent, const data::ServerBookAddress& initial, const QString& note = {},
                                    Checker checker = {});

 protected:
  bool _validate() override;
  Work _offThreadWork() override;
  void _busyChanged(bool busy) override;

 private:
  void _testConnection();

  Checker _checker;
  QString _service;  // from the address the dialog opened with; no field of its own
  FieldForm* _fields;
  PersianSpinBox* _port;
  QPushButton* _testButton;
  QLabel* _status;
};

}  // namespace kalvora::ui
