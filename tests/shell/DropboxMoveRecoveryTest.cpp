// A move of the log files that a kill cuts short at any step, that meets a
// read-only folder or a day another writer holds: every day ends whole, with
// its modes and times, in one folder, the one in use.
#include "DropboxFixture.h"

#include "platform/files/FileLock.h"
#include "platform/files/SupportPaths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kr;
using kr::test::DropboxTest;

namespace {

// Each entry of a package: where in it, its mode, its modification time and
// its bytes' digest.
QStringList status(const QString& path, const QString& within = QStringLiteral(".")) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
    return {within + QStringLiteral(" missing")};
  QString line = QStringLiteral("%1 %2 %3.%4")
                     .arg(within)
                     .arg(info.st_mode, 0, 8)
                     .arg(info.st_mtim.tv_sec)
                     .arg(info.st_mtim.tv_nsec);
  QFile file(path);
  if (S_ISREG(info.st_mode) && file.open(QIODevice::ReadOnly))
    line += u' ' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
  QStringList lines{line};
  QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  names.sort();
  for (const QString& name : names)
    lines += status(path + u'/' + name, within + u'/' + name);
  return lines;
}

// A day whose folder and text have modes and times of their own.
void makeDay(const QString& path, const QByteArray& text, int age) {
  DropboxTest::makePackage(path, text);
  for (const auto& [name, mode] : {std::pair{"/TXT.rtf", 0600}, std::pair{"", 0700}}) {
    const QByteArray entry = QFile::encodeName(path) + name;
    const timespec times[2] = {{1'500'000'000, 0},
                               {1'600'000'000 - age * 86'400, 987'654'321 - mode}};
    ASSERT_EQ(::chmod(entry.constData(), mode_t(mode)), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, entry.constData(), times, 0), 0);
  }
}

// Runs the move in a process of its own that is killed before its step
// `killAt`; true when it was (otherwise it ran to its end).
bool moveKilledAt(int killAt, bool toDropbox, UserDefaults& settings,
                  DropboxManager::FileMoves moves) {
  settings.waitForWritesForTesting();
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(60); // a child that hangs ends, and the test fails
    auto steps = std::make_shared<std::atomic_int>(0);
    moves.step = [steps, killAt] {
      if (++*steps == killAt)
        ::kill(::getpid(), SIGKILL);
    };
    moves.copy = [step = moves.step, copy = moves.copy](const QString& from, const QString& to,
                                                        QString* error) {
      step();
      return copy(from, to, error);
    };
    moves.rename = [step = moves.step, rename = moves.rename](const QString& from,
                                                              const QString& to, QString* error) {
      step();
      return rename(from, to, error);
    };
    moves.remove = [step = moves.step, remove = moves.remove](const QString& path) {
      step();
      return remove(path);
    };
    DropboxManager manager(settings);
    manager.setFileMoves(moves);
    toDropbox ? manager.configureForDropbox() : manager.revertToLocal();
    ::_exit(0);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  EXPECT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
  return killed;
}

TEST_F(DropboxTest, AMoveKilledAtAnyStepIsFinishedOrUndoneWholeAtTheNextStart) {
  const QString localUser = manager.getLocalUserLogsFolderPath();
  QTemporaryDir home;
  struct Case {
    bool toDropbox;
    bool acrossFileSystems;
    bool oneDiffers; // the second day has another copy where it goes: the move is undone
  };
  std::vector<Case> cases;
  for (const bool toDropbox : {true, false})
    for (const bool across : {false, true})
      for (const bool differs : {false, true})
        cases.push_back({toDropbox, across, differs});
  for (const auto& c : cases) {
    bool killed = true;
    for (int killAt = 1; killed; ++killAt) {
      SCOPED_TRACE(testing::Message()
                   << (c.toDropbox ? "to Dropbox" : "back") << ", across " << c.acrossFileSystems
                   << ", one differs " << c.oneDiffers << ", killed before step " << killAt);
      resetFolders();
      // Each day's name in its folder on either side.
      std::map<QString, std::pair<QString, QString>> days;
      for (int day = 1; day <= 2; ++day)
        days[ours(day)] = {local, box(QStringLiteral("System Logs"))};
      if (c.toDropbox)
        days[QStringLiteral("User Log.rtfd")] = {localUser, box(QStringLiteral("User Logs"))};
      std::map<QString, QStringList> before;
      int age = 0;
      for (const auto& [name, folders] : days) {
        const QString path = (c.toDropbox ? folders.first : folders.second) + u'/' + name;
        makeDay(path, name.toUtf8(), ++age);
        before[name] = status(path);
      }
      const QString otherCopy =
          (c.toDropbox ? box(QStringLiteral("System Logs")) : local) + u'/' + ours(2);
      if (c.oneDiffers)
        makeDay(otherCopy, "another copy", 9);
      const QStringList otherBefore = status(otherCopy);
      // Settings of its own, which the next start reads from the file.
      auto settings =
          std::make_unique<UserDefaults>(home.filePath(QStringLiteral("settings.conf")));
      settings->setValue(QStringLiteral("dropboxSync"), !c.toDropbox);
      settings->setValue(QStringLiteral("dropboxLocation"), dropbox.path());
      DropboxManager::FileMoves moves = DropboxManager::standardFileMoves();
      if (c.acrossFileSystems)
        moves.sameFileSystem = [](const QString&, const QString&) { return false; };

      killed = moveKilledAt(killAt, c.toDropbox, *settings, moves);
      // The next start reads the settings as the program left them, and
      // takes up what it left unfinished.
      settings = std::make_unique<UserDefaults>(home.filePath(QStringLiteral("settings.conf")));
      DropboxManager next(*settings);
      next.setFileMoves(moves);
      next.finishUnfinishedMove();
      const bool inDropbox = settings->boolValue(QStringLiteral("dropboxSync"));
      // Killed before its note was on disk, a move never began.
      const bool began = !killed || killAt > 1;
      EXPECT_EQ(inDropbox, c.toDropbox == (began && !c.oneDiffers));
      for (const auto& [name, folders] : days) {
        const QString inUse = (inDropbox ? folders.second : folders.first) + u'/' + name;
        const QString other = (inDropbox ? folders.first : folders.second) + u'/' + name;
        EXPECT_EQ(status(inUse), before[name]) << name.toStdString();
        EXPECT_EQ(status(other), other == otherCopy ? otherBefore : status(QString()))
            << name.toStdString();
      }
      for (const QString& folder :
           {local, localUser, box(QStringLiteral("System Logs")), box(QStringLiteral("User Logs"))})
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden |
                                                                     QDir::System |
                                                                     QDir::NoDotAndDotDot),
                  QStringList())
            << folder.toStdString();
      EXPECT_FALSE(QFileInfo::exists(DropboxManager::moveNotePath()));
      EXPECT_FALSE(settings->hasStoredValue(QStringLiteral("dropboxMoveUnfinished")));
      ASSERT_LT(killAt, 100) << "the move never ends";
    }
  }
}

// A move that cannot be noted on disk first does not begin.
TEST_F(DropboxTest, AMoveThatCannotBeNotedDoesNotBegin) {
  makePackage(local + u'/' + ours(1), "one");
  ASSERT_TRUE(QDir().mkpath(DropboxManager::moveNotePath() + QStringLiteral("/in the way")));
  EXPECT_FALSE(manager.configureForDropbox());
  QDir(DropboxManager::moveNotePath()).removeRecursively();
  EXPECT_EQ(messages().last(), QStringLiteral("Your log files were not moved."));
  EXPECT_EQ(contents(local + u'/' + ours(1)), "one");
  EXPECT_FALSE(QFileInfo::exists(box(QStringLiteral("System Logs/")) + ours(1)));
  EXPECT_FALSE(manager.isDropboxSyncActive());
  EXPECT_FALSE(defaults().hasStoredValue(QStringLiteral("dropboxMoveUnfinished")));
}

// The Dropbox folder read-only at the move back: the copies come in whole,
// the originals cannot leave, so the copies go again; the originals, still
// in use, are never named as left behind, and the alert fits the screen.
TEST_F(DropboxTest, AMoveBackFromAReadOnlyDropboxFolderNamesNoCopyInUse) {
  resetFolders();
  defaults().setValue(QStringLiteral("dropboxSync"), true);
  const QString logs = box(QStringLiteral("System Logs/"));
  for (int day = 1; day <= 100; ++day)
    makePackage(logs + ours(day), QByteArray::number(day));
  DropboxManager::FileMoves moves = DropboxManager::standardFileMoves();
  moves.sameFileSystem = [](const QString&, const QString&) { return false; };
  const auto readOnly = [this](const QString& path) { return path.startsWith(box(QString())); };
  moves.rename = [readOnly, rename = moves.rename](const QString& from, const QString& to,
                                                   QString* error) {
    if (!readOnly(from) && !readOnly(to))
      return rename(from, to, error);
    *error = QStringLiteral("cannot rename %1 to %2: Read-only file system").arg(from, to);
    return false;
  };
  moves.remove = [readOnly, remove = moves.remove](const QString& path) {
    return !readOnly(path) && remove(path);
  };
  manager.setFileMoves(moves);
  EXPECT_FALSE(manager.revertToLocal());
  EXPECT_TRUE(manager.isDropboxSyncActive());
  for (int day = 1; day <= 100; ++day)
    EXPECT_EQ(contents(logs + ours(day)), QByteArray::number(day)) << day;
  EXPECT_EQ(QDir(local).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
  ASSERT_EQ(messages().mid(1), QStringList{QStringLiteral("Could not move log files back to "
                                                          "local application support folder.")})
      << "nothing is named as left behind";
  const QString told = alerts.shown.last().informativeText;
  EXPECT_EQ(told.count(QStringLiteral(": it cannot leave its folder (Read-only file system)")), 20)
      << told.toStdString();
  EXPECT_TRUE(told.contains(QStringLiteral("\nand 80 more\n"))) << told.toStdString();
}

// A day's lock that the test holds as another writer would, and what the
// move did when it found it held. Never destroyed: a move a quit let go may
// still look at it.
struct Holding {
  const char* name;
  bool holdSource;
  bool quit;
  QString day;
  QString logs;
  std::unique_ptr<FileLock> held;
  std::atomic_int waits{0};
  std::atomic_bool untouchedWhileHeld{false};
  std::atomic_bool letGo{false};
  std::atomic_bool released{false};

  void busy() {
    if (waits++ == 0) {
      untouchedWhileHeld =
          DropboxTest::contents(day) == "one" &&
          QDir(logs).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
      if (quit)
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
      else
        letGo = true;
    }
    if (letGo && !released.exchange(true))
      held->release();
  }
};
std::atomic<Holding*> holding{nullptr};

// A day another writer holds is moved once it lets go, never meanwhile; a
// quit while the move waits for it ends the wait, and the next start
// finishes the move.
TEST_F(DropboxTest, ADayMovesUnderTheLocksOfBothItsPlaces) {
  FileLock::setWhenBusyForTesting([] {
    if (Holding* h = holding.load())
      h->busy();
  });
  static Holding cases[] = {
      {"its source held", true, false, {}, {}, {}},
      {"its destination held", false, false, {}, {}, {}},
      {"its source held, and a quit", true, true, {}, {}, {}},
  };
  const QString logs = box(QStringLiteral("System Logs/"));
  for (Holding& c : cases) {
    SCOPED_TRACE(c.name);
    resetFolders();
    makePackage(local + u'/' + ours(1), "one");
    makePackage(local + u'/' + ours(2), "two");
    defaults().setValue(QStringLiteral("dropboxSync"), false);
    c.day = local + u'/' + ours(1);
    c.logs = logs;
    c.held = std::make_unique<FileLock>(
        SupportPaths::packageLockFile((c.holdSource ? local + u'/' : logs) + ours(1)));
    QString why;
    ASSERT_TRUE(c.held->acquire(std::chrono::milliseconds(0), &why)) << why.toStdString();
    holding = &c;
    EXPECT_EQ(manager.configureForDropbox(), !c.quit);
    EXPECT_GE(c.waits, 1) << "the move waited for the day";
    EXPECT_TRUE(c.untouchedWhileHeld);
    if (c.quit) {
      EXPECT_FALSE(manager.isDropboxSyncActive());
      EXPECT_EQ(contents(local + u'/' + ours(1)), "one");
      // The quit is over: the next start's event loops run again, and the
      // other writer lets go once the next start waits for it.
      QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
      QCoreApplication::exec();
      c.letGo = true;
      manager.finishUnfinishedMove();
    }
    EXPECT_TRUE(manager.isDropboxSyncActive());
    EXPECT_EQ(contents(logs + ours(1)), "one");
    EXPECT_EQ(contents(logs + ours(2)), "two");
    EXPECT_EQ(QDir(local).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
  }
  holding = nullptr;
}

} // namespace
