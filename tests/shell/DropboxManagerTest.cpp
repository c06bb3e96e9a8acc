// Moving this computer's log files into the Dropbox folder and back.
#include "DropboxFixture.h"

#include "engine/BackingStoreDescriptor.h"
#include "engine/BackingStoreManager.h"
#include "engine/Logger.h"
#include "platform/BundleInfo.h"
#include "platform/services/FilePanelPresenter.h"
#include "platform/services/TestAlertPresenter.h"
#include "platform/settings/UserDefaults.h"
#include "shell/SandboxHelper.h"
#include "support/EditionNameScope.h"
#include "support/HangGuard.h"
#include "support/Hold.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <vector>

using namespace kr;
using kr::test::DropboxTest;

namespace {

// Only system logs named with this computer's address move, while every user log moves. Afterwards
// sync is on and the Logger writes into Dropbox's System Logs.
TEST_F(DropboxTest, MovesOnlyThisComputersFilesAndTheWriterFollows) {
  makePackage(local + QLatin1Char('/') + ours(1), "one");
  makePackage(local + QLatin1Char('/') + ours(2), "two");
  makePackage(local + QStringLiteral("/System Log 2026-12-01 (0a0b0c0d0e0f).rtfd"), "other");
  makePackage(manager.getLocalUserLogsFolderPath() + QStringLiteral("/User Log 1.rtfd"), "user");

  // The configured location exists, so no folder panel opens. The first alert is a question
  // answered 0, and the second is the success notice.
  ASSERT_TRUE(manager.configureForDropbox());
  EXPECT_TRUE(panels.openRequests.isEmpty()) << "an existing location asks nothing";
  // The first text is taken from the alert itself, so only the count of two alerts and the wording
  // of the second are pinned.
  EXPECT_EQ(messages(), (QStringList{alerts.shown.first().messageText,
                                     QStringLiteral("Installation was successful.")}));
  // Every alert the move shows carries a help delegate.
  for (const Alert& alert : alerts.shown)
    EXPECT_NE(alert.helpDelegate, nullptr) << alert.messageText.toStdString();
  EXPECT_EQ(contents(box(QStringLiteral("System Logs/")) + ours(1)), "one");
  EXPECT_EQ(contents(box(QStringLiteral("System Logs/")) + ours(2)), "two");
  EXPECT_EQ(contents(box(QStringLiteral("User Logs/User Log 1.rtfd"))), "user");
  EXPECT_FALSE(QFile::exists(local + QLatin1Char('/') + ours(1)));
  EXPECT_TRUE(QFile::exists(local + QStringLiteral("/System Log 2026-12-01 (0a0b0c0d0e0f).rtfd")))
      << "another computer's file stays";
  EXPECT_TRUE(manager.isDropboxSyncActive());
  EXPECT_EQ(Logger::sharedLogger().systemLogBackingStoreDesc().folderPath(),
            box(QStringLiteral("System Logs")));

  // Another computer's file in Dropbox never comes back with ours.
  makePackage(box(QStringLiteral("System Logs/System Log 2026-12-03 (0a0b0c0d0e0f).rtfd")), "x");
  alerts.shown.clear();
  // Revert brings back only this computer's days and switches the Logger back to the local folder.
  ASSERT_TRUE(manager.revertToLocal());
  EXPECT_EQ(contents(local + QLatin1Char('/') + ours(1)), "one");
  EXPECT_EQ(contents(local + QLatin1Char('/') + ours(2)), "two");
  EXPECT_TRUE(
      QFile::exists(box(QStringLiteral("System Logs/System Log 2026-12-03 (0a0b0c0d0e0f).rtfd"))));
  EXPECT_FALSE(manager.isDropboxSyncActive());
  EXPECT_EQ(Logger::sharedLogger().systemLogBackingStoreDesc().folderPath(), local);

  // Reverting again finds none of ours: storage stays where it is.
  defaults().setValue(QStringLiteral("dropboxSync"), true);
  alerts.shown.clear();
  EXPECT_FALSE(manager.revertToLocal());
  EXPECT_EQ(messages().last(),
            QStringLiteral("Could not move log files back to local application support folder."));
  EXPECT_TRUE(defaults().boolValue(QStringLiteral("dropboxSync")));
}

// A confined build's Dropbox folder, only while the logs are in Dropbox: used
// from its stored bookmark, asked for where none is stored or it has gone,
// and given up at quit.
TEST_F(DropboxTest, TheConfinedBuildsFolderIsUsedFromItsBookmarkOrAskedFor) {
  // Per case: with sync off nothing is used or asked. A stored bookmark to an existing folder is
  // used silently. A missing or vanished one asks with one alert and one folder panel starting at
  // home, then stores and uses the chosen folder. A cancelled panel leaves no folder in use.
  const QString key = QStringLiteral("dropboxFolderBookmark");
  const QString other = dropbox.path() + QStringLiteral("/Other");
  ASSERT_TRUE(QDir().mkpath(other));
  const struct {
    const char* name;
    bool sync;
    QString stored;
    std::optional<QString> chosen;
    bool asked;
    QString inUse; // and stored afterwards
  } cases[] = {
      {"logs kept here", false, {}, other, false, {}},
      {"stored", true, dropbox.path(), other, false, dropbox.path()},
      {"none stored", true, {}, other, true, other},
      {"stored one gone", true, dropbox.path() + QStringLiteral("/gone"), other, true, other},
      {"panel cancelled", true, {}, std::nullopt, true, {}},
  };
  for (const auto& c : cases) {
    defaults().setValue(QStringLiteral("dropboxSync"), c.sync);
    defaults().setValue(key, c.stored);
    alerts.shown.clear();
    panels.openRequests.clear();
    panels.answer = c.chosen;
    manager.obtainAccessToDropboxFolder();
    ASSERT_EQ(alerts.shown.size(), c.asked ? 1 : 0) << c.name;
    ASSERT_EQ(panels.openRequests.size(), c.asked ? 1 : 0) << c.name;
    if (c.asked) {
      EXPECT_EQ(messages(), QStringList{QStringLiteral("Please locate your Dropbox folder.")});
      EXPECT_EQ(alerts.shown[0].buttons, QStringList{QStringLiteral("OK")});
      EXPECT_TRUE(panels.openRequests[0].choosesFolders);
      EXPECT_EQ(panels.openRequests[0].startFolder, QDir::homePath());
    }
    // After a question the stored bookmark becomes the folder in use; without one it stays as the
    // case set it.
    EXPECT_EQ(defaults().string(key), c.asked ? c.inUse : c.stored) << c.name;
    // Exactly the folder in use holds a security-scoped bookmark, and any other folder holds none.
    for (const QString& folder : {dropbox.path(), other}) {
      EXPECT_EQ(SandboxHelper::isUsingSecurityScopedBookmark(QUrl::fromLocalFile(folder)),
                folder == c.inUse)
          << c.name;
    }
    // Relinquishing gives up the bookmark, as happens at quit.
    manager.relinquishAccessToDropboxFolder();
    EXPECT_FALSE(SandboxHelper::isUsingSecurityScopedBookmark(QUrl::fromLocalFile(c.inUse)));
  }
  // After the final case, where the panel was cancelled, no Dropbox system logs path is available.
  EXPECT_FALSE(manager.getDropboxSystemLogsFolderPath());
}

// Cancel on the first question stops before anything is created or moved, after exactly one alert.
TEST_F(DropboxTest, CancellingAnyQuestionChangesNothing) {
  makePackage(local + QLatin1Char('/') + ours(1), "one");
  alerts.answer = 1; // "Cancel"
  EXPECT_FALSE(manager.configureForDropbox());
  EXPECT_EQ(alerts.shown.size(), 1);

  // No Dropbox folder where the settings say: the locate question, cancelled.
  defaults().setValue(QStringLiteral("dropboxLocation"), dropbox.path() + QStringLiteral("/gone"));
  // Answers are used in order. In the not-found alert, 0 cancels and 1 asks for the folder with a
  // panel.
  alerts.answers = {0, 0}; // "OK", then "Cancel" in the locate alert
  EXPECT_FALSE(manager.configureForDropbox());
  EXPECT_EQ(alerts.shown.last().messageText,
            QStringLiteral("Korvane-R has not found a dropbox folder at the standard location."));
  EXPECT_TRUE(alerts.shown.last().informativeText.contains(QStringLiteral("on this computer")));
  EXPECT_TRUE(panels.openRequests.isEmpty());

  // The panel cancelled.
  alerts.answers = {0, 1}; // "OK", "Locate Dropbox Folder"
  // nullopt makes the panel report a cancel.
  panels.answer = std::nullopt;
  EXPECT_FALSE(manager.configureForDropbox());
  ASSERT_EQ(panels.openRequests.size(), 1);
  EXPECT_TRUE(panels.openRequests.first().choosesFolders);
  EXPECT_EQ(panels.openRequests.first().startFolder, QDir::homePath());
  // Nothing was created in Dropbox, the local log is untouched and sync stays off.
  EXPECT_FALSE(QFile::exists(dropbox.path() + QStringLiteral("/Korvane-R")));
  EXPECT_TRUE(QFile::exists(local + QLatin1Char('/') + ours(1)));
  EXPECT_FALSE(defaults().boolValue(QStringLiteral("dropboxSync")));

  // The panel finds it: the location is stored.
  alerts.answers = {0, 1};
  panels.answer = dropbox.path();
  // The folder chosen in the panel is used and also stored as the new Dropbox location.
  EXPECT_TRUE(manager.configureForDropbox());
  EXPECT_EQ(defaults().string(QStringLiteral("dropboxLocation")), dropbox.path());
}

// Storage switched, or the Dropbox folder changed, while a question before
// a move is open (another window, another instance): OK moves nothing.
TEST_F(DropboxTest, AnAnswerGivenAfterStorageChangedMovesNothing) {
  // Each case changes a setting from inside the last expected alert. The manager checks the
  // settings again after the answer and, finding them changed, returns false without moving
  // anything.
  const QString other = dropbox.path() + QStringLiteral("/Other");
  ASSERT_TRUE(QDir().mkpath(other));
  const struct {
    const char* name;
    bool inDropbox;       // where the logs are when asked
    const char* location; // the Dropbox folder, below the test's; "" for itself
    std::vector<int> answers;
    const char* key; // what changes while the first question is open
    QVariant value;
  } cases[] = {
      {"to Dropbox, switched meanwhile", false, "", {0}, "dropboxSync", true},
      {"to Dropbox, another folder meanwhile", false, "", {0}, "dropboxLocation", other},
      {"to Dropbox, switched while it asked where", false, "/gone", {0, 1}, "dropboxSync", true},
      {"back, switched meanwhile", true, "", {0}, "dropboxSync", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(dropbox.path() + QStringLiteral("/Korvane-R")).removeRecursively();
    ASSERT_TRUE(QDir(box(QString())).mkpath(QStringLiteral("System Logs")));
    ASSERT_TRUE(QDir(box(QString())).mkpath(QStringLiteral("User Logs")));
    makePackage(local + QLatin1Char('/') + ours(1), "here");
    makePackage(box(QStringLiteral("System Logs/")) + ours(2), "there");
    defaults().setValue(QStringLiteral("dropboxSync"), c.inDropbox);
    defaults().setValue(QStringLiteral("dropboxLocation"),
                        dropbox.path() + QLatin1String(c.location));
    panels.answer = dropbox.path();
    panels.openRequests.clear();
    alerts.answers.assign(c.answers.begin(), c.answers.end());
    alerts.answer = -1;
    int asked = 0;
    // whileOpen runs while each alert is open. asked counts the alerts, and the change happens
    // during the last one, e.g. the second when the answers are {0, 1}.
    alerts.whileOpen = [&](const Alert&) {
      if (asked++ == int(c.answers.size()) - 1)
        defaults().setValue(QString::fromLatin1(c.key), c.value);
    };
    EXPECT_FALSE(c.inDropbox ? manager.revertToLocal() : manager.configureForDropbox());
    alerts.whileOpen = nullptr;
    EXPECT_EQ(asked, int(c.answers.size()));
    // In the "/gone" case the answer 1 asks for the Dropbox folder, yet no panel opens because
    // sync changed while that alert was open.
    EXPECT_TRUE(panels.openRequests.isEmpty());
    EXPECT_EQ(contents(local + QLatin1Char('/') + ours(1)), "here");
    EXPECT_EQ(contents(box(QStringLiteral("System Logs/")) + ours(2)), "there");
    EXPECT_FALSE(QFile::exists(box(QStringLiteral("System Logs/")) + ours(1)));
    EXPECT_FALSE(QFile::exists(local + QLatin1Char('/') + ours(2)));
    // The manager never overwrites the value that changed while it was asking.
    EXPECT_EQ(defaults().object(QString::fromLatin1(c.key)).toString(), c.value.toString())
        << "left as it was changed";
    // The local folder is rebuilt for the next case, and the Dropbox app folder is cleared at the
    // top of the loop.
    QDir(local).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(local));
  }
}

// A day already on the other side: the same bytes count as moved, both
// ways; different ones fail the move, which puts back what moved and names
// the day, its reason and what the user can do.
TEST_F(DropboxTest, ADayInBothFoldersCountsAsMovedWhenTheSameAndIsNamedWhenNot) {
  // Runs four cases: each direction, with the clashing day's copy at the destination holding
  // either the same bytes or different ones.
  const QString logs = box(QStringLiteral("System Logs/"));
  for (const bool toDropbox : {true, false}) {
    for (const char* there : {"mine", "theirs"}) {
      SCOPED_TRACE(std::string(toDropbox ? "to Dropbox, " : "back, ") + there);
      resetFolders();
      const QString from = toDropbox ? local + u'/' : logs;
      const QString to = toDropbox ? logs : local + u'/';
      makePackage(from + ours(1), "mine");
      makePackage(from + ours(2), "two");
      makePackage(to + ours(1), there);
      // Sync is set opposite to the direction, so the call below really moves in that direction.
      defaults().setValue(QStringLiteral("dropboxSync"), !toDropbox);
      alerts.shown.clear();
      const bool same = QByteArray(there) == "mine";
      EXPECT_EQ(toDropbox ? manager.configureForDropbox() : manager.revertToLocal(), same);
      // Sync ends on after a successful move to Dropbox or a failed revert, and off in the other
      // two cases.
      EXPECT_EQ(manager.isDropboxSyncActive(), toDropbox == same);
      // The copy already at the destination is never replaced, in any case.
      EXPECT_EQ(contents(to + ours(1)), there) << "never replaced";
      EXPECT_EQ(contents(same ? to + ours(2) : from + ours(2)), "two");
      // On success the source folder is empty. On failure day 2 has been put back, so the
      // destination holds only the clashing day.
      EXPECT_EQ(
          QDir(same ? from : to).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
          same ? QStringList() : QStringList{ours(1)});
      if (same)
        continue;
      EXPECT_EQ(contents(from + ours(1)), "mine");
      EXPECT_EQ(messages().last(), toDropbox ? QStringLiteral("Installation failed.")
                                             : QStringLiteral("Could not move log files back to "
                                                              "local application support folder."));
      // The message names only the clashing day and the folder holding the different copy, and
      // tells the user to keep one. The forward move's text starts with its general sentence.
      const QString told = alerts.shown.last().informativeText;
      EXPECT_TRUE(told.contains(ours(1) + QStringLiteral(": a different copy is in your ") +
                                (toDropbox ? "Dropbox" : "local") + QStringLiteral(" folder")))
          << told.toStdString();
      EXPECT_TRUE(told.contains(QStringLiteral("keep the one you want"))) << told.toStdString();
      EXPECT_FALSE(told.contains(ours(2))) << told.toStdString();
      EXPECT_EQ(told.startsWith(QStringLiteral("Your Dropbox folder could be found but none of "
                                               "your current log files could be moved.")),
                toDropbox);
    }
  }
}

// A plain file at the app folder's path stops the folder from being made. The second alert names
// that path, and nothing moves.
TEST_F(DropboxTest, AFileWhereAFolderBelongsShowsItsOwnError) {
  makePackage(local + QLatin1Char('/') + ours(1), "one");
  QFile blocker(dropbox.path() + QStringLiteral("/Korvane-R"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(manager.configureForDropbox());
  ASSERT_EQ(alerts.shown.size(), 2);
  EXPECT_TRUE(
      alerts.shown.last().messageText.contains(dropbox.path() + QStringLiteral("/Korvane-R")))
      << alerts.shown.last().messageText.toStdString();
  EXPECT_EQ(contents(local + QLatin1Char('/') + ours(1)), "one");
  EXPECT_FALSE(defaults().boolValue(QStringLiteral("dropboxSync")));

  // "~" in the location is the home folder.
  defaults().setValue(QStringLiteral("dropboxLocation"), QStringLiteral("~/Dropbox"));
  // The "~" is expanded to the home folder and the app folder name is appended.
  EXPECT_EQ(manager.dropboxAppFolderPath(),
            QDir::homePath() + QStringLiteral("/Dropbox/Korvane-R"));
}

// sameFileSystem returning false forces copy-then-remove. The wrapper lets the first copy through
// and fails the second after leaving a half-made folder. The first day is put back, the half copy
// is removed, and the message ends with the day's name and the error.
TEST_F(DropboxTest, ACrossDeviceMoveThatFailsPutsBackWhatMovedAndLeavesTheSourceWhole) {
  makePackage(local + QLatin1Char('/') + ours(1), "one");
  makePackage(local + QLatin1Char('/') + ours(2), "two");
  DropboxManager::FileMoves moves = DropboxManager::standardFileMoves();
  moves.sameFileSystem = [](const QString&, const QString&) { return false; };
  const auto copy = moves.copy;
  int copies = 0;
  moves.copy = [&copies, copy](const QString& from, const QString& to, QString* error) {
    // The second copy breaks half-way.
    if (++copies == 2) {
      QDir().mkpath(to);
      *error = QStringLiteral("device full");
      return false;
    }
    return copy(from, to, error);
  };
  manager.setFileMoves(moves);
  EXPECT_FALSE(manager.configureForDropbox());
  EXPECT_FALSE(manager.isDropboxSyncActive());
  EXPECT_EQ(contents(local + QLatin1Char('/') + ours(1)), "one") << "what moved came back";
  EXPECT_EQ(contents(local + QLatin1Char('/') + ours(2)), "two") << "the source stays whole";
  const QStringList left = QDir(box(QStringLiteral("System Logs")))
                               .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  EXPECT_EQ(left, QStringList()) << "no hidden copy is left";
  EXPECT_EQ(messages().last(), QStringLiteral("Installation failed."));
  EXPECT_TRUE(
      alerts.shown.last().informativeText.endsWith(ours(2) + QStringLiteral(": device full")))
      << alerts.shown.last().informativeText.toStdString();
}

// Both copies complete. Removing day 1's renamed-aside source stops half-way (TXT.rtf gone,
// picture.png left), while day 2 cannot be renamed aside and keeps its name. The move still
// succeeds, with a warning listing both leftovers.
TEST_F(DropboxTest, ASourceThatCannotBeRemovedKeepsTheCompleteCopyAndIsNamed) {
  makePackage(local + QLatin1Char('/') + ours(1), "one");
  QFile picture(local + QLatin1Char('/') + ours(1) + QStringLiteral("/picture.png"));
  ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
  picture.write("png");
  picture.close();
  makePackage(local + QLatin1Char('/') + ours(2), "two");
  DropboxManager::FileMoves moves = DropboxManager::standardFileMoves();
  moves.sameFileSystem = [](const QString&, const QString&) { return false; };
  const auto rename = moves.rename;
  // The first source's removal stops half-way; the second cannot leave its name.
  moves.remove = [](const QString& path) {
    if (!path.contains(QStringLiteral(".moved.")))
      return QDir(path).removeRecursively() || QFile::remove(path);
    QFile::remove(path + QStringLiteral("/TXT.rtf"));
    return false;
  };
  moves.rename = [this, rename](const QString& from, const QString& to, QString* error) {
    if (from.endsWith(ours(2)) && to.contains(QStringLiteral(".moved."))) {
      *error = QStringLiteral("read-only folder");
      return false;
    }
    return rename(from, to, error);
  };
  manager.setFileMoves(moves);
  ASSERT_TRUE(manager.configureForDropbox());
  const QString logs = box(QStringLiteral("System Logs/"));
  EXPECT_EQ(contents(logs + ours(1)), "one") << "the complete copy stays";
  EXPECT_TRUE(QFile::exists(logs + ours(1) + QStringLiteral("/picture.png")));
  EXPECT_EQ(contents(logs + ours(2)), "two");
  EXPECT_EQ(contents(local + QLatin1Char('/') + ours(2)), "two");
  EXPECT_FALSE(QFile::exists(local + QLatin1Char('/') + ours(1)))
      << "what is left never keeps a log's name";
  const QStringList hidden = QDir(local).entryList(QDir::Hidden | QDir::AllEntries |
                                                   QDir::NoDotAndDotDot | QDir::NoSymLinks);
  ASSERT_EQ(hidden.size(), 2);
  // The leftover from day 1 is the entry starting with a dot; the other entry is day 2's source.
  const QString leftover = hidden.first().startsWith(u'.') ? hidden.first() : hidden.last();
  // mid(1) skips the opening question, leaving the warning and then the success notice.
  EXPECT_EQ(messages().mid(1),
            (QStringList{QStringLiteral("Some log files were moved, but what is left at their "
                                        "old place could not be removed."),
                         QStringLiteral("Installation was successful.")}));
  const QString told = alerts.shown[1].informativeText;
  EXPECT_TRUE(told.contains(local + QLatin1Char('/') + leftover)) << told.toStdString();
  EXPECT_TRUE(told.contains(local + QLatin1Char('/') + ours(2))) << told.toStdString();
  EXPECT_TRUE(manager.isDropboxSyncActive());
}

// A revert in which day 2's copy fails puts day 1 back into Dropbox and never reaches day 3. All
// three stay in Dropbox, sync stays on, and only day 2 is named.
TEST_F(DropboxTest, ARevertIsAllOrNothing) {
  defaults().setValue(QStringLiteral("dropboxSync"), true);
  // Points the Logger at Dropbox first, so the test can show that a failed revert leaves it there.
  Logger::sharedLogger().updateLogFileDescriptors();
  const QString logs = box(QStringLiteral("System Logs/"));
  ASSERT_TRUE(QDir().mkpath(box(QStringLiteral("User Logs"))));
  for (int day = 1; day <= 3; ++day)
    makePackage(logs + ours(day), QByteArray::number(day));
  DropboxManager::FileMoves moves = DropboxManager::standardFileMoves();
  moves.sameFileSystem = [](const QString&, const QString&) { return false; };
  const auto copy = moves.copy;
  moves.copy = [this, copy](const QString& from, const QString& to, QString* error) {
    if (from == box(QStringLiteral("System Logs/")) + ours(2)) {
      *error = QStringLiteral("device full");
      return false;
    }
    return copy(from, to, error);
  };
  manager.setFileMoves(moves);
  EXPECT_FALSE(manager.revertToLocal());
  for (int day = 1; day <= 3; ++day) {
    EXPECT_EQ(contents(logs + ours(day)), QByteArray::number(day)) << day;
    EXPECT_FALSE(QFile::exists(local + QLatin1Char('/') + ours(day))) << day;
  }
  EXPECT_TRUE(defaults().boolValue(QStringLiteral("dropboxSync")));
  EXPECT_EQ(Logger::sharedLogger().systemLogBackingStoreDesc().folderPath(),
            box(QStringLiteral("System Logs")));
  EXPECT_EQ(messages().last(),
            QStringLiteral("Could not move log files back to local application support folder."));
  EXPECT_TRUE(alerts.shown.last().informativeText.contains(ours(2)));
  EXPECT_FALSE(alerts.shown.last().informativeText.contains(ours(1)));
}

// What another computer's sync can put in a log folder (a pipe, in a package
// or as one) is never read: those days stay where they are and are named.
TEST_F(DropboxTest, ADayHoldingAnythingButFilesAndFoldersStaysAndIsNamed) {
  // Days 1 to 24 each hold a FIFO inside the package, day 25 is itself a FIFO, and day 26 is a
  // normal package. Any such day fails the whole move, so even day 26 stays local and Dropbox
  // stays empty.
  for (int day = 1; day <= 24; ++day) {
    const QString package = local + QLatin1Char('/') + ours(day);
    makePackage(package, "pipe");
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(package + QStringLiteral("/picture.png")).constData(), 0600), 0);
  }
  ASSERT_EQ(::mkfifo(QFile::encodeName(local + QLatin1Char('/') + ours(25)).constData(), 0600), 0);
  makePackage(local + QLatin1Char('/') + ours(26), "whole");
  DropboxManager::FileMoves moves = DropboxManager::standardFileMoves();
  moves.sameFileSystem = [](const QString&, const QString&) { return false; };
  manager.setFileMoves(moves);
  ASSERT_FALSE(manager.configureForDropbox());
  EXPECT_FALSE(manager.isDropboxSyncActive());
  const QString logs = box(QStringLiteral("System Logs"));
  EXPECT_EQ(QDir(logs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
  for (int day = 1; day <= 24; ++day)
    EXPECT_EQ(contents(local + QLatin1Char('/') + ours(day)), "pipe") << day;
  EXPECT_EQ(contents(local + QLatin1Char('/') + ours(26)), "whole");
  ASSERT_EQ(messages().last(), QStringLiteral("Installation failed."));
  const QString told = alerts.shown.last().informativeText;
  EXPECT_TRUE(told.contains(QStringLiteral(": picture.png is not a regular file or folder")))
      << told.toStdString();
  // Twenty days are listed, each with the address in parentheses, and the remaining five are
  // summed up as "and 5 more".
  EXPECT_EQ(told.count(QStringLiteral(" (") + mac + QLatin1Char(')')), 20) << told.toStdString();
  EXPECT_TRUE(told.endsWith(QStringLiteral("and 5 more"))) << told.toStdString();
}

// A quit while the files move ends the wait at once, also while a copy never
// ends; one whole copy of every day is left, and the next start finishes the
// move.
TEST_F(DropboxTest, AQuitDuringAMoveEndsItAndTheNextStartFinishesIt) {
  // The first copy posts an exit to the application and then blocks on the hold.
  // configureForDropbox must see the exit and return false at once; HangGuard releases the hold if
  // it does not return in time.
  makePackage(local + QLatin1Char('/') + ours(1), "one");
  makePackage(local + QLatin1Char('/') + ours(2), "two");
  DropboxManager::FileMoves moves = DropboxManager::standardFileMoves();
  moves.sameFileSystem = [](const QString&, const QString&) { return false; };
  const auto copy = moves.copy;
  const auto held = std::make_shared<test::Hold>();
  auto copies = std::make_shared<std::atomic_int>(0);
  moves.copy = [copy, held, copies](const QString& from, const QString& to, QString* error) {
    if ((*copies)++ == 0) {
      // The first copy waits until let go: the program is asked to quit meanwhile.
      QMetaObject::invokeMethod(
          qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
      held->wait();
    }
    return copy(from, to, error);
  };
  manager.setFileMoves(moves);
  {
    test::HangGuard guard([held] { held->release(); });
    EXPECT_FALSE(manager.configureForDropbox());
    EXPECT_TRUE(guard.endedInTime()) << "the quit waited for the copy";
  }
  EXPECT_FALSE(manager.isDropboxSyncActive());
  EXPECT_EQ(contents(local + QLatin1Char('/') + ours(1)), "one") << "the source is whole";
  // The move let go finishes the package under way and stops there.
  held->release();
  ASSERT_TRUE(QTest::qWaitFor([] { return !test::threadRuns(QStringLiteral("dropbox-move")); },
                              test::kHangGuardMs));
  EXPECT_EQ(contents(box(QStringLiteral("System Logs/")) + ours(1)), "one");
  EXPECT_FALSE(QFile::exists(local + u'/' + ours(1)));
  EXPECT_EQ(copies->load(), 1);
  // The quit is over: the next start's event loops run again.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
  // A hidden copy a kill left half-made goes with the next start.
  makePackage(box(QStringLiteral("System Logs/.")) + ours(2) +
                  QStringLiteral(".copy.0123456789abcdef0123456789abcdef"),
              "t");
  // The next start finds day 1 in Dropbox and day 2 still local. It removes the hidden half copy,
  // moves day 2 and turns sync on.
  manager.finishUnfinishedMove();
  EXPECT_TRUE(manager.isDropboxSyncActive());
  EXPECT_EQ(QDir(box(QStringLiteral("System Logs")))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{ours(1), ours(2)}));
  EXPECT_EQ(contents(box(QStringLiteral("System Logs/")) + ours(2)), "two");
  const int shown = int(alerts.shown.size());
  // A second call finds nothing left to finish and shows no alert.
  manager.finishUnfinishedMove();
  EXPECT_EQ(alerts.shown.size(), shown) << "nothing is left to finish";
}

} // namespace

// Built as "Korvane-C", the move, the revert and the log writer all use that
// edition's folders, in Dropbox and locally, and never the other edition's.
TEST_F(DropboxTest, TheSiblingEditionMovesAndRevertsUnderItsOwnName) {
  // The edition name is changed only for this scope, so every path the manager builds below uses
  // "Korvane-C".
  const test::EditionNameScope edition(QStringLiteral("Korvane-C"));
  const QString siblingLocal = manager.getLocalSystemLogsFolderPath();
  // Beside this edition's support folder, under the sibling's name.
  const QString dataFolder = QFileInfo(QFileInfo(local).path()).path();
  EXPECT_EQ(siblingLocal, dataFolder + QStringLiteral("/Korvane-C/System Logs"));
  ASSERT_TRUE(QDir().mkpath(siblingLocal));
  makePackage(siblingLocal + QLatin1Char('/') + ours(1), "sibling");
  makePackage(local + QLatin1Char('/') + ours(2), "this edition's own");
  const QString sibling = dropbox.path() + QStringLiteral("/Korvane-C/System Logs/");

  ASSERT_TRUE(manager.configureForDropbox());
  EXPECT_TRUE(alerts.shown.first().messageText.contains(QStringLiteral("called \"Korvane-C\"")));
  EXPECT_EQ(contents(sibling + ours(1)), "sibling");
  // This edition's "Korvane-R" folder is never created in Dropbox, and its own local log stays
  // where it was.
  EXPECT_FALSE(QFile::exists(box(QString())));
  EXPECT_EQ(contents(local + QLatin1Char('/') + ours(2)), "this edition's own");
  // cleanPath removes the trailing slash of sibling, so it matches the Logger's folder path.
  EXPECT_EQ(Logger::sharedLogger().systemLogBackingStoreDesc().folderPath(),
            QDir::cleanPath(sibling));

  ASSERT_TRUE(manager.revertToLocal());
  EXPECT_EQ(contents(siblingLocal + QLatin1Char('/') + ours(1)), "sibling");
  EXPECT_FALSE(QFile::exists(sibling + ours(1)));
  EXPECT_EQ(Logger::sharedLogger().systemLogBackingStoreDesc().folderPath(), siblingLocal);
  // The fixture only empties this edition's folders, so the sibling's local folder is removed
  // here.
  QDir(siblingLocal).removeRecursively();
}
