// The day-of-week, hour-of-day and report pages as the web engine draws them.
#include "engine/LogFileManager.h"
#include "platform/linux/web/WebEngineHtmlView.h"
#include "platform/settings/UserDefaults.h"
#include "stats/FullFeaturedStatisticsManager.h"

#include "StatsFixture.h"
#include "support/PageGrab.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace kr;
using test::berlin;

namespace {

// Upper bound, in milliseconds, for every wait in this fixture; a wait that runs out fails the
// step instead of leaving the test hanging.
constexpr int kWaitMs = 30000;

// Members are built in declaration order, and that order matters: defaults needs dir for its
// settings path, logFiles reads logs through its lambda, and manager takes both logFiles and
// defaults.
class PercentPagesWebTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The weekday names and hour labels checked below depend on the time zone, so the test stops
    // here if the zone cannot be set.
    ASSERT_TRUE(test::useBerlinTime());
    clock.setDate(berlin(2026, 3, 31, 15)); // Tuesday
    // Starts on statistic 1 with filtering off; showStatistic later sets
    // currentlyDisplayedStatistic to pick each page.
    defaults.registerDefaults({{"currentlyDisplayedStatistic", 1},
                               {"filtering", false},
                               {"statsRadioButtonChoice", 0},
                               {"statsDateMode", 0}});
    view.resize(900, 560);
    view.show();
    // Binds the manager to the view that the tests query with scripts and grab for screenshots.
    manager.setStatisticsWebView(&view);
  }

  void reloadLogs() {
    // The spy exists before the update starts, so a reloadFinished emitted at any point afterwards
    // is caught.
    QSignalSpy finished(&logFiles, &LogFileManager::reloadFinished);
    logFiles.internalAyncUpdate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
  }

  // Shows statistic `number` and waits until the page has loaded.
  void showStatistic(int number) {
    QSignalSpy loaded(&view, &HtmlView::loadFinished);
    defaults.setValue(QStringLiteral("currentlyDisplayedStatistic"), number);
    manager.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, kWaitMs));
    // The first signal argument tells whether the page loaded; a failed load stops the test here.
    ASSERT_TRUE(loaded.last().at(0).toBool());
  }

  QVariant evaluate(const QString& script) {
    QVariant result;
    bool done = false;
    // runJavaScript returns at once and hands its value to the callback later; qWaitFor keeps the
    // event loop running until the callback has set done.
    view.engineView()->page()->runJavaScript(script, [&](const QVariant& value) {
      result = value;
      done = true;
    });
    // EXPECT rather than ASSERT lets this return a value; after a timeout the caller gets an empty
    // QVariant, which reads as 0, false or an empty list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs)) << qPrintable(script);
    return result;
  }

  int count(const QString& selector) {
    // The selector goes inside single quotes in the script, so it must not contain one itself.
    return evaluate(QStringLiteral("document.querySelectorAll('%1').length").arg(selector)).toInt();
  }
  bool waitForCount(const QString& selector, int expected) {
    // Charts are drawn after loadFinished, so the count is polled with a fresh query each time
    // until it matches or the wait ends.
    return QTest::qWaitFor([&] { return count(selector) == expected; }, kWaitMs);
  }
  QStringList texts(const QString& selector) {
    return evaluate(QStringLiteral("Array.from(document.querySelectorAll('%1'))"
                                   ".map(function (e) { return e.textContent; })")
                        .arg(selector))
        .toStringList();
  }
  // Every drawn bar runs left to right: a horizontal line.
  bool barsAreHorizontal() {
    // Compares the attribute strings; with no bars at all every() returns true, which is why each
    // test first waits for the bar count.
    return evaluate(QStringLiteral("Array.from(document.querySelectorAll('line.ct-bar'))"
                                   ".every(function (e) { return e.getAttribute('y1') === "
                                   "e.getAttribute('y2'); })"))
        .toBool();
  }

  void screenshot(const QString& name) {
    QTest::qWait(0); // let the last frame reach the window
    EXPECT_TRUE(test::grabWithPages(&view).save(QStringLiteral(KR_SCREENSHOT_DIR "/") + name));
  }

  test::TestClock clock;
  QTemporaryDir dir;
  UserDefaults defaults{dir.path() + QStringLiteral("/settings.conf")};
  test::LogFolderFixture logs;
  LogFileManager logFiles{[this] { return logs.folder(); }};
  WebEngineHtmlView view;
  FullFeaturedStatisticsManager manager{&logFiles, &defaults};
};

} // namespace

// March 27 is a Friday, 30 a Monday and 31 a Tuesday; the four entries add up to 1200 + 3600 +
// 1800 + 4000 = 10600 seconds.
TEST_F(PercentPagesWebTest, DayAndHourPagesDrawHorizontalPercentBarsAndTheReportItsDonut) {
  ASSERT_TRUE(logs.add(berlin(2026, 3, 27, 9), 1200, QStringLiteral("distracted")));
  ASSERT_TRUE(logs.add(berlin(2026, 3, 27, 10), 3600, QStringLiteral("experienced flow")));
  ASSERT_TRUE(logs.add(berlin(2026, 3, 30, 14), 1800, QStringLiteral("highly focused")));
  ASSERT_TRUE(logs.add(berlin(2026, 3, 31, 21), 4000, QStringLiteral("good")));
  reloadLogs();
  test::ConsoleCapture console;

  showStatistic(1);
  // Four levels times seven days: each day gets one bar per level, including days without logged
  // time.
  ASSERT_TRUE(waitForCount(QStringLiteral("line.ct-bar"), 4 * 7));
  EXPECT_TRUE(barsAreHorizontal());
  // Five axis labels, with the two ends left blank.
  EXPECT_EQ(texts(QStringLiteral(".ct-label.ct-horizontal")),
            (QStringList{"", "25%", "50%", "75%", ""}));
  // The days are listed from Sunday down to Monday.
  EXPECT_EQ(
      texts(QStringLiteral(".ct-label.ct-vertical")),
      (QStringList{"Sunday", "Saturday", "Friday", "Thursday", "Wednesday", "Tuesday", "Monday"}));
  // The legend follows the order of the levels, not the order in which they were logged.
  EXPECT_EQ(texts(QStringLiteral("#legend li")).join(u'|'),
            QStringLiteral("Experienced Flow|Highly Focused|Good|Distracted"));
  screenshot(QStringLiteral("day-of-week.png"));

  showStatistic(3);
  // Ten rows from 8 through 17 o'clock, plus one row for the 21:00 entry outside that span.
  ASSERT_TRUE(waitForCount(QStringLiteral("line.ct-bar"), 4 * 11)); // 8 am to 5 pm and 9 pm
  EXPECT_TRUE(barsAreHorizontal());
  EXPECT_EQ(texts(QStringLiteral(".ct-label.ct-horizontal")),
            (QStringList{"", "25%", "50%", "75%", ""}));
  // The latest hour is listed first, so the 21:00 entry puts 9 pm at the top.
  EXPECT_EQ(texts(QStringLiteral(".ct-label.ct-vertical")).first(), QStringLiteral("9 pm"));
  EXPECT_EQ(count(QStringLiteral("#legend li")), 4);
  screenshot(QStringLiteral("hour-of-day.png"));

  showStatistic(4);
  ASSERT_TRUE(waitForCount(QStringLiteral("path.ct-slice-donut"), 4));
  EXPECT_EQ(texts(QStringLiteral("#legend li")).join(u'|'),
            QStringLiteral("Experienced Flow|Highly Focused|Good|Distracted"));
  // 10600 seconds is 2 hours 56 minutes 40 seconds, and the seconds are dropped; the three
  // distinct days are the 27th, 30th and 31st.
  EXPECT_EQ(
      texts(QStringLiteral("#value_table td")),
      (QStringList{"Hours:", "2 hours 56 minutes", "Time Slices:", "4", "Distinct Days:", "3"}));
  // Percentages are cut down rather than rounded: 3600/10600 = 33.96 shows 33%, 1800 gives 16.98
  // and shows 16%, 4000 gives 37.7 and shows 37%, 1200 gives 11.3 and shows 11%; together they
  // make 97.
  EXPECT_EQ(texts(QStringLiteral("text.ct-label")), (QStringList{"33%", "16%", "37%", "11%"}));
  screenshot(QStringLiteral("report.png"));
  // The capture was started before the first page, so this covers all three pages.
  EXPECT_FALSE(console.contains(QStringLiteral("script error")));
}

TEST_F(PercentPagesWebTest, EveryPageDrawsWithoutErrorsOverAnEmptyLog) {
  // Nothing is written first, so the reload runs over an empty log folder.
  reloadLogs();
  test::ConsoleCapture console;
  showStatistic(1);
  ASSERT_TRUE(waitForCount(QStringLiteral("line.ct-bar"), 4 * 7));
  EXPECT_EQ(texts(QStringLiteral(".ct-label.ct-horizontal")),
            (QStringList{"", "25%", "50%", "75%", ""}));
  showStatistic(3);
  // With no entries only the ten rows from 8 am to 5 pm remain, and 5 pm is listed first.
  ASSERT_TRUE(waitForCount(QStringLiteral("line.ct-bar"), 4 * 10));
  EXPECT_EQ(texts(QStringLiteral(".ct-label.ct-vertical")).first(), QStringLiteral("5 pm"));
  showStatistic(4);
  // The legend still lists all four levels even though no slice is drawn.
  ASSERT_TRUE(waitForCount(QStringLiteral("#legend li"), 4));
  // With zero total time the hours read "Less than one minute", and both slices and days are 0.
  EXPECT_EQ(texts(QStringLiteral("#value_table td.value")),
            (QStringList{"Less than one minute", "0", "0"}));
  // No level has time: no slice, and no "0%" labels piled on one another.
  EXPECT_EQ(count(QStringLiteral("path.ct-slice-donut")), 0);
  EXPECT_EQ(count(QStringLiteral("text.ct-label")), 0);
  screenshot(QStringLiteral("report-empty.png"));
  EXPECT_FALSE(console.contains(QStringLiteral("script error")));
}

// A level without time draws neither its slice nor a "0%" over the label of
// the level beside it.
TEST_F(PercentPagesWebTest, TheReportLeavesOutALevelWithoutTime) {
  // 300 + 3000 + 2700 = 6000 seconds, with nothing logged as highly focused.
  ASSERT_TRUE(logs.add(berlin(2026, 3, 30, 9), 300, QStringLiteral("experienced flow")));
  ASSERT_TRUE(logs.add(berlin(2026, 3, 30, 10), 3000, QStringLiteral("good")));
  ASSERT_TRUE(logs.add(berlin(2026, 3, 31, 9), 2700, QStringLiteral("distracted")));
  reloadLogs();
  showStatistic(4);
  ASSERT_TRUE(waitForCount(QStringLiteral("#legend li"), 4));
  EXPECT_EQ(count(QStringLiteral("path.ct-slice-donut")), 3);
  // 300/6000 = 5%, 3000/6000 = 50%, 2700/6000 = 45%; the empty level adds no label between them.
  EXPECT_EQ(texts(QStringLiteral("text.ct-label")), (QStringList{"5%", "50%", "45%"}));
}
