/*
 * Turns the products that pass the search into what a table view draws. The base class keeps the
 * full list and the matching rows; data() takes its product from there through productAt() and
 * works out text, icon, tooltip or alignment on each request. headerData() relies on the same
 * Column order.
 */
#include "ui/screens/products/product_table_model.h"

#include <QColor>
#include <QIcon>

#include "core/number_utils.h"
#include "documents/list_report.h"
#include "state/product_provider.h"
#include "ui/screens/products/catalogue_icons.h"

namespace kalvora::ui {

ProductTableModel::ProductTableModel(QObject* parent) : SearchableTableModel(parent) {}

int ProductTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ProductTableModel::data(const QModelIndex& index, int role) const {
  // rowAt() indexes without a bounds check, so a stale or invalid index must stop here.
  if (!index.isValid() || !hasRow(index.row())) return {};
  const data::Product& p = productAt(index.row());
  const auto money = [](double v) { return v == 0 ? QStringLiteral("-") : core::formatRial(v); };
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case Position: return core::toPersianDigits(QString::number(index.row() + 1));
        case Code: return p.code ? core::toPersianDigits(*p.code) : QStringLiteral("-");
        case Name: return p.name;
        case Unit: return p.unit;
        case BuyPrice: return money(p.buyPrice);
        case SellPrice: return money(p.sellPrice);
        case Stock: return documents::persianWhole(p.stockQty);
        default: return {};
      }
    case Qt::DecorationRole:
      if (index.column() == Picture) {
        // Built on the first request and then shared, since a view asks again for each cell it
        // paints.
        static const QIcon icon = catalogueIcon(CatalogueIcon::Picture, QColor(0x19, 0x76, 0xD2));
        return icon;
      }
      if (index.column() == Delete) {
        static const QIcon icon = catalogueIcon(CatalogueIcon::Delete, QColor(0xD3, 0x2F, 0x2F));
        return icon;
      }
      return {};
    case Qt::ToolTipRole:
      if (index.column() == Picture) return QStringLiteral("تصویر کالا");
      if (index.column() == Delete) return QStringLiteral("حذف کالا");
      if (index.column() == Name) return p.name;
      return {};
    case Qt::TextAlignmentRole:
      // AlignAbsolute keeps names at the right edge; without it Qt mirrors AlignRight in a
      // right-to-left view.
      return int(index.column() == Name ? (Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter) : Qt::AlignCenter);
    default:
      return {};
  }
}

QVariant ProductTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const QStringList titles{QStringLiteral("ردیف"),      QStringLiteral("کد"),        QStringLiteral("نام کالا"),
                                  QStringLiteral("واحد"),      QStringLiteral("قیمت خرید"), QStringLiteral("قیمت فروش"),
                                  QStringLiteral("موجودی"),    QStringLiteral("تصویر"),     QString()};
  // The titles follow the Column order; value() gives an empty string for a section past the end.
  return titles.value(section);
}

}  // namespace kalvora::ui
