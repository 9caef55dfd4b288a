/*
 * Reads the text listing of a PostgreSQL archive and decides whether its entries belong to a book.
 * Each line is split into a kind and the text after it, and one shared loop feeds these pairs to a
 * visitor, which can stop it by returning a message. bookSchema uses the loop to find the schema;
 * tocProblem takes a schema as input, goes over the list again to match entries against the known
 * names, and then looks for the data entries that must be there. Nothing is kept between calls
 * except constants built on first use.
 */
#include "state/server_dump_toc.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <map>

#include "data/database_error.h"
#include "data/records.h"
#include "data/schema_tables.h"

namespace kalvora::state::server_dump {

namespace {

QString versionTable() { return QLatin1String(data::pg_schema::kVersionTable); }

QString damagedArchive() { return QStringLiteral("فایل بکاپ آسیب دیده است و قابل بازیابی نیست."); }

// The kinds of entry pg_restore lists, longest first where one begins another.
const QStringList& entryKinds() {
  // Built and sorted once, on the first call; later calls get the same list by reference.
  static const QStringList kinds = [] {
    QStringList k = {
        QStringLiteral("ACCESS METHOD"), QStringLiteral("ACL"), QStringLiteral("AGGREGATE"), QStringLiteral("BLOB"),
        QStringLiteral("BLOB METADATA"), QStringLiteral("BLOBS"), QStringLiteral("CAST"), QStringLiteral("CHECK CONSTRAINT"),
        QStringLiteral("COLLATION"), QStringLiteral("COMMENT"), QStringLiteral("CONSTRAINT"), QStringLiteral("CONVERSION"),
        QStringLiteral("DATABASE"), QStringLiteral("DATABASE PROPERTIES"), QStringLiteral("DEFAULT"),
        QStringLiteral("DEFAULT ACL"), QStringLiteral("DOMAIN"), QStringLiteral("ENCODING"), QStringLiteral("EVENT TRIGGER"),
        QStringLiteral("EXTENSION"), QStringLiteral("FK CONSTRAINT"), QStringLiteral("FOREIGN DATA WRAPPER"),
        QStringLiteral("FOREIGN SERVER"), QStringLiteral("FOREIGN TABLE"), QStringLiteral("FUNCTION"), QStringLiteral("INDEX"),
        QStringLiteral("INDEX ATTACH"), QStringLiteral("LARGE OBJECT"), QStringLiteral("MATERIALIZED VIEW"),
        QStringLiteral("MATERIALIZED VIEW DATA"), QStringLiteral("OPERATOR"), QStringLiteral("OPERATOR CLASS"),
        QStringLiteral("OPERATOR FAMILY"), QStringLiteral("POLICY"), QStringLiteral("PROCEDURAL LANGUAGE"),
        QStringLiteral("PROCEDURE"), QStringLiteral("PUBLICATION"), QStringLiteral("PUBLICATION TABLE"),
        QStringLiteral("PUBLICATION TABLES IN SCHEMA"), QStringLiteral("ROW SECURITY"), QStringLiteral("RULE"),
        QStringLiteral("SCHEMA"), QStringLiteral("SEARCHPATH"), QStringLiteral("SECURITY LABEL"), QStringLiteral("SEQUENCE"),
        QStringLiteral("SEQUENCE OWNED BY"), QStringLiteral("SEQUENCE SET"), QStringLiteral("SERVER"),
        QStringLiteral("SHELL TYPE"), QStringLiteral("STATISTICS"), QStringLiteral("STATISTICS DATA"),
        QStringLiteral("STDSTRINGS"), QStringLiteral("SUBSCRIPTION"), QStringLiteral("SUBSCRIPTION TABLE"),
        QStringLiteral("TABLE"), QStringLiteral("TABLE ATTACH"), QStringLiteral("TABLE DATA"),
        QStringLiteral("TEXT SEARCH CONFIGURATION"), QStringLiteral("TEXT SEARCH DICTIONARY"),
        QStringLiteral("TEXT SEARCH PARSER"), QStringLiteral("TEXT SEARCH TEMPLATE"), QStringLiteral("TRANSFORM"),
        QStringLiteral("TRIGGER"), QStringLiteral("TYPE"), QStringLiteral("USER MAPPING"), QStringLiteral("VIEW"),
    };
    // The parser takes the first kind that fits, so "TABLE DATA" must be tried before "TABLE";
    // otherwise "TABLE DATA public items bob" would become a TABLE whose tail starts with "DATA".
    // Kinds of equal length cannot begin one another, so their mutual order is free.
    std::sort(k.begin(), k.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return k;
  }();
  return kinds;
}

// One listed entry: "<id>; <catalog> <oid> <KIND> <schema> <name> <owner>", where the kind, the
// name and even the owner may hold spaces. `tail` is everything after the kind.
struct Entry {
  QString kind;
  QString tail;
};

// For "215; 1259 16390 TABLE public items bob" the result is kind "TABLE" and tail "public items
// bob". Returns nothing when the line lacks the id and the two numbers.
std::optional<Entry> parseEntry(const QString& line) {
  static const QRegularExpression form(QStringLiteral("^\\d+; \\d+ \\d+ (.+)$"));
  const QRegularExpressionMatch m = form.match(line);
  if (!m.hasMatch()) return std::nullopt;
  const QString rest = m.captured(1);
  for (const QString& kind : entryKinds()) {
    // The space after the kind makes it match whole words, so a kind that merely starts with the
    // letters of "TABLE" is not taken for one.
    if (rest.startsWith(kind + QLatin1Char(' '))) return Entry{kind, rest.mid(kind.size() + 1)};
  }
  // A kind this program does not know, told by its first word.
  return Entry{rest.section(QLatin1Char(' '), 0, 0), rest.section(QLatin1Char(' '), 1)};
}

// Calls `f` for the entries in listed order and returns the first message it gives, leaving the
// rest unvisited. Blank lines and the listing's own ";" comment lines are skipped, while any other
// line that does not parse ends the loop with the damaged-archive message.
template <class F>
std::optional<QString> forEachEntry(const QString& list, F&& f) {
  for (const QString& line : list.split(QLatin1Char('\n'))) {
    if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    const std::optional<Entry> entry = parseEntry(line);
    if (!entry) return damagedArchive();
    if (auto problem = f(*entry)) return problem;
  }
  return std::nullopt;
}

// The name of `names` that `text` starts with, followed by the owner (after a space); empty
// when none does.
QString leadingName(const QString& text, const QStringList& names) {
  // The name must be the whole text or be followed by a space: "items" fits "items bob" but not
  // "items_old bob".
  for (const QString& name : names) {
    if (text == name || text.startsWith(name + QLatin1Char(' '))) return name;
  }
  return {};
}

// "<table> <name>": a constraint or trigger of one of the book's tables.
QString leadingPair(const QString& text, const QStringList& tables, const QStringList& names) {
  // A table that fits without a known name after it does not end the search; the next table is
  // tried. The result keeps the table, so one trigger name on two tables gives two different
  // results.
  for (const QString& table : tables) {
    if (!text.startsWith(table + QLatin1Char(' '))) continue;
    const QString name = leadingName(text.mid(table.size() + 1), names);
    if (!name.isEmpty()) return table + QLatin1Char(' ') + name;
  }
  return {};
}

// "<name>(<arguments>)": a function or aggregate of one of the book's names, any arguments.
QString leadingFunction(const QString& text, const QStringList& functions) {
  // For "total(integer, text) bob" the result is "total(integer, text)". Keeping the arguments
  // lets overloads of one function count as different objects when duplicates are looked for.
  for (const QString& function : functions) {
    if (!text.startsWith(function + QLatin1Char('('))) continue;
    const qsizetype close = text.indexOf(QLatin1Char(')'), function.size());
    // The closing parenthesis must end the text or be followed by the space before the owner. In
    // "f(a)" it is at 3 and the size is 4, so nothing follows and the text is accepted.
    if (close < 0 || (close + 1 < text.size() && text.at(close + 1) != QLatin1Char(' '))) continue;
    return text.left(close + 1);
  }
  return {};
}

// The user's word for a kind, or an empty text for a kind without one, which foreignObject
// replaces with a general word.
QString kindText(const QString& kind) {
  static const std::map<QString, QString> words = {
      {QStringLiteral("TABLE"), QStringLiteral("جدول")},
      {QStringLiteral("TABLE DATA"), QStringLiteral("داده‌های جدول")},
      {QStringLiteral("VIEW"), QStringLiteral("نمای")},
      {QStringLiteral("MATERIALIZED VIEW"), QStringLiteral("نمای ذخیره‌شده‌ی")},
      {QStringLiteral("FUNCTION"), QStringLiteral("تابع")},
      {QStringLiteral("AGGREGATE"), QStringLiteral("تابع تجمعی")},
      {QStringLiteral("PROCEDURE"), QStringLiteral("روال")},
      {QStringLiteral("SCHEMA"), QStringLiteral("اسکیمای")},
      {QStringLiteral("EXTENSION"), QStringLiteral("افزونه‌ی")},
      {QStringLiteral("RULE"), QStringLiteral("قاعده‌ی")},
      {QStringLiteral("TRIGGER"), QStringLiteral("تریگر")},
      {QStringLiteral("EVENT TRIGGER"), QStringLiteral("تریگر رویداد")},
      {QStringLiteral("INDEX"), QStringLiteral("نمایه")},
      {QStringLiteral("SEQUENCE"), QStringLiteral("شمارنده‌ی")},
      {QStringLiteral("SEQUENCE SET"), QStringLiteral("مقدار شمارنده‌ی")},
      {QStringLiteral("CONSTRAINT"), QStringLiteral("قید")},
      {QStringLiteral("FK CONSTRAINT"), QStringLiteral("کلید خارجی")},
      {QStringLiteral("TYPE"), QStringLiteral("نوع داده‌ی")},
      {QStringLiteral("DOMAIN"), QStringLiteral("دامنه‌ی")},
      {QStringLiteral("COLLATION"), QStringLiteral("ترتیب‌بندی")},
  };
  const auto it = words.find(kind);
  return it == words.end() ? QString() : it->second;
}

// Builds the refusal for an entry that was not recognised. With schema "public", the tail "public
// audit log bob" is shown as "audit log".
QString foreignObject(const Entry& entry, const QString& schema) {
  // The name as listed, without the schema before it and the owner after it.
  QString name = entry.tail;
  // An entry outside any schema is listed with "-" in the schema's place, so that mark is cut off
  // instead.
  if (name.startsWith(schema + QLatin1Char(' '))) name = name.mid(schema.size() + 1);
  else if (name.startsWith(QStringLiteral("- "))) name = name.mid(2);
  // Drops the last word as the owner. A name of one word is left alone, because cutting it would
  // leave nothing to show.
  if (name.contains(QLatin1Char(' '))) name = name.section(QLatin1Char(' '), 0, -2);
  QString kind = kindText(entry.kind);
  // Without a word for the kind, the listed kind goes in front of the name so that the message
  // still tells what was found.
  if (kind.isEmpty()) {
    kind = QStringLiteral("شیء");
    name = entry.kind + QLatin1Char(' ') + name;
  }
  return QStringLiteral("فایل بکاپ %1 «%2» را دارد که جزو این برنامه نیست و بازیابی نمی‌شود.").arg(kind, data::ltr(name));
}

}  // namespace

// The loop's own message is dropped here: an unreadable line just ends the search, and the result
// is whatever was found before it. tocProblem returns that message when it goes over the same
// list.
std::optional<QString> bookSchema(const QString& list) {
  std::optional<QString> schema;
  // The spaces on both sides keep a longer table name that contains the version table's name from
  // matching.
  const QString marker = QLatin1Char(' ') + versionTable() + QLatin1Char(' ');
  forEachEntry(list, [&](const Entry& entry) -> std::optional<QString> {
    // The first version table found decides the schema; later entries are passed over.
    if (schema || entry.kind != QLatin1String("TABLE")) return std::nullopt;
    // The added space lets the marker match when the table name ends the tail. All text before the
    // marker is the schema, so a schema name with spaces stays whole: with "my shop" in front, the
    // marker is found at 7 and those 7 characters are taken.
    const qsizetype at = (entry.tail + QLatin1Char(' ')).indexOf(marker);
    // Position 0 would mean an empty schema name, so it is not accepted.
    if (at > 0) schema = entry.tail.left(at);
    return std::nullopt;
  });
  return schema;
}

// Works in two passes: first each entry must be recognised and listed once, then each required
// table must have had a data entry. A foreign object is therefore reported before a missing table.
std::optional<QString> tocProblem(const QString& list, const QString& schema, const data::pg_schema::ObjectNames& names) {
  // Keys are the kind and the name together, so "TABLE items" and "TABLE DATA items" do not
  // collide, while a second "TABLE items" does.
  QSet<QString> seen;
  QSet<QString> tablesWithRows;
  const auto problem = forEachEntry(list, [&](const Entry& entry) -> std::optional<QString> {
    const QString& kind = entry.kind;
    // Privileges are never granted from an archive: its statements are not run, only its rows
    // read. The archives of this program carry none (pg_dump --no-privileges).
    if (kind == QLatin1String("ACL") || kind == QLatin1String("DEFAULT ACL")) return std::nullopt;
    // Stays empty unless a branch below recognises the entry, and empty means refusal. A kind
    // without a branch, such as VIEW or POLICY, is thus refused even inside the book's schema; a
    // new kind of object needs its own branch.
    QString name;
    if (kind == QLatin1String("SCHEMA")) {
      // The book's own schema, as pg_dump lists it when it is not the database's default one.
      if (!leadingName(entry.tail, {QStringLiteral("- ") + schema}).isEmpty()) name = schema;
    } else if (entry.tail.startsWith(schema + QLatin1Char(' '))) {
      const QString rest = entry.tail.mid(schema.size() + 1);
      if (kind == QLatin1String("TABLE") || kind == QLatin1String("TABLE DATA")) {
        name = leadingName(rest, names.tables);
      } else if (kind == QLatin1String("SEQUENCE") || kind == QLatin1String("SEQUENCE SET")) {
        name = leadingName(rest, names.sequences);
      } else if (kind == QLatin1String("INDEX")) {
        name = leadingName(rest, names.indexes);
      } else if (kind == QLatin1String("COLLATION")) {
        name = leadingName(rest, names.collations);
      } else if (kind == QLatin1String("CONSTRAINT")) {
        name = leadingPair(rest, names.tables, names.constraints);
      } else if (kind == QLatin1String("TRIGGER")) {
        name = leadingPair(rest, names.tables, names.triggers);
      } else if (kind == QLatin1String("FUNCTION") || kind == QLatin1String("AGGREGATE")) {
        name = leadingFunction(rest, names.functions);
      } else if (kind == QLatin1String("STATISTICS DATA")) {
        // The planner's statistics newer pg_dumps may add; like privileges, never loaded.
        name = leadingName(rest, names.tables + names.indexes);
      }
    }
    // A second entry of the same kind and name is another object listed under a name of ours.
    if (name.isEmpty() || seen.contains(kind + QLatin1Char(' ') + name)) return foreignObject(entry, schema);
    seen.insert(kind + QLatin1Char(' ') + name);
    // Only the data entry counts here. A table listed just by its definition is still reported as
    // missing below.
    if (kind == QLatin1String("TABLE DATA")) tablesWithRows.insert(name);
    return std::nullopt;
  });
  if (problem) return problem;
  QStringList required;
  // The tag passes nothing but the row type, from which the table's name is taken; a table added
  // to the schema's list becomes required without a change here.
  data::schema::forEachTable(
      [&]<class Row>(data::schema::Tag<Row>) { required << QLatin1String(data::TableTraits<Row>::name()); });
  // Added separately from the names that the row types supply.
  required << versionTable();
  for (const QString& table : required) {
    if (!tablesWithRows.contains(table)) return QStringLiteral("جدول «%1» در فایل بکاپ نیست.").arg(table);
  }
  return std::nullopt;
}

}  // namespace kalvora::state::server_dump
