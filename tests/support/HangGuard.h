#pragma once

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kr::test {

// The hang guard (see TestEnvironment.h) as a duration.
constexpr std::chrono::milliseconds kHangGuard{kHangGuardMs};

// Watches a step that must end although what it must not wait for never
// does: should the step outlive a hang guard, `release` (run on the guard's
// own thread) frees what it waits on, so that it ends and the test fails.
class HangGuard {
public:
  explicit HangGuard(std::function<void()> release)
      : thread_([this, release = std::move(release)] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (changed_.wait_for(lock, kHangGuard, [this] { return ended_; }))
            return;
          fired_ = true;
          lock.unlock();
          release();
        }) {}
  ~HangGuard() { endedInTime(); }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

  // Called once the step is over: whether it ended without being released.
  bool endedInTime() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
      changed_.notify_all();
    }
    if (thread_.joinable())
      thread_.join();
    return !fired_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
  bool fired_ = false;
  std::thread thread_;
};

// Whether a thread of this process runs under `name` (as the kernel keeps
// it: its first 15 characters).
inline bool threadRuns(const QString& name) {
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
    if (comm.open(QIODevice::ReadOnly) &&
        QString::fromUtf8(comm.readAll().trimmed()) == name.left(15))
      return true;
  }
  return false;
}

} // namespace kr::test
