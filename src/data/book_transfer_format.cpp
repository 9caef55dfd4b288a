/*
 * Turns the values of a book into typed cells and back, so that the file and the server can be
 * copied and compared in one common form. The table list fixes the columns, their order and their
 * kinds, and both readers follow it: one makes cells from SQLite's current row, the other from a
 * line of COPY text. Cells then go out as COPY fields or into the comparison. Text cells are only
 * views, so a row must be used up before the next one is read. The file must be opened here first,
 * because the open also starts the read transaction that the later reads rely on.
 */
#include "data/book_transfer_format.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/number_utils.h"
#include "data/app_database.h"
#include "data/schema_tables.h"

namespace kalvora::data::transfer {

namespace {

// Chosen at compile time from the field's base type, with the nullable wrapper already taken off
// by bookTables(). Whether a column may be NULL is therefore not part of its kind, and both
// readers accept NULL for every kind.
template <class B>
constexpr Kind kindOf() {
  if constexpr (std::is_same_v<B, double>) return Kind::Real;
  else if constexpr (std::is_same_v<B, QString>) return Kind::Text;
  else return Kind::Integer;  // integers, flags and date-times (whole Unix seconds)
}

// Nothing is escaped here, so a name must not itself hold a double quote.
QString quotedName(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

QString quotedPath(const QString& path) { return QStringLiteral("«") + ltr(path) + QStringLiteral("»"); }

void appendInteger(QByteArray& out, qint64 value) {
  // The longest value, -9223372036854775808, takes 20 characters. to_chars writes no terminating
  // zero, so the length comes from the returned pointer.
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end - buffer);
}

// The shortest text that reads back as the same double, in the server's spelling of the
// values that have no digits.
void appendDouble(QByteArray& out, double value) {
  if (std::isnan(value)) {
    out.append("NaN");
  } else if (std::isinf(value)) {
    out.append(value > 0 ? "Infinity" : "-Infinity");
  } else {
    // The longest shortest form of a double has 24 characters, as in -2.2250738585072014e-308, so
    // 32 are enough. to_chars ignores the locale, so the decimal mark is a point everywhere.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end - buffer);
  }
}

// Copies the stretches between special characters whole instead of byte by byte. For a, tab, b it
// appends "a", then backslash and t, then "b". A raw tab or line feed would end the field or the
// row, and a bare backslash would start an escape. UTF-8 text passes unharmed, since the bytes of
// its multi-byte characters never equal these ASCII ones.
void appendEscaped(QByteArray& out, std::string_view text) {
  const char* run = text.data();
  const char* const end = text.data() + text.size();
  for (const char* p = run; p < end; ++p) {
    const char* escaped;
    switch (*p) {
      case '\\': escaped = "\\\\"; break;
      case '\t': escaped = "\\t"; break;
      case '\n': escaped = "\\n"; break;
      case '\r': escaped = "\\r"; break;
      // This continues the for loop, not the switch, so an ordinary byte just lengthens the
      // current run.
      default: continue;
    }
    out.append(run, p - run);
    out.append(escaped, 2);
    run = p + 1;
  }
  // The rest after the last escaped character, or the whole text when nothing needed escaping.
  out.append(run, end - run);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// COPY's text escapes, as the server reads them: \b \f \n \r \t \v, octal \ooo, hex \xhh, and a
// backslash before any other character stands for that character.
void unescape(const char* p, const char* end, std::string& out) {
  // The string is reused from row to row; clear() drops the old text but normally keeps its
  // memory.
  out.clear();
  while (p < end) {
    const char c = *p++;
    // A backslash that is the very last byte has nothing to escape and is kept as it is.
    if (c != '\\' || p == end) {
      out += c;
      continue;
    }
    const char e = *p++;
    switch (e) {
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'v': out += '\v'; break;
      case 'x':
        if (p < end && hexDigit(*p) >= 0) {
          int value = hexDigit(*p++);
          // One or two hex digits are taken: \x41 gives 4 * 16 + 1 = 65, the letter A. With no hex
          // digit after it, \x stands for a plain x and the next character is read as usual.
          if (p < end && hexDigit(*p) >= 0) value = value * 16 + hexDigit(*p++);
          out += char(value);
        } else {
          out += e;
        }
        break;
      default:
        if (e >= '0' && e <= '7') {
          int value = e - '0';
          // Takes at most three octal digits, the first already read: \101 goes 1, 8, 65, the
          // letter A. A fourth digit is ordinary text.
          for (int n = 1; n < 3 && p < end && *p >= '0' && *p <= '7'; ++n) value = value * 8 + (*p++ - '0');
          out += char(value);
        } else {
          // A doubled backslash ends here too and gives a single one.
          out += e;
        }
    }
  }
}

// Only builds the error; the caller throws it. The general SQLite reason gives the sentence for
// the user, and the English detail in brackets names the table.
DataError badRow(const QString& table, const QString& why) {
  return DataError(sqliteReason(SQLITE_ERROR) + QStringLiteral(" (") +
                   ltr(QStringLiteral("unexpected row from the server in %1: %2").arg(table, why)) +
                   QStringLiteral(")"));
}

// Goes through appendDouble so that a message shows the same digits a COPY row would carry. The
// result is plain ASCII, so Latin-1 decoding loses nothing.
QString doubleText(double value) {
  QByteArray out;
  appendDouble(out, value);
  return QString::fromLatin1(out);
}

}  // namespace

// ---- tables ----

QStringList TransferTable::columnNames() const {
  QStringList names;
  for (const TransferColumn& c : columns) names << c.name;
  return names;
}

// The columns come in the order of the list, so result column i belongs to columns[i]. Ordering by
// id lets two books be walked side by side.
QString TransferTable::selectSql() const {
  QStringList quoted;
  for (const TransferColumn& c : columns) quoted << quotedName(c.name);
  return QStringLiteral("SELECT %1 FROM %2 ORDER BY \"id\"").arg(quoted.join(QStringLiteral(", ")), quotedName(name));
}

const std::vector<TransferTable>& bookTables() {
  // Built once, at the first call, and kept until the program ends, so references to its tables
  // stay valid; CopyRowReader keeps one. If building throws, the list stays unmade and the next
  // call tries again.
  static const std::vector<TransferTable> tables = [] {
    std::vector<TransferTable> out;
    schema::forEachTable([&]<class Row>(schema::Tag<Row>) {
      TransferTable table{QLatin1String(TableTraits<Row>::name()), {}};
      forEachColumn<Row>([&](const auto& c) {
        using B = typename NullableTraits<typename std::decay_t<decltype(c)>::FieldT>::Base;
        // The kind comes from the type inside the nullable wrapper, so an optional integer and a
        // required one are both Kind::Integer.
        table.columns.push_back({QLatin1String(c.name), kindOf<B>()});
      });
      // The comparison walks both books in id order and reads the id first.
      if (table.columns.empty() || table.columns.front().name != QLatin1String("id")) {
        throw DataError(QStringLiteral("the table %1 does not start with its id").arg(table.name));
      }
      out.push_back(std::move(table));
    });
    return out;
  }();
  return tables;
}

// ---- cells ----

bool sameCell(const Cell& a, const Cell& b) {
  // The integer 1 and the real 1.0 are different here. Both readers set the type from the column's
  // kind, so between two cells of one column only NULL can make the types differ.
  if (a.type != b.type) return false;
  switch (a.type) {
    case Cell::Type::Null: return true;
    case Cell::Type::Integer: return a.integer == b.integer;
    case Cell::Type::Real:
      // Comparing bits shows the smallest drift: 0.30000000000000004 is not 0.3. It also makes a
      // NaN equal to one with the same bits, which == would not. The second test is needed because
      // 0 and -0 differ in their sign bit.
      return std::bit_cast<quint64>(a.real) == std::bit_cast<quint64>(b.real) || (a.real == 0.0 && b.real == 0.0);
    case Cell::Type::Text: return a.text == b.text;
  }
  return false;
}

QString describeCell(const Cell& cell) {
  switch (cell.type) {
    case Cell::Type::Null: return QStringLiteral("NULL");
    case Cell::Type::Integer: return QString::number(cell.integer);
    case Cell::Type::Real: return doubleText(cell.real);
    case Cell::Type::Text: {
      QByteArray shown;
      appendEscaped(shown, cell.text);
      QString text = QString::fromUtf8(shown);
      // The limit counts characters after escaping: a text of 150 line breaks becomes 300
      // characters and is cut to 200.
      if (text.size() > 200) text = text.left(200) + QStringLiteral("...");
      return QLatin1Char('"') + text + QLatin1Char('"');
    }
  }
  return {};
}

// ---- the file ----

void SqliteCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void StatementFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

// Call it straight after the failure, because sqlite3_errmsg describes the latest call on the
// connection. Without a connection the general words for the code are used. The mask keeps the
// primary code of an extended one: 517 (SQLITE_BUSY_SNAPSHOT) becomes 5 (SQLITE_BUSY).
DataError sqliteFailure(sqlite3* db, int code) {
  const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
  return DataError(sqliteReason(code) + QStringLiteral(" (") + ltr(detail) + QStringLiteral(")"), code & 0xff);
}

// The length passed is in UTF-8 bytes, not characters. Only the first statement in the text is
// compiled, and what follows it is ignored.
StatementHandle prepareStatement(sqlite3* db, const QString& sql) {
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr);
  StatementHandle handle(statement);
  if (rc != SQLITE_OK) throw sqliteFailure(db, rc);
  return handle;
}

void execStatement(sqlite3* db, const char* sql) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw sqliteFailure(db, rc);
}

qint64 integerResult(sqlite3* db, const QString& sql, const QString& textArgument) {
  const StatementHandle statement = prepareStatement(db, sql);
  // The test is for a null string, not an empty one: an empty but non-null argument is still
  // bound.
  if (!textArgument.isNull()) {
    const QByteArray argument = textArgument.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy. It is needed because the byte array ends
    // with this block, before the statement is stepped.
    sqlite3_bind_text(statement.get(), 1, argument.constData(), int(argument.size()), SQLITE_TRANSIENT);
  }
  const int rc = sqlite3_step(statement.get());
  if (rc == SQLITE_DONE) return 0;
  if (rc != SQLITE_ROW) throw sqliteFailure(db, rc);
  // SQLite gives 0 for NULL here, so max() over an empty table comes back as 0.
  return sqlite3_column_int64(statement.get(), 0);
}

SqliteHandle openFileBook(const QString& path) {
  if (!QFileInfo(path).isFile()) {
    throw DataError(QStringLiteral("فایل دفتر %1 پیدا نشد.").arg(quotedPath(path)), SQLITE_CANTOPEN);
  }
  auto unreadable = [&](sqlite3* db, int rc) {
    const DataError cause = sqliteFailure(db, rc);
    return DataError(QStringLiteral("فایل دفتر %1 خوانده نشد: %2").arg(quotedPath(path), cause.text()),
                     cause.sqliteCode());
  };
  // Opened for writing where the file allows it, yet kept from writing by query_only: a
  // connection opened read-only on a book with a write-ahead log leaves the log and its index
  // beside the book when it closes, where the last connection able to write removes them.
  sqlite3* raw = nullptr;
  // Without SQLITE_OPEN_CREATE a file that vanished after the check above is an error and not a
  // new empty book.
  const int rc = sqlite3_open_v2(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData(), &raw,
                                 SQLITE_OPEN_READWRITE, nullptr);
  // Owned before the result is checked, since SQLite usually gives a connection even when opening
  // fails, and it must be closed as well. The error text is read from it too.
  SqliteHandle db(raw);
  if (rc != SQLITE_OK) throw unreadable(db.get(), rc);
  // Set before the first statement, so that a short lock held by another program is waited out
  // instead of failing the open.
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  int version = 0;
  try {
    execStatement(db.get(), "PRAGMA query_only = 1");
    // A plain BEGIN takes no snapshot yet, hence the read that follows it.
    execStatement(db.get(), "BEGIN");
    // The first read fixes the moment of the file that every later read of the move sees.
    integerResult(db.get(), QStringLiteral("SELECT count(*) FROM sqlite_master"));
    // Read inside the transaction, so the version checked belongs to the same moment as the rows
    // read later.
    version = int(integerResult(db.get(), QStringLiteral("PRAGMA user_version")));
  } catch (const DataError& e) {
    throw unreadable(db.get(), e.sqliteCode() ? e.sqliteCode() : SQLITE_ERROR);
  }
  // SQLite's default for a file that never set a version, so another program's database or an
  // empty file ends here.
  if (version == 0) {
    throw DataError(QStringLiteral("فایل %1 دفتر حساب‌های این برنامه نیست.").arg(quotedPath(path)), SQLITE_NOTADB);
  }
  if (version > kSchemaVersion) {
    throw DataError(QStringLiteral("دفتر %1 با نسخه‌ی جدیدتری از برنامه ساخته شده است (نسخه‌ی %2) و این نسخه "
                                   "نمی‌تواند آن را منتقل کند.")
                        .arg(quotedPath(path), core::toPersianDigits(QString::number(version))));
  }
  // Only an equal version gets past these checks, because bookTables() describes the columns of
  // the current schema alone.
  if (version < kSchemaVersion) {
    throw DataError(QStringLiteral("دفتر %1 با نسخه‌ی قدیمی‌تری از برنامه ساخته شده است. آن را یک بار با همین "
                                   "برنامه باز کنید تا به‌روز شود، سپس دوباره تلاش کنید.")
                        .arg(quotedPath(path)));
  }
  // The transaction is still open and lasts as long as the handle; closing the connection ends it.
  return db;
}

QString readFileCell(sqlite3_stmt* statement, int index, Kind kind, Cell& out) {
  // Must be asked before any sqlite3_column_text call, which may convert the value and leave its
  // type undefined. Only the member of the cell that matches its type is set below; the others may
  // still hold values of an earlier row.
  const int type = sqlite3_column_type(statement, index);
  if (type == SQLITE_NULL) {
    out.type = Cell::Type::Null;
    return {};
  }
  // Describes the value as it is stored, for the message. It is a lambda so that the text is built
  // only for a refused value.
  auto stored = [&]() -> QString {
    if (type == SQLITE_FLOAT) {
      return QStringLiteral("the real number ") + doubleText(sqlite3_column_double(statement, index));
    }
    if (type == SQLITE_INTEGER) {
      return QStringLiteral("the integer ") + QString::number(sqlite3_column_int64(statement, index));
    }
    Cell text;
    text.type = Cell::Type::Text;
    text.text = std::string_view(static_cast<const char*>(sqlite3_column_blob(statement, index)),
                                 std::size_t(sqlite3_column_bytes(statement, index)));
    return (type == SQLITE_BLOB ? QStringLiteral("the blob ") : QStringLiteral("the text ")) + describeCell(text);
  };
  switch (kind) {
    case Kind::Integer:
      if (type == SQLITE_INTEGER) {
        out.type = Cell::Type::Integer;
        out.integer = sqlite3_column_int64(statement, index);
        return {};
      }
      if (type == SQLITE_FLOAT) {
        // A whole number in the integers' range is that integer; a fraction is not.
        const double value = sqlite3_column_double(statement, index);
        // The upper bound is exclusive because 2^63 is one above the largest qint64, while -2^63
        // is itself valid. So 3.0 becomes 3 and 3.5 is refused; NaN fails the first test and
        // infinity the range.
        if (std::trunc(value) == value && value >= -0x1p63 && value < 0x1p63) {
          out.type = Cell::Type::Integer;
          out.integer = qint64(value);
          return {};
        }
      }
      return stored();
    case Kind::Real:
      if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
        out.type = Cell::Type::Real;
        out.real = sqlite3_column_double(statement, index);
        return {};
      }
      return stored();
    case Kind::Text: {
      // A number becomes SQLite's own text of it; a blob is its bytes, as the program reads it.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
      // Asked after sqlite3_column_text, since turning a number into text changes the length. The
      // view points into SQLite's memory and ends with the next step of the statement.
      const int bytes = sqlite3_column_bytes(statement, index);
      out.type = Cell::Type::Text;
      // NULL was handled at the top, so a null pointer here is taken as an empty text.
      out.text = text ? std::string_view(text, std::size_t(bytes)) : std::string_view();
      return {};
    }
  }
  return stored();
}

qint64 fileCounter(sqlite3* db, const QString& table) {
  const qint64 highest = integerResult(db, QStringLiteral("SELECT max(\"id\") FROM %1").arg(quotedName(table)));
  // sqlite_sequence appears with the first row of any AUTOINCREMENT table.
  if (integerResult(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'")) == 0) {
    // Without that table the query below would fail to compile.
    return highest;
  }
  const qint64 given = integerResult(db, QStringLiteral("SELECT max(seq) FROM sqlite_sequence WHERE name = ?"), table);
  // If rows 1 to 5 were written and row 5 was deleted, the highest id is 4 but the sequence says
  // 5. Taking 5 keeps the old id from being given again.
  return std::max(highest, given);
}

// Each table is counted in full. Within the transaction of openFileBook() the sum matches the rows
// that later reads will meet.
qint64 fileRowCount(sqlite3* db) {
  qint64 rows = 0;
  for (const TransferTable& t : bookTables()) {
    rows += integerResult(db, QStringLiteral("SELECT count(*) FROM %1").arg(quotedName(t.name)));
  }
  return rows;
}

// ---- the server ----

qint64 serverCounter(PgConnection& server, const QString& table) {
  // pg_sequence_last_value (the function behind pg_sequences.last_value) is NULL for a
  // sequence that has given no value since it was made or restarted.
  return FieldType<qint64>::fromSql(server.scalar(
      QStringLiteral("SELECT greatest(coalesce(pg_sequence_last_value(pg_get_serial_sequence($1, 'id')::regclass), 0), "
                     "coalesce((SELECT max(\"id\") FROM %1), 0))")
          .arg(server.quoteIdentifier(table)),
      {server.quoteIdentifier(table)}));
}

// ---- COPY's text format ----

void appendCopyField(QByteArray& out, const Cell& cell) {
  // Writes the field alone; the tabs between fields and the line end are left to the caller. NULL
  // and an empty text stay apart as \N and nothing at all, and a text that reads \N goes out with
  // its backslash doubled.
  switch (cell.type) {
    case Cell::Type::Null: out.append("\\N", 2); break;
    case Cell::Type::Integer: appendInteger(out, cell.integer); break;
    case Cell::Type::Real: appendDouble(out, cell.real); break;
    case Cell::Type::Text: appendEscaped(out, cell.text); break;
  }
}

// Keeps a reference to the table, which must outlive the reader. Each column has its own string
// for unescaped text, because all cells of a row are in use at the same time.
CopyRowReader::CopyRowReader(const TransferTable& table)
    : _table(table), _cells(table.columns.size()), _unescaped(table.columns.size()) {}

// The size must not count the row's line end, which would be taken as part of the last column.
const std::vector<Cell>& CopyRowReader::read(const char* data, qsizetype size) {
  const char* p = data;
  const char* const end = data + size;
  for (std::size_t i = 0; i < _cells.size(); ++i) {
    // A raw tab is always a separator, since one inside a value arrives as backslash and t.
    const auto* tab = static_cast<const char*>(std::memchr(p, '\t', std::size_t(end - p)));
    const char* fieldEnd = tab ? tab : end;
    // Every column but the last must end at a tab and the last must not, so three columns need
    // exactly two tabs. Too few and too many are both refused.
    if ((i + 1 < _cells.size()) != (tab != nullptr)) {
      throw badRow(_table.name, QStringLiteral("%1 columns expected").arg(_cells.size()));
    }
    Cell& cell = _cells[i];
    // Tested on the raw bytes, before unescaping: a text that reads \N arrives with two
    // backslashes, three bytes long, and must not become NULL.
    if (fieldEnd - p == 2 && p[0] == '\\' && p[1] == 'N') {
      cell.type = Cell::Type::Null;
      p = fieldEnd + 1;
      continue;
    }
    std::string_view field(p, std::size_t(fieldEnd - p));
    // A field without a backslash stays a view into the caller's data; only one with an escape is
    // copied.
    if (std::memchr(p, '\\', field.size())) {
      unescape(p, fieldEnd, _unescaped[i]);
      field = _unescaped[i];
    }
    const char* first = field.data();
    const char* last = field.data() + field.size();
    switch (_table.columns[i].kind) {
      case Kind::Integer: {
        cell.type = Cell::Type::Integer;
        const auto [at, ec] = std::from_chars(first, last, cell.integer);
        // The number must fill the whole field: 12a stops at the a and is refused, as are an empty
        // field and a value beyond 64 bits.
        if (ec != std::errc() || at != last) {
          throw badRow(_table.name, QStringLiteral("%1 is not an integer").arg(QString::fromUtf8(first, last - first)));
        }
        break;
      }
      case Kind::Real: {
        cell.type = Cell::Type::Real;
        const auto [at, ec] = std::from_chars(first, last, cell.real);
        if (ec == std::errc() && at == last) break;
        // The server's words for the values without digits.
        if (field == "Infinity") {
          cell.real = HUGE_VAL;
        } else if (field == "-Infinity") {
          cell.real = -HUGE_VAL;
        } else if (field == "NaN") {
          cell.real = std::nan("");
        } else {
          throw badRow(_table.name, QStringLiteral("%1 is not a number").arg(QString::fromUtf8(first, last - first)));
        }
        break;
      }
      case Kind::Text:
        cell.type = Cell::Type::Text;
        cell.text = field;
        break;
    }
    // Steps over the tab. After the last column this lies past the end, but the loop is over and
    // it is not read.
    p = fieldEnd + 1;
  }
  return _cells;
}

// ---- progress ----

ProgressCounter::ProgressCounter(const TransferProgress& progress, TransferStep::Stage stage, qint64 total,
                                 qint64 reportEvery)
    : _progress(progress), _reportEvery(reportEvery) {
  // The counter keeps only a reference to the progress function, which must outlive it.
  _step.stage = stage;
  _step.total = total;
}

// The count is not set back, so it runs on through all the tables of the stage.
void ProgressCounter::startTable(const QString& table) {
  _step.table = table;
  if (_progress) _progress(_step);
}

void ProgressCounter::finish() {
  // Sets the count to the total, so the last report shows the stage complete whatever add() had
  // reached.
  _step.done = _step.total;
  if (_progress) _progress(_step);
}

void buildIndexes(const QStringList& statements, const std::function<void(const QString& sql)>& exec,
                  const TransferProgress& progress) {
  // Reports after every single index, so the last add() already tells done equal to total and no
  // finish() is needed.
  ProgressCounter indexing(progress, TransferStep::Stage::Indexing, statements.size(), 1);
  for (const QString& sql : statements) {
    // Cutting at the quotes gives 0: CREATE INDEX, 1: the index name, 2: ON, 3: the table. Both
    // names must therefore be quoted in the statement.
    indexing.startTable(sql.section(QLatin1Char('"'), 3, 3));  // CREATE INDEX ... "name" ON "table"
    exec(sql);
    // Counted only after the statement has run; an exception from exec ends the loop and passes to
    // the caller.
    indexing.add();
  }
}

}  // namespace kalvora::data::transfer
