#include "platform/files/FileLock.h"

#include "platform/QnLog.h"
#include "platform/files/LockHolder.h"
#include "platform/files/LockRenewal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace kr {

namespace {

// A writer holds the lock for milliseconds: tried again soon at first, then
// less often, for a lock held longer.
constexpr unsigned long kFirstRetryMilliseconds = 1;
constexpr unsigned long kRetryMilliseconds = 20;

void (*afterMaking)() = nullptr;
void (*whenBusy)() = nullptr;
int (*lockCall)(int, int) = ::flock;

QString errnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// A file system that cannot lock files at all (NFS without its lock
// service, some FUSE file systems) says so with these.
bool cannotLock(int code) { return code == ENOLCK || code == EOPNOTSUPP || code == ENOSYS; }

// A lock file that may not be made where it belongs: the write goes ahead
// without one.
bool mayNotMake(int code) { return code == EACCES || code == EPERM || code == EROFS; }

std::mutex stateMutex;
// The folders of lock files said on the console once.
std::set<QString> saidFolders;
// The lock files a writer of this process looks into or holds: one writer
// at a time, so that none takes another's for left behind, and none makes
// one again before the writer giving it back has removed it.
std::set<QByteArray> claimed;
// The lock files had without a lock, by how many writers.
std::map<QByteArray, int> hadWithoutLock;

// Says `what` (with "%1" for the folder) of the folder of the lock file
// `path`, once a run.
void sayOnce(const QString& path, const QString& what) {
  const QString folder = QFileInfo(path).absolutePath();
  {
    const std::lock_guard guard(stateMutex);
    if (!saidFolders.insert(folder).second)
      return;
  }
  platformLog(what.arg(folder));
}

void sayCannotLock(const QString& path, int code) {
  sayOnce(path,
          QStringLiteral("lock files: the file system of %1 cannot lock files (%2); a lock file "
                         "made there is the lock while it exists")
              .arg(QStringLiteral("%1"), errnoText(code)));
}

// Makes `folder` and the folders above it that are missing: 0, or why the
// first that could not be made was not.
int makeFolder(const QByteArray& folder) {
  if (::mkdir(folder.constData(), 0777) == 0 || errno == EEXIST)
    return 0;
  if (errno != ENOENT)
    return errno;
  const qsizetype slash = folder.lastIndexOf('/');
  if (slash <= 0)
    return ENOENT;
  if (const int code = makeFolder(folder.left(slash)))
    return code;
  return ::mkdir(folder.constData(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

bool writeHolder(int fd) {
  const QByteArray text = LockHolder::ownText();
  return ::ftruncate(fd, 0) == 0 &&
         ::pwrite(fd, text.constData(), size_t(text.size()), 0) == ssize_t(text.size());
}

// What the lock file open at `fd` says, and how it is; nothing when it
// cannot be read.
std::optional<QByteArray> readHolder(int fd, struct stat* info) {
  char text[512];
  const ssize_t n = ::pread(fd, text, sizeof text, 0);
  if (n < 0 || ::fstat(fd, info) != 0)
    return std::nullopt;
  return QByteArray(text, n);
}

qint64 ageOf(time_t modified) { return std::abs(qint64(std::time(nullptr) - modified)); }

// Whether a lock file that no one has locked was left behind: by the age of
// an empty one (its writer may be about to lock it), else by its writer.
bool isStale(const QByteArray& text, time_t modified) {
  if (text.isEmpty())
    return ageOf(modified) > FileLock::kEmptyStaleAge.count();
  const LockHolder holder = LockHolder::parse(text);
  return holder.pid == ::getpid() || (holder.isOfThisMachine() && holder.isGone(modified)) ||
         ageOf(modified) > FileLock::kStaleAge.count();
}

// Who holds the lock file at `path`, as its text names them: " (name,
// process 123)", or nothing when it names no one.
QString holderOf(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0)
    return {};
  struct stat info {};
  const std::optional<QByteArray> text =
      ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? readHolder(fd, &info) : std::nullopt;
  ::close(fd);
  return text ? LockHolder::parse(*text).described() : QString();
}

bool sameFile(int fd, const QByteArray& path) {
  struct stat mine {};
  struct stat there {};
  return ::fstat(fd, &mine) == 0 && ::lstat(path.constData(), &there) == 0 &&
         mine.st_ino == there.st_ino && mine.st_dev == there.st_dev;
}

// Never through a link, never waiting on a pipe; the kind is checked
// before a byte is read.
constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

} // namespace

void FileLock::setAfterMakingForTesting(void (*hook)()) { afterMaking = hook; }

void FileLock::setWhenBusyForTesting(void (*hook)()) { whenBusy = hook; }

void FileLock::setLockCallForTesting(int (*call)(int fd, int operation)) {
  lockCall = call ? call : ::flock;
}

void FileLock::setClockForTesting(std::function<std::chrono::steady_clock::time_point()> now) {
  LockRenewal::setClock(std::move(now));
}

bool FileLock::isHadWithoutLock(const QString& path) {
  const std::lock_guard guard(stateMutex);
  return hadWithoutLock.count(QFile::encodeName(path)) > 0;
}

bool FileLock::acquire(std::chrono::milliseconds wait, QString* why,
                       const std::function<bool()>& stop) {
  if (isHeld())
    return true;
  foundHeld_ = false;
  watched_ = {};
  companionWatched_ = {};
  const auto began = LockRenewal::now();
  unsigned long pause = kFirstRetryMilliseconds;
  for (;;) {
    switch (attempt(why)) {
    case Attempt::Taken:
      return true;
    case Attempt::Refused:
      return false;
    case Attempt::Busy:
    case Attempt::Gone:
      if (whenBusy)
        whenBusy();
      break;
    }
    if (LockRenewal::now() - began >= wait || (stop && stop())) {
      *why =
          QStringLiteral("is held by another running program") + holderOf(QFile::encodeName(path_));
      foundHeld_ = true;
      return false;
    }
    QThread::msleep(pause);
    pause = std::min(pause * 2, kRetryMilliseconds);
  }
}

// One try, while no other writer of this process looks into the lock file
// or holds it.
FileLock::Attempt FileLock::attempt(QString* why) {
  if (!claimed_) {
    const std::lock_guard guard(stateMutex);
    if (!claimed.insert(QFile::encodeName(path_)).second)
      return Attempt::Busy;
    claimed_ = true;
  }
  const Attempt result = tryOnce(why);
  if (fd_ < 0 && made_ < 0 && borrowed_ < 0)
    giveUpClaim();
  return result;
}

void FileLock::giveUpClaim() {
  if (!std::exchange(claimed_, false))
    return;
  const std::lock_guard guard(stateMutex);
  claimed.erase(QFile::encodeName(path_));
}

FileLock::Attempt FileLock::tryOnce(QString* why, bool again) {
  if (made_ >= 0)
    return lockMade(why);
  const QByteArray path = QFile::encodeName(path_);
  int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0644);
  if (fd < 0 && errno == ENOENT) {
    if (const int code = makeFolder(QFile::encodeName(QFileInfo(path_).absolutePath())))
      errno = code;
    else
      fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0644);
  }
  if (fd >= 0) {
    if (afterMaking)
      afterMaking();
    made_ = fd;
    return lockMade(why);
  }
  if (mayNotMake(errno))
    return withoutLock(errno);
  if (errno != EEXIST) {
    *why = QStringLiteral("cannot be made (%1)").arg(errnoText(errno));
    return Attempt::Refused;
  }
  // Something is there: only a regular file of this user is looked into.
  struct stat info {};
  if (::lstat(path.constData(), &info) != 0)
    return Attempt::Busy; // gone meanwhile: try again
  if (!S_ISREG(info.st_mode)) {
    *why = S_ISLNK(info.st_mode)    ? QStringLiteral("is a link, not a lock file")
           : S_ISDIR(info.st_mode)  ? QStringLiteral("is a folder, not a lock file")
           : S_ISFIFO(info.st_mode) ? QStringLiteral("is a pipe, not a lock file")
                                    : QStringLiteral("is a device or a socket, not a lock file");
    return Attempt::Refused;
  }
  if (info.st_uid != ::geteuid()) {
    *why = QStringLiteral("belongs to another user (user id %1)").arg(info.st_uid);
    return Attempt::Refused;
  }
  fd = ::open(path.constData(), O_RDWR | kFlags);
  // One this user may not write is read, and honoured while it is held.
  const bool readOnly = fd < 0 && mayNotMake(errno);
  if (readOnly)
    fd = ::open(path.constData(), O_RDONLY | kFlags);
  if (fd < 0) {
    if (errno == ENOENT)
      return Attempt::Busy;
    *why = QStringLiteral("cannot be opened (%1)").arg(errnoText(errno));
    return Attempt::Refused;
  }
  const Attempt attempt = readOnly ? takeReadOnly(fd, why) : takeOver(fd, why);
  // A lock file left behind where files cannot be locked is made again at
  // once.
  if (attempt == Attempt::Gone)
    return again ? Attempt::Busy : tryOnce(why, true);
  return attempt;
}

// The lock file this writer made: while another writer holds it to look
// into it, it is left to them and locked at the next try. The file is never
// removed unlocked: the one looking may have taken it.
FileLock::Attempt FileLock::lockMade(QString* why) {
  if (lockCall(made_, LOCK_EX | LOCK_NB) != 0) {
    const int code = errno;
    if (code == EWOULDBLOCK || code == EINTR)
      return Attempt::Busy;
    const int fd = std::exchange(made_, -1);
    // Where files cannot be locked, the file made exclusively is the lock.
    if (cannotLock(code)) {
      sayCannotLock(path_, code);
      byExistence_ = true;
      return hold(fd, why);
    }
    *why = QStringLiteral("cannot be locked (%1)").arg(errnoText(code));
    // Made by this try and empty: it goes, lest it be taken for a writer's.
    if (stillAtPath(fd))
      ::unlink(QFile::encodeName(path_).constData());
    ::close(fd);
    return Attempt::Refused;
  }
  const int fd = std::exchange(made_, -1);
  // Taken over as left behind and given back meanwhile: made again.
  if (!stillAtPath(fd)) {
    ::close(fd);
    return Attempt::Busy;
  }
  return hold(fd, why);
}

// `fd` is the lock file someone left: it is taken when no one holds it and
// it was left behind; the file is kept and rewritten, never removed and made
// again, so that no other writer can take it at the same moment (the flock
// decides).
FileLock::Attempt FileLock::takeOver(int fd, QString* why) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    ::close(fd);
    return Attempt::Busy;
  }
  // A running writer holds it, or it was given back (removed) since it was
  // opened.
  if (lockCall(fd, LOCK_EX | LOCK_NB) != 0) {
    if (cannotLock(errno))
      return removeLeftBehind(fd);
    ::close(fd);
    return Attempt::Busy;
  }
  const std::optional<QByteArray> text = readHolder(fd, &info);
  if (!text || !stillAtPath(fd) || !isStale(*text, info.st_mtime)) {
    ::close(fd);
    return Attempt::Busy;
  }
  return hold(fd, why);
}

// `fd`, open to read only, is a lock file of ours this user may not write.
// Held by another writer, it is waited for; no longer held, it goes where
// its folder lets it, to be made again, and is otherwise kept locked while
// the write goes ahead without a lock of its own.
FileLock::Attempt FileLock::takeReadOnly(int fd, QString* why) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    ::close(fd);
    return Attempt::Busy;
  }
  if (lockCall(fd, LOCK_EX | LOCK_NB) != 0) {
    const int code = errno;
    if (cannotLock(code))
      return removeLeftBehind(fd);
    ::close(fd);
    if (code == EWOULDBLOCK || code == EINTR)
      return Attempt::Busy;
    *why = QStringLiteral("cannot be locked (%1)").arg(errnoText(code));
    return Attempt::Refused;
  }
  if (!stillAtPath(fd)) {
    ::close(fd);
    return Attempt::Busy;
  }
  if (::unlink(QFile::encodeName(path_).constData()) == 0) {
    ::close(fd);
    return Attempt::Gone;
  }
  const int code = errno;
  const Attempt had = withoutLock(code);
  borrowed_ = fd;
  return had;
}

// `fd` is a lock file someone left where files cannot be locked: its
// existence is the lock, so it is removed once it was left behind, for the
// next try to make it again.
FileLock::Attempt FileLock::removeLeftBehind(int fd) {
  sayCannotLock(path_, errno);
  if (!isLeftBehind(fd, watched_)) {
    ::close(fd);
    return Attempt::Busy;
  }
  return removeWithCompanion(fd);
}

// Whether the lock file open at `fd`, which only its existence makes a
// lock, was left behind. `watch` keeps how another machine's was when this
// wait first saw it.
bool FileLock::isLeftBehind(int fd, Watch& watch) const {
  struct stat info {};
  const std::optional<QByteArray> text = readHolder(fd, &info);
  if (!text)
    return false;
  // Its writer may be about to write it.
  if (text->isEmpty())
    return ageOf(info.st_mtime) > kEmptyStaleAge.count();
  const LockHolder holder = LockHolder::parse(*text);
  if (holder.isOfThisMachine()) {
    // No other writer of this process looks into it meanwhile (see
    // attempt()): one naming this process was left.
    return holder.pid == ::getpid() || holder.isGone(info.st_mtime);
  }
  // Another machine's: its clock may differ from ours, so only how long it
  // stayed as it is tells, not its date.
  const auto now = LockRenewal::now();
  if (!watch.seen || watch.device != info.st_dev || watch.inode != info.st_ino ||
      watch.size != info.st_size || watch.modified.tv_sec != info.st_mtim.tv_sec ||
      watch.modified.tv_nsec != info.st_mtim.tv_nsec) {
    watch = {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, now};
    return false;
  }
  return now - watch.since >= kStaleAge;
}

// Removes the lock file open at `fd`, found left behind, when this writer
// is the one to do it: the one that makes its companion, in which it names
// itself. Whoever comes after finds the lock file gone, or another.
FileLock::Attempt FileLock::removeWithCompanion(int fd) {
  const QByteArray path = QFile::encodeName(path_);
  const QByteArray companion = path + ".removing";
  const int mine = ::open(companion.constData(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0644);
  if (mine < 0) {
    const int code = errno;
    ::close(fd);
    if (code == EEXIST)
      removeLeftCompanion(companion);
    return mayNotMake(code) ? withoutLock(code) : Attempt::Busy;
  }
  const bool named = writeHolder(mine);
  const bool removed = stillAtPath(fd) && ::unlink(path.constData()) == 0;
  if (named && sameFile(mine, companion))
    ::unlink(companion.constData());
  ::close(mine);
  ::close(fd);
  return removed ? Attempt::Gone : Attempt::Busy;
}

// A companion another remover holds for a moment, or one left behind by a
// remover that stopped: that goes, for the next try to make it again.
void FileLock::removeLeftCompanion(const QByteArray& companion) {
  const int fd = ::open(companion.constData(), O_RDONLY | kFlags);
  if (fd < 0)
    return;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
      isLeftBehind(fd, companionWatched_) && sameFile(fd, companion))
    ::unlink(companion.constData());
  ::close(fd);
}

// No lock file may be made, nor one left behind removed (`code` says why):
// the lock is had without one.
FileLock::Attempt FileLock::withoutLock(int code) {
  sayOnce(path_, QStringLiteral("lock files: none can be made in %1 (%2); files are written "
                                "without their lock, and two copies of the program may write "
                                "one at once")
                     .arg(QStringLiteral("%1"), errnoText(code)));
  unlocked_ = true;
  const std::lock_guard guard(stateMutex);
  ++hadWithoutLock[QFile::encodeName(path_)];
  return Attempt::Taken;
}

// `fd` is locked and named by the path (or, where files cannot be locked,
// made by this writer): it is ours once it names us.
FileLock::Attempt FileLock::hold(int fd, QString* why) {
  if (!writeHolder(fd)) {
    *why = QStringLiteral("cannot be written (%1)").arg(errnoText(errno));
    if (stillAtPath(fd))
      ::unlink(QFile::encodeName(path_).constData());
    ::close(fd);
    byExistence_ = false;
    return Attempt::Refused;
  }
  fd_ = fd;
  if (byExistence_)
    LockRenewal::start(fd_);
  return Attempt::Taken;
}

bool FileLock::stillAtPath(int fd) const { return sameFile(fd, QFile::encodeName(path_)); }

void FileLock::release() {
  // A lock file made and never locked is removed only if it can be locked
  // now: otherwise it may be another writer's already.
  if (made_ >= 0) {
    if (::flock(made_, LOCK_EX | LOCK_NB) == 0 && stillAtPath(made_))
      ::unlink(QFile::encodeName(path_).constData());
    ::close(std::exchange(made_, -1));
  }
  if (borrowed_ >= 0)
    ::close(std::exchange(borrowed_, -1));
  if (std::exchange(unlocked_, false)) {
    const std::lock_guard guard(stateMutex);
    const auto had = hadWithoutLock.find(QFile::encodeName(path_));
    if (had != hadWithoutLock.end() && --had->second == 0)
      hadWithoutLock.erase(had);
  }
  if (fd_ >= 0) {
    if (std::exchange(byExistence_, false))
      LockRenewal::stop(fd_);
    // Removed while locked, and only while the path is still our file.
    if (stillAtPath(fd_))
      ::unlink(QFile::encodeName(path_).constData());
    ::close(std::exchange(fd_, -1));
  }
  // Only now may another writer of this process make it again.
  giveUpClaim();
}

} // namespace kr
