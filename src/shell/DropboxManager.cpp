/*
 * Moves this computer's log files between the local application support folder and an application
 * folder inside the user's Dropbox folder, and keeps sandbox access to that Dropbox folder.
 * configureForDropbox and revertToLocal confirm with the user and check the folders, then hand a
 * fresh Plan to moveToDropbox or moveBackToLocal. Those list the files with transfersOf, note the
 * plan on disk and run the transfer in runMove, then settle the outcome in endMove. The
 * dropboxSync flag is switched only after every file moved. finishUnfinishedMove uses the note at
 * the next start to resume a move a quit cut short. The defaults store, moves_, moving_ and the
 * accessed folder are shared by all these steps.
 */
#include "shell/DropboxManager.h"

#include "engine/BackingStoreManager.h"
#include "engine/LogFileManager.h"
#include "engine/Logger.h"
#include "platform/MacOSXVersion.h"
#include "platform/QnLog.h"
#include "platform/TaskThread.h"
#include "platform/files/FileOperations.h"
#include "platform/files/SupportPaths.h"
#include "platform/services/AlertPresenterAPI.h"
#include "platform/services/ErrorPresentation.h"
#include "platform/services/FilePanelPresenter.h"
#include "platform/services/GenericAlertHelpDelegate.h"
#include "platform/settings/UserDefaults.h"
#include "shell/SandboxHelper.h"
#include "window/HelpManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace kr {

namespace {

// Whether log storage is currently in Dropbox; changed only by endMove when a move fully succeeds.
const QString kSync = QStringLiteral("dropboxSync");
// Stored Dropbox folder path; it may hold a tilde, which readers expand.
const QString kLocation = QStringLiteral("dropboxLocation");
// Defaults key under which the security-scoped bookmark of the Dropbox folder is archived.
const QString kBookmark = QStringLiteral("dropboxFolderBookmark");
// Names of the two log folders, used both under application support and under the Dropbox
// application folder.
const QString kSystemLogs = QStringLiteral("System Logs");
const QString kUserLogs = QStringLiteral("User Logs");
// Set by earlier versions while log files moved ("toDropbox" or "toLocal"),
// so that a move a quit cut short goes on at the next start: still taken up
// where there is no note of the move (see DropboxManager::moveNotePath()).
const QString kUnfinishedMove = QStringLiteral("dropboxMoveUnfinished");
// The old mark's value for a move towards Dropbox; any other non-empty value is read as a move
// back to local.
const QString kToDropbox = QStringLiteral("toDropbox");

// Every Dropbox alert carries the Dropbox help delegate; the style defaults to informational.
Alert dropboxAlert(const QString& message, const QString& informative, QStringList buttons,
                   Alert::Style style = Alert::Style::informational) {
  Alert alert{message, informative, std::move(buttons), style};
  alert.helpDelegate = HelpManager::createAlertHelpDelegateForDropbox();
  return alert;
}

// Callers read the result as the index of the pressed button, 0 being the first listed.
int ask(const Alert& alert, const AskedAbout& about = {}) {
  return AlertPresenterAPI::shared().runModal(alert, about);
}

// A folder panel for the Dropbox folder, starting in the home folder; none
// when cancelled.
std::optional<QString> askForDropboxFolder() {
  FilePanelRequest request;
  request.title = QStringLiteral("Please locate your Dropbox folder.");
  request.prompt = QStringLiteral("OK");
  request.startFolder = QDir::homePath();
  request.choosesFolders = true;
  return FilePanelPresenter::shared().openPanel(request);
}

// Makes one folder; its own error when it cannot be made and is not there.
bool makeFolder(const QString& path, QString* error) {
  const QByteArray native = QFile::encodeName(path);
  // Makes a single level only, so the parent must already exist; the process umask trims the 0777
  // mode.
  if (::mkdir(native.constData(), 0777) == 0)
    return true;
  // errno is saved first because the QFileInfo check below can make system calls that overwrite
  // it.
  const int code = errno;
  // A folder already there counts as made, but a plain file at the path still fails.
  if (QFileInfo(path).isDir())
    return true;
  *error = QStringLiteral("The folder \u201c%1\u201d could not be made: %2")
               .arg(path, QString::fromLocal8Bit(std::strerror(code)));
  return false;
}

} // namespace

// Takes the defaults store as a parameter, so a store other than the standard one can be given.
DropboxManager::DropboxManager(UserDefaults& defaults)
    : defaults_(defaults), moves_(standardFileMoves()) {}

DropboxManager& DropboxManager::sharedInstance() {
  // Function-local static, built on the first call with the standard defaults.
  static DropboxManager manager(UserDefaults::standard());
  return manager;
}

// Logs the flag on every call, and finishUnfinishedMove calls this too.
bool DropboxManager::isDropboxSyncActive() const {
  const bool on = defaults_.boolValue(kSync);
  qn_log(QStringLiteral("dropboxSync: %1").arg(on ? 1 : 0));
  return on;
}

QString DropboxManager::getLocalSystemLogsFolderPath() const {
  return BackingStoreManager::sharedManager().applicationSupportDirectory() + QLatin1Char('/') +
         kSystemLogs;
}

QString DropboxManager::getLocalUserLogsFolderPath() const {
  return BackingStoreManager::sharedManager().applicationSupportDirectory() + QLatin1Char('/') +
         kUserLogs;
}

// Appends the application folder name to the expanded stored location; cleanPath drops doubled or
// trailing separators, so "~/Dropbox/" and "~/Dropbox" give the same path.
QString DropboxManager::dropboxAppFolderPath() const {
  return QDir::cleanPath(SupportPaths::expandTilde(defaults_.string(kLocation)) + QLatin1Char('/') +
                         MacOSXVersion::applicationFolderName());
}

// Used as this computer's tag in system log file names.
QString DropboxManager::machine() const {
  return BackingStoreManager::sharedManager().obtainMACAddress();
}

// Example: with machine "aa:bb", "System Log (aa:bb).txt" matches but "System Log (cc:dd).txt" and
// "User Log (aa:bb)" do not.
bool DropboxManager::isThisComputersLogFile(const QString& fileName, const QString& machine) {
  return fileName.startsWith(QStringLiteral("System Log")) &&
         fileName.contains(QLatin1Char('(') + machine + QLatin1Char(')'));
}

std::optional<QString>
DropboxManager::autolocateNonStandardDropboxFolderLocationOrAskUser(const AskedAbout& about) {
  Alert alert = dropboxAlert(
      QStringLiteral("Korvane-R has not found a dropbox folder at the standard location."),
      QStringLiteral("Please note that you need to sign up for a free Dropbox account and install "
                     "the Dropbox software on this computer before you can use this feature.\n\n"
                     "If you have already installed Dropbox, but are using a custom location for "
                     "your Dropbox folder, please use the 'Locate Dropbox Folder' button below to "
                     "locate the custom location."),
      {QStringLiteral("Cancel"), QStringLiteral("Locate Dropbox Folder")});
  // Buttons are Cancel (0) and Locate (1); only Locate goes on to the panel.
  if (ask(alert, about) != 1)
    return std::nullopt;
  std::optional<QString> chosen = askForDropboxFolder();
  // A folder picked after the storage state behind `about` has changed is thrown away, giving the
  // same result as a cancel.
  if (chosen && !about.stillHolds())
    return std::nullopt;
  return chosen;
}

// Does nothing while sync is off. When no bookmark is stored or it cannot be started, the user is
// told, picks the folder again, and the fresh bookmark is tried once more. Any failure leaves
// accessedDropboxFolder_ as it was.
void DropboxManager::obtainAccessToDropboxFolder() {
  if (!defaults_.boolValue(kSync))
    return;
  // Reads the bookmark from defaults on each call, so the second call sees the one just saved by
  // locate.
  const auto stored = [] {
    return SandboxHelper::resolveSecurityScopedBookmark(
        SandboxHelper::unarchiveSecurityBookmarkFromUserDefaultsKey(kBookmark));
  };
  std::optional<QUrl> folder = stored();
  // A folder that has gone since is asked for as one never chosen.
  if (!folder || !SandboxHelper::startUsingSecurityScopedBookmark(*folder)) {
    AlertPresenterAPI::shared().runModal(
        Alert{QStringLiteral("Please locate your Dropbox folder."),
              QStringLiteral("Your log files are kept in your Dropbox folder. Please show "
                             "Korvane-R where it is, so that it may use it."),
              {QStringLiteral("OK")}});
    if (!locateDropboxFolderAndSaveSecurityScopedURL())
      return;
    folder = stored();
    if (!folder || !SandboxHelper::startUsingSecurityScopedBookmark(*folder))
      return;
  }
  // Kept so that relinquishAccessToDropboxFolder stops the same URL it started.
  accessedDropboxFolder_ = folder;
}

void DropboxManager::relinquishAccessToDropboxFolder() {
  // With no folder accessed, only the reset happens.
  if (accessedDropboxFolder_)
    SandboxHelper::stopUsingSecurityScopedBookmark(*accessedDropboxFolder_);
  accessedDropboxFolder_.reset();
}

bool DropboxManager::locateDropboxFolderAndSaveSecurityScopedURL() {
  const std::optional<QString> chosen = askForDropboxFolder();
  if (!chosen)
    return false;
  const std::optional<QByteArray> bookmark =
      SandboxHelper::getApplicationSecurityScopedBookmark(QUrl::fromLocalFile(*chosen));
  // The bookmark result is archived even when making it failed; the return value tells only
  // whether a bookmark was made.
  SandboxHelper::archiveSecurityBookmark(bookmark, kBookmark);
  return bookmark.has_value();
}

std::optional<QString> DropboxManager::dropboxFolder(const AskedAbout& about) {
  QString location = SupportPaths::expandTilde(defaults_.string(kLocation));
  // The stored location is used only if it names an existing folder; otherwise the user is asked.
  if (location.isEmpty() || !QFileInfo(location).isDir()) {
    const std::optional<QString> found = autolocateNonStandardDropboxFolderLocationOrAskUser(about);
    if (!found)
      return std::nullopt;
    location = *found;
  }
  // The expanded path is written back whether it came from the store or from the user, and
  // dropboxAppFolderPath reads it from here.
  defaults_.setValue(kLocation, location);
  return location;
}

AskedAbout DropboxManager::askingAboutStorage() const {
  // The lambda reads the sync flag, the location and moving_ afresh each time it runs, so an
  // identity taken when a question is asked can be compared with a later one.
  return AskedAbout(QStringLiteral("Where the log files are kept"), [this] {
    return identityOf(defaults_.boolValue(kSync), defaults_.string(kLocation), moving_);
  });
}

bool DropboxManager::configureForDropbox() {
  // Refuses while a move is in progress.
  if (moving_)
    return false;
  const QString mac = machine();
  qn_log(QStringLiteral("Configuring for Dropbox"));
  qn_log(QStringLiteral("Local Machine MAC: %1").arg(mac));
  const AskedAbout storage = askingAboutStorage();
  if (ask(dropboxAlert(
              QStringLiteral("Korvane-R will now attempt to create a new folder called \"%1\" in "
                             "your existing Dropbox folder and will then try to move all your "
                             "existing log files into this folder.")
                  .arg(MacOSXVersion::applicationFolderName()),
              {}, {QStringLiteral("OK"), QStringLiteral("Cancel")}),
          storage) != 0)
    return false;
  // Must come before dropboxAppFolderPath, which reads the location this call stores.
  if (!dropboxFolder(storage))
    return false;

  const QString app = dropboxAppFolderPath();
  const QString systemLogs = app + QLatin1Char('/') + kSystemLogs;
  const QString userLogs = app + QLatin1Char('/') + kUserLogs;
  QString error;
  // The application folder is made first because makeFolder makes one level only. Short-circuiting
  // stops at the first failure, so error holds that folder's message.
  if (!makeFolder(app, &error) || !makeFolder(userLogs, &error) ||
      !makeFolder(systemLogs, &error)) {
    // The folder's error goes through the program's error presentation.
    ErrorPresentation::present(
        {Alert{error, {}, {QStringLiteral("OK")}, Alert::Style::critical}, {}});
    // The logging system is refreshed on failure too.
    forceLogSystemToUpdate();
    return false;
  }

  // An empty Plan: transfersOf fills in the file names.
  return moveToDropbox(Plan{});
}

// Going to Dropbox gives two transfers, system then user logs. Going back gives only the system
// logs transfer. Each transfer starts from the names already in the plan, adds the current visible
// entries of its source, and writes the merged list back into the plan.
std::vector<DropboxManager::Transfer> DropboxManager::transfersOf(Plan& plan) const {
  const QString app = dropboxAppFolderPath();
  const QString dropboxSystemLogs = app + QLatin1Char('/') + kSystemLogs;
  std::vector<Transfer> transfers;
  if (plan.toDropbox) {
    transfers.push_back({getLocalSystemLogsFolderPath(), dropboxSystemLogs, plan.system,
                         QStringLiteral("your Dropbox folder")});
    transfers.push_back({getLocalUserLogsFolderPath(), app + QLatin1Char('/') + kUserLogs,
                         plan.user, QStringLiteral("your Dropbox folder")});
  } else {
    transfers.push_back({dropboxSystemLogs, getLocalSystemLogsFolderPath(), plan.system,
                         QStringLiteral("your local folder")});
  }
  const QString mac = machine();
  for (std::size_t i = 0; i < transfers.size(); ++i) {
    Transfer& transfer = transfers[i];
    // Every kind of entry, so that what cannot be moved is named.
    for (const QString& name : FileOperations::entryNames(transfer.from)) {
      // Dot entries are skipped. For the system logs (index 0), only this computer's log files are
      // taken; for user logs, every entry is taken.
      if (!name.startsWith(QLatin1Char('.')) && (i > 0 || isThisComputersLogFile(name, mac)))
        transfer.names << name;
    }
    // Names carried over from a resumed plan and names found again in the folder merge into one
    // entry. Example: plan {"b"} plus found "a","b" gives {"a","b"}.
    transfer.names.removeDuplicates();
    transfer.names.sort();
  }
  plan.system = transfers[0].names;
  // A move back to local carries no user logs, so the plan's user list is cleared.
  plan.user = plan.toDropbox ? transfers[1].names : QStringList();
  return transfers;
}

std::shared_ptr<DropboxManager::MoveResult>
DropboxManager::runMove(const Plan& plan, const std::vector<Transfer>& transfers) {
  // Noted on disk before the first file moves: a kill from here on is
  // finished or undone at the next start.
  QString error;
  // A failed note stops the move before any file is touched.
  if (!writeNote(moves_, plan, &error)) {
    platformLog(
        QStringLiteral("the log files were not moved: the move cannot be noted: %1").arg(error));
    ask(dropboxAlert(QStringLiteral("Your log files were not moved."),
                     QStringLiteral("Korvane-R notes a move of the log files on disk before it "
                                    "begins, so that a move cut short is finished at the next "
                                    "start, and it could not do so: %1")
                         .arg(error),
                     {QStringLiteral("OK")}, Alert::Style::warning));
    return nullptr;
  }
  auto result = std::make_shared<MoveResult>();
  // The job captures transfers and plan by value and shares result through the shared_ptr. A false
  // return yields nullptr.
  if (!runAwayFromTheWindow(
          [result, transfers, plan](const FileMoves& moves, const std::atomic_bool& stop) {
            *result = transferAll(moves, transfers, plan, stop);
          }))
    return nullptr;
  // A cut-short move returns nullptr without endMove, so its note stays for finishUnfinishedMove.
  return result->cutShort ? nullptr : result;
}

void DropboxManager::endMove(std::optional<bool> inDropbox) {
  if (moves_.step)
    moves_.step();
  // The old-style mark is dropped whatever the outcome.
  defaults_.remove(kUnfinishedMove);
  // Once storage has switched on disk, the note goes: until then a kill
  // leaves the move to the next start, which finds it done.
  if (inDropbox) {
    defaults_.setValue(kSync, *inDropbox);
    if (!defaults_.flush()) {
      platformLog(QStringLiteral("the note of the log files' move stays until the settings are "
                                 "written"));
      // The note is kept because the new storage flag may not have reached disk.
      return;
    }
  }
  removeNote(moves_);
}

// Builds the failure text from the failed list, the different-copies advice when any day differs,
// and the file names of stranded paths. Full paths go only to the log.
QString DropboxManager::whatFailed(const MoveResult& result, const QString& movedTo) {
  platformLog(
      QStringLiteral("log files were not moved: %1").arg(result.failed.join(QStringLiteral(", "))));
  QString text = listed(result.failed);
  if (result.differs)
    text += QStringLiteral("\n\nA day that has a different copy in both folders is never replaced. "
                           "Compare the two copies, keep the one you want (you may copy entries "
                           "from the other into it) and remove the other, then try again.");
  if (!result.stranded.isEmpty()) {
    platformLog(QStringLiteral("log files that could not go back: %1")
                    .arg(result.stranded.join(QStringLiteral(", "))));
    QStringList names;
    for (const QString& path : result.stranded)
      names << QFileInfo(path).fileName();
    text += QStringLiteral("\n\nThese were moved but could not be put back; they are in %1:\n%2")
                .arg(movedTo, listed(names, 5));
  }
  return text;
}

// Success needs only an empty failed list, so a move with nothing to transfer still switches
// storage to Dropbox.
bool DropboxManager::moveToDropbox(Plan plan) {
  plan.toDropbox = true;
  const std::vector<Transfer> transfers = transfersOf(plan);
  const std::shared_ptr<MoveResult> result = runMove(plan, transfers);
  if (!result)
    return false;
  if (result->failed.isEmpty()) {
    endMove(true);
    // On success, both kept sources and leftovers are reported as left at the old, local place.
    tellLeftovers(result->keptSources + result->leftovers, QStringLiteral("your Dropbox folder"));
    ask(dropboxAlert(QStringLiteral("Installation was successful."),
                     QStringLiteral("Please repeat this step at your leisure on the other "
                                    "computer(s) that you wish to sync with."),
                     {QStringLiteral("OK")}));
    forceLogSystemToUpdate();
    return true;
  }
  // All or nothing: storage stays local, where every day is.
  endMove(std::nullopt);
  ask(dropboxAlert(QStringLiteral("Installation failed."),
                   QStringLiteral("Your Dropbox folder could be found but none of your current "
                                  "log files could be moved.\n\nThese could not be moved:\n") +
                       whatFailed(*result, QStringLiteral("your Dropbox folder")),
                   {QStringLiteral("OK")}, Alert::Style::warning));
  tellLeftovers(result->leftovers, QStringLiteral("your local application support folder"));
  forceLogSystemToUpdate();
  return false;
}

bool DropboxManager::revertToLocal() {
  // Refuses while a move is in progress.
  if (moving_)
    return false;
  const QString mac = machine();
  qn_log(QStringLiteral("DropboxManager: revert to local"));
  qn_log(QStringLiteral("Local Machine MAC: %1").arg(mac));
  const AskedAbout storage = askingAboutStorage();
  if (ask(dropboxAlert(QStringLiteral("Korvane-R will now attempt to move all your existing log "
                                      "files from your Dropbox back into your local application "
                                      "support folder."),
                       {}, {QStringLiteral("OK"), QStringLiteral("Cancel")}),
          storage) != 0)
    return false;
  if (!dropboxFolder(storage))
    return false;

  const QString app = dropboxAppFolderPath();
  const QString systemLogs = app + QLatin1Char('/') + kSystemLogs;
  const QString userLogs = app + QLatin1Char('/') + kUserLogs;
  // All three Dropbox folders must exist before anything is moved back.
  if (!QFileInfo(app).isDir() || !QFileInfo(systemLogs).isDir() || !QFileInfo(userLogs).isDir()) {
    AlertPresenterAPI::shared().runModal(
        Alert{QStringLiteral("No %1 log folder could be found in your Dropbox folder.")
                  .arg(MacOSXVersion::applicationFolderName()),
              QStringLiteral("Your log files were not moved."),
              {QStringLiteral("OK")}});
    return false;
  }
  // mkpath makes every missing level. Only the system logs folder is needed, since only system
  // logs come back.
  if (!QDir().mkpath(getLocalSystemLogsFolderPath())) {
    AlertPresenterAPI::shared().runModal(
        Alert{QStringLiteral("The folder \u201c%1\u201d could not be made.")
                  .arg(getLocalSystemLogsFolderPath()),
              {},
              {QStringLiteral("OK")},
              Alert::Style::critical});
    return false;
  }
  return moveBackToLocal(Plan{});
}

// Unlike moveToDropbox, success here needs at least one file moved as well as no failures.
bool DropboxManager::moveBackToLocal(Plan plan) {
  plan.toDropbox = false;
  const std::vector<Transfer> transfers = transfersOf(plan);
  const auto nothingMoved = [] {
    ask(dropboxAlert(
        QStringLiteral("Could not move log files back to local application support folder."), {},
        {QStringLiteral("Cancel")}, Alert::Style::warning));
    return false;
  };
  // With nothing to move and no failures carried in the plan, the move ends before any note is
  // written.
  if (transfers.front().names.isEmpty() && plan.failures.isEmpty()) {
    endMove(std::nullopt);
    return nothingMoved();
  }
  const std::shared_ptr<MoveResult> result = runMove(plan, transfers);
  if (!result)
    return false;
  if (result->failed.isEmpty() && result->moved > 0) {
    endMove(false);
    tellLeftovers(result->keptSources + result->leftovers,
                  QStringLiteral("your local application support folder"));
    ask(dropboxAlert(QStringLiteral("Log files were succesfully moved back into local "
                                    "application support folder."),
                     {}, {QStringLiteral("OK")}));
    forceLogSystemToUpdate();
    return true;
  }
  // All or nothing: storage stays in Dropbox, where every day is.
  endMove(std::nullopt);
  // No failures but nothing moved gets the plain nothing-moved alert.
  if (result->failed.isEmpty())
    return nothingMoved();
  ask(dropboxAlert(
      QStringLiteral("Could not move log files back to local application support folder."),
      QStringLiteral("These log files could not be moved back:\n") +
          whatFailed(*result, QStringLiteral("your local folder")) +
          QStringLiteral("\n\nYour logs stay in your Dropbox folder, which Korvane-R keeps using."),
      {QStringLiteral("Cancel")}, Alert::Style::warning));
  tellLeftovers(result->leftovers, QStringLiteral("your Dropbox folder"));
  forceLogSystemToUpdate();
  return false;
}

void DropboxManager::finishUnfinishedMove() {
  const QString unfinished = defaults_.string(kUnfinishedMove);
  // isSymLink also counts a link whose target is gone, which exists() would miss.
  const bool noted = QFileInfo::exists(moveNotePath()) || QFileInfo(moveNotePath()).isSymLink();
  // Returns at once when a move is running, or when neither a note nor the old mark is present.
  if (moving_ || (!noted && unfinished.isEmpty()))
    return;
  std::optional<Plan> plan = readNote();
  if (noted && !plan)
    platformLog(QStringLiteral("the note of an unfinished move of the log files is damaged"));
  // A note that an earlier version's mark stands for has none.
  const bool toDropbox = plan ? plan->toDropbox : unfinished == kToDropbox;
  // The move is ended without resuming when the Dropbox folder is gone, the note cannot be read,
  // or a plan that is not undoing already matches the sync flag. The old mark alone skips that
  // last test.
  if (!QFileInfo(dropboxAppFolderPath()).isDir() || (noted && !plan) ||
      (plan && !plan->undoing && toDropbox == isDropboxSyncActive())) {
    // Nothing to take up: the Dropbox folder is gone, or storage switched
    // and a kill kept the note from going.
    if (!QFileInfo(dropboxAppFolderPath()).isDir())
      platformLog(QStringLiteral("an unfinished move of the log files cannot go on: %1 is gone")
                      .arg(dropboxAppFolderPath()));
    endMove(std::nullopt);
    return;
  }
  platformLog(QStringLiteral("finishing the move of the log files the last quit cut short"));
  // A resumed plan keeps its names and failures; the old mark resumes with an empty Plan.
  if (toDropbox)
    moveToDropbox(plan.value_or(Plan{}));
  else
    moveBackToLocal(plan.value_or(Plan{}));
}

void DropboxManager::tellLeftovers(const QStringList& leftovers, const QString& whereComplete) {
  // Nothing is said when nothing was left behind.
  if (leftovers.isEmpty())
    return;
  platformLog(QStringLiteral("moved log files left these behind: %1")
                  .arg(leftovers.join(QStringLiteral(", "))));
  ask(dropboxAlert(
      QStringLiteral("Some log files were moved, but what is left at their old place could not be "
                     "removed."),
      QStringLiteral("The log files are complete in %1. What is left behind can be removed by "
                     "hand:\n%2")
          .arg(whereComplete, listed(leftovers)),
      {QStringLiteral("OK")}, Alert::Style::warning));
}

// Called after every move attempt, whether it succeeded or failed, so the logger and the log file
// manager refresh after the storage flag may have changed.
void DropboxManager::forceLogSystemToUpdate() {
  Logger::sharedLogger().updateLogFileDescriptors();
  LogFileManager::sharedInstance().update();
}

} // namespace kr
