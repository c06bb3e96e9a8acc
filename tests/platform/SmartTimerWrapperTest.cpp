/*
 * Tests SmartTimerWrapper timers against a TestClock that moves time forward by hand, plus one
 * timer that runs on the real Qt event loop. The tests check firing order, a single catch-up fire
 * after a long sleep, timers that keep running without an owner, and the running-timer count that
 * stopping brings back to zero.
 */
#include "platform/SmartTimerWrapper.h"
#include "engine/Clock.h"

#include "support/HangGuard.h"
#include "support/TestClock.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using kr::SmartTimerWrapper;

TEST(SmartTimerWrapperTest, TestClockFiresDueTimersInOrderAtTheirTimes) {
  kr::test::TestClock clock(1000.0);
  std::vector<std::pair<char, double>> fired;
  auto every = SmartTimerWrapper::wrapTimer(
      1.0, true, [&](SmartTimerWrapper&) { fired.emplace_back('r', kr::Clock::now()); });
  auto once = SmartTimerWrapper::wrapTimer(
      1.5, false, [&](SmartTimerWrapper&) { fired.emplace_back('o', kr::Clock::now()); });
  clock.advance(3.0);
  // The repeating 1.0 s timer fires at 1001, 1002 and 1003. The 1.5 s one-shot fires once at
  // 1001.5, between the first two. Entries are recorded in time order, not in the order the timers
  // were made.
  const std::vector<std::pair<char, double>> expected = {
      {'r', 1001.0}, {'o', 1001.5}, {'r', 1002.0}, {'r', 1003.0}};
  EXPECT_EQ(fired, expected);
  EXPECT_FALSE(once->isValid());
  EXPECT_TRUE(every->isValid());
  every->stop();
  // The stopped timer must not fire again, however far the clock moves.
  clock.advance(5.0);
  EXPECT_EQ(fired.size(), expected.size());
  EXPECT_EQ(clock.runningTimerCount(), 0);
}

TEST(SmartTimerWrapperTest, SleepFiresOverdueTimersOnceOnWaking) {
  kr::test::TestClock clock(0.0);
  int ticks = 0;
  double lastFire = 0;
  auto timer = SmartTimerWrapper::wrapTimer(1.0, true, [&](SmartTimerWrapper&) {
    ++ticks;
    lastFire = kr::Clock::now();
  });
  // An hour of sleep fires the repeating timer once, at the wake time, rather than 3600 times. Its
  // next fire comes one interval later.
  clock.sleep(3600.0);
  EXPECT_EQ(ticks, 1);
  EXPECT_DOUBLE_EQ(lastFire, 3600.0);
  clock.advance(1.0);
  EXPECT_EQ(ticks, 2);
  timer->stop();
}

TEST(SmartTimerWrapperTest, RunningTimerNeedsNoOwnerAndBlockMayStopIt) {
  kr::test::TestClock clock(0.0);
  int runs = 0;
  // The returned handle is dropped, yet the timer keeps running. It stops itself on its third run,
  // at time 3.0, so the rest of the 10 seconds adds no runs.
  SmartTimerWrapper::wrapTimer(1.0, true, [&](SmartTimerWrapper& t) {
    if (++runs == 3)
      t.stop();
  });
  clock.advance(10.0);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(clock.runningTimerCount(), 0);
}

TEST(SmartTimerWrapperTest, EventLoopBackendRunsOneShotTimer) {
  bool fired = false;
  // No TestClock is set up here, so a zero interval means a real event-loop timer, which qWaitFor
  // gives a chance to run.
  auto timer = SmartTimerWrapper::wrapTimer(0.0, false, [&](SmartTimerWrapper&) { fired = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, kr::test::kHangGuardMs));
  EXPECT_FALSE(timer->isValid());
}
