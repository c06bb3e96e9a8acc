// Runs in Berlin's time.
#include "platform/linux/calendar/IcalCalendarStore.h"
#include "platform/linux/calendar/IcalCalendarReader.h"

#include "support/BerlinZone.h"
#include "support/HangGuard.h"
#include "support/Hold.h"
#include "support/TestEnvironment.h"
#include "support/ZoneScope.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <sys/stat.h>

namespace kr {
namespace {

// Built at namespace scope, before any test runs, so the expected times built by local() and the
// store's reading of floating times use Berlin's clock, where the summer-time changes on
// 2026-03-29 and 2026-10-25 fall.
const test::ProgramZone berlin("Europe/Berlin");

using Status = CalendarSourceState::Status;

// Minutes default to zero, so local(2026, 1, 12, 10) is 10:00 on the program's clock; in January
// that is 09:00 UTC, since Berlin is then an hour ahead.
QDateTime local(int y, int mo, int d, int h, int mi = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

// Inserting the Berlin VTIMEZONE before the body lets TZID=Europe/Berlin be resolved from the file
// itself. Every bare newline becomes CRLF, the line ending iCalendar uses, so the callers write
// their lines with "\n" alone.
QString calendar(const QString& body, bool withZone = false) {
  QString text = QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\n");
  if (withZone)
    text += QLatin1String(test::kBerlinZone);
  text += body + QStringLiteral("END:VCALENDAR\n");
  return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Each line in `lines` must end in "\n", since the text goes straight before END:VEVENT. Events
// built with the same uid are one series: later ones carrying RECURRENCE-ID replace single
// instances of the first.
QString event(const QString& uid, const QString& lines) {
  return QStringLiteral("BEGIN:VEVENT\nUID:%1\nDTSTAMP:20260101T000000Z\n%2END:VEVENT\n")
      .arg(uid, lines);
}

// Each test gets a fresh folder and a fresh store. The store is declared after the folder, so it
// is destroyed first and never outlives the files it was given.
class IcalCalendarStoreTest : public ::testing::Test {
protected:
  // Truncate makes a second write to the same name replace the whole file, which the re-parse test
  // depends on. EXPECT rather than ASSERT because gtest's ASSERT macros return void and cannot be
  // used in a function returning a path. The full path is returned, the same form that setSources
  // and stateOf compare against.
  QString write(const QString& name, const QByteArray& data) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
    return file.fileName();
  }
  // Text is stored as UTF-8 bytes.
  QString write(const QString& name, const QString& text) { return write(name, text.toUtf8()); }

  // Asks until every read the question started has come back.
  QList<CalendarEvent> ask(const QDateTime& from, const QDateTime& to) {
    // The spy exists before the first question, so a sourcesRead sent in answer to it cannot be
    // missed.
    QSignalSpy read(&store, &CalendarStore::sourcesRead);
    // The first answer may lack files still being read on the worker.
    QList<CalendarEvent> events = store.eventsBetween(from, to);
    // Each sourcesRead may leave further reads running, so the loop asks again until the store
    // reports none.
    while (store.hasReadsInProgress()) {
      // Generous: a large calendar under the sanitizers on a busy machine.
      if (!read.wait(60000)) {
        // A timeout is recorded as a failure and the events so far are returned, rather than
        // leaving the test hanging.
        ADD_FAILURE() << "a calendar read did not come back";
        break;
      }
      // The list taken before the signal predates the read, so the same window is asked for again.
      events = store.eventsBetween(from, to);
    }
    return events;
  }
  // From 09:45, for example, the window runs to 10:45.
  QList<CalendarEvent> hourFrom(const QDateTime& from) { return ask(from, from.addSecs(3600)); }

  // Matches on the exact path string, so callers must pass the same form that was given to
  // setSources.
  CalendarSourceState stateOf(const QString& path) const {
    for (const CalendarSourceState& state : store.sourceStates()) {
      if (state.path == path)
        return state;
    }
    // When no path matches, a default-constructed state is returned, and its status is whatever
    // that default holds.
    return {};
  }

  // A calendar of `size` bytes: one event, then a folded description that
  // runs to the end.
  QString writeLarge(const QString& name, qint64 size) {
    // Every byte of the file counts toward `size`, so the event's text, the padding and the
    // closing lines together add up to exactly that.
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The event is built with its closing lines, then those 27 characters are chopped off (sizeof
    // counts the literal's terminating zero, hence the minus one), so the description can go on in
    // folds. The title is the file name, which the budget test uses to tell the files apart.
    QByteArray head = calendar(event(name, QStringLiteral("SUMMARY:%1\nDTSTART:20260302T093000\n"
                                                          "DESCRIPTION:long\n")
                                               .arg(name))
                                   .chopped(int(sizeof("END:VEVENT\r\nEND:VCALENDAR\r\n") - 1)))
                          .toUtf8();
    // Ends the folded description, then closes the event and the calendar.
    const QByteArray tail = "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    file.write(head);
    // In iCalendar, a CRLF followed by a space continues the line before it, so each 76-byte piece
    // lengthens the description instead of starting a new property.
    const QByteArray fold = "\r\n " + QByteArray(73, 'x');
    QByteArray block;
    // Grows the block to just past 1 MiB: 13,797 folds make 1,048,572 bytes, so a 13,798th brings
    // it to 1,048,648.
    while (block.size() < (1 << 20))
      block += fold;
    // The padding is what is left of `size` after the head and the tail. Whole blocks are written
    // while they fit, and the last write takes only the remainder, so the file comes out at
    // exactly `size` bytes.
    for (qint64 left = size - head.size() - tail.size(); left > 0; left -= block.size())
      file.write(block.left(int(std::min<qint64>(left, block.size()))));
    file.write(tail);
    return file.fileName();
  }

  // Holds every calendar a test writes; it is removed when the fixture ends.
  QTemporaryDir dir;
  // Constructed with defaults, unlike the store built with its own clock in the pipe test.
  IcalCalendarStore store;
};

// One weekly series with its exceptions, all in the same file, checked an instance at a time.
TEST_F(IcalCalendarStoreTest, WeeklyEventLeavesOutExceptionsAndFollowsMovedAndCancelledInstances) {
  // Mondays at 10:00 Berlin from 5 January 2026; the EXDATE removes the instance of 2 February.
  const QString weekly = event(QStringLiteral("weekly"),
                               QStringLiteral("SUMMARY:Team\n"
                                              "DTSTART;TZID=Europe/Berlin:20260105T100000\n"
                                              "DTEND;TZID=Europe/Berlin:20260105T103000\n"
                                              "RRULE:FREQ=WEEKLY\n"
                                              "EXDATE;TZID=Europe/Berlin:20260202T100000\n"));
  // The instance of 9 February, named by its original 10:00 start, moves to 15:00 the same day.
  const QString moved = event(QStringLiteral("weekly"),
                              QStringLiteral("SUMMARY:Team (moved)\n"
                                             "RECURRENCE-ID;TZID=Europe/Berlin:20260209T100000\n"
                                             "DTSTART;TZID=Europe/Berlin:20260209T150000\n"
                                             "DTEND;TZID=Europe/Berlin:20260209T153000\n"));
  // The instance of 16 February is kept in the series, but cancelled.
  const QString cancelled = event(
      QStringLiteral("weekly"), QStringLiteral("SUMMARY:Team\nSTATUS:CANCELLED\n"
                                               "RECURRENCE-ID;TZID=Europe/Berlin:20260216T100000\n"
                                               "DTSTART;TZID=Europe/Berlin:20260216T100000\n"
                                               "DTEND;TZID=Europe/Berlin:20260216T103000\n"));
  // The instance of 23 February is moved a week earlier, to 10:15 on 16 February, into the hour
  // its own week's cancelled instance left.
  const QString movedIn = event(QStringLiteral("weekly"),
                                QStringLiteral("SUMMARY:Team (early)\n"
                                               "RECURRENCE-ID;TZID=Europe/Berlin:20260223T100000\n"
                                               "DTSTART;TZID=Europe/Berlin:20260216T101500\n"
                                               "DTEND;TZID=Europe/Berlin:20260216T104500\n"));
  // The zone is included, so the TZID in every event resolves from the file.
  store.setSources(
      {write(QStringLiteral("work.ics"), calendar(weekly + moved + cancelled + movedIn, true))});

  // A window from 09:45 to 10:45 on 12 January holds only the ordinary 10:00 instance.
  const QList<CalendarEvent> regular = hourFrom(local(2026, 1, 12, 9, 45));
  ASSERT_EQ(regular.size(), 1);
  EXPECT_EQ(regular[0].title, QStringLiteral("Team"));
  EXPECT_EQ(regular[0].start, local(2026, 1, 12, 10));
  EXPECT_EQ(regular[0].end, local(2026, 1, 12, 10, 30));
  EXPECT_FALSE(regular[0].allDay);

  // Same window on 2 February: the EXDATE leaves it empty.
  EXPECT_TRUE(hourFrom(local(2026, 2, 2, 9, 45)).isEmpty()) << "EXDATE";
  // On 9 February the instance has moved to 15:00, outside 09:45 to 10:45.
  EXPECT_TRUE(hourFrom(local(2026, 2, 9, 9, 45)).isEmpty()) << "moved out of the hour";
  // From 14:30 to 15:30 the moved instance shows, with its own title and start.
  const QList<CalendarEvent> movedHour = hourFrom(local(2026, 2, 9, 14, 30));
  ASSERT_EQ(movedHour.size(), 1);
  EXPECT_EQ(movedHour[0].title, QStringLiteral("Team (moved)"));
  EXPECT_EQ(movedHour[0].start, local(2026, 2, 9, 15));
  // The cancelled instance is gone; another one moved into its hour.
  const QList<CalendarEvent> sixteenth = hourFrom(local(2026, 2, 16, 9, 50));
  // A single event: the cancelled 10:00 is gone, and the 10:15 moved in from the next week stands
  // alone.
  ASSERT_EQ(sixteenth.size(), 1);
  EXPECT_EQ(sixteenth[0].title, QStringLiteral("Team (early)"));
  // The instance of 23 February left its own week, so its original hour is empty.
  EXPECT_TRUE(hourFrom(local(2026, 2, 23, 9, 45)).isEmpty()) << "moved out of its own week";
  // Exceptions, moves and cancellations are all read without the file being marked as failing.
  EXPECT_EQ(stateOf(dir.filePath(QStringLiteral("work.ics"))).status, Status::Read);
}

// Both a Berlin-zoned and a floating weekly event must keep 09:00 on the wall clock after 29
// March.
TEST_F(IcalCalendarStoreTest, WeeklyMeetingStaysAtNineAcrossTheChangeToSummerTime) {
  // Ten Mondays from 16 March, the last on 18 May, so none reaches November.
  const QString zoned =
      event(QStringLiteral("zoned"), QStringLiteral("SUMMARY:Zoned\n"
                                                    "DTSTART;TZID=Europe/Berlin:20260316T090000\n"
                                                    "DURATION:PT1H\nRRULE:FREQ=WEEKLY;COUNT=10\n"));
  // No TZID and no Z: a floating time, read on the program's clock with no end to its weeks.
  const QString floating = event(QStringLiteral("floating"),
                                 QStringLiteral("SUMMARY:Floating\n"
                                                "DTSTART:20260316T090000\nDTEND:20260316T093000\n"
                                                "RRULE:FREQ=WEEKLY\n"));
  // The zone is included so that Europe/Berlin resolves for the zoned event.
  store.setSources({write(QStringLiteral("a.ics"), calendar(zoned + floating, true))});
  // 23 March is before the change to summer time, 30 March after it, and 2 November after the
  // return to winter time on 25 October.
  for (const QDate day : {QDate(2026, 3, 23), QDate(2026, 3, 30), QDate(2026, 11, 2)}) {
    // Asks from 00:00 to 23:00 on that day, which includes the 09:00 instances.
    const QList<CalendarEvent> events = ask(local(day.year(), day.month(), day.day(), 0),
                                            local(day.year(), day.month(), day.day(), 23));
    QStringList seen;
    for (const CalendarEvent& e : events) {
      // Each start must be 09:00 local on that day, whatever the offset is then.
      EXPECT_EQ(e.start, QDateTime(day, QTime(9, 0), Qt::LocalTime)) << e.title.toStdString();
      seen << e.title;
    }
    // The counted rule has ended by November.
    const QStringList expected =
        day.month() == 11 ? QStringList{QStringLiteral("Floating")}
                          : QStringList{QStringLiteral("Floating"), QStringLiteral("Zoned")};
    // Compared as ordered lists, so the order in which the store returns the two 09:00 events is
    // checked too.
    EXPECT_EQ(seen, expected) << day.toString(Qt::ISODate).toStdString();
  }
}

TEST_F(IcalCalendarStoreTest, ReadsUtcFloatingZonedAndAllDayTimes) {
  // On 2 March Berlin is UTC+1 and New York is UTC-5, so: 08:00Z is 09:00 local; 03:20 in New York
  // is 08:20Z, or 09:20 in Berlin; the period's 03:45 in New York gives 09:45; the unknown zones
  // give 09:30 and 09:50 on the local clock. The extra dates' series starts on 23 February,
  // outside the hour, so only its RDATEs show.
  const QString body =
      event(QStringLiteral("u"), QStringLiteral("SUMMARY:UTC\nDTSTART:20260302T080000Z\n"
                                                "DTEND:20260302T083000Z\n")) +
      event(QStringLiteral("f"), QStringLiteral("SUMMARY:Floating\nDTSTART:20260302T091000\n")) +
      event(QStringLiteral("z"), QStringLiteral("SUMMARY:System zone\n"
                                                "DTSTART;TZID=America/New_York:20260302T032000\n"
                                                "DTEND;TZID=America/New_York:20260302T040000\n")) +
      event(QStringLiteral("d"), QStringLiteral("SUMMARY:Holiday\nDTSTART;VALUE=DATE:20260302\n")) +
      event(QStringLiteral("x"), QStringLiteral("SUMMARY:Mars\n"
                                                "DTSTART;TZID=Mars/Olympus:20260302T093000\n")) +
      // Extra dates: a period by its start in its own zone, one in a zone not
      // known in the start's.
      event(QStringLiteral("r"),
            QStringLiteral("SUMMARY:Extra\nDTSTART;TZID=Europe/Berlin:20260223T100000\n"
                           "RDATE;VALUE=PERIOD;TZID=America/New_York:20260302T034500/PT2H\n"
                           "RDATE;TZID=Venus/Maxwell:20260302T095000\n"));
  // No VTIMEZONE in this file, so each TZID must be found elsewhere or treated as unknown.
  store.setSources({write(QStringLiteral("mixed.ics"), calendar(body))});
  // Capture starts before the first question, so the warnings about the unknown zones are caught.
  test::ConsoleCapture console;
  // 09:00 to 10:00 on 2 March, holding every event in the body.
  const QList<CalendarEvent> events = hourFrom(local(2026, 3, 2, 9));
  QStringList titles;
  for (const CalendarEvent& e : events)
    titles << e.title;
  // The expected order puts the all-day event first, then the timed ones by start, with both extra
  // dates last.
  ASSERT_EQ(titles, (QStringList{QStringLiteral("Holiday"), QStringLiteral("UTC"),
                                 QStringLiteral("Floating"), QStringLiteral("System zone"),
                                 QStringLiteral("Mars"), QStringLiteral("Extra"),
                                 QStringLiteral("Extra")}));
  EXPECT_TRUE(events[0].allDay);
  // The all-day date runs from midnight to the next midnight.
  EXPECT_EQ(events[0].end, local(2026, 3, 3, 0)) << "a date without an end lasts one day";
  EXPECT_EQ(events[1].start, local(2026, 3, 2, 9));
  EXPECT_EQ(events[2].start, local(2026, 3, 2, 9, 10));
  // A timed start with neither DTEND nor DURATION gives an event of zero length.
  EXPECT_EQ(events[2].end, events[2].start) << "a date-time without an end lasts no time";
  EXPECT_EQ(events[3].start, local(2026, 3, 2, 9, 20));
  // 04:00 in New York, 09:00Z, is 10:00 in Berlin.
  EXPECT_EQ(events[3].end, local(2026, 3, 2, 10));
  // Mars/Olympus is no known zone, so 09:30 stays 09:30 on the local clock.
  EXPECT_EQ(events[4].start, local(2026, 3, 2, 9, 30)) << "an unknown zone reads as local time";
  // The period's start is read in its own zone, New York, and not in Europe/Berlin, the zone of
  // DTSTART.
  EXPECT_EQ(events[5].start, local(2026, 3, 2, 9, 45));
  // Venus/Maxwell is unknown too, so 09:50 is local as well.
  EXPECT_EQ(events[6].start, local(2026, 3, 2, 9, 50));
  // A second question, a minute later, of the same unchanged file.
  hourFrom(local(2026, 3, 2, 9, 1));
  // The unknown zone is warned about once, not once per question.
  EXPECT_EQ(console.lines().filter(QStringLiteral("Mars/Olympus")).size(), 1);
}

TEST_F(IcalCalendarStoreTest, ParsesAFileAgainOnlyAfterItChanged) {
  // One floating event at 09:30 on 2 March, without an end.
  const QString path =
      write(QStringLiteral("one.ics"),
            calendar(event(QStringLiteral("a"), QStringLiteral("SUMMARY:First\n"
                                                               "DTSTART:20260302T093000\n"))));
  // Given the folder, not the file, so the store finds one.ics within it.
  store.setSources({dir.path()});
  // Asked without waiting, the store has nothing yet.
  EXPECT_TRUE(store.eventsBetween(local(2026, 3, 2, 9), local(2026, 3, 2, 10)).isEmpty());
  // Reading shows the question has been handed to the worker.
  EXPECT_TRUE(store.isReading()) << "the answer comes back from the worker";
  // Once the read comes back, the event is there.
  ASSERT_EQ(hourFrom(local(2026, 3, 2, 9)).size(), 1);
  // A window shifted by 15 seconds is a new question of the same file.
  hourFrom(local(2026, 3, 2, 9, 0).addSecs(15));
  // A day later the answer is expanded anew from the parsed file; until it
  // lands the store says it is reading.
  store.eventsBetween(local(2026, 3, 5, 9), local(2026, 3, 5, 10));
  // A question three days on has to be expanded afresh, so the store reports it is reading again.
  EXPECT_TRUE(store.isReading());
  // Waits until that read is done.
  hourFrom(local(2026, 3, 5, 9));
  // Three questions and a single parse: the unchanged file was reused each time.
  EXPECT_EQ(store.parseCount(), 1);
  EXPECT_FALSE(store.isReading());

  // New content, of another length, at the same path: the store must see the file has changed.
  write(QStringLiteral("one.ics"),
        calendar(event(QStringLiteral("a"), QStringLiteral("SUMMARY:Second, longer title\n"
                                                           "DTSTART:20260302T094000\n"))));
  // The same hour as before, asked of the changed file.
  const QList<CalendarEvent> events = hourFrom(local(2026, 3, 2, 9));
  // The change costs exactly one more parse.
  EXPECT_EQ(store.parseCount(), 2);
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events[0].title, QStringLiteral("Second, longer title"));
  // Path still resolves to a successful read after the re-parse.
  EXPECT_EQ(stateOf(path).status, Status::Read);
}

TEST_F(IcalCalendarStoreTest, DamagedBinaryMissingAndOversizedFilesGiveNoEventsAndSayWhy) {
  // The only readable calendar, which must still give its event beside the bad ones.
  const QString good =
      write(QStringLiteral("good.ics"),
            calendar(event(QStringLiteral("g"), QStringLiteral("SUMMARY:Still here\n"
                                                               "DTSTART:20260302T093000\n"))));
  // An event with no enclosing VCALENDAR.
  const QString damaged = write(QStringLiteral("damaged.ics"),
                                QStringLiteral("BEGIN:VEVENT\r\nSUMMARY:no calendar\r\n"));
  // The explicit length keeps the bytes after the embedded zero, which a length found from the
  // first zero would cut off.
  const QString binary =
      write(QStringLiteral("binary.ics"), QByteArray("BEGIN:VCALENDAR\r\n\0\x01\x02\xff", 22));
  // Made larger than the 64 MB that all calendars together may hold.
  const QString huge = dir.filePath(QStringLiteral("huge.ics"));
  {
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(65LL * 1024 * 1024)); // sparse: nothing is written
  }
  // Never created.
  const QString missing = dir.filePath(QStringLiteral("gone.ics"));
  // One good file among four that each fail differently.
  store.setSources({good, damaged, binary, huge, missing});
  // Capture starts before the reads, so every warning they give is counted.
  test::ConsoleCapture console;
  // Waits for every read this question started.
  const QList<CalendarEvent> events = hourFrom(local(2026, 3, 2, 9));
  // Asks again, so warnings repeated per question would show in the count below.
  hourFrom(local(2026, 3, 2, 9, 0).addSecs(15));
  // Only the good calendar contributes.
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events[0].title, QStringLiteral("Still here"));
  // Text that parses but holds no VCALENDAR.
  EXPECT_EQ(stateOf(damaged).status, Status::NotICalendar);
  // A valid first line followed by binary bytes.
  EXPECT_EQ(stateOf(binary).status, Status::NotICalendar);
  // 65 MiB, reported as too large even though the sparse file holds no data.
  EXPECT_EQ(stateOf(huge).status, Status::TooLarge);
  // Missing has its own status and a plain reason.
  EXPECT_EQ(stateOf(missing).status, Status::Missing);
  EXPECT_EQ(stateOf(missing).reason, QStringLiteral("the file does not exist"));
  // One line per file version, however often the store is asked.
  for (const QString& path : {damaged, binary, huge, missing})
    EXPECT_EQ(console.lines().filter(path).size(), 1) << path.toStdString();
  // Five files and only three parses: two of the failing files are turned away before any parse.
  EXPECT_EQ(store.parseCount(), 3);
}

TEST_F(IcalCalendarStoreTest, APipeACountedRuleAndAHugeLineNeitherBlockNorHideTheGoodCalendar) {
  // The event that must appear however the other three sources behave.
  const QString good =
      write(QStringLiteral("good.ics"),
            calendar(event(QStringLiteral("g"), QStringLiteral("SUMMARY:Good\n"
                                                               "DTSTART:20260302T093000\n"))));
  // A named pipe, opened for reading, would block until a writer came.
  const QString pipe = dir.filePath(QStringLiteral("pipe.ics"));
  // Read and write for the owner only; mkfifo returns 0 on success.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  // One line of 60 MB, in an event that keeps its other lines.
  QByteArray huge = calendar(event(QStringLiteral("h"), QStringLiteral("SUMMARY:Huge\n"
                                                                       "DTSTART:20260302T094000\n"
                                                                       "DESCRIPTION:@\n")))
                        .toUtf8();
  // Only one "@" is in the text, so only the description becomes 60 MiB, 62,914,560 bytes, of 'y'.
  huge.replace("@", QByteArray(60 * 1024 * 1024, 'y'));
  // The file is written with the summary and start kept around the huge line.
  const QString hugeLine = write(QStringLiteral("line.ics"), huge);
  // Frees the 60 MiB copy before the reads start.
  huge = {};
  // Counted from long ago: only the deadline or a stop ends its expansion.
  // The reads keep time by a clock that stands still, so only a stop ends
  // it; once `stall` is on, the read waits for good at its next look at the
  // clock, where no stop reaches it.
  const QString counted =
      write(QStringLiteral("count.ics"),
            calendar(event(QStringLiteral("c"),
                           QStringLiteral("SUMMARY:Often\nDTSTART:19900101T000000Z\n"
                                          "RRULE:FREQ=SECONDLY;COUNT=2000000000\n"))));
  // State shared by the test and the clock the store's worker calls.
  struct Stall {
    // Atomic because the worker reads it while the test thread sets it.
    std::atomic<bool> on{false};
    // Where the worker waits once `on` is set, until the test releases it.
    test::Hold gate;
  };
  // Held by shared ownership, so the clock keeps it alive even if the stalled read outlives the
  // store and the test's locals.
  const auto stall = std::make_shared<Stall>();
  // The second argument is the clock reads take their time from: always zero, so no deadline ever
  // passes, and once `on` is set it blocks in the gate on its next call.
  auto busy = std::make_unique<IcalCalendarStore>(nullptr, [stall] {
    if (stall->on)
      stall->gate.wait();
    return qint64(0);
  });
  // The pipe comes first, so a read blocked on it would hold back the rest.
  busy->setSources({pipe, hugeLine, good, counted});
  // Spy on this store, not on the fixture's.
  QSignalSpy read(busy.get(), &CalendarStore::sourcesRead);
  // Asks before any read is done; the answers arrive signal by signal.
  QList<CalendarEvent> events = busy->eventsBetween(local(2026, 3, 2, 9), local(2026, 3, 2, 10));
  // Stops as soon as both expected events are in, or at a timeout, while the counted rule is still
  // expanding.
  while (events.size() < 2 && read.wait(test::kHangGuardMs))
    events = busy->eventsBetween(local(2026, 3, 2, 9), local(2026, 3, 2, 10));
  // The good event and the one with the huge line, without waiting for the counted rule.
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events[0].title, QStringLiteral("Good"));
  // Dropping the 60 MiB line keeps the rest of its event.
  EXPECT_EQ(events[1].title, QStringLiteral("Huge")) << "the huge line alone is left out";
  // Taken once, so all the checks below see the same snapshot.
  const QList<CalendarSourceState> states = busy->sourceStates();
  // Dereferences the match without checking for end, so only paths given to setSources may be
  // passed.
  const auto state = [&](const QString& path) {
    return *std::find_if(states.begin(), states.end(), [&](auto& s) { return s.path == path; });
  };
  // The pipe is reported as unreadable, not waited on.
  EXPECT_EQ(state(pipe).status, Status::Unreadable);
  EXPECT_EQ(state(pipe).reason, QStringLiteral("it is a pipe (FIFO), not a calendar file"));
  EXPECT_EQ(state(good).status, Status::Read);
  // The counted rule's expansion has not finished and has not been given up on.
  EXPECT_TRUE(busy->hasReadsInProgress()) << "the counted rule is still being expanded";
  // The quit does not wait for a read that never ends; let go, the read ends.
  stall->on = true;
  // Waits until the worker is parked there, so the destruction below meets a read that cannot end
  // by itself.
  ASSERT_TRUE(stall->gate.reached(kr::test::kHangGuardMs));
  // Capture starts before the destruction, so its warning is caught.
  test::ConsoleCapture console;
  {
    // The guard is handed a way to release the gate, so a destruction that waits on the read is
    // unblocked rather than hanging the run.
    test::HangGuard guard([&] { stall->gate.release(); });
    // Destroys the store while its read is parked.
    busy.reset();
    // The destruction must return without the guard having to step in.
    EXPECT_TRUE(guard.endedInTime()) << "the quit waited for the read";
  }
  // The store warns that it quit while a read was still running.
  EXPECT_TRUE(console.contains(QStringLiteral("quitting without waiting")));
  // Lets the parked read go on and finish.
  stall->gate.release();
  // The worker thread must end after all, so none is left behind.
  EXPECT_TRUE(QTest::qWaitFor([] { return !test::threadRuns(QStringLiteral("calendar files")); },
                              test::kHangGuardMs));
}

TEST_F(IcalCalendarStoreTest, LargeCalendarsShareOneBudgetAndAFreedShareLetsTheNextIn) {
  // 47 MiB is 49,283,072 bytes: one file fits under the 64 MB shared budget, two together, 94 MiB,
  // do not.
  constexpr qint64 k47MB = 47LL * 1024 * 1024;
  // Each file's only event is titled with its own name.
  const QStringList paths{writeLarge(QStringLiteral("a.ics"), k47MB),
                          writeLarge(QStringLiteral("b.ics"), k47MB),
                          writeLarge(QStringLiteral("c.ics"), k47MB)};
  // Listed in order a, b, c.
  store.setSources(paths);
  // Waits for all three answers.
  QList<CalendarEvent> events = hourFrom(local(2026, 3, 2, 9));
  ASSERT_EQ(events.size(), 1);
  // Only the first listed fits.
  EXPECT_EQ(events[0].title, QStringLiteral("a.ics"));
  for (const QString& path : {paths[1], paths[2]}) {
    // Both b and c are over once a has its share; the reason names the budget and the calendars
    // listed before.
    EXPECT_EQ(stateOf(path).status, Status::OverBudget);
    EXPECT_EQ(stateOf(path).reason,
              QStringLiteral("with the calendars listed before it, more than the 64 MB all "
                             "calendars together may hold"));
  }
  // With a dropped, b is first in the list.
  store.setSources({paths[1], paths[2]});
  // Asks the same hour after the change of sources.
  events = hourFrom(local(2026, 3, 2, 9));
  ASSERT_EQ(events.size(), 1);
  // The share freed by a lets b in.
  EXPECT_EQ(events[0].title, QStringLiteral("b.ics"));
  // c still does not fit beside b.
  EXPECT_EQ(stateOf(paths[2]).status, Status::OverBudget);
}

TEST_F(IcalCalendarStoreTest, RepeatingEventsKeepABoundedNumberOfOccurrences) {
  // Weekly since 1601, each occurrence lasting 425 years: about 22,000 run now.
  const QString centuries =
      event(QStringLiteral("long"), QStringLiteral("SUMMARY:Centuries\nDTSTART:16010305T091000Z\n"
                                                   "DTEND:20260305T091000Z\nRRULE:FREQ=WEEKLY\n"));
  // Every second from 09:00Z on 2 March, two thousand million times; the one-hour window alone
  // holds 3,600.
  const QString secondly =
      event(QStringLiteral("often"), QStringLiteral("SUMMARY:Often\nDTSTART:20260302T090000Z\n"
                                                    "RRULE:FREQ=SECONDLY;COUNT=2000000000\n"));
  // Both rules are in one file, so a cap on one must not cost the other.
  store.setSources({write(QStringLiteral("a.ics"), calendar(centuries + secondly))});
  // 10:00 to 11:00 in Berlin, 09:00Z to 10:00Z, where the secondly rule starts.
  const QList<CalendarEvent> events = hourFrom(local(2026, 3, 2, 10));
  // Separates the two series by title, since both are in one list.
  int often = 0;
  QDateTime latestStart;
  for (const CalendarEvent& e : events) {
    if (e.title == QStringLiteral("Often"))
      ++often;
    else
      latestStart = std::max(latestStart, e.start);
  }
  // The weekly series gives half the cap of occurrences still running, plus one more that starts
  // in the hour.
  EXPECT_EQ(events.size() - often, IcalCalendarReader::kMaximumOccurrencesPerEvent / 2 + 1)
      << "the last that still run, and the one starting in the hour";
  // The latest centuries-long start is 09:10Z on 2 March, 10:10 in Berlin.
  EXPECT_EQ(latestStart, local(2026, 3, 2, 10, 10));
  // Secondly series is cut to the first half of the cap in the window, not 3,600.
  EXPECT_EQ(often, IcalCalendarReader::kMaximumOccurrencesPerEvent / 2) << "the first in range";
  // Hitting the caps still counts as a successful read.
  EXPECT_EQ(stateOf(dir.filePath(QStringLiteral("a.ics"))).status, Status::Read);

  // Every minute since the year 1, each lasting to the year 9999: the last
  // that run into the hour are found without going through the two thousand
  // years before, and the file's other events stay.
  const QString ages = event(QStringLiteral("ages"),
                             QStringLiteral("SUMMARY:Ages\nDTSTART:00010101T000000Z\n"
                                            "DTEND:99991231T000000Z\nRRULE:FREQ=MINUTELY\n"));
  // A single floating event at 10:30, inside the hour asked for.
  const QString good =
      event(QStringLiteral("good"), QStringLiteral("SUMMARY:Good\nDTSTART:20260302T103000\n"));
  // Replaces a.ics as the only source.
  store.setSources({write(QStringLiteral("b.ics"), calendar(ages + good))});
  // Same hour, now of b.ics.
  const QList<CalendarEvent> aged = hourFrom(local(2026, 3, 2, 10));
  EXPECT_EQ(stateOf(dir.filePath(QStringLiteral("b.ics"))).status, Status::Read);
  // Counts the occurrences of the every-minute series.
  const auto agesRunning = std::count_if(aged.begin(), aged.end(), [](const CalendarEvent& e) {
    return e.title == QStringLiteral("Ages");
  });
  // Exactly one event beyond the long series: the good one.
  EXPECT_EQ(aged.size() - agesRunning, 1) << "the good one";
  // At least half the cap and at most the whole cap of the series reach the hour.
  EXPECT_GE(agesRunning, IcalCalendarReader::kMaximumOccurrencesPerEvent / 2);
  EXPECT_LE(agesRunning, IcalCalendarReader::kMaximumOccurrencesPerEvent);
}

TEST_F(IcalCalendarStoreTest, AWallClockTimeThatOccursTwiceIsItsFirstOccurrence) {
  // The clocks go back from 03:00 to 02:00 on 2026-10-25 in Berlin.
  const QString zoned =
      event(QStringLiteral("z"), QStringLiteral("SUMMARY:Zoned\n"
                                                "DTSTART;TZID=Europe/Berlin:20261025T022000\n"));
  // Floating, so 02:20 is on the program's clock, which is Berlin's.
  const QString floating =
      event(QStringLiteral("f"), QStringLiteral("SUMMARY:Floating\nDTSTART:20261025T022000\n"));
  // Weekly from 18 October, so its second instance falls on the doubled 02:20 of 25 October.
  const QString weekly =
      event(QStringLiteral("w"), QStringLiteral("SUMMARY:Weekly\nRRULE:FREQ=WEEKLY\n"
                                                "DTSTART;TZID=Europe/Berlin:20261018T022000\n"));
  // The zone is included so that Europe/Berlin resolves.
  store.setSources({write(QStringLiteral("a.ics"), calendar(zoned + floating + weekly, true))});
  // 02:20 in summer time, UTC+2, is 00:20Z; the repeated 02:20, in winter time, would be 01:20Z.
  const QDateTime first(QDate(2026, 10, 25), QTime(0, 20), Qt::UTC); // 02:20 summer time
  // From 00:10Z to 02:20Z: both readings of 02:20 fall inside, so an event at the second one would
  // show here too.
  const QList<CalendarEvent> events = ask(first.addSecs(-600), first.addSecs(7200));
  // Three events, one each: none shows twice.
  ASSERT_EQ(events.size(), 3);
  // Each at the first, summer-time reading.
  for (const CalendarEvent& e : events)
    EXPECT_EQ(e.start, first) << e.title.toStdString();
}

// A time in the hour skipped when the clocks go forward is read with the
// offset before the change, at the start and at the end, and the event keeps
// the length it was written with.
TEST_F(IcalCalendarStoreTest, ATimeInTheSkippedHourIsReadWithTheOffsetBeforeIt) {
  // Set for this test alone, on top of the program zone set for the file.
  test::ZoneScope berlin("Europe/Berlin");
  // 2026-03-29: Berlin goes from 02:00 to 03:00 (01:00 UTC); 2026-03-08: New
  // York goes from 02:00 to 03:00 (07:00 UTC).
  const auto lines = [](const char* zone, const char* day, const char* start, const char* end) {
    // A null zone gives a floating time: the value follows the colon with no TZID.
    const QString at =
        zone ? QStringLiteral(";TZID=%1:").arg(QLatin1String(zone)) : QStringLiteral(":");
    // %1 is used twice, so the zone part goes into both DTSTART and DTEND.
    return QStringLiteral("DTSTART%1%2T%3\nDTEND%1%2T%4\n")
        .arg(at, QLatin1String(day), QLatin1String(start), QLatin1String(end));
  };
  // 02:30 to 03:30 on 29 March: the start is in the hour skipped that night.
  const QString zoned =
      event(QStringLiteral("z"), QStringLiteral("SUMMARY:Zoned\n") +
                                     lines("Europe/Berlin", "20260329", "023000", "033000"));
  // Same times, floating.
  const QString floating =
      event(QStringLiteral("f"),
            QStringLiteral("SUMMARY:Floating\n") + lines(nullptr, "20260329", "023000", "033000"));
  // Starts at 01:30, before the change; only the end, 02:30, is in the skipped hour.
  const QString endSkipped =
      event(QStringLiteral("e"), QStringLiteral("SUMMARY:End skipped\n") +
                                     lines(nullptr, "20260329", "013000", "023000"));
  // Weekly from 22 March, so its next instance starts in the skipped hour.
  const QString weekly =
      event(QStringLiteral("w"), QStringLiteral("SUMMARY:Weekly\nRRULE:FREQ=WEEKLY\n") +
                                     lines("Europe/Berlin", "20260322", "023000", "033000"));
  // New York's own skipped hour, three weeks earlier, from a file with no VTIMEZONE.
  const QString system =
      event(QStringLiteral("n"), QStringLiteral("SUMMARY:New York\n") +
                                     lines("America/New_York", "20260308", "023000", "033000"));
  // Three files, so zoned, floating and system-zone times each go their own path.
  store.setSources({write(QStringLiteral("with-zone.ics"), calendar(zoned + weekly, true)),
                    write(QStringLiteral("without.ics"), calendar(floating + endSkipped)),
                    write(QStringLiteral("system.ics"), calendar(system))});

  // 01:00Z, the moment Berlin goes from 02:00 to 03:00.
  const QDateTime change(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC);
  // From 22:00Z to 04:00Z; New York's event on 8 March is outside it.
  const QList<CalendarEvent> events = ask(change.addSecs(-3 * 3600), change.addSecs(3 * 3600));
  // QMap keys come back sorted, hence the alphabetical order expected below.
  QMap<QString, CalendarEvent> byTitle;
  for (const CalendarEvent& e : events)
    byTitle.insert(e.title, e);
  ASSERT_EQ(byTitle.keys(), (QStringList{QStringLiteral("End skipped"), QStringLiteral("Floating"),
                                         QStringLiteral("Weekly"), QStringLiteral("Zoned")}));
  for (const QString& title :
       {QStringLiteral("Zoned"), QStringLiteral("Floating"), QStringLiteral("Weekly")}) {
    // 02:30 read at the winter offset, UTC+1, is 01:30Z, which the clock shows as 03:30 in summer
    // time. The end is that plus the hour the event was written with, 02:30Z, not the written
    // 03:30 (01:30Z).
    EXPECT_EQ(byTitle[title].start, change.addSecs(1800)) << title.toStdString(); // 03:30 CEST
    EXPECT_EQ(byTitle[title].end, change.addSecs(5400)) << title.toStdString();
  }
  // 01:30 in winter time is 00:30Z.
  EXPECT_EQ(byTitle[QStringLiteral("End skipped")].start, change.addSecs(-1800)); // 01:30 CET
  // The skipped 02:30 end is read at UTC+1, 01:30Z: the hour it was written with.
  EXPECT_EQ(byTitle[QStringLiteral("End skipped")].end, change.addSecs(1800));

  // 07:00Z, when New York goes from 02:00 to 03:00.
  const QDateTime newYork(QDate(2026, 3, 8), QTime(7, 0), Qt::UTC);
  // From 04:00Z to 10:00Z on 8 March; only the New York event falls there.
  const QList<CalendarEvent> there = ask(newYork.addSecs(-3 * 3600), newYork.addSecs(3 * 3600));
  ASSERT_EQ(there.size(), 1);
  // 02:30 read at the winter offset, UTC-5, is 07:30Z, 03:30 in daylight time.
  EXPECT_EQ(there.first().start, newYork.addSecs(1800)); // 03:30 EDT
  // The written hour is kept: 08:30Z.
  EXPECT_EQ(there.first().end, newYork.addSecs(5400));
}

} // namespace
} // namespace kr

namespace kr {

// A zone whose observance repeats every hour from 1601 would have the zone
// library work out every change up to 2026, hours of work for one event:
// such a rule is left out, and the event is still read, in the zone's offset.
TEST_F(IcalCalendarStoreTest, AZoneRuleRepeatingHourlyNeitherHoldsTheReadNorHidesTheEvent) {
  // A STANDARD part repeating every hour from 1601, and a DAYLIGHT part recurring on the first
  // fifteen days of every month, both at offset +0000.
  const QString zone = QStringLiteral(
      "BEGIN:VTIMEZONE\nTZID:Hourly\n"
      "BEGIN:STANDARD\nTZOFFSETFROM:+0000\nTZOFFSETTO:+0000\n"
      "DTSTART:16010101T000000\nRRULE:FREQ=HOURLY\nEND:STANDARD\n"
      "BEGIN:DAYLIGHT\nTZOFFSETFROM:+0000\nTZOFFSETTO:+0000\n"
      "DTSTART:16010101T003000\nRRULE:FREQ=YEARLY;BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12;"
      "BYMONTHDAY=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\nEND:DAYLIGHT\nEND:VTIMEZONE\n");
  // The event is in that zone, at 09:00 on 2 March for an hour.
  const QString path = write(
      QStringLiteral("hourly.ics"),
      calendar(zone + event(QStringLiteral("e"),
                            QStringLiteral("SUMMARY:Meeting\nDTSTART;TZID=Hourly:20260302T090000\n"
                                           "DURATION:PT1H\n"))));
  // The only source.
  store.setSources({path});
  // Capture starts before the read, so the note on the dropped rule is caught.
  test::ConsoleCapture console;
  // Three days around the event.
  const QList<CalendarEvent> events = ask(local(2026, 3, 1, 0), local(2026, 3, 4, 0));
  // The event is still read, once, despite its zone.
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events.first().title, QStringLiteral("Meeting"));
  // The dropped rule does not turn the read into a failure.
  EXPECT_EQ(stateOf(path).status, Status::Read);
  // The note tells which kind of rule was dropped.
  EXPECT_TRUE(console.contains(
      QStringLiteral("a time zone's rule that changes it more than once a year was left out")));
}

} // namespace kr

namespace kr {

// Rules that libical would search years ahead or back for, and rules stepping
// within a day from a start long before: each beside an event of the range,
// read at once, its occurrences in the range those of its steps from its start.
TEST_F(IcalCalendarStoreTest, ARuleMatchingOnlyFarAheadNeitherHoldsTheReadNorHidesTheOthers) {
  // One rule for the event Seldom and what the window must show of it.
  struct Case {
    const char* lines; // of the event "Seldom"
    int occurrences;   // in the range
    // Start of the earliest Seldom in the answer.
    QDateTime first;
  };
  // Window is 26 to 28 October. With FREQ=HOURLY;INTERVAL=5 from 1 January 10:00, 7,142 hours pass
  // to the window's start; 7,142 is 2 past a multiple of 5, so the first step falls at 03:00 on
  // the 26th, and steps at 03:00 plus 5k hours, for k from 0 to 8, fit in 48 hours: nine.
  const Case cases[] = {
      {"DTSTART:20261026T150000\nRRULE:FREQ=HOURLY;BYMONTH=3;BYDAY=-1SU\n", 1,
       local(2026, 10, 26, 15)},
      {"DTSTART:20261026T150000\nRRULE:FREQ=MINUTELY;BYMONTH=3;BYDAY=-1SU\n", 1,
       local(2026, 10, 26, 15)},
      {"DTSTART:20261026T150000\nRRULE:FREQ=HOURLY;COUNT=40;BYMONTH=3;BYDAY=-1SU\n", 1,
       local(2026, 10, 26, 15)},
      // A thousand years long: the search back for occurrences still running
      // does not go through them hour by hour.
      {"DTSTART:16010101T000000\nDTEND:26020101T000000\n"
       "RRULE:FREQ=HOURLY;BYMONTH=3;BYDAY=-1SU\n",
       1, local(1601, 1, 1, 0)},
      // Every Sunday of March at ten since 2020, each running until 2030.
      {"DTSTART:20200329T100000\nDTEND:20300101T000000\n"
       "RRULE:FREQ=HOURLY;BYMONTH=3;BYDAY=SU;BYHOUR=10\n",
       28, local(2020, 3, 29, 10)},
      {"DTSTART:20260101T100000\nRRULE:FREQ=HOURLY;INTERVAL=5\n", 9, local(2026, 10, 26, 3)},
      {"DTSTART:20260101T221300\nRRULE:FREQ=MINUTELY;INTERVAL=97\n", 29,
       local(2026, 10, 26, 1, 20)},
      // On the zone's clock, also after the clocks went back (on the 25th).
      {"DTSTART;TZID=Europe/Berlin:20261020T103000\nRRULE:FREQ=HOURLY;INTERVAL=2\n", 24,
       local(2026, 10, 26, 0, 30)},
  };
  // Each case gets its own file.
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const Case& c = cases[i];
    // Labels any failure in this pass with the rule's text.
    SCOPED_TRACE(c.lines);
    // Names differ by index, so no case reuses another's file.
    const QString path =
        write(QStringLiteral("seldom-%1.ics").arg(i),
              calendar(event(QStringLiteral("s"),
                             QStringLiteral("SUMMARY:Seldom\n") + QLatin1String(c.lines)) +
                           event(QStringLiteral("m"),
                                 QStringLiteral("SUMMARY:Meeting\nDTSTART:20261027T090000\n")),
                       true));
    // Replaces the sources with this case's file alone.
    store.setSources({path});
    // 26 October 00:00 to 28 October 00:00, on the program's clock.
    const QList<CalendarEvent> events = ask(local(2026, 10, 26, 0), local(2026, 10, 28, 0));
    QList<CalendarEvent> seldom;
    std::copy_if(events.begin(), events.end(), std::back_inserter(seldom),
                 [](const CalendarEvent& e) { return e.title == QStringLiteral("Seldom"); });
    // The meeting on the 27th at 09:00 must appear beside Seldom.
    EXPECT_EQ(events.size() - seldom.size(), 1) << "the meeting";
    // Fatal on a miscount, so first() below never reads an empty list.
    ASSERT_EQ(seldom.size(), c.occurrences);
    EXPECT_EQ(seldom.first().start, c.first);
    // A rule expanded at once and the file marked read.
    EXPECT_EQ(stateOf(path).status, Status::Read);
  }
}

// Past the deadline for working out the repeating events, those not worked
// out are left out, the others given; those counted from their start, which
// may take long, are worked out last. The one cut after others had their share
// is tried first at the next read, and left out for good once it alone has
// used the whole deadline.
TEST_F(IcalCalendarStoreTest, RepeatingEventsPastTheDeadlineAloneAreLeftOut) {
  // Reader is given a rule counted from 1990 second by second, one cheap weekly rule, and one
  // single event.
  const QString path = write(
      QStringLiteral("late.ics"),
      calendar(
          event(QStringLiteral("c"), QStringLiteral("SUMMARY:Counted\n"
                                                    "DTSTART:19900101T000000Z\n"
                                                    "RRULE:FREQ=SECONDLY;COUNT=2000000000\n")) +
          event(QStringLiteral("w"), QStringLiteral("SUMMARY:Weekly\n"
                                                    "DTSTART:20260105T093000\n"
                                                    "RRULE:FREQ=WEEKLY\n")) +
          event(QStringLiteral("o"), QStringLiteral("SUMMARY:Once\nDTSTART:20260302T100000\n"))));
  // Deadline of 500, with the reader's own clock; the same reader serves every pass below, so what
  // one read learns carries into the next.
  IcalCalendarReader reader(500);
  // What the first and last reads give.
  const QStringList weeklyAndOnce{QStringLiteral("Weekly"), QStringLiteral("Once")};
  // Expected outcome of one read.
  const struct {
    QStringList titles;
    // How many repeating events that read left out.
    int late;
  } reads[] = {{weeklyAndOnce, 1}, {{QStringLiteral("Once")}, 2}, {weeklyAndOnce, 1}};
  for (const auto& expected : reads) {
    // Calls the reader directly, with the file's fingerprint and the day of 2 March.
    const CalendarFileReading reading = reader.read(path, CalendarFileFingerprint::of(path),
                                                    local(2026, 3, 2, 0), local(2026, 3, 3, 0));
    // Cutting events by deadline still counts as a successful read.
    EXPECT_EQ(reading.status, Status::Read);
    EXPECT_EQ(reading.lateEvents, expected.late);
    QStringList titles;
    for (const CalendarEvent& e : reading.events)
      titles << e.title;
    EXPECT_EQ(titles, expected.titles);
    // Whatever is cut, each read gives exactly one note.
    EXPECT_EQ(reading.notes.filter(QStringLiteral("left out")).size(), 1);
  }
}

// On a busy machine the deadline, which covers all of a file's repeating
// events, may run out in a cheap one reached last: it is worked out first at
// the next read. One cut while it had the deadline to itself stays out.
TEST_F(IcalCalendarStoreTest, AnEventTheDeadlineCutAfterOthersIsTriedFirstAtTheNextRead) {
  // The deadline handed to each reader; also what the stopwatch jumps past.
  constexpr qint64 kDeadline = 5000;
  // A stopwatch that jumps past the deadline the `jumpAt`-th time it is read.
  struct Watch {
    // Time this stopwatch reports.
    qint64 now = 0;
    // How often the stopwatch has been read.
    int reads = 0;
    // The read at which the time jumps; left at 0 it never jumps, since the count is already 1 at
    // the first read.
    int jumpAt = 0;
  };
  // The stopwatch holds `watch` by reference, so that Watch must outlive every reader given the
  // stopwatch.
  const auto stopwatchOf = [](Watch& watch) {
    return [&watch] {
      // Jumps just past the deadline once; later reads see the same time, with no further jump.
      if (++watch.reads == watch.jumpAt)
        watch.now += kDeadline + 1;
      return watch.now;
    };
  };
  // Weekly from Monday 5 January, so each has an instance on Monday 2 March.
  const auto weekly = [](const char* uid, const char* title, const char* time) {
    return event(QString::fromLatin1(uid),
                 QStringLiteral("SUMMARY:%1\nDTSTART:20260105T%2\nRRULE:FREQ=WEEKLY\n")
                     .arg(QLatin1String(title), QLatin1String(time)));
  };
  // Two repeating events: First at 09:30, Second at 10:30.
  const QString two = write(QStringLiteral("two.ics"), calendar(weekly("a", "First", "093000") +
                                                                weekly("b", "Second", "103000")));
  // One repeating event alone in its file.
  const QString one = write(QStringLiteral("one.ics"), calendar(weekly("c", "Alone", "113000")));
  // Sums up one read: the titles, the count of late events and the number of "left out" notes.
  const auto readOf = [](IcalCalendarReader& reader, const QString& path) {
    const CalendarFileReading reading = reader.read(path, CalendarFileFingerprint::of(path),
                                                    local(2026, 3, 2, 0), local(2026, 3, 3, 0));
    QStringList titles;
    for (const CalendarEvent& e : reading.events)
      titles << e.title;
    // An empty title list gives an empty join, so a read with no events begins with a space.
    return QStringLiteral("%1 late %2, noted %3")
        .arg(titles.join(u' '))
        .arg(reading.lateEvents)
        .arg(reading.notes.filter(QStringLiteral("left out")).size());
  };
  // Results of all six reads, three per file.
  QStringList seen;
  for (const QString& path : {two, one}) {
    // The last time a read looks at the stopwatch, it is working out the
    // file's last repeating event.
    Watch counted;
    // Dry run with a stopwatch that never jumps, to count how many times one read looks at it.
    IcalCalendarReader(kDeadline, stopwatchOf(counted))
        .read(path, CalendarFileFingerprint::of(path), local(2026, 3, 2, 0), local(2026, 3, 3, 0));
    // New stopwatch for the reader that is checked.
    Watch watch;
    // Jumps at the last look of the first read, while the file's last repeating event is worked
    // out.
    watch.jumpAt = counted.reads;
    // One reader for all three reads of this file, so it remembers which event was cut.
    IcalCalendarReader reader(kDeadline, stopwatchOf(watch));
    // Only the first read meets the jump; the later ones run with the time standing still.
    for (int time = 0; time < 3; ++time)
      seen << readOf(reader, path);
  }
  // two.ics: Second, cut after First had its share, is left out once and then tried first, so both
  // come back. one.ics: Alone, cut while it had the deadline to itself, stays out on every read.
  EXPECT_EQ(seen.join(u'\n').toStdString(),
            QStringList({QStringLiteral("First late 1, noted 1"),
                         QStringLiteral("First Second late 0, noted 0"),
                         QStringLiteral("First Second late 0, noted 0"),
                         QStringLiteral(" late 1, noted 1"), QStringLiteral(" late 1, noted 1"),
                         QStringLiteral(" late 1, noted 1")})
                .join(u'\n')
                .toStdString());
}

} // namespace kr
