#pragma once

#include <QString>

#include <chrono>
#include <ctime>
#include <functional>
#include <sys/types.h>

namespace kr {

// A lock file that every writer of one file holds while it writes it, kept
// the way Qt's lock files are (made exclusively, holding "pid\nname\nhost\n"
// and the start of its process, see LockHolder, and locked with flock while
// held), so that any other writer of the file, in this program or another,
// waits for ours and we for its. The settings file has one beside it; the
// packages of the logs and the pads have theirs in the support folder (see
// SupportPaths::packageLockFile()). Within this program, one writer at a
// time looks into a lock file, and a lock given back is forgotten only once
// its file is gone.
//
// Nothing here ever blocks: the path is opened without following a link and
// without waiting, and only a regular file of this user is taken. A lock is
// held only once it is locked with flock and the path still names the file
// locked; a lock file is removed only by the writer holding it. A lock left
// by a process of this user that is gone (or older than any write takes) is
// taken over by locking it; an empty one only once it is older than any
// writer takes to lock the file it made. A pipe, a folder, a link, another
// user's file or one that cannot be opened is never touched, and said to be
// in the way. A lock file of ours that may be read but not written (in a
// folder this user cannot write) is honoured while its holder holds it. A
// missing folder of the lock file is made.
//
// On a file system that cannot lock files (flock fails with ENOLCK,
// EOPNOTSUPP or ENOSYS) the lock file made exclusively is the lock while it
// exists, as Qt's lock files are, and its holder sets its time every few
// seconds (see LockRenewal). It is left behind once the process it names is
// gone from this machine, another process has that process's id, or it
// dates from before the machine's last boot; another machine's, once it
// stayed unchanged for kStaleAge while a writer waited for it. Of the
// writers that find one left behind, only the one that makes its companion
// "<lock file>.removing" removes it. Where the lock file or its folder may
// not be made (EACCES, EPERM, EROFS), nor one left behind removed, the lock
// is had without a file: the write goes ahead unlocked. Either is said on
// the console once a run for each folder of lock files.
class FileLock {
public:
  explicit FileLock(QString path) : path_(std::move(path)) {}
  ~FileLock() { release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Tries for at most `wait` while another writer holds it, and no longer
  // once `stop` (asked between tries) says so; false with the reason (to
  // follow the lock file's name) when it cannot be had. A wait of zero
  // tries once.
  bool acquire(std::chrono::milliseconds wait, QString* why,
               const std::function<bool()>& stop = {});
  void release();
  bool isHeld() const { return fd_ >= 0 || unlocked_; }
  // Had without a lock file, as none may be made where it belongs: another
  // writer of the file may be at it. What is only put right under the lock
  // (another writer's leftovers) is left alone then.
  bool isWithoutLock() const { return unlocked_; }
  // Whether a writer of this process has the lock file at `path` without
  // a lock now (see isWithoutLock()).
  static bool isHadWithoutLock(const QString& path);
  // The last acquire() gave up as another writer held the lock (rather than
  // for something in the way).
  bool foundHeld() const { return foundHeld_; }
  QString path() const { return path_; }

  // A lock file no one has locked, older than this, was left behind by a
  // writer that never finished (a writer that runs keeps it locked); so was
  // another machine's that stayed unchanged this long, where files cannot
  // be locked (its writer renews it meanwhile).
  static constexpr std::chrono::seconds kStaleAge{30};
  // A writer locks the lock file it made within milliseconds: one still
  // empty after this long was left by a writer that stopped in between.
  static constexpr std::chrono::seconds kEmptyStaleAge{5};

  // Called between making a new lock file and locking it, the moment in
  // which another writer may find it empty. Tests only.
  static void setAfterMakingForTesting(void (*hook)());
  // Called each time a try finds the lock held by another writer. Tests only.
  static void setWhenBusyForTesting(void (*hook)());
  // Called instead of flock(2), or flock again for none. Tests only.
  static void setLockCallForTesting(int (*call)(int fd, int operation));
  // The time waits and renewals go by (see LockRenewal::setClock()). Tests
  // only.
  static void setClockForTesting(std::function<std::chrono::steady_clock::time_point()> now);

private:
  // Gone: a lock file left behind was removed, to be made again.
  enum class Attempt { Taken, Busy, Refused, Gone };
  // How a lock file seen while waiting was (another machine's, watched).
  struct Watch {
    bool seen = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    std::chrono::steady_clock::time_point since;
  };
  Attempt attempt(QString* why);
  Attempt tryOnce(QString* why, bool again = false);
  Attempt lockMade(QString* why);
  Attempt takeOver(int fd, QString* why);
  Attempt takeReadOnly(int fd, QString* why);
  Attempt removeLeftBehind(int fd);
  Attempt removeWithCompanion(int fd);
  void removeLeftCompanion(const QByteArray& companion);
  bool isLeftBehind(int fd, Watch& watch) const;
  Attempt withoutLock(int code);
  Attempt hold(int fd, QString* why);
  bool stillAtPath(int fd) const;
  void giveUpClaim();

  QString path_;
  int fd_ = -1;
  // The lock file this writer made and could not lock yet, as another
  // writer was looking into it: locked at the next try.
  int made_ = -1;
  // Held as the file made exclusively, where files cannot be locked.
  bool byExistence_ = false;
  // Had without a lock file (see isWithoutLock()).
  bool unlocked_ = false;
  // A lock file of ours this user cannot write, locked with flock while it
  // is had without a lock of its own.
  int borrowed_ = -1;
  // The one writer of this process looking into the lock file, or holding
  // it.
  bool claimed_ = false;
  bool foundHeld_ = false;
  Watch watched_;
  Watch companionWatched_;
};

} // namespace kr
