/*
 * Answers a table view's questions about parties cell by cell, formatting values only when they
 * are asked for. The rows and the search filter live in the SearchableTableModel base; the Column
 * enum ties cells, icon, tooltips and headings together.
 */
#include "ui/screens/parties/party_table_model.h"

#include <QColor>
#include <QIcon>

#include "core/number_utils.h"
#include "state/party_provider.h"
#include "ui/screens/products/catalogue_icons.h"

namespace kalvora::ui {

PartyTableModel::PartyTableModel(QObject* parent) : SearchableTableModel(parent) {}

// A valid parent is a cell, and cells of a flat table have no children.
int PartyTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant PartyTableModel::data(const QModelIndex& index, int role) const {
  // The row is checked first because partyAt returns a reference and has no way to report a
  // missing row.
  if (!index.isValid() || !hasRow(index.row())) return {};
  const data::Party& p = partyAt(index.row());
  const auto money = [](double v) { return v == 0 ? QStringLiteral("-") : core::formatRial(v); };
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        // Numbering follows the shown order and starts at one: row 0 displays "۱".
        case Position: return core::toPersianDigits(QString::number(index.row() + 1));
        case Code: return p.code ? core::toPersianDigits(*p.code) : QStringLiteral("-");
        case Name: return p.name;
        case Kind: return state::PartyProvider::kindLabel(p.type);
        case Mobile: return p.mobile ? core::toPersianDigits(*p.mobile) : QStringLiteral("-");
        case Debit: return money(p.openingDebit);
        case Credit: return money(p.openingCredit);
        default: return {};
      }
    case Qt::DecorationRole:
      if (index.column() == Delete) {
        // Drawn once on first use and then shared, since views ask for decorations on every
        // repaint.
        static const QIcon icon = catalogueIcon(CatalogueIcon::Delete, QColor(0xD3, 0x2F, 0x2F));
        return icon;
      }
      return {};
    case Qt::ToolTipRole:
      if (index.column() == Delete) return QStringLiteral("حذف طرف حساب");
      if (index.column() == Name) return p.name;
      return {};
    case Qt::TextAlignmentRole:
      // AlignAbsolute keeps names at the physical right; without it, a right-to-left view would
      // mirror AlignRight to the left.
      return int(index.column() == Name ? (Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter) : Qt::AlignCenter);
    default:
      return {};
  }
}

// The titles follow the Column enum, with an empty one for the delete column. value() yields an
// empty string for a section outside the list.
QVariant PartyTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const QStringList titles{QStringLiteral("ردیف"),   QStringLiteral("کد"),     QStringLiteral("نام طرف حساب"),
                                  QStringLiteral("نوع"),    QStringLiteral("موبایل"), QStringLiteral("بدهکار"),
                                  QStringLiteral("بستانکار"), QString()};
  return titles.value(section);
}

}  // namespace kalvora::ui
