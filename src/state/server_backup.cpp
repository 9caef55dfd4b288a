#include "state/server_backup.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "core/owner_only_file.h"
#include "data/app_database.h"
#include "data/pg_connection.h"
#include "data/pg_schema.h"
#include "state/backup_files.h"
#include "state/server_dump.h"
#include "state/server_dump_toc.h"

Q_LOGGING_CATEGORY(lcServerBackup, "kalvora.backup")

namespace kalvora::state {

namespace {

// Room beside the copy of an archive in the temporary folder.
constexpr qint64 kWorkRoom = 16ll * 1024 * 1024;

QString shown(const QString& path) { return data::ltr(QDir::toNativeSeparators(path)); }

QString withDumpExtension(const QString& name) { return QFileInfo(name).completeBaseName() + QStringLiteral(".dump"); }

// A failure of the server: its Persian reason (with the server's own words), then what did not happen.
BackupError serverFailure(const data::DataError& e, const QString& what) {
  return BackupError(e.text() + QStringLiteral("؛ ") + what + QLatin1Char('.'));
}

server_dump::Tick tickOf(const ServerBackupService::Progress& progress) {
  if (!progress) return {};
  return [progress] { progress(0, 0); };
}

QString quotedNames(data::PgConnection& db, const QStringList& names) {
  QStringList quoted;
  for (const QString& name : names) quoted << db.quoteIdentifier(name);
  return quoted.join(QStringLiteral(", "));
}

// Loads the archive's rows into a database made for the purpose and checks the book they make,
// so a file that could not be restored is refused before anything of the real book is touched.
// The scratch database goes again, whatever happens.
void tryRows(const QString& conninfo, const QString& archive, const server_dump::Tick& tick) {
  const QString what = QStringLiteral("این فایل بکاپ روی سرور آزموده نشد و بازیابی نمی‌شود");
  try {
    data::PgConnection server(conninfo);
    const QString name =
        QStringLiteral("kalvora_check_%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    server.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(server.quoteIdentifier(name)));
    struct Drop {
      data::PgConnection& server;
      QString name;
      ~Drop() {
        try {
          server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(server.quoteIdentifier(name)));
        } catch (const std::exception& e) {
          qCWarning(lcServerBackup) << "scratch database not dropped:" << name << e.what();
        }
      }
    } drop{server, name};
    data::PgConnection scratch(conninfo, name);
    data::pg_schema::prepare(scratch);
    scratch.transaction([&] {
      server_dump::loadRows(scratch, archive, tick);
      if (auto problem = server_dump::bookProblem(scratch)) throw BackupError(*problem);
    });
  } catch (const data::DataError& e) {
    throw serverFailure(e, what);
  }
}

}  // namespace

ServerRestoreCandidate::ServerRestoreCandidate() = default;
ServerRestoreCandidate::ServerRestoreCandidate(ServerRestoreCandidate&&) noexcept = default;
ServerRestoreCandidate& ServerRestoreCandidate::operator=(ServerRestoreCandidate&&) noexcept = default;
ServerRestoreCandidate::~ServerRestoreCandidate() = default;

ServerBackupService::ServerBackupService(const AuthProvider& auth) : _auth(auth) {}

QString ServerBackupService::backupFileName(const QDateTime& now) {
  return withDumpExtension(BackupService::backupFileName(now));
}

QString ServerBackupService::safetyCopyName(const QDateTime& now) {
  return withDumpExtension(BackupService::safetyCopyName(now));
}

QString ServerBackupService::safetyFolderFor(const QString& pickedFile, const QString& dataFolder) {
  const QFileInfo folder(QFileInfo(pickedFile).absolutePath());
  if (!pickedFile.isEmpty() && folder.isDir() && folder.isWritable()) return folder.absoluteFilePath();
  return dataFolder;
}

std::optional<QString> ServerBackupService::refusal() const { return BackupService(_auth).refusal(); }

void ServerBackupService::requireManager() const {
  if (auto r = refusal()) throw BackupError(*r);
}

void ServerBackupService::createBackup(const QString& conninfo, const QString& targetPath, const Progress& progress) const {
  requireManager();
  const QString what = QStringLiteral("فایل بکاپ «%1» نوشته نشد").arg(shown(targetPath));
  try {
    // Opened first: it refuses a password written in the connection string (pg_dump would take
    // it), and tells an unreachable server or a database without the book in Persian.
    data::PgConnection book(conninfo);
    if (data::pg_schema::version(book) == 0)
      throw BackupError(QStringLiteral("پایگاه داده‌ی سرور دفتر این برنامه را ندارد؛ %1.").arg(what));
  } catch (const data::DataError& e) {
    throw serverFailure(e, what);
  }
  server_dump::dumpTo(conninfo, targetPath, {}, what, tickOf(progress));
  qCInfo(lcServerBackup) << "server backup written";
}

ServerRestoreCandidate ServerBackupService::checkBackup(const QString& conninfo, const QString& dumpFile,
                                                        const Progress& progress) const {
  requireManager();
  const server_dump::Tick tick = tickOf(progress);
  const QString notOurs = QStringLiteral("فایل انتخاب‌شده بکاپ پایگاه داده‌ی سرور این برنامه نیست.");
  ServerRestoreCandidate c;
  c._source = dumpFile;
  std::unique_ptr<RegularFile> source = RegularFile::open(
      dumpFile, QStringLiteral("فایل انتخاب‌شده یک فایل معمولی نیست (پوشه، دستگاه یا لوله) و بازیابی نمی‌شود."));
  if (!source) throw BackupError(QStringLiteral("فایل بکاپ خوانده نشد."));
  const QByteArray head = source->head(16);
  if (head == QByteArray("SQLite format 3\0", 16)) {
    throw BackupError(QStringLiteral("فایل انتخاب‌شده بکاپ دفتر روی رایانه (فایل SQLite) است، نه بکاپ پایگاه داده‌ی سرور؛ "
                                     "آن را از بازیابی بکاپ دفتر رایانه بازیابی کنید."));
  }
  // Every archive in pg_dump's custom format starts so; anything else is refused before
  // pg_restore sees it.
  if (!head.startsWith("PGDMP")) throw BackupError(notOurs);
  refuseWithoutTemporaryRoom(source->size() + kWorkRoom);
  // The folder is the owner's only (the archive holds password hashes) and goes with the candidate.
  c._dir = std::make_unique<QTemporaryDir>();
  if (!c._dir->isValid()) throw BackupError(QStringLiteral("پوشه موقت برای بررسی فایل بکاپ ساخته نشد."));
  c._path = c._dir->filePath(QStringLiteral("candidate.dump"));
  source->copyTo(c._path);
  source.reset();

  const QString list = QString::fromUtf8(server_dump::runTool(
      QStringLiteral("pg_restore"), {QStringLiteral("--list"), QStringLiteral("--"), c._path},
      QStringLiteral("فایل بکاپ خوانده نشد؛ آسیب دیده است یا با نسخه‌ی جدیدتری از PostgreSQL ساخته شده"), tick));
  const std::optional<QString> schema = server_dump::bookSchema(list);
  if (!schema) throw BackupError(notOurs);
  const int version = server_dump::archiveVersion(c._path, tick);
  if (version > data::kSchemaVersion)
    throw BackupError(QStringLiteral("فایل بکاپ با نسخه جدیدتری از برنامه ساخته شده است و با این نسخه بازیابی نمی‌شود."));
  if (version < data::kSchemaVersion) {
    throw BackupError(QStringLiteral("فایل بکاپ با نسخه قدیمی‌تری از برنامه ساخته شده است و پایگاه داده‌ی سرور "
                                     "هنوز از نسخه‌های قدیمی‌تر به‌روز نمی‌شود؛ این فایل بازیابی نمی‌شود."));
  }
  if (auto problem = server_dump::tocProblem(list, *schema, data::pg_schema::objectNames())) throw BackupError(*problem);
  tryRows(conninfo, c._path, tick);
  qCInfo(lcServerBackup) << "server backup checked";
  return c;
}

QString ServerBackupService::restore(const ServerRestoreCandidate& candidate, const QString& conninfo,
                                     const QString& safetyFolder, const QDateTime& now, const Progress& progress) const {
  requireManager();
  const server_dump::Tick tick = tickOf(progress);
  const QString notRestored = QStringLiteral("بازیابی انجام نشد و اطلاعات فعلی همان‌طور که بود ماند");
  QString safetyCopy;
  try {
    data::PgConnection book(conninfo);
    const bool hadBook = data::pg_schema::version(book) != 0;
    // A book of another version is refused here, before anything; a current one gets what a
    // till opening it gets (a missing read index, the functions).
    if (hadBook) data::pg_schema::prepare(book);
    QStringList replaced;
    const QStringList tables = data::pg_schema::objectNames().tables;
    for (const QString& table : tables) {
      if (table != QLatin1String(data::pg_schema::kVersionTable)) replaced << table;
    }
    book.transaction([&] {
      // A till that keeps a transaction open must not hold the restore up for ever.
      book.exec(QStringLiteral("SET LOCAL lock_timeout = '30s'"));
      if (!hadBook) {
        data::pg_schema::prepare(book);
      } else {
        // From here on the tills' writes wait and their reads go on. The safety copy is taken
        // from this transaction's own snapshot: exactly the rows the restore replaces, with
        // nothing posted between the copy and the replacement.
        book.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(quotedNames(book, tables)));
        const QString snapshot = data::FieldType<QString>::fromSql(book.scalar(QStringLiteral("SELECT pg_export_snapshot()")));
        if (const int error = core::makeFolders(safetyFolder))
          throw BackupError::fromOsError(error, QStringLiteral("پوشه‌ی نسخه‌ی ایمنی «%1» ساخته نشد و %2").arg(shown(safetyFolder), notRestored));
        const QString file = freeName(safetyFolder, safetyCopyName(now));
        server_dump::dumpTo(conninfo, file, {QStringLiteral("--snapshot=") + snapshot},
                            QStringLiteral("نسخه‌ی ایمنی «%1» از اطلاعات فعلی ساخته نشد و بازیابی انجام نشد؛ "
                                           "اطلاعات فعلی دست‌نخورده است")
                                .arg(shown(file)),
                            tick);
        safetyCopy = file;
      }
      // The rows go and come in this one transaction: the other tills see the old book until
      // it commits, then the restored one.
      book.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(quotedNames(book, tables)));
      book.exec(QStringLiteral("TRUNCATE %1 RESTART IDENTITY").arg(quotedNames(book, replaced)));
      data::pg_schema::loadWithoutRowTriggers(book, [&] { server_dump::loadRows(book, candidate.path(), tick); });
      if (auto problem = server_dump::bookProblem(book)) throw BackupError(*problem);
    });
    // The planner's statistics describe the rows that were replaced.
    data::pg_schema::settleAfterLoad(book);
  } catch (const data::DataError& e) {
    throw serverFailure(e, notRestored);
  }
  qCInfo(lcServerBackup) << "server backup restored";
  return safetyCopy;
}

}  // namespace kalvora::state
