#pragma once

#include <QByteArray>
#include <QString>

#include <ctime>
#include <optional>

namespace kr {

// What a lock file (see FileLock) says of the writer holding it, one line
// each: its process id, the program's name, its machine's host name and,
// where it could be learnt, when its process started (in clock ticks after
// the boot, as /proc/<pid>/stat has it). The first three lines are those
// every version of the program writes and reads; the fourth tells the
// holder from a later process that was given its id.
struct LockHolder {
  qint64 pid = 0; // none named (an empty or damaged file)
  QByteArray name;
  QByteArray host;
  std::optional<qint64> started;

  static LockHolder parse(const QByteArray& text);
  // What this process writes into a lock file it holds.
  static QByteArray ownText();

  // " (name, process 123)", or nothing when it names no one.
  QString described() const;
  // Whether it names a process of this machine: its host, or none.
  bool isOfThisMachine() const;
  // Whether the process it names, of this machine, no longer holds a lock
  // file last changed at `modified`: the file is older than the last boot,
  // the process is gone, or the id now belongs to a process started at
  // another time. Without its start, a process running with the id counts
  // as the holder.
  bool isGone(time_t modified) const;

  // When the machine last booted, in seconds since the epoch by the clock
  // as it is set now; none when the system does not say.
  static std::optional<time_t> bootTime();
  // When process `pid` started, in clock ticks after the boot; none when
  // the system does not say (it is gone, or hidden).
  static std::optional<qint64> startOf(qint64 pid);
};

} // namespace kr
