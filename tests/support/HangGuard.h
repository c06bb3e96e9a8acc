#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kr::test {

// How long a test waits for a step before it calls the step hung: far above
// any honest time of a step under test, in the sanitizer build beside a busy
// machine too, and never scaled. No test bounds a step by less.
constexpr std::chrono::milliseconds kHangGuard{60000};
constexpr int kHangGuardMs = int(kHangGuard.count());

// Stands in for what waits for good (a lock never given back, a disk that
// never answers): whatever reaches it waits until the test opens it.
class Gate {
public:
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++reached_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  // Whether something reached the gate, waiting for it at most a hang guard.
  bool reached() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kHangGuard, [this] { return reached_ > 0; });
  }
  void open() {
    const std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int reached_ = 0;
  bool open_ = false;
};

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
