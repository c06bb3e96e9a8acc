// The calendar strip of the program as main() builds it, with hostile
// calendar files made in the test's own home.
#include "StartedProgram.h"

#include "engine/StateMachine.h"
#include "platform/linux/calendar/IcalCalendarReader.h"
#include "preferences/CalendarPane.h"
#include "shell/ApplicationShell.h"
#include "shell/MainController.h"
#include "states/DefineTimeSliceState.h"
#include "states/StateLinkingHelper.h"
#include "support/Hold.h"
#include "support/TestEnvironment.h"
#include "window/CalendarView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace kr;
using kr::test::StartedProgram;

namespace {

// The test clock starts at 09:00 UTC on Monday 2026-03-02.
QString write(const QTemporaryDir& home, const QString& name, const QByteArray& events) {
  // Wraps the events in one calendar's header and footer, with CRLF line ends, and returns the
  // file's full path for the program's list of calendar files.
  QFile file(home.filePath(name));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + events +
             "END:VCALENDAR\r\n");
  return file.fileName();
}

// Every event gets a UID and the same DTSTAMP; `lines` must end each of its own lines with CRLF,
// as the wrapper adds none between them.
QByteArray event(const QByteArray& uid, const QByteArray& lines) {
  return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20260101T000000Z\r\n" + lines +
         "END:VEVENT\r\n";
}

// The first CalendarView among the define-time-slice page's info wall descendants.
CalendarView* strip(StartedProgram& p) {
  auto& page = p.program->shell().stateLinkingHelper().defineTimeSliceState();
  return page.infoWall()->findChild<CalendarView*>();
}

// Lets the test clock run a second at a time until the strip shows events.
bool waitForEvents(StartedProgram& p) {
  // Each poll moves the test clock one second, so the strip's timed refresh runs without waiting
  // in real time; false once kHangGuardMs passes.
  return QTest::qWaitFor(
      [&] {
        p.clock.advance(1);
        return !strip(p)->calendarEvents().isEmpty();
      },
      test::kHangGuardMs);
}

// While alive, the read of the calendar file at `path` is held for good as it
// begins (see test::Hold), unless the window's thread reads it.
struct HeldRead : test::HoldAtSeam<const QString&> {
  // Only reads of `path` are held; every other calendar file passes the seam untouched.
  explicit HeldRead(const QString& path)
      : HoldAtSeam(&IcalCalendarReader::setReadHookForTesting,
                   [path](const QString& read) { return read == path; }) {}
};

} // namespace

// The last file's read does not end: the quit ends all the same.
TEST(CalendarProgram, APipeACountedRuleAndAHugeLineLeaveTheGoodEventShownAndAHungReadHoldsNoQuit) {
  QTemporaryDir home;
  const QString pipe = home.filePath(QStringLiteral("pipe.ics"));
  // A named pipe with no writer: opening it to read blocks, so this calendar yields nothing.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  // Two billion occurrences, one a second, from long before the test clock; the good event must
  // still show within the guard time.
  const QString counted = write(home, "count.ics",
                                event("c", "SUMMARY:Often\r\nDTSTART:19900101T000000Z\r\n"
                                           "RRULE:FREQ=SECONDLY;COUNT=2000000000\r\n"));
  // One unfolded 60 MB description line; its start lies before the test clock's day.
  const QString line = write(home, "line.ics",
                             event("l", "SUMMARY:Line\r\nDTSTART:20260301T091000Z\r\n"
                                        "DESCRIPTION:" +
                                            QByteArray(60 * 1024 * 1024, 'z') + "\r\n"));
  const QString good =
      write(home, "good.ics", event("g", "SUMMARY:Review\r\nDTSTART:20260302T091000Z\r\n"));
  const QString stuck =
      write(home, "stuck.ics", event("s", "SUMMARY:Stuck\r\nDTSTART:20260302T091500Z\r\n"));
  // Held before the program starts, so the read of stuck.ics cannot end and its event never
  // reaches the strip.
  HeldRead read(stuck);
  auto p = std::make_unique<StartedProgram>(QVariantMap{
      {QStringLiteral("calendarFiles"), QStringList{pipe, counted, line, good, stuck}}});
  ASSERT_TRUE(waitForEvents(*p));
  // Only good.ics's event is shown; the pipe, the counted rule, the huge line and the held file
  // add none.
  ASSERT_EQ(strip(*p)->calendarEvents().size(), 1);
  EXPECT_EQ(strip(*p)->calendarEvents()[0].title, QStringLiteral("Review"));
  // The clock keeps running until the reader has come to the held read of stuck.ics.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        p->clock.advance(1);
        return read.hold->reached();
      },
      test::kHangGuardMs));
  // The message reads a nonzero count as the read having run on the window's thread.
  EXPECT_EQ(read.hold->reachedByArmer(), 0) << "a calendar was read on the window's thread";
  QElapsedTimer quitting;
  quitting.start();
  // Destroying the program is the quit; it has to end within the guard time while the read is
  // still held.
  p.reset();
  EXPECT_LT(quitting.elapsed(), test::kHangGuardMs);
  EXPECT_TRUE(read.hold->holding()) << "the quit waited for the calendar's read";
}

TEST(CalendarProgram, ThreeLargeCalendarsStayWithinTheBudgetAndThePaneNamesTheRefused) {
  QTemporaryDir home;
  // 47 MB each: an event, then a description folded over many lines.
  QByteArray fold;
  // Each continuation is CRLF, a space and 73 x's (76 bytes), so the loop stops at the first size
  // of at least 47 MiB.
  while (fold.size() < 47 * 1024 * 1024)
    fold += "\r\n " + QByteArray(73, 'x');
  QStringList paths;
  for (const char* name : {"a.ics", "b.ics", "c.ics"}) {
    paths << write(home, QString::fromLatin1(name),
                   event(name, "SUMMARY:" + QByteArray(name) +
                                   "\r\nDTSTART:20260302T091000Z\r\nDESCRIPTION:" + fold + "\r\n"));
  }
  // Releases the 47 MiB buffer before the program starts reading.
  fold = {};
  StartedProgram p({{QStringLiteral("calendarFiles"), paths}});
  ASSERT_TRUE(waitForEvents(p));
  // Only a.ics fits: with it, either other file passes the 64 MB total, so b.ics and c.ics are
  // refused.
  ASSERT_EQ(strip(p)->calendarEvents().size(), 1);
  EXPECT_EQ(strip(p)->calendarEvents()[0].title, QStringLiteral("a.ics"));
  QStringList shown;
  // Queued before the dialog opens, the lambda runs once the event loop turns; only the first pane
  // found fills `shown`, and closing its window lets the dialog call return.
  QTimer::singleShot(0, qApp, [&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* pane = window->findChild<CalendarPane*>();
      if (pane && shown.isEmpty()) {
        for (int row = 0; row < pane->list()->count(); ++row)
          shown << pane->list()->item(row)->text();
        pane->window()->close();
      }
    }
  });
  p.program->shell().mainController().showPreferencesDialog();
  const QString refused =
      QStringLiteral(" \u2014 not read: with the calendars listed before it, more than the 64 MB "
                     "all calendars together may hold");
  // The first path stands plain; each refused one carries the suffix.
  EXPECT_EQ(shown, (QStringList{paths[0], paths[1] + refused, paths[2] + refused}));
}

// (How long the strip's question takes, bench_calendar measures.)
TEST(CalendarProgram, AWeeklyEventLastingCenturiesShowsItsNextOccurrenceAndTakesEveryKey) {
  QTemporaryDir home;
  // DTEND far from DTSTART makes every occurrence span centuries; the one expected starts ten
  // minutes after the clock on its own day.
  const QString path = write(home, "long.ics",
                             event("long", "SUMMARY:Centuries\r\nDTSTART:16010305T091000Z\r\n"
                                           "DTEND:20260305T091000Z\r\nRRULE:FREQ=WEEKLY\r\n"));
  StartedProgram p({{QStringLiteral("calendarFiles"), QStringList{path}}});
  ASSERT_TRUE(waitForEvents(p));
  EXPECT_EQ(strip(p)->calendarEvents()[0].start,
            QDateTime(QDate(2026, 3, 2), QTime(9, 10), Qt::UTC));
  auto& page = p.program->shell().stateLinkingHelper().defineTimeSliceState();
  QWidget* field = page.objectiveTextView();
  field->setFocus();
  // Each second the strip follows the clock; every 15 s it asks the store.
  for (int press = 0; press < 40; ++press) {
    // Forty one-second steps span at least two store asks; the repaint draws the strip between
    // keys.
    p.clock.advance(1);
    QTest::keyClick(field, Qt::Key_A);
    field->window()->repaint();
  }
  // Every press reached the field: forty a's in a row.
  EXPECT_TRUE(page.objectiveTextView()->toPlainText().contains(QString(40, u'a')));
  ASSERT_EQ(strip(p)->calendarEvents().size(), 1);
  // Forty seconds on, that 09:10 start is still ahead of the clock, so the strip shows the same
  // occurrence.
  EXPECT_EQ(strip(p)->calendarEvents()[0].start,
            QDateTime(QDate(2026, 3, 2), QTime(9, 10), Qt::UTC));
}
