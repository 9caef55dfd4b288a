// The Z report numbers: a close cut short by a kill at any moment neither hands its number out
// twice nor leaves a gap, and leaves no half-written or temporary copy behind; a failing close
// issues nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <map>
#include <random>

#include "state/day_close_counter.h"

namespace kalvora::state {
namespace {

const QDate kFirstDay(2024, 3, 1);

QString fileNameOf(const QDate& day, int number) {
  return QStringLiteral("day_close_z%1_%2.pdf").arg(number).arg(day.toString(Qt::ISODate));
}

// A report big enough that a kill often lands while it is written; its bytes tell its number
// and day, so a torn or misnamed copy shows.
QByteArray reportOf(const QDate& day, int number) {
  const QByteArray head = "%PDF Z " + QByteArray::number(number) + ' ' + day.toString(Qt::ISODate).toLatin1() + '\n';
  return head + QByteArray(128 * 1024, char('a' + number % 26)) + "%%EOF";
}

struct Books {
  QTemporaryDir dir;
  QString settingsPath() const { return dir.filePath("settings.ini"); }
  QString folder() const { return dir.filePath("reports"); }
  QString booksPath() const { return dir.filePath("kalvora.sqlite"); }

  DayCloseCounter::Closed close(DayCloseCounter& counter, const QDate& day) {
    return counter.close(day, folder(), [day](int n) { return fileNameOf(day, n); },
                         [day](int n) { return reportOf(day, n); });
  }
};

// Closes one day after another until killed. Only its own settings object and files: no
// event loop, no gtest, no exit handlers. Tells the parent through the pipe once it is closing.
[[noreturn]] void closeUntilKilled(Books& books, const QDate& firstDay, int readyFd) {
  QSettings settings(books.settingsPath(), QSettings::IniFormat);
  DayCloseCounter counter(settings, books.booksPath());
  const char ready = 1;
  if (write(readyFd, &ready, 1) != 1) _exit(3);
  for (int i = 0;; ++i) {
    try {
      books.close(counter, firstDay.addDays(i));
    } catch (...) {
      _exit(4);
    }
  }
}

// What a later program finds: every copy whole and named by its number and day, each number on
// one copy only, the numbers 1..last without a gap, each day's number as recorded.
void expectSoundCopies(Books& books, const std::string& when) {
  SCOPED_TRACE(when);
  QSettings settings(books.settingsPath(), QSettings::IniFormat);
  DayCloseCounter counter(settings, books.booksPath());
  static const QRegularExpression name(QStringLiteral("^day_close_z(\\d+)_(\\d{4}-\\d{2}-\\d{2})\\.pdf$"));
  std::map<int, QDate> copies;
  for (const QString& file : QDir(books.folder()).entryList(QDir::Files | QDir::Hidden)) {
    const QRegularExpressionMatch m = name.match(file);
    if (!m.hasMatch()) continue;  // a temporary copy: the next close removes it (checked at the end)
    const int number = m.captured(1).toInt();
    const QDate day = QDate::fromString(m.captured(2), Qt::ISODate);
    QFile f(QDir(books.folder()).filePath(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), reportOf(day, number)) << file.toStdString() << " is not whole";
    EXPECT_TRUE(copies.emplace(number, day).second)
        << "number " << number << " issued twice: " << copies[number].toString(Qt::ISODate).toStdString() << " and "
        << day.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(counter.numberOfDay(day), std::optional<int>(number)) << file.toStdString();
  }
  EXPECT_EQ(counter.lastNumber(), int(copies.size())) << "a number without its copy, or a copy without its number";
  if (!copies.empty()) EXPECT_EQ(copies.rbegin()->first, int(copies.size())) << "a number was skipped";
}

TEST(DayCloseCounterTest, AKillAnywhereNeitherReissuesNorSkipsANumber) {
  Books books;
  const int rounds = qEnvironmentVariableIntValue("KALVORA_DAY_CLOSE_KILLS") > 0
                         ? qEnvironmentVariableIntValue("KALVORA_DAY_CLOSE_KILLS")
                         : 60;
  std::mt19937 rng(4141);
  int copiesBefore = 0;
  for (int round = 0; round < rounds; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipeFds[0]);
      // Each round its own run of days: a number issued twice lands on two different days.
      closeUntilKilled(books, kFirstDay.addDays(round * 1000), pipeFds[1]);
    }
    close(pipeFds[1]);
    char ready = 0;
    const bool started = read(pipeFds[0], &ready, 1) == 1;
    close(pipeFds[0]);
    usleep(std::uniform_int_distribution<int>(0, 250'000)(rng));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(started) << "the child did not start closing";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round << " status " << status;
    expectSoundCopies(books, "after kill " + std::to_string(round));
    if (::testing::Test::HasFailure()) return;
    copiesBefore = int(QDir(books.folder()).entryList({"day_close_z*.pdf"}, QDir::Files).size());
  }
  EXPECT_GE(copiesBefore, rounds / 4) << "the children hardly closed a day";

  // One more close settles the last kill: the next number, and no temporary file left.
  QSettings settings(books.settingsPath(), QSettings::IniFormat);
  DayCloseCounter counter(settings, books.booksPath());
  const int expected = counter.nextNumber();
  EXPECT_EQ(books.close(counter, kFirstDay.addDays(-1)).number, expected);
  const QStringList all = QDir(books.folder()).entryList(QDir::Files | QDir::Hidden);
  EXPECT_EQ(all.size(), expected) << all.join(' ').toStdString();
  expectSoundCopies(books, "after the last close");
}

TEST(DayCloseCounterTest, AFailingCloseIssuesNothing) {
  Books books;
  QSettings settings(books.settingsPath(), QSettings::IniFormat);
  DayCloseCounter counter(settings, books.booksPath());
  EXPECT_EQ(books.close(counter, kFirstDay).number, 1);

  // The report cannot be made: no number, no copy.
  EXPECT_THROW(counter.close(kFirstDay.addDays(1), books.folder(), [&](int n) { return fileNameOf(kFirstDay.addDays(1), n); },
                             [](int) -> QByteArray { throw std::runtime_error("no fonts"); }),
               std::runtime_error);
  // The copy cannot be kept (a file stands where the folder should be): no number either.
  const QString blocked = books.dir.filePath("blocked");
  QFile(blocked).open(QIODevice::WriteOnly);
  EXPECT_THROW(counter.close(kFirstDay.addDays(1), blocked, [&](int n) { return fileNameOf(kFirstDay.addDays(1), n); },
                             [&](int n) { return reportOf(kFirstDay.addDays(1), n); }),
               std::runtime_error);
  EXPECT_EQ(counter.nextNumber(), 2);
  EXPECT_EQ(counter.numberOfDay(kFirstDay.addDays(1)), std::nullopt);

  EXPECT_EQ(books.close(counter, kFirstDay.addDays(1)).number, 2);
  expectSoundCopies(books, "after the failures");
}

}  // namespace
}  // namespace kalvora::state
