/*
 * Tests ActivityMonitor under a test clock. Idle time comes from an IdleTimeBackend that is asked
 * only when the value is read, at most once per clock second, and the answer is kept in whole
 * seconds; a missing or silent backend reads as an active user and is reported once on the
 * console. Sleep and wake come from LogindSleepWatcher, tried first against a private dbus-daemon
 * standing in for the system bus and then against an unconnected bus, which yields no watcher.
 */
#include "shell/ActivityMonitor.h"

#include "platform/QnLog.h"
#include "platform/linux/dbus/LogindSleepWatcher.h"
#include "platform/services/IdleTimeBackend.h"
#include "support/HangGuard.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QProcess>
#include <QTest>

using namespace kr;

namespace {

// Answers whatever the test has put in the variable it points to, which must outlive the backend;
// an empty optional means the source gave no answer.
class ScriptedBackend final : public IdleTimeBackend {
public:
  explicit ScriptedBackend(std::optional<quint64>* value) : value_(value) {}
  QString name() const override { return QStringLiteral("scripted source"); }
  std::optional<quint64> idleMilliseconds() override { return *value_; }

private:
  std::optional<quint64>* value_;
};

} // namespace

// 3900 ms reads as 3.0 seconds; reads within one clock second reuse the first sample, so a change
// of the source to 4000 shows only once the clock passes into the next second.
TEST(ActivityMonitor, SamplesWholeIdleSecondsAtMostOnceASecondAndOnlyWhenRead) {
  test::TestClock clock;
  std::optional<quint64> idle = 3900;
  ActivityMonitor monitor(std::make_unique<ScriptedBackend>(&idle));
  // Nobody reads the value: the source is never asked, and no timer runs.
  clock.advance(10.0);
  EXPECT_EQ(monitor.samplesTaken(), 0);
  EXPECT_EQ(clock.runningTimerCount(), 0);
  EXPECT_EQ(monitor.idleTimeInSeconds(), 3.0);
  for (int i = 0; i < 3; ++i) {
    clock.advance(0.25);
    EXPECT_EQ(monitor.idleTimeInSeconds(), 3.0);
  }
  EXPECT_EQ(monitor.samplesTaken(), 1); // four reads within one clock second
  idle = 4000;
  EXPECT_EQ(monitor.idleTimeInSeconds(), 3.0); // lags until the next second
  clock.advance(0.25);
  EXPECT_EQ(monitor.idleTimeInSeconds(), 4.0);
  EXPECT_EQ(monitor.samplesTaken(), 2);
  idle = 0;
  clock.advance(1.0);
  EXPECT_EQ(monitor.idleTimeInSeconds(), 0.0);
  // Launch time is the clock at construction: 10 + 3×0.25 + 0.25 + 1 = 12 seconds before now,
  // while the wake time stays kDistantFuture because no wake has happened.
  EXPECT_EQ(monitor.lastTimeProgramWasLaunched(), clock.now() - 12.0);
  EXPECT_EQ(monitor.lastTimeWoken(), ActivityMonitor::kDistantFuture);
}

TEST(ActivityMonitor, WithoutASourceSaysSoOnceAndReportsTheUserActive) {
  test::TestClock clock;
  test::ConsoleCapture console;
  // The reason given to the constructor is printed alongside the single "not available" line.
  ActivityMonitor monitor(nullptr, QStringLiteral("no X11 display"));
  clock.advance(10.0);
  EXPECT_EQ(monitor.idleTimeInSeconds(), 0.0);
  int said = 0;
  for (const QString& line : console.lines())
    said += line.contains(QLatin1String("idle time: not available")) ? 1 : 0;
  EXPECT_EQ(said, 1);
  EXPECT_TRUE(console.contains(QStringLiteral("no X11 display")));
}

TEST(ActivityMonitor, ASourceThatStopsAnsweringReadsAsActive) {
  test::TestClock clock;
  test::ConsoleCapture console;
  std::optional<quint64> idle = 60000;
  ActivityMonitor monitor(std::make_unique<ScriptedBackend>(&idle));
  clock.advance(1.0);
  EXPECT_EQ(monitor.idleTimeInSeconds(), 60.0);
  // The source now gives no answer; five seconds later a new sample is due, which reads as 0 and
  // logs "stopped answering" exactly once.
  idle.reset();
  clock.advance(5.0);
  EXPECT_EQ(monitor.idleTimeInSeconds(), 0.0);
  int said = 0;
  for (const QString& line : console.lines())
    said += line.contains(QLatin1String("stopped answering")) ? 1 : 0;
  EXPECT_EQ(said, 1);
}

namespace {

// A bus of the test's own, standing in for the system bus.
struct PrivateBus {
  // The daemon prints its own address on stdout; address stays empty if it does not start or print
  // within the hang guard.
  PrivateBus() {
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address")});
    if (daemon.waitForStarted(test::kHangGuardMs) && daemon.waitForReadyRead(test::kHangGuardMs))
      address = QString::fromUtf8(daemon.readLine()).trimmed();
  }
  // The two named connections are dropped before the daemon is stopped.
  ~PrivateBus() {
    QDBusConnection::disconnectFromBus(QStringLiteral("listener"));
    QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    daemon.terminate();
    daemon.waitForFinished(2000);
  }
  QProcess daemon;
  QString address;
};

// Sends PrepareForSleep with its bool argument: true as the machine goes to sleep, false when it
// wakes.
void announce(QDBusConnection& bus, bool goingToSleep) {
  QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                   QStringLiteral("org.freedesktop.login1.Manager"),
                                                   QStringLiteral("PrepareForSleep"));
  signal << goingToSleep;
  ASSERT_TRUE(bus.send(signal));
}

} // namespace

TEST(ActivityMonitor, FollowsLogindsSleepAndWakeAnnouncements) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address.isEmpty()) << "no dbus-daemon to run a private bus";
  QDBusConnection listener = QDBusConnection::connectToBus(bus.address, QStringLiteral("listener"));
  QDBusConnection logind = QDBusConnection::connectToBus(bus.address, QStringLiteral("logind"));
  // Takes the well-known logind name on the private bus, as logind does on the system bus.
  ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
  test::TestClock clock;
  const bool logging = QnLog::isOn();
  // Logging is turned on so the onSleep and onWake lines reach the console; the earlier setting is
  // put back at the end.
  QnLog::setOn(true);
  test::ConsoleCapture console;
  ActivityMonitor monitor(nullptr);
  monitor.setSleepWatcher(LogindSleepWatcher::watch(listener, [&monitor](bool goingToSleep) {
    goingToSleep ? monitor.onSleep() : monitor.onWake();
  }));
  EXPECT_TRUE(console.contains(QStringLiteral("sleep and wake: available (logind)")));

  // The clock does not move before the signal is handled, so the sleep time must equal this value
  // exactly.
  const double asleep = clock.now();
  announce(logind, true);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return monitor.lastTimePutToSleep() == asleep; }, test::kHangGuardMs));
  EXPECT_EQ(monitor.lastTimeWoken(), ActivityMonitor::kDistantFuture);
  // Six hundred seconds later the wake signal stamps the new time and leaves the sleep time as it
  // was.
  clock.advance(600.0);
  announce(logind, false);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return monitor.lastTimeWoken() == clock.now(); }, test::kHangGuardMs));
  EXPECT_EQ(monitor.lastTimePutToSleep(), asleep);
  EXPECT_EQ(console.lines().filter(QStringLiteral("onSleep")).size(), 1);
  EXPECT_EQ(console.lines().filter(QStringLiteral("onWake")).size(), 1);
  QnLog::setOn(logging);
}

TEST(ActivityMonitor, WithoutASystemBusSleepAndWakeAreNotFollowedAndItSaysSoOnce) {
  test::ConsoleCapture console;
  // A connection that was never opened gives no watcher and one line saying there is no system
  // bus.
  EXPECT_EQ(LogindSleepWatcher::watch(QDBusConnection(QStringLiteral("not connected")), {}),
            nullptr);
  EXPECT_EQ(console.lines()
                .filter(QStringLiteral("sleep and wake: not available (there is no system bus)"))
                .size(),
            1);
}
