/*
 * Keeps one process-wide table of the lock-file descriptors being renewed, with when each was last
 * touched; start, stop and a detached thread all share it. start records a descriptor with the
 * current time, and starts the thread only when none is running. The thread sleeps until the
 * earliest renewal is due, touches every descriptor whose interval has passed, and ends once the
 * table is empty. stop removes a descriptor and wakes the thread. setClock replaces the time
 * source that now() reads, and also wakes the thread.
 */
#include "platform/files/LockRenewal.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace kr {

namespace {

using TimePoint = std::chrono::steady_clock::time_point;

// Never taken down: the renewing thread may still wait when the program
// ends.
struct Renewals {
  std::mutex mutex;
  std::condition_variable wake;
  std::map<int, TimePoint> renewed; // the lock files held, and when each was renewed
  bool running = false;
  // A mutex of its own, because the thread calls now() while it holds `mutex`: if the clock were
  // guarded by `mutex`, those calls would lock it twice.
  std::mutex clockMutex;
  LockRenewal::Clock clock;
};

Renewals& renewals() {
  static auto* const shared = new Renewals;
  return *shared;
}

void renewWhileHeld() {
  ::pthread_setname_np(::pthread_self(), "lockRenewal");
  Renewals& shared = renewals();
  std::unique_lock lock(shared.mutex);
  while (!shared.renewed.empty()) {
    TimePoint due = TimePoint::max();
    for (const auto& [fd, at] : shared.renewed)
      due = std::min(due, at + LockRenewal::kInterval);
    if (const TimePoint now = LockRenewal::now(); due > now) {
      // For example, files renewed at 0 s and 3 s make the next renewal due at 5 s; at 4.6 s the
      // 0.4 s left is raised to a 1 s wait, and a clock set back never makes it wait longer than
      // kInterval.
      const auto wait = std::clamp<std::chrono::steady_clock::duration>(
          due - now, std::chrono::seconds(1), LockRenewal::kInterval);
      shared.wake.wait_for(lock, wait);
    }
    const TimePoint now = LockRenewal::now();
    for (auto& [fd, at] : shared.renewed) {
      if (now - at < LockRenewal::kInterval)
        continue;
      ::futimens(fd, nullptr);
      at = now;
    }
  }
  // Cleared under the same lock that saw the table empty, so a start() after this finds it false
  // and starts a new thread.
  shared.running = false;
}

} // namespace

void LockRenewal::start(int fd) {
  Renewals& shared = renewals();
  const TimePoint at = now();
  const std::lock_guard lock(shared.mutex);
  shared.renewed[fd] = at;
  if (!std::exchange(shared.running, true))
    std::thread(renewWhileHeld).detach();
}

void LockRenewal::stop(int fd) {
  Renewals& shared = renewals();
  const std::lock_guard lock(shared.mutex);
  shared.renewed.erase(fd);
  // The thread ends at once once none is held.
  shared.wake.notify_all();
}

void LockRenewal::setClock(Clock clock) {
  Renewals& shared = renewals();
  {
    const std::lock_guard lock(shared.clockMutex);
    shared.clock = std::move(clock);
  }
  const std::lock_guard lock(shared.mutex);
  // Notified under `mutex`: the thread holds it from working out its wait until wait_for releases
  // it, so the wake cannot fall between the two.
  shared.wake.notify_all();
}

std::chrono::steady_clock::time_point LockRenewal::now() {
  Renewals& shared = renewals();
  const std::lock_guard lock(shared.clockMutex);
  return shared.clock ? shared.clock() : std::chrono::steady_clock::now();
}

} // namespace kr
