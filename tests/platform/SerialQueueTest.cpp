/*
 * Checks three background runners: a SerialQueue that runs its tasks one at a time in order on a
 * named thread, an OrderedWorker that also runs queued work in order, and a DetachedJob that hands
 * a result back to a receiver's thread. Each test queues work, then waits on an event-loop poll
 * with the shared hang limit so a stuck runner fails the test instead of blocking it. Blocking
 * tasks are released by atomics, a promise or a Hold, so each test can check a runner while its
 * task is still busy.
 */
#include "platform/SerialQueue.h"
#include "platform/DetachedJob.h"
#include "platform/OrderedWorker.h"
#include "support/HangGuard.h"
#include "support/Hold.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

namespace {

// Linux thread names are at most 15 characters plus the terminating NUL, so a 16-byte buffer holds
// any name the system reports.
QString currentThreadName() {
  // Zero-filled so the result is still an empty string if the lookup fails.
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return QString::fromLatin1(name);
}

} // namespace

TEST(SerialQueueTest, RunsTasksInOrderOneAtATimeOnItsOwnNamedThread) {
  kr::SerialQueue queue(QStringLiteral("oneUpdateAtATimeDispatcherQueue"));
  std::mutex mutex;
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> onQueueThread{true};
  for (int i = 0; i < 20; ++i) {
    queue.async([&, i] {
      // fetch_add returns the count from before the increment, so a nonzero value means another
      // task was still inside its body.
      if (running.fetch_add(1) != 0)
        overlapped = true;
      // The queue's label is cut to 15 characters because the thread name is truncated:
      // "oneUpdateAtATimeDispatcherQueue" has 31 characters and shows up as only its first 15.
      onQueueThread =
          onQueueThread && queue.isCurrentThread() && currentThreadName() == queue.label().left(15);
      {
        const std::lock_guard<std::mutex> lock(mutex);
        order.push_back(i);
      }
      running.fetch_sub(1);
    });
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return order.size() == 20;
      },
      kr::test::kHangGuardMs));
  std::vector<int> expected(20);
  for (int i = 0; i < 20; ++i)
    expected[std::size_t(i)] = i;
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(overlapped);
  EXPECT_TRUE(onQueueThread);
  // The test's own thread is not the queue's thread, so this should be false once all tasks are
  // done.
  EXPECT_FALSE(queue.isCurrentThread());
}

// The busy task here never ends until the test lets it go.
TEST(SerialQueueTest, StopWaitsForABusyTaskNoLongerThanItsLimit) {
  kr::SerialQueue idle(QStringLiteral("idle"));
  // A queue with no work stops at once and reports success.
  EXPECT_TRUE(idle.stop(std::chrono::milliseconds(1000)));

  auto queue = std::make_unique<kr::SerialQueue>(QStringLiteral("busy"));
  kr::test::Hold held;
  std::atomic<bool> finished{false};
  queue->async([&] {
    held.wait();
    finished = true;
  });
  ASSERT_TRUE(held.reached(kr::test::kHangGuardMs));
  {
    kr::test::HangGuard guard([&] { held.release(); });
    // The task is blocked at the Hold, so a 20 ms limit runs out and stop reports false.
    EXPECT_FALSE(queue->stop(std::chrono::milliseconds(20)));
    queue.reset(); // no second wait
    EXPECT_TRUE(guard.endedInTime()) << "the stop waited for the task";
  }
  // Still false after the queue is gone, so destroying the queue did not wait for the blocked task
  // either.
  EXPECT_FALSE(finished);
  held.release();
  EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, kr::test::kHangGuardMs));
}

// A worker waiting for its next job holds no thread: the first task starts one,
// it ends once the queue is empty, and the next task starts another under the
// same name. Destroying an ordered worker still runs what was queued.
TEST(SerialQueueTest, AThreadLivesOnlyWhileThereIsWork) {
  kr::SerialQueue queue(QStringLiteral("calendar files"));
  EXPECT_FALSE(queue.hasThread());
  std::atomic<bool> release{false};
  std::atomic<int> done{0};
  queue.async([&] {
    while (!release)
      QThread::yieldCurrentThread();
    ++done;
  });
  queue.async([&] { ++done; });
  // The first task is still spinning, so the thread started for it is still alive.
  EXPECT_TRUE(queue.hasThread());
  release = true;
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return done == 2 && !queue.hasThread(); }, kr::test::kHangGuardMs));
  QString name;
  queue.async([&] {
    name = currentThreadName();
    ++done;
  });
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return done == 3 && !queue.hasThread(); }, kr::test::kHangGuardMs));
  // "calendar files" has 14 characters, so the new thread's name matches the label exactly, with
  // no cutting.
  EXPECT_EQ(name, QStringLiteral("calendar files"));

  std::vector<int> ran;
  std::atomic<bool> go{false};
  {
    kr::OrderedWorker worker("settingsWriter");
    EXPECT_FALSE(worker.hasThread());
    worker.async([&] { ran.push_back(1); });
    // ran is not atomic, so it is read only after drain, once the task has run.
    worker.drain();
    EXPECT_EQ(ran, std::vector<int>{1});
    EXPECT_FALSE(worker.hasThread()) << "drained means its thread has ended";
    worker.async([&] {
      while (!go)
        QThread::yieldCurrentThread();
      ran.push_back(2);
    });
    worker.async([&] { ran.push_back(3); });
    go = true;
  } // the queued tasks run before the worker goes
  // Tasks 2 and 3 ran in queue order during the worker's destruction, even though task 2 was still
  // spinning when the scope ended.
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(DetachedJobTest, HandsBackOnTheReceiversThreadOnlyWhileHeld) {
  QObject receiver;
  const QThread* receiverThread = QThread::currentThread();
  // The three cases are: release nothing, release before handBack runs, or release after handBack
  // but before the posted delivery.
  auto runJob = [&](bool releaseBeforeHandBack, bool releaseBeforeDelivery) {
    std::promise<void> go;
    std::shared_future<void> goSignal = go.get_future().share();
    std::promise<bool> handedBack;
    std::future<bool> handedBackResult = handedBack.get_future();
    std::atomic<bool> deliveredOnReceiverThread{false};
    std::atomic<int> deliveries{0};
    auto job = kr::DetachedJob::start(&receiver, "detachedTest", [&](kr::DetachedJob& self) {
      goSignal.wait();
      handedBack.set_value(self.handBack([&] {
        deliveredOnReceiverThread = QThread::currentThread() == receiverThread;
        ++deliveries;
      }));
    });
    if (releaseBeforeHandBack)
      job->release();
    EXPECT_EQ(job->wanted(), !releaseBeforeHandBack);
    EXPECT_EQ(job->releasedFlag()->load(), releaseBeforeHandBack);
    go.set_value();
    // handBack reports true only while the job is still wanted, that is, when it was not released
    // beforehand.
    EXPECT_EQ(handedBackResult.get(), !releaseBeforeHandBack);
    if (releaseBeforeDelivery)
      job->release();
    // Delivery needs this thread's posted events to be processed. In case 3 the block is still
    // dropped here, because the job was released after it was handed back.
    QCoreApplication::sendPostedEvents();
    return std::pair<int, bool>(deliveries.load(), deliveredOnReceiverThread.load());
  };
  EXPECT_EQ(runJob(false, false), std::make_pair(1, true));
  EXPECT_EQ(runJob(true, false), std::make_pair(0, false));
  EXPECT_EQ(runJob(false, true), std::make_pair(0, false));
}
