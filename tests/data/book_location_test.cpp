// A server book's location: libpq reads back exactly the parts it was made of, hostile ones
// included; it is read back into the same address; a password or a setting it would lose is
// refused; and it is shown short.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <map>
#include <ostream>
#include <string>

#include "data/book_location.h"

using namespace kalvora::data;

namespace {

using Reading = std::map<std::string, std::string>;

// What libpq itself reads from a text: its keywords and values, the empty ones left out.
Reading libpqReading(const QString& location) {
  Reading out;
  char* error = nullptr;
  // The array belongs to libpq and is released with PQconninfoFree, the error text with PQfreemem.
  // The temporary UTF-8 bytes live until the end of this statement, which is long enough for the
  // call.
  PQconninfoOption* options = PQconninfoParse(location.toUtf8().constData(), &error);
  if (error) {
    ADD_FAILURE() << "libpq: " << error << " in " << location.toStdString();
    PQfreemem(error);
  }
  if (!options) return out;
  // An entry without a keyword ends the array. The parser lists every option it knows but fills in
  // only those found in the text, without defaults, so what remains is exactly what the location
  // says.
  for (const PQconninfoOption* o = options; o->keyword; ++o)
    if (o->val && *o->val) out[o->keyword] = o->val;
  PQconninfoFree(options);
  return out;
}

Reading expectedReading(const ServerBookAddress& a) {
  Reading out;
  if (!a.host.isEmpty()) out["host"] = a.host.toStdString();
  // With a host the port is expected even when it is the default one. Without a host it appears
  // only when it differs: no host and port 5440 still give a port, no host and the default give
  // none.
  if (!a.host.isEmpty() || a.port != kDefaultServerPort) out["port"] = std::to_string(a.port);
  if (!a.database.isEmpty()) out["dbname"] = a.database.toStdString();
  if (!a.user.isEmpty()) out["user"] = a.user.toStdString();
  if (!a.service.isEmpty()) out["service"] = a.service.toStdString();
  return out;
}

struct AddressCase {
  const char* what;
  ServerBookAddress address;
};

// The parts stand in the order host, port, database, user, service. Many hold characters with a
// meaning of their own in a URI: unescaped, the colon in "user:secret" would start a password and
// the question mark in "db?password=x" a list of parameters.
const AddressCase kAddresses[] = {
    {"the usual shop", {"192.168.1.10", 5432, "kalvora", "kalvora", {}}},
    {"a host name and another port", {"server.local", 6543, "kalvora", "kalvora", {}}},
    {"IPv6", {"fe80::1", 5432, "kalvora", "kalvora", {}}},
    {"IPv6 with a zone", {"fe80::1%eth0", 5432, "kalvora", "kalvora", {}}},
    {"IPv6 loopback", {"::1", 5433, "db", "u", {}}},
    {"a socket folder", {"/var/run/postgresql", 5432, "kalvora", "kalvora", {}}},
    {"a socket folder, another port", {"/tmp/pg sock", 5433, "kalvora", "kalvora", {}}},
    {"a service alone", {{}, 5432, {}, {}, "till"}},
    {"a service with a host", {"10.0.0.2", 5432, "kalvora", "kalvora", "shop till"}},
    {"nothing but a database", {{}, 5432, "kalvora", {}, {}}},
    {"no host, another port", {{}, 5440, "kalvora", {}, {}}},
    {"quotes", {"h", 5432, "it's \"mine\"", "o'neil", {}}},
    {"spaces, & and =", {"h", 5432, "a b&c=d", "x y", "s&t=u"}},
    {"slashes, @, ? and #", {"h", 5432, "a/b?c#d", "me@home/x", {}}},
    {"a colon and a percent sign", {"h", 5432, "50%:off", "a:b", {}}},
    {"a would-be password in the user", {"h", 5432, "db", "user:secret", {}}},
    {"a would-be parameter in the database", {"h", 5432, "db?password=x", "u", {}}},
    {"backslash and comma", {"h", 5432, "a\\b,c", "d\\e", {}}},
    {"Persian with a half-space", {"h", 5432, "دفتر\u200cها", "فروشنده", {}}},
    {"a Persian host name", {"سرور.محلی", 5432, "kalvora", "kalvora", {}}},
};

// A failed case is named by what it tries.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.what; }

class ServerBookLocationTest : public testing::TestWithParam<AddressCase> {};

}  // namespace

// Each address is written as a location and then read twice, by libpq and by
// parseServerBookLocation. Agreement of both with the original shows that the escaping is right
// for the server's library and loses nothing for this program.
TEST_P(ServerBookLocationTest, LibpqReadsTheSamePartsAndTheyReadBackAsTheAddress) {
  const ServerBookAddress& a = GetParam().address;
  const QString location = serverBookLocation(a);
  EXPECT_TRUE(isServerBook(location)) << location.toStdString();
  EXPECT_EQ(libpqReading(location), expectedReading(a)) << location.toStdString();
  const std::optional<ServerBookAddress> back = parseServerBookLocation(location);
  ASSERT_TRUE(back) << location.toStdString();
  EXPECT_TRUE(*back == a) << location.toStdString() << " read back as " << serverBookLocation(*back).toStdString();
  // Checked for every case, including those whose user or database name looks as if it carried a
  // password.
  EXPECT_FALSE(libpqReading(location).count("password"));
}

// gtest allows only letters, digits and underscores in these names, so a case is named by its
// index; its description has spaces and is printed through PrintTo.
INSTANTIATE_TEST_SUITE_P(Addresses, ServerBookLocationTest, testing::ValuesIn(kAddresses),
                         [](const testing::TestParamInfo<AddressCase>& info) { return std::to_string(info.index); });

// The start of the text alone decides, exactly as written: a leading space, capitals or a single
// slash after the colon make it no server book.
TEST(BookLocation, OnlyTheServerSchemesNameAServerBook) {
  const struct {
    const char* location;
    bool server;
  } cases[] = {
      {"postgresql://h/db", true},
      {"postgres://h/db", true},
      {"postgresql:///db?host=/tmp", true},
      {"/home/shop/Documents/kalvora.sqlite", false},
      {"C:\\Users\\shop\\kalvora.sqlite", false},
      {"host=h dbname=db", false},
      {"POSTGRESQL://h/db", false},  // libpq itself knows only the lower-case schemes
      {" postgresql://h/db", false},
      {"postgresql:/h", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isServerBook(QString::fromUtf8(c.location)), c.server) << c.location;
}

TEST(BookLocation, TextsThatAreNoAddressOrHoldAPasswordOrMoreAreRefused) {
  // Settings such as sslmode are valid for libpq, but the address has no field to keep them, so
  // reading and writing it again would lose them silently. Port 70000 is above the highest
  // possible port, 65535.
  const char* refused[] = {
      "postgresql://kalvora:secret@h/db",          // a password in the user part
      "postgresql://h/db?password=secret",         // or as a parameter
      "postgres://h/db?sslmode=require",           // a setting the form would drop
      "postgresql://h/db?connect_timeout=1",
      "postgresql://h:notaport/db",
      "postgresql://h:70000/db",
      "postgresql://h/db?nonsense=1",              // libpq refuses it
      "postgresql://h/db?a=b=c",
      "host=h dbname=db",                          // a connection string, not a location
      "/home/shop/kalvora.sqlite",
  };
  // A refusal is an empty result, not an exception.
  for (const char* text : refused) EXPECT_FALSE(parseServerBookLocation(QString::fromUtf8(text))) << text;
  // The short scheme reads as the long one.
  const auto shortScheme = parseServerBookLocation("postgres://u@h:5433/db");
  ASSERT_TRUE(shortScheme);
  EXPECT_EQ(*shortScheme, (ServerBookAddress{"h", 5433, "db", "u", {}}));
}

// A network host is shown with its port, and an IPv6 address in brackets to keep its colons apart
// from the one before the port. A socket folder is shown without a port, a missing host as
// localhost, and a service alone by its name.
TEST(BookLocation, ShortFormsNameTheDatabaseAndTheServerButNeverAPassword) {
  const struct {
    ServerBookAddress address;
    const char* shown;
  } cases[] = {
      {{"192.168.1.10", 5432, "kalvora", "kalvora", {}}, "kalvora @ 192.168.1.10:5432"},
      {{"fe80::1", 5433, "kalvora", "kalvora", {}}, "kalvora @ [fe80::1]:5433"},
      {{"/run/postgresql", 5432, "kalvora", "kalvora", {}}, "kalvora @ /run/postgresql"},
      {{{}, 5432, {}, {}, "till"}, "service till"},
      {{{}, 5432, "kalvora", {}, {}}, "kalvora @ localhost"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(serverBookDisplay(c.address), QString::fromUtf8(c.shown));
    // The same short form must come out when only the stored location is at hand and has to be
    // parsed first.
    EXPECT_EQ(bookLocationDisplay(serverBookLocation(c.address)), QString::fromUtf8(c.shown));
  }
  // The path of a file book is shown unchanged.
  EXPECT_EQ(bookLocationDisplay("/home/shop/Documents/kalvora.sqlite"), "/home/shop/Documents/kalvora.sqlite");
  // A location with a password is refused by the parser, so there is no address to build the short
  // form from. What is shown instead must still reveal the kind of book but not the password.
  const QString unreadable = bookLocationDisplay("postgresql://kalvora:secret@h/db");
  EXPECT_FALSE(unreadable.contains("secret"));
  EXPECT_TRUE(unreadable.startsWith("postgresql://"));
}
