// How DropboxManager moves one log file package between the local support
// folder and the Dropbox folder, keeping a complete copy at every moment.
#include "shell/DropboxManager.h"

#include "platform/QnLog.h"
#include "platform/files/FileLock.h"
#include "platform/files/FileOperations.h"
#include "platform/files/SupportPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kr {

namespace {

QString errorText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// Gives the folder copied to `to` the permission bits, owner (as far as the
// system lets this user) and times of the folder `info` describes: once its
// last entry is in, which would set its modification time again.
bool keepFolderStatus(const QString& to, const struct stat& info, QString* error) {
  const QByteArray path = QFile::encodeName(to);
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const timespec times[2] = {info.st_atim, info.st_mtim};
  if (fd >= 0 && FileOperations::keepModeAndOwner(fd, info) && ::futimens(fd, times) == 0) {
    (void)::fsync(fd);
    ::close(fd);
    return true;
  }
  *error = QStringLiteral("%1: %2").arg(to, errorText(errno));
  if (fd >= 0)
    ::close(fd);
  return false;
}

// Copies a log package: its folders and regular files, each with its mode,
// owner and times. Anything else in it (a pipe, a device, a link: what
// another computer's sync can bring) fails the copy, named, and is left
// where it is with the rest of the package. The folders are made for this
// user alone until they are whole. `within` names `from` inside the package.
bool copyRecursively(const QString& from, const QString& to, QString* error,
                     const QString& within = {}) {
  struct stat info {};
  if (::lstat(QFile::encodeName(from).constData(), &info) != 0) {
    *error = QStringLiteral("%1: %2").arg(from, errorText(errno));
    return false;
  }
  if (S_ISREG(info.st_mode))
    return FileOperations::copyRegularFile(from, to, error, true);
  if (!S_ISDIR(info.st_mode)) {
    *error = QStringLiteral("%1: %2").arg(
        from, within.isEmpty() ? QStringLiteral("not a regular file or folder")
                               : QStringLiteral("%1 is not a regular file or folder").arg(within));
    return false;
  }
  if (::access(QFile::encodeName(from).constData(), R_OK | X_OK) != 0) {
    *error = QStringLiteral("%1: %2").arg(from, errorText(errno));
    return false;
  }
  if (::mkdir(QFile::encodeName(to).constData(), 0700) != 0) {
    *error = QStringLiteral("cannot make %1: %2").arg(to, errorText(errno));
    return false;
  }
  QStringList entries = FileOperations::entryNames(from);
  entries.sort();
  for (const QString& entry : entries) {
    if (!copyRecursively(from + QLatin1Char('/') + entry, to + QLatin1Char('/') + entry, error,
                         within.isEmpty() ? entry : within + QLatin1Char('/') + entry))
      return false;
  }
  return keepFolderStatus(to, info, error);
}

// Whether two packages hold the same folders and the same files byte for
// byte (modes and times aside). Anything but folders and regular files
// differs, and is never read.
bool samePackages(const QString& a, const QString& b) {
  struct stat one {};
  struct stat two {};
  if (::lstat(QFile::encodeName(a).constData(), &one) != 0 ||
      ::lstat(QFile::encodeName(b).constData(), &two) != 0)
    return false;
  if (S_ISREG(one.st_mode) && S_ISREG(two.st_mode)) {
    if (one.st_size != two.st_size)
      return false;
    RegularFileReadOptions options;
    options.followLink = false;
    const std::optional<QByteArray> first = FileOperations::readRegularFile(a, nullptr, options);
    return first && first == FileOperations::readRegularFile(b, nullptr, options);
  }
  if (!S_ISDIR(one.st_mode) || !S_ISDIR(two.st_mode))
    return false;
  QStringList names = FileOperations::entryNames(a);
  QStringList others = FileOperations::entryNames(b);
  names.sort();
  others.sort();
  if (names != others)
    return false;
  for (const QString& name : names) {
    if (!samePackages(a + QLatin1Char('/') + name, b + QLatin1Char('/') + name))
      return false;
  }
  return true;
}

bool existsAt(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// A hidden name beside `path` that no reader of a log folder takes for a log.
QString hiddenBeside(const QString& path, const QString& folder, const char* what) {
  return folder + QStringLiteral("/.") + QFileInfo(path).fileName() + QLatin1Char('.') +
         QLatin1String(what) + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128);
}

// The end of an error, after the paths it names: what an alert says.
QString shortReason(const QString& error) { return error.section(QStringLiteral(": "), -1); }

// How long a move waits for a day that another writer holds.
constexpr auto kDayLockWait = std::chrono::seconds(10);

} // namespace

void DropboxManager::removeHiddenLeftovers(const FileMoves& moves, const QString& folder) {
  static const QRegularExpression hidden(QStringLiteral("^\\..+\\.(copy|moved)\\.[0-9a-f]{32}$"));
  for (const QString& name : FileOperations::entryNames(folder, QStringLiteral("."))) {
    if (!hidden.match(name).hasMatch())
      continue;
    const QString path = folder + QLatin1Char('/') + name;
    platformLog(
        QStringLiteral("removing what an unfinished move of the log files left: %1").arg(path));
    moves.remove(path);
  }
}

DropboxManager::FileMoves DropboxManager::standardFileMoves() {
  FileMoves moves;
  moves.sameFileSystem = [](const QString& from, const QString& toFolder) {
    struct stat source {};
    struct stat destination {};
    if (::lstat(QFile::encodeName(from).constData(), &source) != 0 ||
        ::stat(QFile::encodeName(toFolder).constData(), &destination) != 0)
      return true; // the rename reports the failure
    return source.st_dev == destination.st_dev;
  };
  moves.copy = [](const QString& from, const QString& to, QString* error) {
    return copyRecursively(from, to, error);
  };
  moves.rename = [](const QString& from, const QString& to, QString* error) {
    return FileOperations::renameNoReplace(from, to, error);
  };
  moves.remove = [](const QString& path) { return FileOperations::removePath(path); };
  return moves;
}

DropboxManager::MoveOutcome DropboxManager::moveOne(const FileMoves& moves, const QString& from,
                                                    const QString& to,
                                                    const std::atomic_bool& stop) {
  MoveOutcome outcome;
  // Under the locks of both names, so that no writer of the day (this
  // program or another copy of it) writes into it meanwhile; every move
  // takes them in the same order. A quit stops the wait.
  QStringList lockFiles{SupportPaths::packageLockFile(from), SupportPaths::packageLockFile(to)};
  lockFiles.sort();
  lockFiles.removeDuplicates();
  std::vector<std::unique_ptr<FileLock>> locks;
  for (const QString& lockFile : lockFiles) {
    locks.push_back(std::make_unique<FileLock>(lockFile));
    QString why;
    if (!locks.back()->acquire(kDayLockWait, &why, [&stop] { return bool(stop); })) {
      outcome.reason = QStringLiteral("its lock file %1").arg(why);
      outcome.error =
          QStringLiteral("%1 was not moved: its lock file %2 %3").arg(from, lockFile, why);
      return outcome;
    }
  }
  const bool atDestination = existsAt(to);
  if (!existsAt(from)) {
    // Moved already, by a move this one takes up.
    outcome.kind = atDestination ? MoveOutcome::Kind::Moved : MoveOutcome::Kind::Gone;
    return outcome;
  }
  const QString toFolder = QFileInfo(to).absolutePath();
  if (atDestination) {
    // The same day on both sides: the copy at the destination stands for both.
    if (!samePackages(from, to)) {
      outcome.differs = true;
      outcome.error = QStringLiteral("%1 exists already and differs from %2").arg(to, from);
      return outcome;
    }
  } else if (moves.sameFileSystem(from, toFolder)) {
    if (moves.rename(from, to, &outcome.error))
      outcome.kind = MoveOutcome::Kind::Moved;
    outcome.reason = shortReason(outcome.error);
    return outcome;
  } else {
    // Across file systems: a hidden copy beside the destination, renamed in;
    // until then the source is untouched, and a failure removes the copy.
    const QString hidden = hiddenBeside(to, toFolder, "copy");
    if (!moves.copy(from, hidden, &outcome.error) || !moves.rename(hidden, to, &outcome.error)) {
      moves.remove(hidden);
      outcome.reason = shortReason(outcome.error);
      return outcome;
    }
  }
  // The copy is complete and in place: from here it is never removed. The
  // source leaves its name first, so that what a failed removal leaves is
  // never taken for a log, then goes.
  const QString aside = hiddenBeside(from, QFileInfo(from).absolutePath(), "moved");
  QString reason;
  if (!moves.rename(from, aside, &reason)) {
    outcome.kind = MoveOutcome::Kind::CopiedSourceKept;
    outcome.leftover = from;
    outcome.error = QStringLiteral("%1 was copied but cannot be removed: %2").arg(from, reason);
    outcome.reason = QStringLiteral("it cannot leave its folder (%1)").arg(shortReason(reason));
    return outcome;
  }
  outcome.kind = MoveOutcome::Kind::Moved;
  if (!moves.remove(aside)) {
    outcome.leftover = aside;
    outcome.error = QStringLiteral("%1 was moved, but what is left of it at %2 cannot be removed")
                        .arg(from, aside);
  }
  return outcome;
}

} // namespace kr
