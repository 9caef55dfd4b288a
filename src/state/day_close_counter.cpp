/*
 * Numbers the day closes of one set of books and works out, after an interruption, whether a
 * number was really used. close() settles what an earlier close left, builds the report, stores a
 * begun mark (number, day, path and hash of the bytes), puts the PDF in place, then has record()
 * turn the mark into lasting entries. Mark and file decide together: when the file's hash equals
 * the marked one the number counts as issued, and lastNumber() and numberOfDay() answer
 * accordingly even before it is settled. That reading holds because the mark is stored before the
 * copy and removed after the number is recorded.
 */
#include "state/day_close_counter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSettings>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcDayCloseCounter, "kalvora.state.dayclose")

namespace kalvora::state {

namespace {

const QString kBegunNumber = QStringLiteral("begun/number");
const QString kBegunDay = QStringLiteral("begun/day");
const QString kBegunPath = QStringLiteral("begun/path");
const QString kBegunSha = QStringLiteral("begun/sha256");

QString dayKey(const QDate& day) { return QStringLiteral("day_") + day.toString(QStringLiteral("yyyyMMdd")); }

QByteArray sha256(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

// The hash of the file at `path`, empty when it cannot be read.
QByteArray fileSha256(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // A read error gives the empty result, so the hash of a partly read file is not mistaken for the
  // whole.
  if (!hash.addData(&file)) return {};
  return hash.result().toHex();
}

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

}  // namespace

DayCloseCounter::DayCloseCounter(QSettings& settings, const QString& booksPath) : _settings(settings) {
  // A settings key cannot hold a path's slashes; its hash names the books instead.
  const QString path = QFileInfo(booksPath).absoluteFilePath();
  // The group depends on the absolute path, so books that are moved or renamed get another group
  // and count from 1 there.
  _group = QStringLiteral("day_close/") +
           QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

QString DayCloseCounter::_key(const QString& name) const { return _group + QLatin1Char('/') + name; }

std::optional<DayCloseCounter::Begun> DayCloseCounter::_begun() const {
  // The number key alone tells whether a mark exists; the other fields may come back empty or
  // invalid, which _issuedBegun() checks.
  if (!_settings.contains(_key(kBegunNumber))) return std::nullopt;
  Begun b;
  b.number = _settings.value(_key(kBegunNumber)).toInt();
  b.day = QDate::fromString(_settings.value(_key(kBegunDay)).toString(), Qt::ISODate);
  b.path = _settings.value(_key(kBegunPath)).toString();
  b.sha256 = _settings.value(_key(kBegunSha)).toByteArray();
  return b;
}

std::optional<DayCloseCounter::Begun> DayCloseCounter::_issuedBegun() const {
  std::optional<Begun> b = _begun();
  // Only the very bytes the close wrote count: a file left there by anything else does not.
  if (!b || b->number <= 0 || !b->day.isValid() || b->path.isEmpty() || b->sha256.isEmpty()) return std::nullopt;
  // A missing or unreadable copy hashes to empty, which cannot equal the non-empty hash required
  // above.
  if (fileSha256(b->path) != b->sha256) return std::nullopt;
  return b;
}

int DayCloseCounter::lastNumber() const {
  const int recorded = _settings.value(_key(QStringLiteral("last_number")), 0).toInt();
  const std::optional<Begun> issued = _issuedBegun();
  // With 7 recorded and 8 begun, the answer is 8 once the copy of 8 is in place and 7 otherwise.
  return issued ? std::max(recorded, issued->number) : recorded;
}

std::optional<int> DayCloseCounter::numberOfDay(const QDate& day) const {
  // An issued but unsettled close is newer than the day's stored entry, so it is asked first.
  if (const std::optional<Begun> issued = _issuedBegun(); issued && issued->day == day) return issued->number;
  const QVariant v = _settings.value(_key(dayKey(day)));
  if (!v.isValid()) return std::nullopt;
  return v.toInt();
}

void DayCloseCounter::record(int number, const QDate& day) {
  // lastNumber() still reads the begun mark here, so this comes before its removal. The maximum
  // keeps the counter from going back when a smaller number is recorded.
  _settings.setValue(_key(QStringLiteral("last_number")), std::max(number, lastNumber()));
  _settings.setValue(_key(dayKey(day)), number);
  // Removing the parent key drops the four begun/ values together.
  _settings.remove(_key(QStringLiteral("begun")));
  _settings.sync();
}

void DayCloseCounter::_sync(const QString& what) {
  _settings.sync();
  if (_settings.status() != QSettings::NoError)
    fail(QStringLiteral("تنظیمات برنامه برای %1 نوشته نشد (%2).").arg(what, QDir::toNativeSeparators(_settings.fileName())));
}

void DayCloseCounter::_settleBegun() {
  const std::optional<Begun> begun = _begun();
  if (!begun) return;
  // The copy's temporary file of a close stopped while writing it.
  const QFileInfo target(begun->path);
  if (!begun->path.isEmpty()) {
    const QDir folder = target.absoluteDir();
    // QSaveFile names its temporary file after the target plus a dot and a random suffix. The
    // pattern needs that dot, so a finished "z8.pdf" is kept while "z8.pdf.Xa12Bc" is removed.
    for (const QString& name : folder.entryList({target.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden)) {
      qCInfo(lcDayCloseCounter) << "removing the unfinished copy" << name;
      QFile::remove(folder.filePath(name));
    }
  }
  // record() also clears the mark, so both branches end without one.
  if (const std::optional<Begun> issued = _issuedBegun()) {
    qCInfo(lcDayCloseCounter) << "recording the close cut short after its copy was kept, number" << issued->number;
    record(issued->number, issued->day);
  } else {
    qCInfo(lcDayCloseCounter) << "the close cut short before its copy was kept issued nothing, number" << begun->number;
    _settings.remove(_key(QStringLiteral("begun")));
  }
  _sync(QStringLiteral("بستن روز"));
}

DayCloseCounter::Closed DayCloseCounter::close(const QDate& day, const QString& folder,
                                               const std::function<QString(int number)>& fileName,
                                               const std::function<QByteArray(int number)>& build) {
  // Must come first: the begun keys are overwritten further down, and an issued number not yet
  // recorded would be lost and given twice.
  _settleBegun();
  Closed closed;
  closed.number = lastNumber() + 1;
  closed.path = QDir(folder).absoluteFilePath(fileName(closed.number));
  closed.pdf = build(closed.number);  // nothing is written before the report exists

  const QFileInfo info(folder);
  if (info.exists() && !info.isDir())
    fail(QStringLiteral("پوشه گزارش‌ها %1 ساخته نشد: فایلی به این نام هست.").arg(QDir::toNativeSeparators(folder)));
  if (!QDir().mkpath(folder)) fail(QStringLiteral("پوشه گزارش‌ها %1 ساخته نشد.").arg(QDir::toNativeSeparators(folder)));

  // Written down before the copy: whichever moment the program is stopped at, the next close
  // knows which number was on its way and which file decides it.
  _settings.setValue(_key(kBegunNumber), closed.number);
  _settings.setValue(_key(kBegunDay), day.toString(Qt::ISODate));
  _settings.setValue(_key(kBegunPath), closed.path);
  // Hashed from the bytes in memory, so a later comparison shows whether exactly this report
  // reached the disk.
  _settings.setValue(_key(kBegunSha), sha256(closed.pdf));
  // Throws before the copy is started if the mark cannot be stored, since a copy without a mark
  // could not be traced to its number.
  _sync(QStringLiteral("بستن روز"));

  // A temporary file renamed into place: the copy is there whole or not at all.
  QSaveFile file(closed.path);
  // A short write counts as a failure, and commit() below runs only after a full one.
  bool written = file.open(QIODevice::WriteOnly) && file.write(closed.pdf) == closed.pdf.size();
  if (!written) file.cancelWriting();
  written = written && file.commit();
  if (!written) {
    const QString reason = file.errorString();
    // No copy was put in place, so the mark is withdrawn and the next close takes the same number.
    _settings.remove(_key(QStringLiteral("begun")));
    _settings.sync();
    fail(QStringLiteral("نسخه PDF گزارش در %1 نوشته نشد (%2).").arg(QDir::toNativeSeparators(closed.path), reason));
  }
  record(closed.number, day);
  // Logged rather than thrown: the copy is already in place, so the number is issued and the
  // caller gets its result.
  if (_settings.status() != QSettings::NoError)
    qCWarning(lcDayCloseCounter) << "the close's number was not written to the settings; the next close records it";
  return closed;
}

}  // namespace kalvora::state
