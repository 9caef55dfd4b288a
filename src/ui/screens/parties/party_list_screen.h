// PartyListScreen: customers and suppliers as a list screen — kind chips, search, delete, printed list and CSV exchange.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "data/records.h"
#include "ui/lists/list_screen.h"

namespace kalvora::state {
class PartyProvider;
}

namespace kalvora::ui {

class PrintService;

class PartyListScreen : public ListScreen {
  Q_OBJECT
 public:
  // In reading order: the first is the rightmost column of a right-to-left view.
  enum Column { Position, Code, Name, Kind, Mobile, Debit, Credit, Delete, ColumnCount };

  PartyListScreen(state::PartyProvider& parties, PrintService& printer, QWidget* parent = nullptr);
  ~PartyListScreen() override;

  void setImportFilePicker(std::function<QString(QWidget*)> picker) { _pickImportFile = std::move(picker); }
  // The stored kind the chips filter by; nothing under "همه".
  std::optional<QString> kindFilter() const;
  std::optional<data::Party> partyAt(int row) const;

 signals:
  // The editor for `party`, or for a new party when there is none.
  void openEditor(std::optional<kalvora::data::Party> party);

 private:
  static ListScreenConfig _config(PartyListScreen* self, PrintService& printer);
  void _exportPartiesToCsv();
  void _importPartiesFromCsv();

  state::PartyProvider& _parties;
  std::function<QString(QWidget*)> _pickImportFile;
};

}  // namespace kalvora::ui
