#pragma once

#include <chrono>
#include <functional>

namespace kr {

// Keeps the lock files that are held by their existence alone (see
// FileLock) fresh: while one is held, a thread of its own sets its time
// every kInterval, whatever its holder's thread does meanwhile (a day's
// write may hold it a minute), so that a writer on another machine, which
// cannot ask whether the holder still runs, sees it change. The thread
// exists only while such a lock is held, and sleeps at least a second
// between its turns.
class LockRenewal {
public:
  static constexpr std::chrono::seconds kInterval{5};

  // Renews the lock file open at `fd` from now on.
  static void start(int fd);
  // No longer, before `fd` is closed.
  static void stop(int fd);

  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // The time the renewals and the lock's waits go by: the steady clock, or
  // `clock` (none: the steady clock again). Setting it wakes the renewing
  // thread, which then renews what is due by it.
  static void setClock(Clock clock);
  static std::chrono::steady_clock::time_point now();
};

} // namespace kr
