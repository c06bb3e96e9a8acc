#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kr::test {

// Keeps a step of the product waiting for good within a test, as a lock
// another program holds or a disk that does not answer would: a thread that
// calls wait() (from a seam of the product's, on its own thread) stays there
// until release(). A step that must not wait for it still ends, under the
// hang guard, and the test checks that it ended while the thread was held.
// Lest a product that does wait hang the test, a held thread goes on by
// itself after kGiveUpMs, far above the hang guard, and gaveUp() says so.
class Hold {
public:
  static constexpr int kGiveUpMs = 120000;

  Hold() = default;
  // Lets the held threads go, and waits until they have left wait().
  ~Hold() {
    std::unique_lock<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return inside_ == 0; });
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

  // On the thread to be held.
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++inside_;
    ++reached_;
    changed_.notify_all();
    if (!changed_.wait_for(lock, std::chrono::milliseconds(kGiveUpMs),
                           [this] { return released_; }))
      gaveUp_ = true;
    --inside_;
    changed_.notify_all();
  }
  // Whether a thread has come to wait() or reach() by now, waiting for one
  // at most `ms`.
  bool reached(int ms = 0) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return reached_ > 0; });
  }
  // Whether a thread is held now.
  bool holding() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return inside_ > 0 && !released_;
  }
  bool gaveUp() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return gaveUp_;
  }
  void release() {
    const std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

  // For a seam whose hook is a plain function. arm() makes the Hold that
  // the hook's reach() holds threads at, until disarm(); a thread held keeps
  // it alive, so that the test may end while it is let go. The thread that
  // armed it (the test's, which is the window's) is never held there, which
  // would hang the test: it is only counted, in reachedByArmer(), so that a
  // step the test expects on another thread is told apart.
  static std::shared_ptr<Hold> arm() {
    auto hold = std::make_shared<Hold>();
    hold->armer_ = std::this_thread::get_id();
    const std::lock_guard<std::mutex> lock(slotMutex());
    slot() = hold;
    return hold;
  }
  static void disarm() {
    std::shared_ptr<Hold> hold;
    {
      const std::lock_guard<std::mutex> lock(slotMutex());
      hold.swap(slot());
    }
    if (hold)
      hold->release();
  }
  static void reach() {
    std::shared_ptr<Hold> hold;
    {
      const std::lock_guard<std::mutex> lock(slotMutex());
      hold = slot();
    }
    if (!hold)
      return;
    if (std::this_thread::get_id() != hold->armer_) {
      hold->wait();
      return;
    }
    const std::lock_guard<std::mutex> lock(hold->mutex_);
    ++hold->reached_;
    ++hold->reachedByArmer_;
    hold->changed_.notify_all();
  }
  int reachedByArmer() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return reachedByArmer_;
  }

private:
  static std::mutex& slotMutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::shared_ptr<Hold>& slot() {
    static std::shared_ptr<Hold> armed;
    return armed;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int inside_ = 0;
  int reached_ = 0;
  int reachedByArmer_ = 0;
  bool released_ = false;
  bool gaveUp_ = false;
  std::thread::id armer_;
};

// While alive, an armed Hold (above) for the threads that reach a seam whose
// hook is a plain function of one argument: those for which `matches` holds.
//   HoldAtSeam<const QByteArray&> read(&FileOperations::setReadHookForTesting,
//                                      [](const QByteArray& path) { ... });
template <typename Arg> class HoldAtSeam {
public:
  using Hook = void (*)(Arg);
  using Install = void (*)(Hook);
  HoldAtSeam(Install install, std::function<bool(Arg)> matches)
      : hold(Hold::arm()), install_(install) {
    matches_() = std::move(matches);
    install_(&reached);
  }
  ~HoldAtSeam() {
    install_(nullptr);
    Hold::disarm();
  }
  HoldAtSeam(const HoldAtSeam&) = delete;
  HoldAtSeam& operator=(const HoldAtSeam&) = delete;
  const std::shared_ptr<Hold> hold;

private:
  static std::function<bool(Arg)>& matches_() {
    static std::function<bool(Arg)> matches;
    return matches;
  }
  static void reached(Arg arg) {
    if (matches_()(arg))
      Hold::reach();
  }
  Install install_;
};

} // namespace kr::test
