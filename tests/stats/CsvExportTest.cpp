// The log exported as comma-separated values.
#include "stats/CsvExport.h"
#include "engine/FullTimeSlice.h"
#include "engine/LogFileManager.h"
#include "engine/Logger.h"
#include "platform/LocalTimeZone.h"
#include "platform/QnLog.h"
#include "platform/services/TestAlertPresenter.h"
#include "platform/settings/UserDefaults.h"
#include "stats/FullFeaturedStatisticsManager.h"

#include "StatsFixture.h"
#include "support/HangGuard.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"
#include "support/ZoneScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <limits>
#include <random>
#include <sys/resource.h>
#include <thread>

using namespace kr;
using test::berlin;

namespace {

// Column order of every export; text() on an empty list yields this line alone, as the first
// test's last check expects.
const QByteArray header = "uuid,start,end,actualDuration,success,completed,tags,objective\n";

// An unreadable file yields a marker text rather than nothing, so a failed read cannot match an
// expected header or old export.
QByteArray readAll(const QString& path) {
  QFile file(path);
  // The marker is compared byte for byte like real content, so it only shows up in failure
  // messages.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// True only when the file opened and every byte went in; a short write counts as failure.
bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // Compares against the full size because QFile::write may report fewer bytes than asked.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// While alive, no file of this process may grow beyond a few bytes, which
// makes every export fail, for root too.
class FileSizeLimit {
public:
  FileSizeLimit() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Starts from the saved limits so only the soft limit changes; the hard limit stays, which
    // lets the destructor raise the soft limit again.
    rlimit limit = saved_;
    limit.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores the saved limits when the scope ends, so later exports in the same test can grow
  // files again.
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

private:
  rlimit saved_{};
};

// Start at 09:05:07 checks that seconds are written; a logged duration of 1499.9 checks truncation
// to 1499.
FullTimeSlice slice(const QString& objective, const QString& tags = QStringLiteral("a,b")) {
  FullTimeSlice s;
  s.setUuid(QStringLiteral("U-1"));
  s.setStartDate(berlin(2026, 3, 30, 9, 5, 7));
  s.setEndDate(berlin(2026, 3, 30, 9, 30));
  s.setActualDurationAsLogged(1499.9);
  s.setSuccess(true);
  s.setCompleted(false);
  s.setTagString(tags);
  s.setObjective(objective);
  return s;
}

} // namespace

// Traced: the dates appear quoted, the duration 1499.9 becomes 1499, the booleans are written as
// true and false, tags "a,b" are quoted for their comma, and "plain" needs no quotes.
TEST(CsvRecordTest, FieldsAreQuotedWhereTheyMustBeAndNothingIsLost) {
  ASSERT_TRUE(test::useBerlinTime());
  EXPECT_EQ(csvexport::record(slice(QStringLiteral("plain"))),
            QStringLiteral("U-1,\"2026-03-30 09:05:07\",\"2026-03-30 09:30:00\",1499,true,false,"
                           "\"a,b\",plain\n"));

  // The objective: trimmed, then quoted when it holds a comma, a quote, a
  // line feed or a carriage return.
  const std::pair<const char*, const char*> objectives[] = {
      {"  blanks around \t\n", "blanks around"},
      {"one, two", "\"one, two\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"old\rline end", "\"old\rline end\""},
      {"\r\n", ""},
      {"", ""},
      {"tab\tinside", "tab\tinside"},
      {"\u00a0Umlaut \u00fc\u2003", "Umlaut \u00fc"},
  };
  // The raw objective goes into the failure message, so a failing pair names its input.
  for (const auto& [objective, field] : objectives)
    EXPECT_EQ(csvexport::objectiveField(QString::fromUtf8(objective)), QString::fromUtf8(field))
        << objective;

  // An identifier from a damaged log cannot split its record.
  FullTimeSlice damaged = slice(QStringLiteral("x"));
  // A comma and a line feed in the identifier would otherwise end the field and the record early;
  // the expected start shows the identifier quoted.
  damaged.setUuid(QStringLiteral("U,1\n"));
  // The check stops partway into the start date, so only the quoting of the identifier is tested
  // here.
  EXPECT_TRUE(csvexport::record(damaged).startsWith(QStringLiteral("\"U,1\n\",\"2026-03-30 ")));

  // A quote inside the tags is doubled so that it cannot end the field.
  EXPECT_TRUE(csvexport::record(slice(QStringLiteral("x"), QStringLiteral("say \"hi\",b")))
                  .endsWith(QStringLiteral(",\"say \"\"hi\"\",b\",x\n")));

  // Missing values are empty; the duration is truncated and held in 32 bits.
  FullTimeSlice bare;
  // A default slice with the identifier, end date and objective explicitly emptied; the start date
  // is left as it is and is not checked.
  bare.setUuid(QString());
  bare.setEndDate(QDateTime());
  bare.setObjective(QString());
  // Field 0 is the identifier: an empty one is written empty and unquoted.
  EXPECT_EQ(csvexport::record(bare).section(u',', 0, 0), QString());
  // From field 2 onward: an empty quoted end date, duration 0, both flags false, empty quoted
  // tags, and an empty unquoted objective.
  EXPECT_EQ(csvexport::record(bare).section(u',', 2), QStringLiteral("\"\",0,false,false,\"\",\n"));
  // No field may spell out a null value.
  EXPECT_FALSE(csvexport::record(bare).contains(QStringLiteral("null")));
  // Truncation goes toward zero, so -1499.9 gives -1499 rather than -1500.
  EXPECT_EQ(csvexport::wholeSeconds(1499.9), 1499);
  EXPECT_EQ(csvexport::wholeSeconds(-1499.9), -1499);
  // Values beyond the int range saturate: the largest float and 2147483647.5 both give INT_MAX,
  // and -1e30 gives INT_MIN.
  EXPECT_EQ(csvexport::wholeSeconds(double(std::numeric_limits<float>::max())),
            std::numeric_limits<int>::max());
  EXPECT_EQ(csvexport::wholeSeconds(2147483647.5), std::numeric_limits<int>::max());
  EXPECT_EQ(csvexport::wholeSeconds(-1e30), std::numeric_limits<int>::min());
  // NaN has no whole number of seconds and is written as 0.
  EXPECT_EQ(csvexport::wholeSeconds(std::nan("")), 0);

  EXPECT_EQ(csvexport::text({}), QString::fromUtf8(header));
}

TEST(CsvRecordTest, DatesReadAsTheLogWritesThemInEveryZoneAndEveryForm) {
  // The records take their dates from their instants; what they write must be
  // what the log's own date writer makes of the dates themselves, in the local
  // zone, for dates kept in any form, around transitions, before 1970 (with
  // milliseconds), and at the ends of four-digit years.
  for (const char* name : {"Europe/Berlin", "America/St_Johns", "Australia/Lord_Howe",
                           "Asia/Kathmandu", "Pacific/Apia", "UTC"}) {
    // Labels each failure with the zone that produced it.
    SCOPED_TRACE(name);
    // Held for one loop pass, so each zone is in force while its dates are made and written.
    const test::ZoneScope scope(name);
    // The same zone as a QTimeZone, used to find its transitions and to make zone-kept dates.
    const QTimeZone zone(name);
    // -1 and -999 ms are instants just before 1970 with milliseconds; year 1, the last millisecond
    // of 9999 and a date in year 10000 probe the edges of four-digit years.
    QList<qint64> instants = {
        -1,
        -999,
        0,
        QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch(),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch(),
        QDateTime(QDate(10000, 1, 2), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()};
    // Every transition of 1969 and 2026 in this zone gets 17 nearby instants.
    for (int year : {1969, 2026})
      for (const auto& transition :
           zone.transitions(QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC),
                            QDateTime(QDate(year + 1, 1, 1), QTime(0, 0), Qt::UTC)))
        for (qint64 q = -8; q <= 8; ++q)
          instants.append(transition.atUtc.toMSecsSinceEpoch() + q * 900000 - (q % 3));
    // A fixed seed gives the same 500 random instants on every run.
    std::mt19937 random(8122026);
    // Random instants fall between 1850 and 2150 UTC.
    std::uniform_int_distribution<qint64> anywhere(
        QDateTime(QDate(1850, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch(),
        QDateTime(QDate(2150, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    for (int i = 0; i < 500; ++i)
      instants.append(anywhere(random));

    // One clock object is passed to every record call in this zone.
    LocalClockTimes clock;
    // Mismatches are collected so one EXPECT at the end reports every wrong date at once.
    QStringList wrong;
    for (qint64 msecs : instants) {
      // Each instant is tried as UTC, in the zone, in local time and at a fixed offset. All four
      // forms name the same instant, so their records must match what the log writer makes of each
      // form.
      const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
      for (const QDateTime& date :
           {utc, utc.toTimeZone(zone), utc.toLocalTime(), utc.toOffsetFromUtc(-34200)}) {
        FullTimeSlice s = slice(QStringLiteral("x"));
        s.setStartDate(date);
        // The end is 1501 s after the start, so it also differs in its seconds.
        s.setEndDate(date.addSecs(1501));
        const QString expected = u'"' + Logger::formatDateForSystemLog(s.startDate()) +
                                 QStringLiteral("\",\"") +
                                 Logger::formatDateForSystemLog(s.endDate()) + u'"';
        // Dates hold no commas, so sections 1 to 2 are exactly the two quoted date fields, joined
        // by one comma as in the expected text.
        const QString field = csvexport::record(s, clock).section(u',', 1, 2);
        if (field != expected)
          wrong.append(date.toString(Qt::ISODateWithMs) + QStringLiteral(": ") + field +
                       QStringLiteral(" instead of ") + expected);
      }
    }
    // An empty list means every form of every instant matched.
    EXPECT_EQ(wrong, QStringList());
  }
}

namespace {

class CsvExportTest : public ::testing::Test {
protected:
  // Every test starts in Berlin time with the clock at 31 March 2026, 15:00, and filtering
  // registered as off.
  void SetUp() override {
    ASSERT_TRUE(test::useBerlinTime());
    clock.setDate(berlin(2026, 3, 31, 15));
    defaults.registerDefaults({{"currentlyDisplayedStatistic", 4}, {"filtering", false}});
  }
  // The first export test turns the log output on; switching it off here keeps it from leaking
  // into other tests.
  void TearDown() override { QnLog::setOn(false); }

  void reloadLogs() {
    // The spy is attached before the update starts, so a finished signal emitted at once is not
    // missed.
    QSignalSpy finished(&logFiles, &LogFileManager::reloadFinished);
    logFiles.internalAyncUpdate();
    // Waits at most the hang guard's time, and fails instead of hanging if the reload never
    // finishes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, test::kHangGuardMs));
    // The statistics manager builds its data only after the log files are read.
    manager.prepareDataSet();
  }
  // A log entry with every field the export writes.
  bool addEntry(const QString& day, const QByteArray& entry) {
    // The pre-incremented counter gives each call a new file name, so no entry overwrites another.
    QFile file(logs.folder() +
               QStringLiteral("/System Log %1 (1-2-3-%2).txt").arg(day).arg(++files));
    return file.open(QIODevice::WriteOnly) && file.write(entry) == entry.size();
  }
  QString target(const QString& name = QStringLiteral("Korvane-R Log.csv")) const {
    return out.path() + u'/' + name;
  }

  test::TestClock clock;
  // Members are constructed in declaration order: dir must exist before defaults uses its path,
  // logs before logFiles reads its folder, and logFiles and defaults before manager.
  QTemporaryDir dir;
  QTemporaryDir out;
  UserDefaults defaults{dir.path() + QStringLiteral("/settings.conf")};
  test::LogFolderFixture logs;
  LogFileManager logFiles{[this] { return logs.folder(); }};
  FullFeaturedStatisticsManager manager{&logFiles, &defaults};
  TestAlertPresenter alerts;
  // Declared after alerts, so it is destroyed first and never outlives the presenter it refers to.
  ScopedAlertPresenter scopedAlerts{alerts};
  int files = 0;
};

} // namespace

TEST_F(CsvExportTest, EveryLoggedSliceNewestFirstWhateverTheFiltersSay) {
  // Nothing logged: the header alone, replacing what was there.
  ASSERT_TRUE(writeBytes(target(), "an older, longer export\nwith two lines\n"));
  // With the log output on, the export's start and end markers must reach the console.
  QnLog::setOn(true);
  test::ConsoleCapture console;
  EXPECT_TRUE(manager.exportCSVTo(target()));
  EXPECT_EQ(readAll(target()), header);
  EXPECT_TRUE(console.contains(QStringLiteral("exportCSVTo [start]")));
  EXPECT_TRUE(console.contains(QStringLiteral("exportCSVTo [end]")));

  // The objective has outer blanks, a comma, quotes and a line break; completed is YES while
  // success is NO; the tags hold a quote.
  ASSERT_TRUE(addEntry("2026-03-30", "#TimeSlice\nAAA-1\n#objective\n  Write, then \"send\"\nthe "
                                     "report  \n#actualDuration\n1499.9\n#startDate\n2026-03-30 "
                                     "09:00:00\n#endDate\n2026-03-30 09:25:00\n#completed\nYES\n"
                                     "#success\nNO\n#focusRating\ngood\n#tags\nwriting,x\"y\n"));
  // No completed field, so it is written as false; the empty tags become an empty quoted field,
  // and the non-ASCII objective needs no quotes.
  ASSERT_TRUE(addEntry("2026-03-31",
                       "#TimeSlice\nBBB-2\n#objective\n\u00dcbung\n#actualDuration\n"
                       "60\n#startDate\n2026-03-31 14:00:00\n#endDate\n2026-03-31 "
                       "14:01:00\n#success\nYES\n#focusRating\ndistracted\n#tags\n\n"));
  // Filters that let nothing through change nothing in the export.
  defaults.setValue(QStringLiteral("filtering"), true);
  // Filtering on, with a tag no slice carries, lets nothing through the filter.
  defaults.setValue(QStringLiteral("tagFilter"), QStringLiteral("nothing-has-this"));
  reloadLogs();
  // Confirms the filter is active, so an export that still holds both slices shows that it ignores
  // it.
  ASSERT_TRUE(manager.cachedFiltering());
  ASSERT_EQ(manager.fullData()->timeSlices().size(), 2u);
  EXPECT_TRUE(manager.exportCSVTo(target()));
  // Newest first: BBB-2 (31 March) comes before AAA-1. AAA-1's objective is trimmed and quoted
  // with its quotes doubled, and its tags keep their doubled quote.
  EXPECT_EQ(readAll(target()),
            header + "BBB-2,\"2026-03-31 14:00:00\",\"2026-03-31 14:01:00\",60,true,false,\"\","
                     "\xc3\x9c"
                     "bung\n"
                     "AAA-1,\"2026-03-30 09:00:00\",\"2026-03-30 09:25:00\",1499,false,true,"
                     "\"writing,x\"\"y\",\"Write, then \"\"send\"\"\nthe report\"\n");
  // A successful export shows no alert.
  EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(CsvExportTest, ATargetThatCannotBeWrittenIsReportedOnceAndLeavesTheOldFile) {
  // One logged slice, so a successful export differs from the header alone.
  ASSERT_TRUE(logs.add(berlin(2026, 3, 30, 9), 600, QStringLiteral("good")));
  reloadLogs();

  // A plain file where the folder should be: fails for root too.
  ASSERT_TRUE(writeBytes(target(QStringLiteral("not-a-folder")), "x"));
  const QString inside = target(QStringLiteral("not-a-folder/log.csv"));
  EXPECT_FALSE(manager.exportCSVTo(inside));
  // Exactly one alert per failed export.
  ASSERT_EQ(alerts.shown.size(), 1);
  EXPECT_EQ(alerts.shown[0].messageText, QStringLiteral("The log could not be exported."));
  EXPECT_TRUE(alerts.shown[0].informativeText.contains(inside));
  EXPECT_TRUE(alerts.shown[0].informativeText.contains(QStringLiteral("could not be written: ")));
  // Longer than the path plus about thirty characters, so the text carries a reason beyond its
  // fixed words.
  EXPECT_GT(alerts.shown[0].informativeText.size(), inside.size() + 30)
      << qPrintable(alerts.shown[0].informativeText);
  // The file in the way is not touched.
  EXPECT_EQ(readAll(target(QStringLiteral("not-a-folder"))), QByteArray("x"));

  // A folder at the path is an error and stays as it was.
  ASSERT_TRUE(QDir(out.path()).mkpath(QStringLiteral("folder.csv/inner")));
  EXPECT_FALSE(manager.exportCSVTo(target(QStringLiteral("folder.csv"))));
  ASSERT_EQ(alerts.shown.size(), 2);
  EXPECT_TRUE(alerts.shown[1].informativeText.contains(QStringLiteral("it is a folder")));
  // The folder and its content are still there after the failed export.
  EXPECT_TRUE(QFileInfo(target(QStringLiteral("folder.csv/inner"))).isDir());

  // A write that fails half-way leaves the old export byte for byte.
  const QByteArray old = "uuid,start\r\nold export, kept\n";
  ASSERT_TRUE(writeBytes(target(), old));
  {
    // Held only inside this block, so the destructor lifts the limit before the next export.
    FileSizeLimit limit;
    EXPECT_FALSE(manager.exportCSVTo(target()));
  }
  // The half-written export is the third failure and the third alert.
  EXPECT_EQ(alerts.shown.size(), 3);
  EXPECT_EQ(readAll(target()), old);
  // Hidden files are listed too, so a partial file left beside the target would show here; folders
  // are not listed.
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"Korvane-R Log.csv", "not-a-folder"}));

  // The next export that can be written succeeds.
  EXPECT_TRUE(manager.exportCSVTo(target()));
  EXPECT_TRUE(readAll(target()).startsWith(header + "1,\"2026-03-30 09:00:00\","));
  // A success adds no alert.
  EXPECT_EQ(alerts.shown.size(), 3);
}

TEST_F(CsvExportTest,
       TheExportOffTheWindowsThreadWritesTheSameBytesAndAStoppedOneLeavesTheOldFile) {
  // Three slices, on 28, 29 and 30 March.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(logs.add(berlin(2026, 3, 28 + i, 9), 600, QStringLiteral("good")));
  reloadLogs();
  // The export made at once is the reference for the background export's bytes, and it is written
  // on the calling thread.
  ASSERT_TRUE(manager.exportCSVTo(target(QStringLiteral("at-once.csv"))));
  EXPECT_EQ(csvexport::lastWriterForTesting(), std::this_thread::get_id());

  // Attached before the background export starts, so its finished signal cannot be missed.
  QSignalSpy finished(&manager, &StatisticsManager::csvExportFinished);
  EXPECT_TRUE(manager.exportCSVInBackground(target()));
  EXPECT_TRUE(manager.isExportingCSV());
  // While one background export runs, a second is refused and never writes its file.
  EXPECT_FALSE(manager.exportCSVInBackground(target(QStringLiteral("second.csv"))))
      << "one at a time";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, test::kHangGuardMs));
  // The signal's first argument tells whether the export succeeded.
  EXPECT_TRUE(finished.first().first().toBool());
  // This time the writer ran on a thread other than the test's.
  EXPECT_NE(csvexport::lastWriterForTesting(), std::this_thread::get_id());
  EXPECT_FALSE(manager.isExportingCSV());
  // The background export writes the same bytes as the one made at once.
  EXPECT_EQ(readAll(target()), readAll(target(QStringLiteral("at-once.csv"))));
  EXPECT_FALSE(QFileInfo::exists(target(QStringLiteral("second.csv"))));
  EXPECT_TRUE(alerts.shown.isEmpty());

  // Stopped before it is put in place (the program quits): the old file stays,
  // and nothing is left beside it.
  const QByteArray old = "an older export\n";
  ASSERT_TRUE(writeBytes(target(), old));
  // Already set, so writeFile is stopped before it can put the new file in place.
  const std::atomic<bool> stopped{true};
  QString error;
  EXPECT_FALSE(csvexport::writeFile(target(), QStringLiteral("new\n"), &error, &stopped));
  EXPECT_EQ(readAll(target()), old);
  // Only the two exports are there: the stopped write left no partial file beside the target.
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"at-once.csv", "Korvane-R Log.csv"}));
}
