#include "state/server_dump.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QVersionNumber>

#include <cerrno>
#include <map>

#include "core/owner_only_file.h"
#include "data/database_error.h"
#include "data/pg_connection.h"
#include "data/records.h"
#include "data/schema_tables.h"
#include "state/auth_provider.h"
#include "state/backup_error.h"
#include "state/backup_files.h"

namespace kalvora::state::server_dump {

namespace {

// Ids past 2^53 no longer survive a double, as in the file's check.
constexpr qint64 kLargestId = (qint64(1) << 53) - 1;
// Rows are handed to the server in pieces of about this size.
constexpr qsizetype kChunkBytes = 256 * 1024;
// The longest error text of a tool shown to the user.
constexpr qsizetype kLongestToolError = 600;

QString versionTable() { return QLatin1String(data::pg_schema::kVersionTable); }

// The described tables (the ones whose rows a backup carries back) with their columns in order.
const std::map<QString, QStringList>& describedTables() {
  static const std::map<QString, QStringList> tables = [] {
    std::map<QString, QStringList> out;
    data::schema::forEachTable([&]<class Row>(data::schema::Tag<Row>) {
      out[QLatin1String(data::TableTraits<Row>::name())] = data::columnNames<Row>();
    });
    return out;
  }();
  return tables;
}

QString notOurArchive() { return QStringLiteral("فایل انتخاب‌شده بکاپ پایگاه داده‌ی سرور این برنامه نیست."); }
QString damagedArchive() { return QStringLiteral("فایل بکاپ آسیب دیده است و قابل بازیابی نیست."); }

QString toolMissing(const QString& name) {
  return QStringLiteral("برنامه‌ی %1 پیدا نشد؛ بسته‌ی postgresql-client را نصب کنید.").arg(data::ltr(name));
}

QString toolError(QProcess& process) {
  QString text = QString::fromLocal8Bit(process.readAllStandardError()).simplified();
  if (text.isEmpty()) {
    text = process.exitStatus() == QProcess::NormalExit ? QStringLiteral("exit code %1").arg(process.exitCode())
                                                        : QStringLiteral("the program stopped unexpectedly");
  }
  if (text.size() > kLongestToolError) text = text.left(kLongestToolError) + QStringLiteral("…");
  return text;
}

// The tools find the password in libpq's password or service file, never on a prompt: a
// prompt would wait for ever on a terminal nobody watches.
QProcessEnvironment toolEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!env.contains(QStringLiteral("PGCONNECT_TIMEOUT"))) env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
  return env;
}

void startTool(QProcess& process, const QString& name, const QStringList& arguments) {
  const QString program = findTool(name);
  if (program.isEmpty()) throw BackupError(toolMissing(name));
  process.setProcessEnvironment(toolEnvironment());
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, arguments, QIODevice::ReadOnly);
  if (!process.waitForStarted())
    throw BackupError(QStringLiteral("برنامه‌ی %1 اجرا نشد (%2).").arg(data::ltr(name), data::ltr(process.errorString())));
}

// Ends a tool still running when the work around it stops early.
struct ToolGuard {
  QProcess& process;
  ~ToolGuard() {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(-1);
  }
};

// ---- the rows ----------------------------------------------------------------------------

// One name as pg_dump writes it: bare, or in double quotes with a quote doubled.
bool readName(const QString& s, qsizetype& i, QString& out) {
  out.clear();
  if (i < s.size() && s.at(i) == QLatin1Char('"')) {
    for (++i; i < s.size(); ++i) {
      if (s.at(i) != QLatin1Char('"')) {
        out += s.at(i);
      } else if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('"')) {
        out += QLatin1Char('"');
        ++i;
      } else {
        ++i;
        return !out.isEmpty();
      }
    }
    return false;
  }
  const qsizetype start = i;
  while (i < s.size() && (s.at(i).isLetterOrNumber() || s.at(i) == QLatin1Char('_') || s.at(i) == QLatin1Char('$'))) ++i;
  out = s.mid(start, i - start);
  return !out.isEmpty();
}

bool expect(const QString& s, qsizetype& i, QLatin1String text) {
  if (QStringView(s).mid(i).startsWith(text)) {
    i += text.size();
    return true;
  }
  return false;
}

bool readQualified(const QString& s, qsizetype& i, QString& schema, QString& name) {
  return readName(s, i, schema) && expect(s, i, QLatin1String(".")) && readName(s, i, name);
}

struct CopyHeader {
  QString schema, table;
  QStringList columns;
};

// "COPY <schema>.<table> (<column>, ...) FROM stdin;", exactly as pg_restore writes it.
std::optional<CopyHeader> parseCopy(const QString& line) {
  CopyHeader h;
  qsizetype i = 0;
  if (!expect(line, i, QLatin1String("COPY ")) || !readQualified(line, i, h.schema, h.table) ||
      !expect(line, i, QLatin1String(" (")))
    return std::nullopt;
  for (QString column;;) {
    if (!readName(line, i, column)) return std::nullopt;
    h.columns << column;
    if (expect(line, i, QLatin1String(", "))) continue;
    if (expect(line, i, QLatin1String(") FROM stdin;")) && i == line.size()) return h;
    return std::nullopt;
  }
}

struct CounterValue {
  QString schema, sequence;
  qint64 value = 0;
  bool called = false;
};

// "SELECT pg_catalog.setval('<schema>.<sequence>', <value>, <true|false>);"
std::optional<CounterValue> parseSetval(const QString& line) {
  static const QRegularExpression form(
      QStringLiteral("^SELECT pg_catalog\\.setval\\('((?:[^']|'')+)', (-?[0-9]{1,19}), (true|false)\\);$"));
  const QRegularExpressionMatch m = form.match(line);
  if (!m.hasMatch()) return std::nullopt;
  CounterValue c;
  const QString qualified = m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
  qsizetype i = 0;
  if (!readQualified(qualified, i, c.schema, c.sequence) || i != qualified.size()) return std::nullopt;
  bool ok = false;
  c.value = m.captured(2).toLongLong(&ok);
  if (!ok) return std::nullopt;
  c.called = m.captured(3) == QLatin1String("true");
  return c;
}

// The rows of an archive as pg_restore writes them out: a few settings, then each table's
// rows in COPY's text form and each counter's value. Read strictly: a line of any other shape
// is refused, so nothing but rows and counter values ever comes out of it.
class ArchiveRows {
 public:
  struct Item {
    enum class Kind { Rows, Counter, End } kind = Kind::End;
    QString name;  // the table or the sequence
    QStringList columns;
    qint64 value = 0;
    bool called = false;
  };

  ArchiveRows(const QString& archive, const QStringList& selection, Tick tick) : _tick(std::move(tick)) {
    startTool(_process, QStringLiteral("pg_restore"),
              QStringList{QStringLiteral("--data-only"), QStringLiteral("--file=-")} + selection +
                  QStringList{QStringLiteral("--"), archive});
  }

  Item next() {
    if (_inRows) skipRows();
    while (const std::optional<QByteArray> bytes = line()) {
      const QString text = QString::fromUtf8(*bytes);
      if (text.isEmpty() || text.startsWith(QLatin1String("--")) || isSetting(text)) continue;
      if (const std::optional<CopyHeader> h = parseCopy(text)) {
        sameSchema(h->schema);
        _inRows = true;
        return {Item::Kind::Rows, h->table, h->columns};
      }
      if (const std::optional<CounterValue> c = parseSetval(text)) {
        sameSchema(c->schema);
        return {Item::Kind::Counter, c->sequence, {}, c->value, c->called};
      }
      throw BackupError(QStringLiteral("فایل بکاپ دستوری دارد که این برنامه در بکاپ نمی‌نویسد و بازیابی نمی‌شود."));
    }
    _process.waitForFinished(-1);
    if (_process.exitStatus() != QProcess::NormalExit || _process.exitCode() != 0)
      throw BackupError(QStringLiteral("فایل بکاپ آسیب دیده است و داده‌های آن خوانده نشد (%1).").arg(data::ltr(toolError(_process))));
    return {};
  }

  // The next lines of the current table's rows, each with its line end; false after the last.
  bool rows(QByteArray& chunk) {
    while (_inRows && chunk.size() < kChunkBytes) {
      const std::optional<QByteArray> l = line();
      if (!l) throw BackupError(damagedArchive());
      if (*l == "\\.") {
        _inRows = false;
      } else {
        chunk += *l;
        chunk += '\n';
      }
    }
    return !chunk.isEmpty();
  }

  void skipRows() {
    for (QByteArray chunk; rows(chunk);) chunk.clear();
  }

 private:
  // What pg_restore writes before the rows: comments aside, the session's settings and the
  // guard lines against the text being run by psql as it is.
  bool isSetting(const QString& text) {
    static const QRegularExpression guard(QStringLiteral("^\\\\(un)?restrict [A-Za-z0-9]+$"));
    static const QRegularExpression setting(QStringLiteral("^SET ([a-z_]+) = (.*);$"));
    if (guard.match(text).hasMatch()) return true;
    if (text == QLatin1String("SELECT pg_catalog.set_config('search_path', '', false);")) return true;
    const QRegularExpressionMatch m = setting.match(text);
    if (!m.hasMatch()) return false;
    // The rows go to the book as UTF-8, the only encoding its connections speak.
    if (m.captured(1) == QLatin1String("client_encoding") && m.captured(2) != QLatin1String("'UTF8'"))
      throw BackupError(QStringLiteral("متن‌های فایل بکاپ با کدگذاری %1 نوشته شده‌اند، نه UTF8، و بازیابی نمی‌شود.")
                            .arg(data::ltr(m.captured(2))));
    return true;
  }

  void sameSchema(const QString& schema) {
    if (_schema.isEmpty()) _schema = schema;
    if (schema != _schema) throw BackupError(notOurArchive());
  }

  std::optional<QByteArray> line() {
    while (true) {
      if (_process.canReadLine()) {
        QByteArray l = _process.readLine();
        l.chop(1);
        return l;
      }
      if (_process.state() == QProcess::NotRunning) {
        if (_process.bytesAvailable() > 0) return _process.readAll();  // a last line without its end
        return std::nullopt;
      }
      _process.waitForReadyRead(100);
      if (_tick) _tick();
    }
  }

  Tick _tick;
  QProcess _process;
  ToolGuard _guard{_process};
  QString _schema;
  bool _inRows = false;
};

}  // namespace

QString findTool(const QString& name, const QString& versionedRoot) {
  const QDir root(versionedRoot);
  QVersionNumber best;
  QString found;
  for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    qsizetype suffix = 0;
    const QVersionNumber version = QVersionNumber::fromString(folder, &suffix);
    if (version.isNull() || suffix != folder.size()) continue;
    const QFileInfo tool(root.filePath(folder + QStringLiteral("/bin/") + name));
    if (tool.isFile() && tool.isExecutable() && version > best) {
      best = version;
      found = tool.absoluteFilePath();
    }
  }
  if (!found.isEmpty()) return found;
  return QStandardPaths::findExecutable(name);
}

QByteArray runTool(const QString& name, const QStringList& arguments, const QString& what, const Tick& tick) {
  QProcess process;
  startTool(process, name, arguments);
  ToolGuard guard{process};
  QByteArray out;
  // A tick at once, however short the run: a cancel is never missed.
  while (process.state() != QProcess::NotRunning) {
    if (tick) tick();
    process.waitForFinished(100);
    out += process.readAllStandardOutput();
  }
  out += process.readAllStandardOutput();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    throw BackupError(QStringLiteral("%1 (%2).").arg(what, data::ltr(toolError(process))));
  return out;
}

void dumpTo(const QString& conninfo, const QString& target, const QStringList& extraArguments, const QString& what,
            const Tick& tick) {
  const QString partial = target + QStringLiteral(".part");
  QFile::remove(partial);
  // Whatever happens before the rename, the half-written archive goes.
  struct Cleanup {
    QString file;
    bool armed = true;
    ~Cleanup() {
      if (armed) QFile::remove(file);
    }
  } cleanup{partial};
  // Created owner-only before pg_dump writes into it (it keeps the mode): it holds password hashes.
  if (const int error = core::createOwnerOnly(partial)) {
    if (error == EEXIST) cleanup.armed = false;  // not ours: left as it is
    throw BackupError::fromOsError(error, what);
  }
  const QStringList arguments = QStringList{QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                                            QStringLiteral("--no-privileges"), QStringLiteral("--no-password"),
                                            // Never an endless wait behind a lock another
                                            // session waits for (a restore holds the book's).
                                            QStringLiteral("--lock-wait-timeout=30s"), QStringLiteral("--file=") + partial} +
                                extraArguments + QStringList{QStringLiteral("--dbname=") + data::pgConnInfo(conninfo)};
  runTool(QStringLiteral("pg_dump"), arguments, what, tick);
  syncFile(partial, what);
  renameOver(partial, target, what);
  cleanup.armed = false;
  syncFolderOf(target);
  core::restrictToOwner(target);
}

int archiveVersion(const QString& archive, const Tick& tick) {
  ArchiveRows rows(archive, {QStringLiteral("--table=") + versionTable()}, tick);
  const ArchiveRows::Item item = rows.next();
  if (item.kind != ArchiveRows::Item::Kind::Rows || item.name != versionTable() ||
      item.columns != QStringList{QStringLiteral("id"), QStringLiteral("version")})
    throw BackupError(notOurArchive());
  QByteArray all;
  for (QByteArray chunk; rows.rows(chunk); chunk.clear()) {
    all += chunk;
    if (all.size() > 64) throw BackupError(notOurArchive());
  }
  if (rows.next().kind != ArchiveRows::Item::Kind::End) throw BackupError(notOurArchive());
  static const QRegularExpression form(QStringLiteral("^1\\t([0-9]{1,9})\\n$"));
  const QRegularExpressionMatch m = form.match(QString::fromLatin1(all));
  if (!m.hasMatch()) throw BackupError(notOurArchive());
  return m.captured(1).toInt();
}

void loadRows(data::PgConnection& db, const QString& archive, const Tick& tick) {
  const data::pg_schema::ObjectNames names = data::pg_schema::objectNames();
  QSet<QString> loaded;
  QSet<QString> counted;
  ArchiveRows rows(archive, {}, tick);
  for (ArchiveRows::Item item = rows.next(); item.kind != ArchiveRows::Item::Kind::End; item = rows.next()) {
    if (item.kind == ArchiveRows::Item::Kind::Rows) {
      const auto described = describedTables().find(item.name);
      if (described == describedTables().end()) {
        // The version (the book has its own) and tables the server keeps from the others.
        if (!names.tables.contains(item.name)) throw BackupError(notOurArchive());
        rows.skipRows();
        continue;
      }
      if (loaded.contains(item.name)) throw BackupError(notOurArchive());
      if (item.columns != described->second)
        throw BackupError(QStringLiteral("تعریف جدول «%1» در فایل بکاپ با این برنامه یکسان نیست.").arg(item.name));
      loaded.insert(item.name);
      db.copyIn(item.name, item.columns, [&](QByteArray& chunk) { return rows.rows(chunk); });
    } else {
      // Each table's id counter, the identity sequence the server named after it.
      QString table;
      for (const auto& [t, columns] : describedTables()) {
        if (item.name == t + QStringLiteral("_id_seq")) table = t;
      }
      if (!names.sequences.contains(item.name) || counted.contains(item.name)) throw BackupError(notOurArchive());
      counted.insert(item.name);
      if (table.isEmpty()) continue;  // a counter of a table the server keeps itself
      db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence($1, 'id'), $2, $3)"),
              {db.quoteIdentifier(table), item.value, item.called ? QStringLiteral("true") : QStringLiteral("false")});
    }
  }
  for (const auto& [table, columns] : describedTables()) {
    if (!loaded.contains(table)) throw BackupError(QStringLiteral("جدول «%1» در فایل بکاپ نیست.").arg(table));
  }
}

std::optional<QString> bookProblem(data::PgConnection& db) {
  static const QRegularExpression form(QStringLiteral("^[0-9a-f]{%1}$").arg(AuthProvider::hashPassword(QString()).size()));
  bool anyManager = false;
  bool usable = false;
  for (const data::SqlRow& row :
       db.query(QStringLiteral("SELECT \"password_hash\" FROM \"users\" WHERE \"role\" = 'manager' AND \"is_active\" = 1"))) {
    anyManager = true;
    if (form.match(row.textValue(QStringLiteral("password_hash"))).hasMatch()) usable = true;
  }
  if (!anyManager)
    return QStringLiteral("فایل بکاپ هیچ مدیر فعالی ندارد؛ پس از بازیابی کسی نمی‌توانست وارد برنامه شود.");
  if (!usable) {
    return QStringLiteral("رمز عبور هیچ مدیر فعالی در فایل بکاپ به شکلی که این برنامه ذخیره می‌کند نیست؛ "
                          "پس از بازیابی کسی نمی‌توانست وارد برنامه شود.");
  }
  for (const auto& [table, columns] : describedTables()) {
    // The last id the counter gave (0 before its first), against the largest id in the table.
    const data::SqlRow row = db.query(
        QStringLiteral("SELECT coalesce(pg_sequence_last_value(s), (SELECT seqstart - seqincrement FROM pg_sequence "
                       "WHERE seqrelid = s)) AS last, (SELECT coalesce(max(\"id\"), 0) FROM %1) AS largest "
                       "FROM (SELECT pg_get_serial_sequence($1, 'id')::regclass AS s) AS counter")
            .arg(db.quoteIdentifier(table)),
        {db.quoteIdentifier(table)})[0];
    const qint64 last = row.intValue(QStringLiteral("last"));
    if (last < row.intValue(QStringLiteral("largest")) || last > kLargestId) {
      return QStringLiteral("شمارنده شناسه‌های جدول «%1» در فایل بکاپ نامعتبر است؛ پس از بازیابی سند تازه‌ای در آن ثبت نمی‌شد.")
          .arg(table);
    }
  }
  return std::nullopt;
}

}  // namespace kalvora::state::server_dump
