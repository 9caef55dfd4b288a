// PartyListScreen: the live list of customers and suppliers with kind chips, search, delete, printed list and CSV exchange.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "data/records.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QModelIndex;
class QStackedWidget;
class QTableView;

namespace kalvora::data {
class LiveQuery;
}
namespace kalvora::print {
class PdfFonts;
}
namespace kalvora::state {
class PartyProvider;
}

namespace kalvora::ui {

class PrintService;
class PartyTableModel;

class PartyListScreen : public QWidget {
  Q_OBJECT
 public:
  PartyListScreen(state::PartyProvider& parties, PrintService& printer, QWidget* parent = nullptr);
  ~PartyListScreen() override;

  void setReportsFolder(const QString& folder) { _reportsFolder = folder; }
  void setImportFilePicker(std::function<QString(QWidget*)> picker) { _pickImportFile = std::move(picker); }

  PartyTableModel* model() const { return _model; }
  QTableView* view() const { return _view; }
  std::optional<QString> kindFilter() const { return _kind; }

 signals:
  void backRequested();
  // The editor for `party`, or for a new party when there is none.
  void openEditor(std::optional<kalvora::data::Party> party);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _setKind(std::optional<QString> kind);
  void _onRows(std::vector<data::Party> rows);
  void _updateState();
  void _onCellClicked(const QModelIndex& index);
  void _deleteParty(const data::Party& party);
  void _printAndSave();
  void _showPartiesPreviewDialog(const std::vector<data::Party>& parties);
  QByteArray _buildPartiesPdfBytes(const std::vector<data::Party>& parties, bool a5);
  void _exportPartiesToCsv();
  void _importPartiesFromCsv();

  state::PartyProvider& _parties;
  PrintService& _printer;
  std::shared_ptr<const print::PdfFonts> _fonts;
  QString _reportsFolder;
  std::function<QString(QWidget*)> _pickImportFile;
  std::optional<QString> _kind;
  data::LiveQuery* _query = nullptr;
  PartyTableModel* _model;
  QLineEdit* _search;
  QButtonGroup* _chips;
  QStackedWidget* _stack;
  QTableView* _view;
  QLabel* _empty;
};

}  // namespace kalvora::ui
