/*
 * Automatic backups live as files whose names carry the Jalali date and time, and those names are
 * the only record of when each was taken. A caller gets a Job from job(), which reads the settings
 * and the clock, and hands it to run(), which uses neither. run() checks that the books exist,
 * makes the folder, clears left-over parts, copies the books, and only then rotates the old
 * copies. list() parses the names into sort keys, on which hasTodays() and rotate() base their
 * choices. A failure's text passes from one session to the next through the settings.
 */
#include "state/auto_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSettings>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/clock.h"
#include "core/date_utils.h"
#include "core/number_utils.h"
#include "core/owner_only_file.h"
#include "data/database_error.h"
#include "state/auth_provider.h"

Q_LOGGING_CATEGORY(lcAutoBackup, "kalvora.backup")

namespace kalvora::state {

namespace {

const QString kFolderKey = QStringLiteral("auto_backup/folder");
const QString kKeepKey = QStringLiteral("auto_backup/keep");
// The text and its time are written and removed together; an absent or empty text means that no
// failure is remembered.
const QString kFailureKey = QStringLiteral("auto_backup/failure");
const QString kFailureAtKey = QStringLiteral("auto_backup/failure_at");

// Only names of this exact shape are the program's automatic backups.
const QRegularExpression& namePattern() {
  // \d matches ASCII digits only here, so callers pass the name through core::toEnglishDigits
  // first. Month and day may have one digit, which is why the sort keys pad them again.
  static const QRegularExpression re(QStringLiteral("^kalvora_auto_(\\d{4})-(\\d{1,2})-(\\d{1,2})_(\\d{2})(\\d{2})(\\d{2})\\.sqlite$"));
  return re;
}

// A copy being written ("….sqlite.part") and the journals SQLite keeps beside it.
const QRegularExpression& partPattern() {
  // Group 1 is the finished backup's name; group 2 is the journal suffix and stays empty for the
  // copy itself, which is how removeStaleParts tells the two apart.
  static const QRegularExpression re(QStringLiteral("^(kalvora_auto_\\d{4}-\\d{1,2}-\\d{1,2}_\\d{6}\\.sqlite)\\.part(-journal|-wal|-shm)?$"));
  return re;
}

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The sort key of the name a backup taken at `at` gets.
QString sortKeyAt(const QDateTime& at) {
  // The key is read back out of the generated name, so it has the same calendar and second
  // precision as the keys list() makes from files. A name with 1405-9-4_103005 gives
  // "14050904103005"; the fixed width makes plain string comparison follow time.
  const auto m = namePattern().match(core::toEnglishDigits(AutoBackup::fileName(at)));
  return QStringLiteral("%1%2%3%4%5%6").arg(m.captured(1).toInt(), 4, 10, QLatin1Char('0')).arg(two(m.captured(2).toInt()), two(m.captured(3).toInt()), m.captured(4), m.captured(5), m.captured(6));
}

// Whether another connection holds a lock on the SQLite file `file`: a copy that another
// Kalvora sharing the folder is writing at this moment.
bool lockedByAnother(const QString& file) {
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a file that vanished meanwhile makes the opening fail instead of
  // coming back as an empty one.
  const int opened = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  int rc = opened;
  // Opening takes no lock, so the probe has to ask for one. No busy timeout is set, so a held lock
  // is reported at once, and the ROLLBACK gives up a lock that was gained.
  if (opened == SQLITE_OK) rc = sqlite3_exec(db, "BEGIN EXCLUSIVE; ROLLBACK;", nullptr, nullptr, nullptr);
  // SQLite usually hands back a handle even when opening fails, so it is closed on both paths;
  // closing null does nothing.
  sqlite3_close(db);
  // The low byte is the primary code, so extended forms count too: 261 & 0xff is 5, SQLITE_BUSY.
  // Every other failure means "not locked", and a damaged part can still be cleared away.
  return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

}  // namespace

AutoBackup::AutoBackup(QSettings& settings, QString dbPath, Clock now)
    : _settings(settings), _dbPath(std::move(dbPath)), _now(std::move(now)) {
  if (!_now) _now = [] { return core::now(); };
}

QString AutoBackup::fileName(const QDateTime& at) {
  const QDateTime local = at.toLocalTime();
  // The slashes of the date would be read as folder separators in a file name.
  const QString date = core::formatJalali(local).replace(QLatin1Char('/'), QLatin1Char('-'));
  const QTime t = local.time();
  return QStringLiteral("kalvora_auto_%1_%2%3%4.sqlite").arg(date, two(t.hour()), two(t.minute()), two(t.second()));
}

QString AutoBackup::defaultFolder(const QString& dbPath) {
  return QDir(QFileInfo(dbPath).absolutePath()).filePath(QStringLiteral("پشتیبان"));
}

QString AutoBackup::folder() const {
  const QString chosen = _settings.value(kFolderKey).toString();
  return chosen.isEmpty() ? defaultFolder(_dbPath) : chosen;
}

int AutoBackup::keep() const {
  bool ok = false;
  const int n = _settings.value(kKeepKey).toInt(&ok);
  // A missing, non-numeric or below-one value gives the default and a large one is capped: 0
  // becomes 30, 5000 becomes 999.
  return ok && n >= 1 ? std::min(n, kMaxKeep) : kDefaultKeep;
}

std::optional<QString> AutoBackup::saveSettings(const AuthProvider& auth, const QString& folder, int keep) {
  // Both refusals come before the first write, so a refused call leaves folder and count as they
  // were. Unlike keep(), which caps a stored count, a count out of range is turned down here.
  if (!auth.isManager()) return QStringLiteral("فقط مدیر می‌تواند تنظیمات پشتیبان خودکار را تغییر دهد.");
  if (keep < 1 || keep > kMaxKeep)
    return QStringLiteral("تعداد نسخه‌های نگه‌داشته باید بین ۱ و %1 باشد.").arg(core::toPersianDigits(QString::number(kMaxKeep)));
  const QString f = folder.trimmed();
  // The default folder is stored as no choice, so it follows the books if they move.
  if (f.isEmpty() || BackupService::sameFile(f, defaultFolder(_dbPath)))
    _settings.remove(kFolderKey);
  else
    _settings.setValue(kFolderKey, QDir::cleanPath(f));
  _settings.setValue(kKeepKey, keep);
  _settings.sync();
  return std::nullopt;
}

bool AutoBackup::hasTodays() const {
  const QDateTime now = _now();
  const QString today = core::formatJalali(now).replace(QLatin1Char('/'), QLatin1Char('-'));
  // The closing underscore ends the day number; without it the prefix for 1405-9-1 would also
  // match a file of 1405-9-12.
  const QString prefix = QStringLiteral("kalvora_auto_") + today + QLatin1Char('_');
  const QString nowKey = sortKeyAt(now);
  // One named later than now was not taken by this clock and stands for no backup of today.
  for (const AutoBackupFile& f : list(folder()))
    if (f.sortKey <= nowKey && QFileInfo(f.path).fileName().startsWith(prefix)) return true;
  return false;
}

QList<AutoBackupFile> AutoBackup::list(const QString& folder) {
  QList<AutoBackupFile> files;
  // QDir takes an empty path as the current working directory, which must not be searched.
  if (folder.isEmpty()) return files;
  const QDir dir(folder);
  // The wildcard is only a first sieve; the full pattern below decides, so a name such as
  // kalvora_auto_old.sqlite is left out.
  for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("kalvora_auto_*.sqlite")}, QDir::Files)) {
    const auto m = namePattern().match(core::toEnglishDigits(info.fileName()));
    if (!m.hasMatch()) continue;
    AutoBackupFile f;
    f.path = info.absoluteFilePath();
    f.size = info.size();
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    f.jalaliDate = core::toPersianDigits(QStringLiteral("%1/%2/%3").arg(y).arg(two(mo), two(d)));
    f.time = core::toPersianDigits(QStringLiteral("%1:%2:%3").arg(m.captured(4), m.captured(5), m.captured(6)));
    // This must keep the layout of sortKeyAt, since hasTodays() and rotate() compare the two as
    // strings.
    f.sortKey = QStringLiteral("%1%2%3%4%5%6").arg(y, 4, 10, QLatin1Char('0')).arg(two(mo), two(d), m.captured(4),
                                                                                   m.captured(5), m.captured(6));
    files.append(f);
  }
  std::sort(files.begin(), files.end(), [](const AutoBackupFile& a, const AutoBackupFile& b) {
    // Equal keys arise when two names differ only in the kind of digits or in padding; the path
    // then settles the order, so it does not vary between calls.
    return a.sortKey != b.sortKey ? a.sortKey > b.sortKey : a.path > b.path;
  });
  return files;
}

// The single clock reading kept in the job both names the new file and sets the cutoff for
// rotation, however long the copy takes.
AutoBackup::Job AutoBackup::job() const { return Job{_dbPath, folder(), keep(), _now()}; }

QString AutoBackup::run(const Job& job, const BackupService::Progress& progress) {
  // Checked before the folder is made, so missing books do not leave a new backup folder behind.
  if (!QFileInfo(job.dbPath).isFile())
    throw BackupError::fromOsError(ENOENT, QStringLiteral("فایل پایگاه داده «%1» برای پشتیبان پیدا نشد")
                                               .arg(data::ltr(QDir::toNativeSeparators(job.dbPath))));
  if (const int error = core::makeFolders(job.folder))
    throw BackupError::fromOsError(error, QStringLiteral("پوشه‌ی پشتیبان «%1» ساخته نشد")
                                              .arg(data::ltr(QDir::toNativeSeparators(job.folder))));
  // copyDatabase writes to the target name plus ".part", the shape this cleanup looks for, so the
  // clearing comes before the copy starts.
  removeStaleParts(job.folder);
  const QString target = QDir(job.folder).filePath(fileName(job.at));
  // Names go down to the second: a second run with the same time replaces the file of the first.
  BackupService::copyDatabase(job.dbPath, target, progress);
  // Reached only when the copy succeeded, because a failure throws; a failed backup therefore
  // costs no older one.
  rotate(job.folder, job.keep, target, job.at);
  qCInfo(lcAutoBackup) << "automatic backup written";
  return target;
}

void AutoBackup::removeStaleParts(const QString& folder) {
  const QDir dir(folder);
  QStringList parts, journals;
  for (const QString& name : dir.entryList({QStringLiteral("kalvora_auto_*.sqlite.part*")}, QDir::Files | QDir::Hidden)) {
    const auto m = partPattern().match(core::toEnglishDigits(name));
    if (!m.hasMatch()) continue;
    (m.captured(2).isEmpty() ? parts : journals) << name;
  }
  for (const QString& name : parts) {
    const QString path = dir.filePath(name);
    // A copy another Kalvora is writing into the same folder right now is its own, not stale.
    if (lockedByAnother(path)) continue;
    // The empty suffix is the copy itself, removed after its journals. A file that cannot be
    // removed is only logged and does not stop the backup.
    for (const char* suffix : {"-journal", "-wal", "-shm", ""}) {
      const QString file = path + QLatin1String(suffix);
      if (QFileInfo::exists(file) && !QFile::remove(file))
        qCWarning(lcAutoBackup) << "A left-over part of an automatic backup could not be removed";
    }
  }
  // Journals whose copy is gone already.
  for (const QString& name : journals) {
    const QString path = dir.filePath(name);
    if (!QFileInfo::exists(path)) continue;  // went with its copy above
    // Cutting at the last dash turns "….sqlite.part-wal" into "….sqlite.part"; the dashes of the
    // date come earlier and are not touched.
    if (QFileInfo::exists(path.left(path.lastIndexOf(QLatin1Char('-'))))) continue;  // its copy is in use
    QFile::remove(path);
  }
}

void AutoBackup::rotate(const QString& folder, int keep, const QString& written, const QDateTime& now) {
  const QString nowKey = sortKeyAt(now.isValid() ? now : core::now());
  int kept = 0;
  // The new copy takes its place in the count before the loop. With keep at 3 and four older
  // files, it counts as one, the two newest older files bring the count to three, and the other
  // two are removed.
  if (!written.isEmpty() && QFileInfo::exists(written)) ++kept;
  bool newestSeen = false;
  for (const AutoBackupFile& f : list(folder)) {
    // A name dated after now was not written by this clock: it neither takes the place of a
    // real backup nor is removed.
    if (f.sortKey > nowKey) continue;
    // True only for the first file not dated after now, since the list is newest first. When that
    // file is the new copy, it uses up this role.
    const bool newest = !std::exchange(newestSeen, true);
    // Already counted before the loop; counting it again would keep one older backup too few.
    if (!written.isEmpty() && BackupService::sameFile(f.path, written)) continue;
    // The newest real backup is never removed, whatever the count.
    if (newest || kept < std::max(keep, 1)) {
      ++kept;
      continue;
    }
    if (!QFile::remove(f.path)) qCWarning(lcAutoBackup) << "An old automatic backup could not be removed";
  }
}

void AutoBackup::rememberFailure(const QString& text) {
  _settings.setValue(kFailureKey, text);
  _settings.setValue(kFailureAtKey, _now());
  // Written out at once, so that the failure is still there if the program ends right after.
  _settings.sync();
}

std::optional<QString> AutoBackup::takeFailure() {
  const QString text = _settings.value(kFailureKey).toString();
  if (text.isEmpty()) return std::nullopt;
  const QDateTime at = _settings.value(kFailureAtKey).toDateTime();
  // Cleared before the message is returned, so one failure is reported once.
  _settings.remove(kFailureKey);
  _settings.remove(kFailureAtKey);
  _settings.sync();
  // Stays empty when the stored time is missing or unreadable; the message then simply has no date
  // in it.
  QString when;
  if (at.isValid()) {
    const QTime t = at.toLocalTime().time();
    when = QStringLiteral(" (%1 ساعت %2)").arg(core::formatJalali(at), core::toPersianDigits(QStringLiteral("%1:%2").arg(two(t.hour()), two(t.minute()))));
  }
  return QStringLiteral("پشتیبان خودکار قبلی گرفته نشد%1: %2").arg(when, text);
}

}  // namespace kalvora::state
