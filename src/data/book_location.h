// Where the books are: a file path, or a server book's libpq address ("postgresql://..."), the
// one text the settings keep. Builds, reads and shows the server address; never holds a password.
#pragma once

#include <QString>
#include <optional>

namespace kalvora::data {

// The parts of a server book's address the shopkeeper fills in. `host` is a name, an IPv4 or
// IPv6 address, or a folder of the server's Unix socket (starting with "/"); `service` names
// an entry of libpq's service file. Empty parts are left to libpq's defaults.
struct ServerBookAddress {
  QString host;
  int port = 5432;
  QString database;
  QString user;
  QString service;
  bool operator==(const ServerBookAddress&) const = default;
};

inline constexpr int kDefaultServerPort = 5432;

// Whether `location` names a server book: it starts with "postgresql://" or "postgres://".
bool isServerBook(const QString& location);

// The libpq address of `address`, every part percent-encoded; a socket folder goes as
// "?host=", a service as "?service=". There is no way to put a password in it.
QString serverBookLocation(const ServerBookAddress& address);

// The parts of a server book's address; nothing for a text that is not one, names a password,
// or holds a setting this program does not keep (it would be lost on the next save).
std::optional<ServerBookAddress> parseServerBookLocation(const QString& location);

// A short form to show: "kalvora @ 192.168.1.10:5432", "kalvora @ [fe80::1]:5432",
// "kalvora @ /run/postgresql", "service till".
QString serverBookDisplay(const ServerBookAddress& address);
// The file path as it is, the short form of a server book, or a mark for an address that
// cannot be read (never the address itself, which might hold a password).
QString bookLocationDisplay(const QString& location);

}  // namespace kalvora::data
