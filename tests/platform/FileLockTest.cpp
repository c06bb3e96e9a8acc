// Where files cannot be locked, a lock file is the lock while it exists:
// never two holders, among threads or programs that find one left behind;
// one from before the boot, or naming a process that is not its holder, is
// left behind; another machine's only once unchanged while waited for; and
// the holder keeps its own fresh.
#include "platform/files/FileLock.h"
#include "platform/files/LockHolder.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sys/stat.h>
#include <utime.h>

using kr::FileLock;
using namespace std::chrono_literals;

namespace {

// Files cannot be locked, and time goes by `now`, a second each busy try.
std::atomic<std::chrono::steady_clock::time_point> now{};
void advance(std::chrono::seconds by) {
  now = now.load() + by;
  FileLock::setClockForTesting([] { return now.load(); }); // wakes the renewing thread
}
std::function<void()> eachSecond;

class FileLockTest : public ::testing::Test {
protected:
  FileLockTest() {
    FileLock::setLockCallForTesting([](int, int) {
      errno = ENOLCK;
      return -1;
    });
    advance(0s);
    FileLock::setWhenBusyForTesting([] {
      advance(1s);
      if (eachSecond)
        eachSecond();
    });
  }
  ~FileLockTest() override {
    FileLock::setLockCallForTesting(nullptr);
    FileLock::setClockForTesting({});
    FileLock::setWhenBusyForTesting(nullptr);
    eachSecond = {};
  }
  void writeLock(const QByteArray& text, time_t modified = std::time(nullptr)) {
    QFile file(lock);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    touch(modified);
  }
  void touch(time_t modified) const {
    const utimbuf times{modified, modified};
    ::utime(encoded.constData(), &times);
  }
  time_t modified() const {
    struct stat info {};
    return ::stat(encoded.constData(), &info) == 0 ? info.st_mtime : 0;
  }
  QTemporaryDir dir;
  const QString lock = dir.filePath(QStringLiteral("day.lock"));
  const QByteArray encoded = QFile::encodeName(lock);
  const QByteArray host = QSysInfo::machineHostName().toUtf8();
};

TEST_F(FileLockTest, ManyTakersNeverHoldItTwoAtOnce) {
  // Programs, threads of each, takings of each thread, and whether each
  // leaves a lock file of a process that is gone after it, as a kill would.
  const std::tuple<int, int, int, bool> cases[] = {{1, 4, 300, false}, {6, 1, 800, true}};
  for (const auto& [programs, threads, takings, leave] : cases) {
    SCOPED_TRACE(programs);
    std::vector<std::unique_ptr<QProcess>> takers;
    for (int i = 0; i < programs; ++i) {
      takers.push_back(std::make_unique<QProcess>());
      takers.back()->start(
          QStringLiteral(KR_LOCK_TAKER),
          {lock, QString::number(takings), QString::number(threads), QString::number(int(leave))});
    }
    for (auto& taker : takers) {
      ASSERT_TRUE(taker->waitForFinished(4 * kr::test::kHangGuardMs));
      EXPECT_EQ(taker->readAll().trimmed().toStdString(), "doubles 0");
    }
    QFile::remove(lock);
  }
}

TEST_F(FileLockTest, ALockFileNamingAnotherProcessOrFromBeforeTheBootIsLeftBehind) {
  QProcess other; // a running process that is not the holder
  other.start(QStringLiteral("sleep"), {QStringLiteral("600")});
  ASSERT_TRUE(other.waitForStarted());
  const std::shared_ptr<void> end(nullptr, [&other](void*) {
    other.kill();
    other.waitForFinished();
  });
  const std::optional<qint64> started = kr::LockHolder::startOf(other.processId());
  const std::optional<time_t> boot = kr::LockHolder::bootTime();
  if (!boot || !started)
    GTEST_SKIP() << "the system tells no boot time or process start (no /proc)";
  const QByteArray names = QByteArray::number(other.processId()) + "\nKorvane-R\n" + host + '\n';
  const QByteArray itsStart = QByteArray::number(*started) + '\n';
  const QByteArray anotherStart = QByteArray::number(*started + 1) + '\n';
  const std::tuple<QByteArray, time_t, bool> cases[] = {
      {names, std::time(nullptr), false},
      {names + itsStart, std::time(nullptr), false},
      {names + anotherStart, std::time(nullptr), true},
      {names, *boot - 3600, true},
      {names + itsStart, *boot - 3600, true}};
  for (const auto& [text, modified, leftBehind] : cases) {
    SCOPED_TRACE(text.toStdString() + std::to_string(modified));
    writeLock(text, modified);
    QString why;
    EXPECT_EQ(FileLock(lock).acquire(0ms, &why), leftBehind) << why.toStdString();
  }
  QFile::remove(lock);
  FileLock own(lock);
  QString why;
  ASSERT_TRUE(own.acquire(0ms, &why));
  QFile file(lock);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().split('\n').value(3).toLongLong(),
            kr::LockHolder::startOf(::getpid()).value_or(-1))
      << "its own start on the line after the host";
}

TEST_F(FileLockTest, AnotherMachinesIsLeftBehindOnceUnchangedWhileWaitedForAndOursIsKeptFresh) {
  // Its holder renews it every five seconds or not at all, its clock ten
  // minutes behind ours.
  for (const bool renewed : {true, false}) {
    SCOPED_TRACE(renewed);
    writeLock("4242\nKorvane-R\nanother-machine\n", std::time(nullptr) - 600);
    int seconds = 0;
    eachSecond = [&] {
      if (renewed && ++seconds % 5 == 0)
        touch(modified() + 1);
    };
    const auto began = now.load();
    FileLock taker(lock);
    QString why;
    EXPECT_EQ(taker.acquire(60s, &why), !renewed) << why.toStdString();
    EXPECT_GE(now.load() - began, renewed ? 60s : FileLock::kStaleAge);
  }
  QFile::remove(lock);
  FileLock ours(lock);
  QString why;
  ASSERT_TRUE(ours.acquire(0ms, &why));
  const time_t old = std::time(nullptr) - 3600;
  touch(old);
  advance(6s);
  for (int i = 0; i < 2000 && modified() == old; ++i) // a guard against a hang: 20 s
    QThread::msleep(10);
  EXPECT_GT(modified(), old + 3000) << "renewed while held";
}

} // namespace
