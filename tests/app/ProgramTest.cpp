// The program as main() builds it: confirmations are shown as message boxes
// and answered there, a failed "Log" tells the user and keeps the page, and
// every way out ends the event loop.
#include "StartedProgram.h"

#include "engine/BackingStoreDescriptor.h"
#include "engine/BackingStoreManager.h"
#include "engine/FullDataSet.h"
#include "engine/FullTimeSlice.h"
#include "engine/LogFile.h"
#include "engine/Logger.h"
#include "engine/SplicesUnderWay.h"
#include "engine/StateMachine.h"
#include "kit/PopUpButton.h"
#include "platform/files/SupportPaths.h"
#include "platform/richtext/RtfdPackage.h"
#include "platform/services/FilePanelPresenter.h"
#include "platform/services/UrlOpenerAPI.h"
#include "platform/settings/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/ApplicationShell.h"
#include "shell/MainController.h"
#include "states/DefineTimeSliceState.h"
#include "states/PausedState.h"
#include "states/PrepareTimedBreakState.h"
#include "states/RateTimeSliceState.h"
#include "states/StateLinkingHelper.h"
#include "states/TimeSliceRunningState.h"
#include "stats/FullFeaturedStatisticsManager.h"
#include "stats/LogBookTableViewController.h"
#include "stats/StatsViewController.h"
#include "support/Hold.h"
#include "support/TestEnvironment.h"
#include "window/CalendarView.h"
#include "window/EventView.h"
#include "window/MainMenu.h"
#include "window/MainWindow.h"
#include "window/MainWindowController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <csignal>
#include <optional>
#include <sys/stat.h>

using namespace kr;
using kr::test::AlertAnswerer;
using kr::test::StartedProgram;

namespace {

// Two-minute slices, no soft break, the window stays while a slice runs.
QVariantMap shortSlices() {
  // Drives the whole program through test::StartedProgram: clicks on page buttons, actions sent
  // with tryToPerform, and a test clock advanced by hand, then compares the state machine's
  // current state with the states the StateLinkingHelper keeps. Scoped AlertAnswerer objects
  // answer message boxes and record each text seen; ExpectWarnings claims the warnings a test
  // provokes. The log tests write real day packages under the support folder, hold a day's lock
  // from a second process or stall the append worker through a hook, and end the loop by signal or
  // the terminate action through runLoopWith. shortSlices sets 120-second slices, so advancing 121
  // seconds ends one.
  return {{QStringLiteral("durationInSeconds"), 120},
          {QStringLiteral("shouldUseSoftBreak"), false},
          {QStringLiteral("shouldHideOnTimeSliceRunningActivation"), false}};
}

// States are compared by address, so this pointer is checked against the objects states() returns.
const StateBase* current(StartedProgram& p) {
  return p.program->shell().stateMachine().currentState();
}
// The linking helper owns one object per state, the ones current() is compared with.
StateLinkingHelper& states(StartedProgram& p) { return p.program->shell().stateLinkingHelper(); }

// Runs the event loop as main() does, with `action` performed from inside it;
// a loop still running after `limitMs` (the hang guard) is ended with status
// 99.
int runLoopWith(StartedProgram& p, const std::function<void()>& action,
                long long limitMs = kr::test::kHangGuardMs) {
  // A zero-delay single shot runs `action` only once exec() below has started the event loop.
  QTimer::singleShot(0, qApp, action);
  QTimer limit;
  limit.setSingleShot(true);
  // Exit status 99 marks a loop ended by the guard, which tests tell apart from the program's own
  // 0.
  QObject::connect(&limit, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
  limit.start(limitMs);
  // exec() returns the status passed to exit(), from the program or from the guard.
  return p.program->exec();
}

} // namespace

// Abort on a paused slice and Do Not Log on an ended one each ask first: Cancel leaves the page
// and the worked time, OK acts.
TEST(Program, AbortAndDoNotLogAskFirstInAMessageBox) {
  StartedProgram p(shortSlices());
  ASSERT_EQ(current(p), &states(p).defineTimeSliceState());
  p.click(QStringLiteral("Start Time Slice"));
  ASSERT_EQ(current(p), &states(p).timeSliceRunningState());
  // 65 seconds into a 120-second slice: the slice is still running when Pause is clicked.
  p.clock.advance(65);
  p.click(QStringLiteral("Pause"));
  ASSERT_EQ(current(p), &states(p).pausedState());
  const qint64 worked = Logger::sharedLogger().actualSecondsWorked();
  // At least 64 of the 65 advanced seconds must count as worked.
  EXPECT_GE(worked, 64);

  {
    // Each answerer lives only in its block, so the next block's answerer sees only its own
    // question.
    AlertAnswerer cancel(QStringLiteral("Cancel"));
    p.click(QStringLiteral("Abort"));
    ASSERT_EQ(cancel.seen.size(), 1);
    EXPECT_TRUE(
        cancel.seen[0].startsWith(QStringLiteral("Are you sure you want to reset the clock")));
  }
  EXPECT_EQ(current(p), &states(p).pausedState()) << "Cancel keeps the slice";
  EXPECT_EQ(Logger::sharedLogger().actualSecondsWorked(), worked);
  {
    AlertAnswerer ok(QStringLiteral("OK"));
    p.click(QStringLiteral("Abort"));
    ASSERT_EQ(ok.seen.size(), 1);
  }
  EXPECT_EQ(current(p), &states(p).defineTimeSliceState());
  // OK on Abort resets the worked seconds to 0, unlike Cancel.
  EXPECT_EQ(Logger::sharedLogger().actualSecondsWorked(), 0);

  // A slice that ran out: the rating page asks before dropping it.
  p.click(QStringLiteral("Start Time Slice"));
  // 121 seconds pass the 120-second duration, so the slice runs out and the rating page follows.
  p.clock.advance(121);
  ASSERT_EQ(current(p), &states(p).rateTimeSliceState());
  {
    AlertAnswerer cancel(QStringLiteral("Cancel"));
    p.click(QStringLiteral("Do Not Log This Time Slice"));
    ASSERT_EQ(cancel.seen.size(), 1);
    EXPECT_TRUE(cancel.seen[0].startsWith(
        QStringLiteral("Are you sure you do not want the time spent to be logged")));
  }
  EXPECT_EQ(current(p), &states(p).rateTimeSliceState());
  {
    AlertAnswerer ok(QStringLiteral("OK"));
    p.click(QStringLiteral("Do Not Log This Time Slice"));
    ASSERT_EQ(ok.seen.size(), 1);
  }
  // Only leaving the rating page is required; which page follows is not checked.
  EXPECT_NE(current(p), &states(p).rateTimeSliceState());
}

TEST(Program, AFailedLogShowsTheAlertAndKeepsTheRatingPage) {
  StartedProgram p(shortSlices());
  // Something that is not a folder stands where the log folder belongs.
  const QString logs = SupportPaths::supportFolder() + QStringLiteral("/System Logs");
  QDir().mkpath(SupportPaths::supportFolder());
  // Any folder earlier tests left there is removed first, or the file could not be created at that
  // path.
  QDir(logs).removeRecursively();
  {
    QFile blocker(logs);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  // The two warnings the failed write logs are expected, so they do not count as unexpected
  // output.
  test::ExpectWarnings notAFolder(
      {QStringLiteral("it is not a folder"), QStringLiteral("could not write")});
  p.click(QStringLiteral("Start Time Slice"));
  p.clock.advance(121);
  ASSERT_EQ(current(p), &states(p).rateTimeSliceState());
  {
    AlertAnswerer ok(QStringLiteral("OK"));
    p.click(QStringLiteral("Log"));
    ASSERT_EQ(ok.seen.size(), 1);
    EXPECT_TRUE(ok.seen[0].startsWith(QStringLiteral("Could not write to log file folder!")));
    // Nothing here can open a file manager: the alert says where the folder is.
    EXPECT_TRUE(ok.seen[0].contains(logs)) << ok.seen[0].toStdString();
  }
  EXPECT_EQ(current(p), &states(p).rateTimeSliceState()) << "the slice is not lost";

  // With the folder back the same slice is logged.
  QFile::remove(logs);
  p.click(QStringLiteral("Log"));
  EXPECT_NE(current(p), &states(p).rateTimeSliceState());
  // One day package shows the slice was written once, into a folder created at this point.
  const QStringList days = QDir(logs).entryList({QStringLiteral("System Log Day *.rtfd")});
  EXPECT_EQ(days.size(), 1);
}

// Runs a slice to its rating page, from the define page or the break offer.
void runSliceToTheRatingPage(StartedProgram& p) {
  // After a logged slice the program shows a break offer rather than the define page; the start
  // action takes it either straight to a running slice or back to the define page, where Start is
  // clicked.
  if (current(p) != &states(p).defineTimeSliceState())
    p.program->shell().mainController().tryToPerform(
        QStringLiteral("attemptToTriggerStartTimeSlice"));
  if (current(p) == &states(p).defineTimeSliceState())
    p.click(QStringLiteral("Start Time Slice"));
  // These ASSERTs end only this helper on failure; the calling test goes on.
  ASSERT_EQ(current(p), &states(p).timeSliceRunningState());
  p.clock.advance(121);
  ASSERT_EQ(current(p), &states(p).rateTimeSliceState());
}

TEST(Program, ADamagedDayFileIsSetAsideAndTheEntryStartsAFreshOne) {
  StartedProgram p(shortSlices());
  const QString logs = SupportPaths::supportFolder() + QStringLiteral("/System Logs");
  p.click(QStringLiteral("Start Time Slice"));
  p.clock.advance(121);
  p.click(QStringLiteral("Log"));
  const QStringList days = QDir(logs).entryList({QStringLiteral("System Log Day *.rtfd")});
  ASSERT_EQ(days.size(), 1);
  // The day's text is cut off in the middle of its first entry.
  const QString text = logs + QLatin1Char('/') + days[0] + QStringLiteral("/TXT.rtf");
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray whole = file.readAll();
  file.close();
  // Keeps the first half of the bytes: a 1000-byte file keeps 500, cut inside its content.
  const QByteArray damaged = whole.left(whole.size() / 2);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(damaged);
  file.close();

  // The damage is reported as a warning when the next entry is written.
  test::ExpectWarnings damage({QStringLiteral("damaged")});
  // The next slice, from the menu's command on the break offer.
  runSliceToTheRatingPage(p);
  ASSERT_EQ(current(p), &states(p).rateTimeSliceState());
  {
    AlertAnswerer ok(QStringLiteral("OK"));
    p.click(QStringLiteral("Log"));
    ASSERT_EQ(ok.seen.size(), 1);
    EXPECT_TRUE(ok.seen[0].startsWith(QStringLiteral("A damaged log file was set aside")));
  }
  EXPECT_NE(current(p), &states(p).rateTimeSliceState()) << "logging goes on";
  // The damaged package is renamed with "(damaged …)" in its name, beside the fresh one.
  const QStringList aside = QDir(logs).entryList({QStringLiteral("* (damaged *).rtfd")});
  ASSERT_EQ(aside.size(), 1);
  QFile kept(logs + QLatin1Char('/') + aside[0] + QStringLiteral("/TXT.rtf"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // The set-aside text must equal the truncated bytes written above.
  EXPECT_EQ(kept.readAll(), damaged) << "set aside byte for byte";
  QFile fresh(text);
  ASSERT_TRUE(fresh.open(QIODevice::ReadOnly));
  // The original path now holds a new package with the new entry.
  EXPECT_TRUE(fresh.readAll().contains("#TimeSlice")) << "the entry is in a fresh package";
}

// A day of 40 MB (or `megabytes`) that LibreOffice saved with a picture in
// an objective: its own two entries, then paragraphs enough to make it large.
// The hang guard of an entry spliced into a large day, which takes a minute
// in the sanitizers' build.
constexpr int kLargeDayGuardMs = 120000;

// Returns an empty array when the sample cannot be read; callers assert non-empty. The filler
// grows by one paragraph per pass until it reaches megabytes × 1024 × 1024 bytes; with megabytes 0
// the loop never runs and the sample is returned as it is.
QByteArray largePictureDay(int megabytes = 40) {
  QFile sample(QStringLiteral(KR_TEST_DATA_DIR "/rtfd-logs-libreoffice/System Log Day "
                                               "2020-03-07 (a4836e8b9f2).rtfd/TXT.rtf"));
  if (!sample.open(QIODevice::ReadOnly))
    return {};
  QByteArray day = sample.readAll();
  QByteArray filler;
  while (filler.size() < megabytes * 1024 * 1024)
    filler += "\\par \\pard\\plain {\\loch notes kept with the day, line after line}\n";
  // The filler goes before the last '}', inside the document's outermost group, so the result
  // stays one RTF document.
  return day.insert(day.lastIndexOf('}'), filler);
}

QString todaysText() {
  // The current day's package path comes from the logger's backing store, so it follows the test
  // clock's date.
  return Logger::sharedLogger().systemLogBackingStoreDesc().getPathToCurrentFile() +
         QStringLiteral("/TXT.rtf");
}

void putDay(const QString& text, const QByteArray& bytes) {
  // The package folder may not exist yet; mkpath creates it and its parents.
  QDir().mkpath(QFileInfo(text).path());
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A short write fails the helper through ASSERT_EQ.
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// Logging into a large day runs off the window's thread: the page shows it is writing, refuses a
// second entry and leaves only once the entry is on disk.
TEST(Program, ALargeDayFromElsewhereTakesTheEntryWhileThePageSaysItIsBeingWritten) {
  StartedProgram p(shortSlices());
  const QByteArray old = largePictureDay();
  ASSERT_FALSE(old.isEmpty());
  const QString text = todaysText();
  putDay(text, old);
  p.click(QStringLiteral("Start Time Slice"));
  p.clock.advance(121);
  RateTimeSliceState& rate = states(p).rateTimeSliceState();
  ASSERT_EQ(current(p), &rate);
  p.click(QStringLiteral("Log"));
  // Checked right after the click: the write has begun but not finished.
  ASSERT_TRUE(rate.isWritingEntry());
  EXPECT_FALSE(rate.logButton()->isEnabled()) << "no second entry while the first is written";
  EXPECT_FALSE(rate.doNotLogButton()->isEnabled());
  EXPECT_EQ(rate.logButton()->text(), QStringLiteral("Writing the Entry…"));
  EXPECT_EQ(current(p), &rate) << "the page stays until the entry has landed";
  // A repeated log action while writing must add nothing; the final count of 3 (the sample's two
  // entries plus one) proves it.
  rate.logAndContinue(); // the action again, as a key might send it
  // Waits up to two minutes for the page to change, the sign that the entry landed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return current(p) != &rate; }, kLargeDayGuardMs));
  EXPECT_TRUE(rate.logButton()->isEnabled());
  EXPECT_EQ(rate.logButton()->text(), QStringLiteral("Log"));

  QFile day(text);
  ASSERT_TRUE(day.open(QIODevice::ReadOnly));
  const QByteArray now = day.readAll();
  const qsizetype picture = old.indexOf("{\\*\\shppict");
  // The picture group, from its start up to the first "}}" after it, must survive the splice
  // unchanged.
  EXPECT_TRUE(now.contains(old.mid(picture, old.indexOf("}}", picture) - picture)));
  // Growing by under 4096 bytes shows the entry was added to the existing text, not the whole day
  // rewritten.
  EXPECT_LT(now.size(), old.size() + 4096) << "the day is not written anew";
  EXPECT_EQ(FullDataSet::loadRTFDFile(QFileInfo(text).path()).timeSlices.size(), 3u)
      << "one entry added, once";
}

// A program killed mid-splice leaves a partial copy and a note naming the day; the next start must
// remove both and leave the day's text as it was.
TEST(Program, TheNextStartRemovesTheCopyThatAKilledSpliceLeftAndKeepsTheDay) {
  QString text;
  QString copy;
  QByteArray old;
  {
    // The first program is destroyed at the end of this block, before the next one starts.
    StartedProgram first;
    text = todaysText();
    old = "{\\rtf1\\ansi a day from elsewhere\\par }";
    putDay(text, old);
    // What a kill during a splice leaves: its copy, and the note naming the day.
    SplicesUnderWay::begin(QFileInfo(text).path());
    copy = QFileInfo(text).path() + QLatin1Char('/') + QLatin1String(RtfdPackage::kSplicePrefix) +
           QStringLiteral("TXT.rtf");
    // The partial copy holds only the first 20 bytes of the day.
    putDay(copy, old.left(20));
  }
  StartedProgram next;
  EXPECT_FALSE(QFileInfo::exists(copy));
  EXPECT_FALSE(QFileInfo::exists(SplicesUnderWay::notePath()));
  QFile day(text);
  ASSERT_TRUE(day.open(QIODevice::ReadOnly));
  // The day's text is untouched by the clean-up.
  EXPECT_EQ(day.readAll(), old);
}

// A SIGTERM while the worker is stuck copying a large day must end the program promptly, leave the
// day intact and keep the entry in a file beside it.
TEST(Program, ASignalWhileALargeDayTakesTheEntryLeavesTheDayWholeAndTheEntryBeside) {
  StartedProgram p(shortSlices());
  const QByteArray old = largePictureDay();
  const QString text = todaysText();
  putDay(text, old);
  // The disk stalls for good after the copy's first block.
  BackingStoreManager& manager = BackingStoreManager::sharedManager();
  const auto copying = std::make_shared<test::Hold>();
  // The hook runs at each append step; `first` lets only the first Copy step block on the hold, so
  // later copies pass straight through.
  manager.setAppendHookForTesting([copying, first = std::make_shared<std::atomic<bool>>(true)](
                                      AppendHandover::Step step, bool) {
    if (step == AppendHandover::Step::Copy && first->exchange(false))
      copying->wait();
  });
  // Clears the hook and releases the worker even when an ASSERT leaves the test early, so no
  // worker stays blocked.
  const auto restore = qScopeGuard([&] {
    manager.setAppendHookForTesting({});
    copying->release();
  });
  p.click(QStringLiteral("Start Time Slice"));
  p.clock.advance(121);
  ASSERT_EQ(current(p), &states(p).rateTimeSliceState());
  p.click(QStringLiteral("Log"));
  ASSERT_TRUE(states(p).rateTimeSliceState().isWritingEntry());
  // Waits until the worker is actually blocked inside its copy before signalling.
  ASSERT_TRUE(copying->reached(test::kHangGuardMs));
  test::ExpectWarnings quit({QStringLiteral("the program quit")});
  QElapsedTimer quitting;
  quitting.start();
  // The signal is raised from inside the event loop; the quit must end it with status 0, not the
  // guard's 99.
  EXPECT_EQ(runLoopWith(p, [] { std::raise(SIGTERM); }), 0);
  EXPECT_LT(quitting.elapsed(), test::kHangGuardMs);
  // The worker is still held, so the quit did not wait for it.
  EXPECT_TRUE(copying->holding()) << "the quit waited for the copy of the day";
  // Releasing lets the worker finish its copy, which must then be discarded.
  copying->release();

  const QString package = QFileInfo(text).path();
  // The worker's splice copy must disappear once it runs on.
  EXPECT_TRUE(QTest::qWaitFor([&] { return RtfdPackage::spliceCopiesIn(package).isEmpty(); },
                              kLargeDayGuardMs))
      << "the worker's copy is removed";
  QFile day(text);
  ASSERT_TRUE(day.open(QIODevice::ReadOnly));
  EXPECT_TRUE(day.readAll() == old) << "the day is left as it was";
  // writtenAsidePath(package, 1) is the first file beside the day; it must hold exactly the one
  // entry.
  EXPECT_EQ(FullDataSet::loadRTFDFile(LogFile::writtenAsidePath(package, 1)).timeSlices.size(), 1u)
      << "the entry is kept beside the day";
}

// Another copy of the program writing today's day (DayWriterProgram.cpp):
// holds its lock until it is told to let go, or killed.
struct DayLockHolder : QProcess {
  explicit DayLockHolder(const QString& day) {
    start(QStringLiteral(KR_DAY_WRITER), {QStringLiteral("hold"), day});
  }
  // Kills the process and waits for it, so no helper outlives the test, whether or not letGo was
  // called.
  ~DayLockHolder() override {
    kill();
    waitForFinished();
  }
  // True only when the helper's first line is "held" and arrives within the hang guard.
  bool holds() { return waitForReadyRead(test::kHangGuardMs) && readLine().trimmed() == "held"; }
  void letGo() {
    // A newline on its input tells the helper to release the lock and exit.
    write("\n");
    waitForBytesWritten();
    waitForFinished(test::kHangGuardMs);
  }
};

// The entries of the day, and those written beside it: the tests of this
// program share one home, and its days.
std::pair<size_t, size_t> entriesOfDay(const QString& day) {
  // Counts entries in the aside files 1 to 9 as well as in the day, so tests can compare before
  // and after in a shared home.
  size_t beside = 0;
  for (int n = 1; n < 10; ++n)
    beside += FullDataSet::loadRTFDFile(LogFile::writtenAsidePath(day, n)).timeSlices.size();
  return {FullDataSet::loadRTFDFile(day).timeSlices.size(), beside};
}

// Checks the rating page while a write is in progress: both buttons disabled, Log relabelled.
void expectWritingTheEntry(RateTimeSliceState& rate) {
  EXPECT_TRUE(rate.isWritingEntry()) << "the window does not wait for the other writer";
  EXPECT_FALSE(rate.logButton()->isEnabled());
  EXPECT_FALSE(rate.doNotLogButton()->isEnabled());
  EXPECT_EQ(rate.logButton()->text(), QStringLiteral("Writing the Entry…"));
}

TEST(Program, ADayAnotherWriterHoldsIsWaitedForWhileTheWindowAnswers) {
  StartedProgram p(shortSlices());
  BackingStoreManager& manager = BackingStoreManager::sharedManager();
  // Puts the lock wait back to its normal length however the test ends.
  const auto restore = qScopeGuard([&] { manager.setLockWaitForTesting(DayAppend::kLockWait); });
  const QString day = QFileInfo(todaysText()).path();
  RateTimeSliceState& rate = states(p).rateTimeSliceState();
  MainController& controller = p.program->shell().mainController();
  // Baseline counts, taken before this test adds anything.
  const auto [inDay, beside] = entriesOfDay(day);
  DayLockHolder holder(day);
  // The other process holds the day before the slice is logged.
  ASSERT_TRUE(holder.holds());
  runSliceToTheRatingPage(p);

  // A wait that runs out tells why, and the slice can be logged again.
  manager.setLockWaitForTesting(std::chrono::milliseconds(1500));
  {
    test::ExpectWarnings held({QStringLiteral("is held by another running program")});
    AlertAnswerer ok(QStringLiteral("OK"));
    p.click(QStringLiteral("Log"));
    expectWritingTheEntry(rate);
    // Meanwhile the window answers: the log book shows.
    controller.tryToPerform(QStringLiteral("toggleLogBook"));
    QCoreApplication::processEvents();
    MainWindow* window = p.program->shell().appDelegate().mainWindow();
    EXPECT_TRUE(window->controller().logBookTableViewController()->tableView()->isVisible());
    // The second toggle hides the log book again.
    controller.tryToPerform(QStringLiteral("toggleLogBook"));
    // Waits for the write to give up after its lock wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rate.isWritingEntry(); }, test::kHangGuardMs));
    ASSERT_EQ(ok.seen.size(), 1);
    EXPECT_TRUE(ok.seen[0].startsWith(QStringLiteral("Could not write to the log file!")));
  }
  EXPECT_EQ(current(p), &rate);
  EXPECT_TRUE(rate.logButton()->isEnabled());
  EXPECT_EQ(rate.logButton()->text(), QStringLiteral("Log"));
  // A refused write changes neither the day nor the files beside it.
  EXPECT_EQ(entriesOfDay(day), std::pair(inDay, beside));

  // Once the other writer is done, the entry lands, once.
  manager.setLockWaitForTesting(std::chrono::seconds(20));
  // This answerer must see no alert: a successful log asks nothing.
  AlertAnswerer none(QStringLiteral("OK"));
  p.click(QStringLiteral("Log"));
  expectWritingTheEntry(rate);
  // Releasing the lock lets the waiting write go ahead.
  holder.letGo();
  ASSERT_TRUE(QTest::qWaitFor([&] { return current(p) != &rate; }, test::kHangGuardMs));
  EXPECT_TRUE(none.seen.isEmpty());
  // Exactly one entry more in the day and none beside it.
  EXPECT_EQ(entriesOfDay(day), std::pair(inDay + 1, beside));
}

TEST(Program, AQuitWhileAnotherWriterHoldsTheDayPutsTheEntryBesideItAtOnce) {
  StartedProgram p(shortSlices());
  const QString day = QFileInfo(todaysText()).path();
  // Reads a whole file, or returns an empty array when it cannot be opened.
  const auto bytes = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray before = bytes(todaysText());
  const auto [inDay, beside] = entriesOfDay(day);
  DayLockHolder holder(day);
  ASSERT_TRUE(holder.holds());
  runSliceToTheRatingPage(p);
  AlertAnswerer none(QStringLiteral("OK"));
  p.click(QStringLiteral("Log"));
  ASSERT_TRUE(states(p).rateTimeSliceState().isWritingEntry());
  test::ExpectWarnings quit({QStringLiteral("the program quit")});
  // The other writer holds the day for good; the program would wait a minute
  // for it, which the hang guard would not tell apart: a third of it would.
  QElapsedTimer quitting;
  quitting.start();
  // A third of the hang guard: a quit that waited for the lock would run past it.
  const int guardMs = test::kHangGuardMs / 3;
  EXPECT_EQ(runLoopWith(
                p, [] { std::raise(SIGTERM); }, guardMs),
            0);
  EXPECT_LT(quitting.elapsed(), guardMs) << "the quit waited for the other writer";
  EXPECT_TRUE(none.seen.isEmpty());
  // The held day's bytes are unchanged.
  EXPECT_EQ(bytes(todaysText()), before) << "the other writer's day is left to it";
  // The entry went to a new file beside the day instead.
  EXPECT_EQ(entriesOfDay(day), std::pair(inDay, beside + 1));
}

// A Log refused after its wait for another writer of the day leaves the
// entry to the quit, by a signal or by the user, who is asked nothing.
TEST(Program, AQuitAfterLogWasRefusedPutsTheEntryBesideTheDay) {
  // A 1 ms lock wait makes Log give up almost at once while the helper holds the day.
  BackingStoreManager& manager = BackingStoreManager::sharedManager();
  const auto restore = qScopeGuard([&] { manager.setLockWaitForTesting(DayAppend::kLockWait); });
  manager.setLockWaitForTesting(std::chrono::milliseconds(1));
  // The same scenario ends once by SIGTERM and once by the terminate action, each with a fresh
  // program and helper.
  for (const bool bySignal : {true, false}) {
    StartedProgram p(shortSlices());
    const QString day = QFileInfo(todaysText()).path();
    const auto [inDay, beside] = entriesOfDay(day);
    DayLockHolder holder(day);
    ASSERT_TRUE(holder.holds());
    runSliceToTheRatingPage(p);
    {
      test::ExpectWarnings held({QStringLiteral("is held by another running program")});
      AlertAnswerer ok(QStringLiteral("OK"));
      p.click(QStringLiteral("Log"));
      // The refusal arrives asynchronously, so the test waits until the alert was seen.
      ASSERT_TRUE(QTest::qWaitFor([&] { return ok.seen.size() == 1; }, test::kHangGuardMs));
    }
    test::ExpectWarnings quit({QStringLiteral("the program quit")});
    AlertAnswerer none(QStringLiteral("OK"));
    MainController& controller = p.program->shell().mainController();
    // Either way of quitting must end the loop with status 0.
    EXPECT_EQ(runLoopWith(p,
                          [&] {
                            if (!bySignal)
                              controller.tryToPerform(QStringLiteral("terminate"));
                            else
                              std::raise(SIGTERM);
                          }),
              0);
    EXPECT_TRUE(none.seen.isEmpty()) << "nothing is asked about the slice";
    // bySignal in the message tells which of the two runs failed.
    EXPECT_EQ(entriesOfDay(day), std::pair(inDay, beside + 1)) << bySignal;
  }
}

// Runs a slice and logs it, from the define page or the break offer.
void logOneSlice(StartedProgram& p) {
  // Each call adds one entry to the day.
  runSliceToTheRatingPage(p);
  p.click(QStringLiteral("Log"));
  EXPECT_NE(current(p), &states(p).rateTimeSliceState());
}

TEST(Program, ALoggedDayKeepsItsModeAndOwnerAndAReadOnlyOneIsLeftAsItIs) {
  // A day another program wrote (spliced) or this one wrote (in place).
  const std::pair<mode_t, bool> days[] = {
      {0600, false}, {0640, false}, {0444, false}, {0444, true}};
  for (const auto& [mode, ours] : days) {
    // The mode is printed in base 8, matching the octal literals above.
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(mode, 0, 8).arg(ours).toStdString());
    // Each case starts without any day so that counts are exact.
    QDir(SupportPaths::supportFolder() + QStringLiteral("/System Logs")).removeRecursively();
    StartedProgram p(shortSlices());
    const QString text = todaysText();
    // An own day holds one entry; a day written beforehand is the sample with no filler, holding
    // two.
    if (ours)
      logOneSlice(p);
    else
      putDay(text, largePictureDay(0));
    const QByteArray encoded = QFile::encodeName(text);
    ASSERT_EQ(::chmod(encoded.constData(), mode), 0);
    // Another user's, where the program may keep that (as root).
    const bool given = ::chown(encoded.constData(), 65534, 65534) == 0;
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Read-only means the owner's write bit is clear: true for 0444, false for 0600 and 0640.
    const bool readOnly = (mode & S_IWUSR) == 0;
    AlertAnswerer ok(QStringLiteral("OK"));
    test::ExpectWarnings told({QStringLiteral("is read-only")});
    logOneSlice(p);
    logOneSlice(p);
    struct stat info {};
    ASSERT_EQ(::stat(encoded.constData(), &info), 0);
    // Only the permission bits are compared, and they must be unchanged after two logs.
    EXPECT_EQ(info.st_mode & 07777, mode);
    EXPECT_TRUE(!given || info.st_uid == 65534u) << "the day's owner is kept";
    const QString package = QFileInfo(text).path();
    const QString aside = LogFile::writtenAsidePath(package, 1);
    // A read-only day gets its two new entries in the first aside file; a writable one holds the
    // sample's two plus two, 4.
    EXPECT_EQ(FullDataSet::loadRTFDFile(readOnly ? aside : package).timeSlices.size(),
              readOnly ? 2u : 4u);
    // Two logs into a read-only day produce the warning only once.
    EXPECT_EQ(told.seen(), readOnly ? 1 : 0) << "a read-only day is told once";
    ASSERT_EQ(ok.seen.size(), readOnly ? 1 : 0);
    if (readOnly) {
      EXPECT_TRUE(ok.seen[0].startsWith(QStringLiteral("Today's log file is read-only.")));
      QFile now(text);
      ASSERT_TRUE(now.open(QIODevice::ReadOnly));
      // A read-only day keeps its exact bytes.
      EXPECT_EQ(now.readAll(), before) << "left byte for byte";
    }
  }
}

TEST(Program, TheDaysSecondEntryGoesIntoItsTextInPlace) {
  const QString logs = SupportPaths::supportFolder() + QStringLiteral("/System Logs");
  // Removes what earlier tests logged, so this test sees one day.
  QDir(logs).removeRecursively(); // what tests before this one logged
  StartedProgram p(shortSlices());
  // The lambda calls the free function of the same name, which it would otherwise hide.
  auto logOneSlice = [&p] { ::logOneSlice(p); };
  // Returns the inode number, or 0 when stat fails.
  auto inode = [](const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
  };
  logOneSlice();
  const QStringList days = QDir(logs).entryList({QStringLiteral("System Log Day *.rtfd")});
  ASSERT_EQ(days.size(), 1);
  const QString text = logs + QLatin1Char('/') + days[0] + QStringLiteral("/TXT.rtf");
  const ino_t first = inode(text);
  ASSERT_NE(first, 0u);

  logOneSlice();
  // The same inode shows the text was written in place, not replaced by a new file.
  EXPECT_EQ(inode(text), first) << "the day was written anew";
  const FullDataSet::FileContents read =
      FullDataSet::loadRTFDFile(logs + QLatin1Char('/') + days[0]);
  EXPECT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
  EXPECT_EQ(read.timeSlices.size(), 2u);
  // Only the day's package remains in the folder: no copies or hidden files are left behind.
  EXPECT_EQ(QDir(logs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), days);
}

namespace {
// What the program logs, kept while a test runs.
QStringList* loggedLines = nullptr;
// Records every message while a test has set loggedLines; otherwise drops it.
void keepLogLine(QtMsgType, const QMessageLogContext&, const QString& line) {
  if (loggedLines)
    loggedLines->append(line);
}
} // namespace

// Terminate quits at once outside a slice; during a slice it asks, and only a confirmed quit is
// logged.
TEST(Program, TheQuitActionEndsTheEventLoopAndAsksOnlyDuringASlice) {
  StartedProgram p(shortSlices());
  MainController& controller = p.program->shell().mainController();
  QStringList logged;
  loggedLines = &logged;
  // qInstallMessageHandler returns the handler it replaces, which the guard puts back.
  const QtMessageHandler previous = qInstallMessageHandler(keepLogLine);
  const auto restore = qScopeGuard([&] {
    qInstallMessageHandler(previous);
    loggedLines = nullptr;
  });
  const auto quitsLogged = [&] {
    return logged.filter(QStringLiteral("Korvane-R quits on the user's request")).size();
  };
  // Outside a slice the quit asks nothing and ends the loop with 0.
  EXPECT_EQ(runLoopWith(p, [&] { controller.tryToPerform(QStringLiteral("terminate")); }), 0)
      << "the loop ended by the hang guard";
  EXPECT_EQ(quitsLogged(), 1) << "the log tells why the program ended";

  p.click(QStringLiteral("Start Time Slice"));
  ASSERT_EQ(current(p), &states(p).timeSliceRunningState());
  AlertAnswerer cancel(QStringLiteral("Cancel"));
  // A 500 ms guard: after Cancel the loop keeps running until the guard ends it with 99.
  EXPECT_EQ(runLoopWith(
                p, [&] { controller.tryToPerform(QStringLiteral("terminate")); }, 500),
            99)
      << "Cancel keeps the program running";
  EXPECT_EQ(quitsLogged(), 1) << "a cancelled quit is not logged as one";
  ASSERT_EQ(cancel.seen.size(), 1);
  EXPECT_TRUE(
      cancel.seen[0].startsWith(QStringLiteral("Are you sure you want to quit Korvane-R?")));

  AlertAnswerer ok(QStringLiteral("OK"));
  EXPECT_EQ(runLoopWith(p, [&] { controller.tryToPerform(QStringLiteral("terminate")); }), 0);
  EXPECT_EQ(ok.seen.size(), 1);
  // The OK quit is logged, bringing the count to 2.
  EXPECT_EQ(quitsLogged(), 2);
}

// Starts a slice and takes it to its paused page, its soft break or its
// rating page.
const StateBase* toPage(StartedProgram& p, const QString& page) {
  // The soft break is on only when that page is requested.
  UserDefaults::standard().setValue(QStringLiteral("shouldUseSoftBreak"),
                                    page == QLatin1String("soft break"));
  // Clears worked seconds carried over from an earlier slice.
  Logger::sharedLogger().resetActualSecondsWorked(); // what a program quit before had worked
  MainController& controller = p.program->shell().mainController();
  // As in runSliceToTheRatingPage, from a break offer the start action comes first.
  if (current(p) != &states(p).defineTimeSliceState())
    controller.tryToPerform(QStringLiteral("attemptToTriggerStartTimeSlice"));
  if (current(p) == &states(p).defineTimeSliceState())
    p.click(QStringLiteral("Start Time Slice"));
  // Paused is reached by the pause trigger; the other pages advance the clock by the full 120
  // seconds.
  if (page == QLatin1String("paused"))
    controller.tryToPerform(QStringLiteral("attemptToTriggerPauseTimeSlice"));
  else
    p.clock.advance(120);
  // The rating page additionally needs the end trigger after that advance.
  if (page == QLatin1String("rating"))
    controller.tryToPerform(QStringLiteral("attemptToTriggerEndTimeSlice"));
  return current(p);
}

TEST(Program, AQuitOverAPausedOrEndedSliceAsksAndAnOKOnItsNextPageStillQuits) {
  // The expected record joins message and informative text with " | ", as the answerer records
  // them.
  const QString asked = MainController::kQuitMessage + " | " + MainController::kQuitInformativeText;
  for (const auto& [page, name] : {std::pair("paused", "PausedState"),
                                   {"soft break", "SoftBreakState"},
                                   {"rating", "RateTimeSliceState"}}) {
    SCOPED_TRACE(page);
    StartedProgram p(shortSlices());
    const StateBase* shown = toPage(p, QString::fromLatin1(page));
    // className confirms the page reached before the quit is tried.
    ASSERT_EQ(shown->className(), QLatin1String(name));
    MainController& controller = p.program->shell().mainController();
    {
      AlertAnswerer cancel(QStringLiteral("Cancel"));
      // terminate() returns false when the question is cancelled.
      EXPECT_FALSE(controller.terminate());
      EXPECT_EQ(cancel.seen, QStringList{asked});
      EXPECT_EQ(current(p), shown) << "Cancel keeps the page";
    }
    // The slice ends behind the question (the paused one by its hot key).
    QObject scope;
    // This single shot runs from inside the question's event loop and ends the slice while the
    // question is shown.
    QTimer::singleShot(0, &scope, [&] {
      controller.tryToPerform(QStringLiteral("attemptToTriggerEndTimeSlice"));
      EXPECT_EQ(current(p), &states(p).rateTimeSliceState());
    });
    AlertAnswerer ok(QStringLiteral("OK"));
    // OK still quits, though the page underneath has changed to the rating page.
    EXPECT_TRUE(controller.terminate());
    EXPECT_EQ(ok.seen, QStringList{asked});
  }
}

TEST(Program, MakeCurrentObjectiveIsDisabledAndDoesNothingWhileASliceIsUnderway) {
  StartedProgram p(shortSlices());
  MainController& controller = p.program->shell().mainController();
  MainWindow* window = p.program->shell().appDelegate().mainWindow();
  LogBookTableViewController& logBook = *window->controller().logBookTableViewController();
  logOneSlice(p);
  window->show();
  controller.tryToPerform(QStringLiteral("toggleLogBook"));
  // The logs are read one second after a change, so the clock is advanced before waiting for rows.
  p.clock.advance(1); // the logs are read a second after they changed
  ASSERT_TRUE(QTest::qWaitFor([&] { return logBook.numberOfRows() > 0; }, test::kHangGuardMs));
  UserDefaults& defaults = UserDefaults::standard();
  // A known tags value: the unchanged value shows the menu item did nothing.
  defaults.setValue(QStringLiteral("tags"), QStringLiteral("current"));
  // This menu is built while no slice is running, so its first item starts enabled.
  const std::unique_ptr<QMenu> before = logBook.makeRowMenu(0);
  EXPECT_TRUE(before->actions().at(0)->isEnabled());
  // Starts a slice and pauses it, so a slice is under way.
  toPage(p, QStringLiteral("paused"));
  EXPECT_FALSE(logBook.makeRowMenu(0)->actions().at(0)->isEnabled());
  // Opened before the slice began: disabled once the pointer reaches it, and
  // chosen all the same, it does nothing.
  Q_EMIT before->hovered(before->actions().at(0));
  EXPECT_FALSE(before->actions().at(0)->isEnabled());
  // Triggered anyway, it must leave tags as they were.
  before->actions().at(0)->trigger();
  EXPECT_EQ(defaults.string(QStringLiteral("tags")), QStringLiteral("current"));
}

TEST(Program, ShowHideLeavesAnOpenQuestionWaitingAndBringsItBack) {
  StartedProgram p(shortSlices());
  toPage(p, QStringLiteral("paused"));
  MainWindow* window = p.program->shell().appDelegate().mainWindow();
  window->show();
  // The window is made active and the test waits until the application reports itself active.
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(QTest::qWaitFor([] { return qApp->applicationState() == Qt::ApplicationActive; },
                              test::kHangGuardMs));
  MainController& controller = p.program->shell().mainController();
  // Hidden with the window; shown again with it, later, from the event loop.
  QTimer showAgain;
  showAgain.setSingleShot(true);
  QObject::connect(&showAgain, &QTimer::timeout,
                   [&] { controller.tryToPerform(QStringLiteral("toggleKorvaneInterface")); });
  // Runs from inside the Abort question's loop: it hides the window with the question open and
  // starts the timer.
  QTimer::singleShot(0, &showAgain, [&] {
    controller.tryToPerform(QStringLiteral("toggleKorvaneInterface"));
    EXPECT_FALSE(window->isVisible());
    showAgain.start(50);
  });
  // Answers only a question that is shown, so the count of one shows the question came back after
  // the interface did.
  AlertAnswerer ok(QStringLiteral("OK")); // answers only a question shown
  p.click(QStringLiteral("Abort"));
  EXPECT_EQ(ok.seen.size(), 1);
  // The OK still aborted the slice.
  EXPECT_EQ(current(p), &states(p).defineTimeSliceState()) << "the answer acted";
}

TEST(Program, AMenuOfThePageClosesWhenThePageChangesUnderIt) {
  StartedProgram p(shortSlices());
  MainWindow* window = p.program->shell().appDelegate().mainWindow();
  window->show();
  PopUpButton* gear = nullptr;
  // Keeps the last visible PopUpButton whose menu has items.
  for (auto* button : window->findChildren<PopUpButton*>()) {
    if (button->isVisible() && !button->itemMenu()->actions().isEmpty())
      gear = button;
  }
  ASSERT_NE(gear, nullptr) << "the define page has a menu";
  QMenu* menu = gear->itemMenu();
  // Opens the menu just below the button.
  menu->popup(gear->mapToGlobal(QPoint(0, gear->height())));
  QCoreApplication::processEvents();
  // The menu must be the active popup before the page changes.
  ASSERT_EQ(QApplication::activePopupWidget(), menu);

  // The slice starts from outside the window (a global shortcut, the tray):
  // the running page replaces the define page, and its menu goes with it.
  p.program->shell().mainController().tryToPerform(QStringLiteral("startTimeSlice"));
  QCoreApplication::processEvents();
  ASSERT_EQ(current(p), &states(p).timeSliceRunningState());
  // The page's menu was closed along with the define page.
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  // The window's own menu is not the page's: a page change leaves it open.
  QMenu* main = window->controller().mainMenuButton()->menu();
  ASSERT_NE(main, nullptr);
  main->popup(window->mapToGlobal(QPoint(10, 10)));
  QCoreApplication::processEvents();
  // Pausing changes the page while the main menu is open.
  p.program->shell().mainController().tryToPerform(QStringLiteral("pauseOrResumeTimeSlice"));
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activePopupWidget(), main);
  // Closes the main menu so it does not stay open.
  main->close();
}

TEST(Program, TheLogBookAndTheStatisticsShownFromTheMenuTakeTheKeyboard) {
  StartedProgram p(shortSlices());
  MainWindow* window = p.program->shell().appDelegate().mainWindow();
  window->show();
  QApplication::setActiveWindow(window);
  MainController& controller = p.program->shell().mainController();
  MainWindowController& windowController = window->controller();
  // Sends the action, then lets the resulting show and focus changes run.
  const auto show = [&](const char* action) {
    controller.tryToPerform(QString::fromLatin1(action));
    QCoreApplication::processEvents();
  };

  show("toggleStatisticsWindow");
  QWidget* chooser = windowController.statsController()->statisticPopUp();
  ASSERT_TRUE(chooser->isVisible());
  // The statistics chooser gets focus when the statistics show.
  EXPECT_EQ(QApplication::focusWidget(), chooser);

  show("toggleLogBook");
  QWidget* list = windowController.logBookTableViewController()->tableView();
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), list);

  // Hidden again, the pad leaves the keyboard to the page.
  show("toggleLogBook");
  EXPECT_FALSE(list->isVisible());
  // Hidden again, the table no longer holds focus.
  EXPECT_NE(QApplication::focusWidget(), list);
}

TEST(Program, ASignalEndsTheProgramWithoutAsking) {
  StartedProgram p(shortSlices());
  p.click(QStringLiteral("Start Time Slice"));
  ASSERT_EQ(current(p), &states(p).timeSliceRunningState());
  AlertAnswerer none(QStringLiteral("OK"));
  // SIGTERM during a running slice ends the loop with 0 at once.
  EXPECT_EQ(runLoopWith(p, [] { std::raise(SIGTERM); }), 0);
  // Had the signal asked, `none` would have recorded the question.
  EXPECT_TRUE(none.seen.isEmpty()) << "a signal never waits for an answer";
}

// A quit while a start-up dialog is up (the mailing-list offer, before the
// event loop runs) is not lost: the dialog closes as "Not Now" would, and the
// loop ends as soon as it starts. A signal and the end of the session alike.
TEST(Program, AQuitDuringTheStartUpOfferIsNotLost) {
  // Run once quitting by SIGTERM and once by a posted Quit event.
  for (const bool bySignal : {true, false}) {
    QStringList offers;
    // Polls every 5 ms; it fires during start-up because the modal offer runs its own event loop.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Acts only on the first visible message box, and only once.
      if (!box || !box->isVisible() || !offers.isEmpty())
        return;
      offers << box->text();
      if (bySignal)
        std::raise(SIGTERM);
      else
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
    });
    watch.start();
    // With the launch counter at 5, start-up shows the offer before the event loop runs.
    StartedProgram p({{QStringLiteral("mailing_list_launchCounter"), 5}});
    watch.stop();
    ASSERT_EQ(offers, QStringList{QStringLiteral("Would you like to join our mailing list?")});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the offer closed";
    UserDefaults& defaults = UserDefaults::standard();
    // Start-up still counted the launch, from 5 to 6.
    EXPECT_EQ(defaults.integer(QStringLiteral("mailing_list_launchCounter")), 6);
    // The offer closed by a quit is not marked as shown.
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("mailing_list_haveShownJoinMailingListDialog")));
    // Ended at once, not by the hang guard.
    EXPECT_EQ(runLoopWith(p, [] {}), 0) << (bySignal ? "signal" : "end of the session");
  }
}

TEST(Program, TheDefinePageShowsTheEventsOfTheCalendarFilesChosen) {
  // The test clock starts at 09:00 UTC; the meeting begins ten minutes later.
  QTemporaryDir folder;
  QFile file(folder.filePath(QStringLiteral("work.ics")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // One event from 09:10 to 09:40 UTC, ten minutes after the test clock's start.
  file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
             "BEGIN:VEVENT\r\nUID:r\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Review\r\n"
             "DTSTART:20260302T091000Z\r\nDTEND:20260302T094000Z\r\nEND:VEVENT\r\n"
             "END:VCALENDAR\r\n");
  file.close();
  // calendarFiles lists the folder that holds the file.
  StartedProgram p({{QStringLiteral("calendarFiles"), QStringList{folder.path()}}});
  ASSERT_EQ(current(p), &states(p).defineTimeSliceState());
  auto* strip = states(p).defineTimeSliceState().infoWall()->findChild<CalendarView*>();
  ASSERT_NE(strip, nullptr);
  // The file is read in the background; the next refreshes show its event.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // Each check advances the clock one second, triggering the refreshes that pick up the
        // background read.
        p.clock.advance(1);
        return !strip->calendarEvents().isEmpty();
      },
      test::kHangGuardMs));
  ASSERT_EQ(strip->calendarEvents().size(), 1);
  EXPECT_EQ(strip->calendarEvents()[0].title, QStringLiteral("Review"));
  // The event appears in the bottom view only.
  EXPECT_TRUE(strip->bottomEventView()->isVisibleTo(strip));
  EXPECT_FALSE(strip->topEventView()->isVisibleTo(strip));
  // The page's section flags read a registered false.
  EXPECT_EQ(UserDefaults::standard().registeredValue(QStringLiteral("hideTagEditor")),
            QVariant(false));
  EXPECT_EQ(UserDefaults::standard().registeredValue(QStringLiteral("hideCalendarEvents")),
            QVariant(false));
}

// Start-up creates the user's own continuous sound: the "Sounds" menu lists
// the continuous sounds and switches it on and off.
TEST(Program, TheSoundsMenuHasTheStandAloneContinuousSound) {
  StartedProgram p;
  MainMenu& menu = p.program->shell().mainMenu();
  // validate() updates the items' enabled and checked states before they are read.
  menu.validate();
  QStringList sounds;
  for (QAction* item : menu.continuousSoundsMenu()->actions())
    sounds.append(item->text());
  EXPECT_TRUE(sounds.contains(QStringLiteral("Pink Noise"))) << sounds.join(u',').toStdString();
  QAction* play = menu.itemSending(QStringLiteral("toggleStandaloneSound"));
  ASSERT_NE(play, nullptr);
  EXPECT_TRUE(play->isEnabled());
  // The standalone sound is off at start-up.
  EXPECT_FALSE(play->isChecked());
  play->trigger();
  EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("standaloneSoundOn")));
  play->trigger();
  EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("standaloneSoundOn")));
  // Both navigation items are enabled in the Sounds menu.
  for (const char* action : {"nextSound", "previousSound"})
    EXPECT_TRUE(menu.itemSending(QString::fromLatin1(action))->isEnabled()) << action;
}

TEST(Program, TheWindowHasTheStatisticsAndTheLogBookAndTaskLinksComeBackHome) {
  StartedProgram p({{QStringLiteral("loggerIsOn"), true}});
  const QStringList& steps = p.program->shell().steps();
  // The statistics manager is shared before the controller builds its data set.
  EXPECT_LT(steps.indexOf(QStringLiteral("AppDelegate awakeFromNib: statistics manager shared")),
            steps.indexOf(QStringLiteral("MainController will finish: statistics data set")));
  MainWindowController& window = p.program->shell().appDelegate().mainWindow()->controller();
  ASSERT_NE(window.statsController(), nullptr);
  ASSERT_NE(window.logBookTableViewController(), nullptr);
  // The window's statistics controller uses the shared manager instance itself.
  EXPECT_EQ(&FullFeaturedStatisticsManager::sharedInstance(),
            window.statsController()->fullFeaturedStatsManager.get());
  // The File menu's export writes the log where the save panel says.
  MainMenu& menu = p.program->shell().mainMenu();
  menu.validate();
  QAction* exportItem = menu.itemSending(QStringLiteral("exportAsCSV"));
  ASSERT_NE(exportItem, nullptr);
  EXPECT_EQ(exportItem->text(), QStringLiteral("Export Logs in CSV Format\u2026"));
  ASSERT_TRUE(exportItem->isEnabled());
  {
    // A test presenter records save requests and answers each with `answer`.
    TestFilePanelPresenter panels;
    FilePanelPresenter::install(&panels);
    QTemporaryDir folder;
    panels.answer = folder.filePath(QStringLiteral("log.csv"));
    exportItem->trigger();
    // Uninstalled right after the trigger: the save request happens during trigger().
    FilePanelPresenter::install(nullptr);
    ASSERT_EQ(panels.saveRequests.size(), 1);
    // Written off the window's thread; the item waits meanwhile.
    menu.validate();
    EXPECT_FALSE(exportItem->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return !FullFeaturedStatisticsManager::sharedInstance().isExportingCSV(); },
        test::kHangGuardMs));
    QFile written(folder.filePath(QStringLiteral("log.csv")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The CSV starts with its header row.
    EXPECT_TRUE(written.readLine().startsWith("uuid,start,end,"));
  }
  // A task link chosen in the log book reaches the program's own link handler.
  test::ConsoleCapture console;
  // The program's own scheme goes to its link handler, which prints "getUrl [started]".
  EXPECT_TRUE(UrlOpenerAPI::shared().open(QUrl(QStringLiteral("korvaner2things://show?id=7"))));
  EXPECT_TRUE(console.contains(QStringLiteral("getUrl [started]")));
  // Any other goes to the desktop's opener: in the tests, its stand-in, which
  // writes down the call in the home folder and opens nothing.
  EXPECT_TRUE(UrlOpenerAPI::shared().open(QUrl(QStringLiteral("https://example.org/t?id=7"))));
  QFile calls(test::temporaryHome() + QStringLiteral("/desktop-calls"));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // The file may not exist yet; the wait retries until it does and holds the line.
        if (!calls.open(QIODevice::ReadOnly))
          return false;
        const QList<QByteArray> lines = calls.readAll().split('\n');
        calls.close();
        return lines.contains("xdg-open\thttps://example.org/t?id=7");
      },
      test::kHangGuardMs));
}

TEST(Program, PreferencesOpenFromTheMenuAndTheDistractionsRouteStaysChosen) {
  StartedProgram p;
  // Reads the open window's pane and closes it with Escape, from inside its run.
  const auto openAndRead = [&](const std::function<void()>& open) {
    QString shown;
    QTimer::singleShot(0, qApp, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_TRUE(dialog);
      EXPECT_EQ(dialog->objectName(), QStringLiteral("PreferencesPane"));
      if (auto* panes = dialog->findChild<QStackedWidget*>(QStringLiteral("preferencePanes")))
        shown = panes->currentWidget()->objectName();
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    open();
    EXPECT_FALSE(QApplication::activeModalWidget());
    return shown;
  };
  QAction* item =
      p.program->shell().mainMenu().itemSending(QStringLiteral("showPreferencesDialog"));
  ASSERT_TRUE(item);
  // Opened plainly the first time, the dialog shows the Notifications pane.
  EXPECT_EQ(openAndRead([&] { item->trigger(); }), QStringLiteral("Notifications"));
  // The distraction action opens the dialog on the Distractions pane.
  EXPECT_EQ(openAndRead([] {
              MainController::sharedInstance().tryToPerform(
                  QStringLiteral("showPreferencesDialogWithDistractionPanePreselected"));
            }),
            QStringLiteral("Distractions"));
  // Opened plainly again, the dialog keeps the last pane chosen.
  EXPECT_EQ(openAndRead([&] { item->trigger(); }), QStringLiteral("Distractions"));
  // The chosen pane is stored in UserDefaults.
  EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("preferencesTabViewItemIdentifier")),
            QStringLiteral("Distractions"));
}
