#pragma once

#include "platform/services/AskedAbout.h"
#include "preferences/SyncPane.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kr {

class TaskThread;
class UserDefaults;

// Moves this computer's log files between the application's support folder
// and a "Korvane-R" folder inside the user's Dropbox folder, so that several
// computers log side by side, and points the log writer at the new place.
class DropboxManager {
public:
  // How a log file package moves; replaceable in tests.
  struct FileMoves {
    // Whether a plain rename can move `from` into the folder `toFolder`.
    std::function<bool(const QString& from, const QString& toFolder)> sameFileSystem;
    // Copies a file or a whole package to a path that does not exist yet.
    std::function<bool(const QString& from, const QString& to, QString* error)> copy;
    // Renames without replacing anything.
    std::function<bool(const QString& from, const QString& to, QString* error)> rename;
    // Removes a file or a whole package; false when something is left.
    std::function<bool(const QString& path)> remove;
    // Called before each other step of a move that changes the disk (its
    // note written or removed, the storage switched); none in the program.
    // Tests stop a move there, as at the calls above.
    std::function<void()> step;
  };

  explicit DropboxManager(UserDefaults& defaults);
  ~DropboxManager();
  static DropboxManager& sharedInstance();

  // The "dropboxSync" setting.
  bool isDropboxSyncActive() const;
  // Moves this computer's system logs and the user logs into Dropbox, all
  // or nothing: true when every one moved and storage is now in Dropbox.
  // When any cannot, those that moved come back, storage stays local, and
  // the alert names the days and why. A day whose copies on both sides are
  // the same byte for byte counts as moved; a file copied across file
  // systems whose original cannot be removed too, and the user is told what
  // is left behind.
  bool configureForDropbox();
  // Moves this computer's system logs back, all or nothing, as above: true
  // when every one came back and storage is local again. A day whose
  // original cannot leave the Dropbox folder fails the move, so that no day
  // is left in two places.
  bool revertToLocal();
  // Whether log files are being moved now (the window goes on meanwhile).
  bool isMoving() const { return moving_; }
  // Finishes a move that a quit or a kill cut short, from its note on disk
  // (see moveNotePath()): what it left half-copied goes, and the move runs
  // again over every file it was taking, or its undoing goes on when a file
  // had failed it, so that each day ends in the folder in use.
  void finishUnfinishedMove();
  // The note of a move under way, written before its first file moves:
  // which way it goes, the files it takes and whether it is being undone.
  static QString moveNotePath();
  // Asks the user where the Dropbox folder is; none when cancelled, or when
  // `about` no longer holds by the answer.
  std::optional<QString>
  autolocateNonStandardDropboxFolderLocationOrAskUser(const AskedAbout& about = {});

  // The Dropbox folder of a confined build, which may reach only the folders
  // the user chose (start-up and quit ask for it only while
  // SandboxHelper::isSandboxOn(), which this build never is). With
  // "dropboxSync" on, starts using the folder stored under
  // "dropboxFolderBookmark"; where none is stored, or it is gone, the user is
  // asked where it is, and that folder is stored and used.
  void obtainAccessToDropboxFolder();
  void relinquishAccessToDropboxFolder();
  // Asks for the Dropbox folder in a folder panel starting in the home folder
  // and stores its bookmark; whether one was chosen.
  bool locateDropboxFolderAndSaveSecurityScopedURL();

  QString getLocalSystemLogsFolderPath() const;
  QString getLocalUserLogsFolderPath() const;
  // None: the log writer finds the Dropbox logs through "dropboxLocation".
  std::optional<QString> getDropboxSystemLogsFolderPath() const { return std::nullopt; }
  // The edition's folder ("Korvane-R") inside the Dropbox folder the settings name.
  QString dropboxAppFolderPath() const;
  // Whether a file of a log folder was written by this computer.
  static bool isThisComputersLogFile(const QString& fileName, const QString& machine);

  void setFileMoves(FileMoves moves) { moves_ = std::move(moves); }
  static FileMoves standardFileMoves();

private:
  // A move of the log files, as its note holds it: which way, the names it
  // takes from each folder, and, once a file failed it, why and that what
  // moved is going back.
  struct Plan {
    bool toDropbox = true;
    bool undoing = false;
    QStringList system;
    QStringList user;
    QStringList failures; // "name: reason"
    QByteArray encoded() const;
    static std::optional<Plan> decoded(const QByteArray& bytes);
  };
  // One folder's part of a move.
  struct Transfer {
    QString from;
    QString to;
    QStringList names;
    QString toLabel; // the destination, as the alerts name it
  };
  // One package's move, under the locks of both its names. A complete copy
  // exists at every moment: at the source until the destination is whole,
  // there from then on.
  struct MoveOutcome {
    enum class Kind {
      NotMoved,         // the source is as it was, nothing of it at the destination
      Moved,            // the destination is whole, the source's name free
      CopiedSourceKept, // both whole and the same: the source could not leave its name
      Gone,             // at neither name
    };
    Kind kind = Kind::NotMoved;
    QString error;        // for the console
    QString reason;       // for an alert, short
    QString leftover;     // what remains of the source, when it could not be removed
    bool differs = false; // a different package stands at the destination
  };
  static MoveOutcome moveOne(const FileMoves& moves, const QString& from, const QString& to,
                             const std::atomic_bool& stop);
  // What a move cut short leaves under a hidden name: an unfinished copy
  // beside its destination, or a source whose copy is whole already.
  static void removeHiddenLeftovers(const FileMoves& moves, const QString& folder);
  // What a whole move did.
  struct MoveResult {
    bool cutShort = false;
    qsizetype moved = 0;
    QStringList failed;      // "name: reason"; none when every file moved
    bool differs = false;    // a day failed as a different copy stands where it goes
    QStringList keptSources; // whole sources left at their names, once they moved
    QStringList leftovers;   // what could not be removed, of a copy not in use
    QStringList stranded;    // moved, could not go back: where they are
  };
  // Moves every name of `transfers`; once one fails, puts back what moved,
  // after noting so. Stops before the next package once `stop` is set.
  static MoveResult transferAll(const FileMoves& moves, const std::vector<Transfer>& transfers,
                                Plan plan, const std::atomic_bool& stop);
  static bool writeNote(const FileMoves& moves, const Plan& plan, QString* error);
  static std::optional<Plan> readNote();
  static void removeNote(const FileMoves& moves);
  // A move of the log files: off the window's thread, which goes on drawing
  // and answering a quit meanwhile. False when a quit cut it short: the work
  // is let go (it stops after the package it is moving) and the move is left
  // marked as unfinished for the next start.
  using Moving = std::function<void(const FileMoves& moves, const std::atomic_bool& stop)>;
  bool runAwayFromTheWindow(const Moving& work);
  // The two moves once the user has agreed, or as a note gives them.
  bool moveToDropbox(Plan plan);
  bool moveBackToLocal(Plan plan);
  // The folders of `plan`'s move and the names each takes: those noted and
  // those there now.
  std::vector<Transfer> transfersOf(Plan& plan) const;
  // Notes the move on disk, then runs it; none when it could not be noted
  // (the user is told) or a quit cut it short.
  std::shared_ptr<MoveResult> runMove(const Plan& plan, const std::vector<Transfer>& transfers);
  // Ends a move on disk: storage switched (or not), the mark and the note gone.
  void endMove(std::optional<bool> inDropbox);
  // The days that failed a move and why, what the user can do, and what
  // could not go back to `movedTo`, for an alert.
  static QString whatFailed(const MoveResult& result, const QString& movedTo);
  // Lines for an alert: at most `most` of them, then how many more (the
  // console names them all).
  static constexpr qsizetype kNamedInAlert = 20;
  static QString listed(const QStringList& lines, qsizetype most = kNamedInAlert);
  // Tells the user what moved files left behind, when anything did.
  void tellLeftovers(const QStringList& leftovers, const QString& whereComplete);
  // The Dropbox folder from the settings, or as the user points to it.
  std::optional<QString> dropboxFolder(const AskedAbout& about);
  // Where the logs are kept and whether they are moving, for the questions
  // before a move: the move the answer starts goes on only while these are
  // as they were when it was asked (storage switched meanwhile, or a move
  // under way, and it would move the logs the wrong way or twice).
  AskedAbout askingAboutStorage() const;
  void forceLogSystemToUpdate();
  QString machine() const;

  UserDefaults& defaults_;
  // The Dropbox folder in use through its bookmark, if any.
  std::optional<QUrl> accessedDropboxFolder_;
  FileMoves moves_;
  std::unique_ptr<TaskThread> mover_;
  bool moving_ = false;
};

// The Sync pane's switch, on the shared manager.
class DropboxSyncService final : public DropboxSyncAPI {
public:
  bool isDropboxSyncActive() const override {
    return DropboxManager::sharedInstance().isDropboxSyncActive();
  }
  void configureForDropbox() override { DropboxManager::sharedInstance().configureForDropbox(); }
  void revertToLocal() override { DropboxManager::sharedInstance().revertToLocal(); }
};

} // namespace kr
