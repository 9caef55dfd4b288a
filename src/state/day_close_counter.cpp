#include "state/day_close_counter.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSettings>

namespace kalvora::state {

DayCloseCounter::DayCloseCounter(QSettings& settings, const QString& booksPath) : _settings(settings) {
  // A settings key cannot hold a path's slashes; its hash names the books instead.
  const QString path = QFileInfo(booksPath).absoluteFilePath();
  _group = QStringLiteral("day_close/") +
           QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

QString DayCloseCounter::_key(const QString& name) const { return _group + QLatin1Char('/') + name; }

int DayCloseCounter::lastNumber() const { return _settings.value(_key(QStringLiteral("last_number")), 0).toInt(); }

std::optional<int> DayCloseCounter::numberOfDay(const QDate& day) const {
  const QVariant v = _settings.value(_key(QStringLiteral("day_") + day.toString(QStringLiteral("yyyyMMdd"))));
  if (!v.isValid()) return std::nullopt;
  return v.toInt();
}

void DayCloseCounter::record(int number, const QDate& day) {
  _settings.setValue(_key(QStringLiteral("last_number")), std::max(number, lastNumber()));
  _settings.setValue(_key(QStringLiteral("day_") + day.toString(QStringLiteral("yyyyMMdd"))), number);
  _settings.sync();
}

}  // namespace kalvora::state
