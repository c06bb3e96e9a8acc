// The Dropbox folder and the local log folders of the tests of moving the
// log files between them.
#pragma once

#include "shell/DropboxManager.h"

#include "engine/BackingStoreManager.h"
#include "engine/Logger.h"
#include "platform/services/FilePanelPresenter.h"
#include "platform/services/TestAlertPresenter.h"
#include "platform/settings/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kr::test {

// Installs the given panel presenter for as long as this object lives and uninstalls it on
// destruction, so a test's double is never left installed after the test.
class ScopedPanels {
public:
  explicit ScopedPanels(FilePanelPresenter& panels) { FilePanelPresenter::install(&panels); }
  ~ScopedPanels() { FilePanelPresenter::install(nullptr); }
};

class DropboxTest : public ::testing::Test {
public:
  // Points the Dropbox location at a fresh temporary folder with sync off, then empties both local
  // log folders so only the files a test creates are present. An answer of 0 selects the first
  // button of each alert.
  void SetUp() override {
    ASSERT_TRUE(dropbox.isValid());
    defaults().setValue(QStringLiteral("dropboxSync"), false);
    defaults().setValue(QStringLiteral("dropboxLocation"), dropbox.path());
    // ours() puts this address into file names, so the manager treats those files as this
    // computer's own.
    mac = BackingStoreManager::sharedManager().obtainMACAddress();
    local = manager.getLocalSystemLogsFolderPath();
    QDir(local).removeRecursively();
    QDir(manager.getLocalUserLogsFolderPath()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(local));
    alerts.answer = 0;
  }
  void TearDown() override {
    defaults().setValue(QStringLiteral("dropboxSync"), false);
    // Re-reads the log locations so that the shared Logger returns to the local folders after a
    // test switched storage.
    Logger::sharedLogger().updateLogFileDescriptors();
    // Written while the application is there: a write still under way when
    // the program ends would run without it.
    defaults().waitForWritesForTesting();
  }
  // Uses the standard defaults that the manager also reads, so tests and manager see the same
  // settings.
  static UserDefaults& defaults() { return UserDefaults::standard(); }

  // The day fills the digit after a fixed 0, and the name ends with this computer's address in
  // parentheses.
  QString ours(int day) const {
    return QStringLiteral("System Log 2026-12-0%1 (%2).rtfd").arg(day).arg(mac);
  }
  // A log package is a folder holding TXT.rtf. A failed ASSERT here only returns from this helper.
  static void makePackage(const QString& path, const QByteArray& text) {
    ASSERT_TRUE(QDir().mkpath(path));
    QFile file(path + QStringLiteral("/TXT.rtf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // A missing package reads as an empty array, so comparisons against expected text fail when the
  // package is absent.
  static QByteArray contents(const QString& package) {
    QFile file(package + QStringLiteral("/TXT.rtf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Empty log folders on both sides.
  void resetFolders() {
    for (const QString& folder :
         {local, manager.getLocalUserLogsFolderPath(), box(QStringLiteral("System Logs")),
          box(QStringLiteral("User Logs"))}) {
      QDir(folder).removeRecursively();
      ASSERT_TRUE(QDir().mkpath(folder));
    }
  }
  // Paths inside the app folder in Dropbox, e.g. box("System Logs") ends in "/Korvane-R/System
  // Logs".
  QString box(const QString& sub) const {
    return dropbox.path() + QStringLiteral("/Korvane-R/") + sub;
  }
  QStringList messages() const {
    QStringList texts;
    for (const Alert& alert : alerts.shown)
      texts << alert.messageText;
    return texts;
  }

  QTemporaryDir dropbox;
  // Built over the standard defaults. The Scoped members install the alert and panel doubles for
  // the fixture's lifetime and remove them when it ends.
  DropboxManager manager{UserDefaults::standard()};
  TestAlertPresenter alerts;
  ScopedAlertPresenter installedAlerts{alerts};
  TestFilePanelPresenter panels;
  ScopedPanels installedPanels{panels};
  QString mac;
  QString local;
};

} // namespace kr::test
