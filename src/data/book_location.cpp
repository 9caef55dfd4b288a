#include "data/book_location.h"

#include <libpq-fe.h>

#include <QUrl>
#include <cstring>

namespace kalvora::data {

namespace {

const QLatin1String kScheme("postgresql://");
const QLatin1String kShortScheme("postgres://");

// Everything but the letters, digits and "-._~" is percent-encoded, Persian text as UTF-8:
// no character of a part can end it or start another.
QString encoded(const QString& part, const QByteArray& keep = {}) {
  return QString::fromLatin1(QUrl::toPercentEncoding(part, keep));
}

bool isSocketFolder(const QString& host) { return host.startsWith(QLatin1Char('/')); }

}  // namespace

bool isServerBook(const QString& location) {
  return location.startsWith(kScheme) || location.startsWith(kShortScheme);
}

QString serverBookLocation(const ServerBookAddress& address) {
  QString out = kScheme;
  if (!address.user.isEmpty()) out += encoded(address.user) + QLatin1Char('@');
  QStringList query;
  const bool networkHost = !address.host.isEmpty() && !isSocketFolder(address.host);
  if (networkHost) {
    // An IPv6 address keeps its colons inside the brackets that set it apart from the port.
    out += address.host.contains(QLatin1Char(':'))
               ? QLatin1Char('[') + encoded(address.host, QByteArrayLiteral(":")) + QLatin1Char(']')
               : encoded(address.host);
    out += QLatin1Char(':') + QString::number(address.port);
  } else if (!address.host.isEmpty()) {
    query << QStringLiteral("host=") + encoded(address.host);
  }
  // With no host at all the port is said only when it is not the default, so a service file's
  // port stands.
  if (!networkHost && (!address.host.isEmpty() || address.port != kDefaultServerPort))
    query << QStringLiteral("port=") + QString::number(address.port);
  out += QLatin1Char('/') + encoded(address.database);
  if (!address.service.isEmpty()) query << QStringLiteral("service=") + encoded(address.service);
  if (!query.isEmpty()) out += QLatin1Char('?') + query.join(QLatin1Char('&'));
  return out;
}

std::optional<ServerBookAddress> parseServerBookLocation(const QString& location) {
  if (!isServerBook(location)) return std::nullopt;
  // libpq's own reading, so the parts are exactly what a connection would use.
  const QByteArray utf8 = location.toUtf8();
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(utf8.constData(), &error);
  if (error) PQfreemem(error);  // it may quote the text, password and all
  if (!options) return std::nullopt;
  ServerBookAddress address;
  bool usable = true;
  for (const PQconninfoOption* o = options; o->keyword && usable; ++o) {
    if (!o->val || !*o->val) continue;
    const QString value = QString::fromUtf8(o->val);
    if (std::strcmp(o->keyword, "host") == 0) {
      address.host = value;
    } else if (std::strcmp(o->keyword, "port") == 0) {
      bool ok = false;
      address.port = value.toInt(&ok);
      usable = ok && address.port > 0 && address.port <= 65535;
    } else if (std::strcmp(o->keyword, "dbname") == 0) {
      address.database = value;
    } else if (std::strcmp(o->keyword, "user") == 0) {
      address.user = value;
    } else if (std::strcmp(o->keyword, "service") == 0) {
      address.service = value;
    } else {
      usable = false;  // a password, or a setting the address would lose
    }
  }
  PQconninfoFree(options);
  if (!usable) return std::nullopt;
  return address;
}

QString serverBookDisplay(const ServerBookAddress& address) {
  QString where;
  if (address.host.isEmpty()) {
    where = address.service.isEmpty() ? QStringLiteral("localhost") : QStringLiteral("service ") + address.service;
  } else if (isSocketFolder(address.host)) {
    where = address.host;
  } else {
    const QString host = address.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + address.host + QLatin1Char(']')
                                                                 : address.host;
    where = host + QLatin1Char(':') + QString::number(address.port);
  }
  return address.database.isEmpty() ? where : address.database + QStringLiteral(" @ ") + where;
}

QString bookLocationDisplay(const QString& location) {
  if (!isServerBook(location)) return location;
  const std::optional<ServerBookAddress> address = parseServerBookLocation(location);
  return address ? serverBookDisplay(*address) : QStringLiteral("postgresql://…");
}

}  // namespace kalvora::data
