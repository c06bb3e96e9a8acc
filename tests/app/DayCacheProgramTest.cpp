// The program started over a log folder whose parsed days were kept by an
// earlier run: it shows exactly the log a full parse gives.
#include "StartedProgram.h"

#include "engine/FullDataSet.h"
#include "engine/LogFileCache.h"
#include "engine/LogFileManager.h"
#include "engine/TagManager.h"
#include "platform/files/SupportPaths.h"
#include "support/RecordDescriptions.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace kr;

namespace {

// Turns each time slice into its description, in the data set's order, so two data sets compare by
// content and order rather than by object.
QStringList describeDataSet(const FullDataSet& data) {
  QStringList lines;
  for (const FullTimeSlice* slice : data.timeSlices())
    lines.append(test::describeRecord(*slice));
  return lines;
}

TEST(DayCacheProgram, AStartFromKeptDaysShowsTheLogAFullParseShows) {
  const QString logs = SupportPaths::supportFolder() + QStringLiteral("/System Logs");
  ASSERT_TRUE(QDir().mkpath(logs));
  const QString source = QStringLiteral(KR_TEST_DATA_DIR "/rtfd-logs");
  const QStringList days = QDir(source).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  ASSERT_EQ(days.size(), 3);
  for (const QString& day : days) {
    ASSERT_TRUE(QDir().mkpath(logs + u'/' + day));
    ASSERT_TRUE(QFile::copy(source + u'/' + day + QStringLiteral("/TXT.rtf"),
                            logs + u'/' + day + QStringLiteral("/TXT.rtf")));
  }
  ASSERT_TRUE(
      QDir().mkpath(logs + QStringLiteral("/System Log Day 2019-05-05 (a4836e8b9f2).rtfd")));
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(KR_TEST_DATA_DIR "/rtfd/Sample Log.rtfd/TXT.rtf"),
                  logs + QStringLiteral("/System Log Day 2019-05-05 (a4836e8b9f2).rtfd/TXT.rtf")));
  test::ExpectWarnings damaged({QStringLiteral("log file")});

  // What a full parse gives, and the days an earlier run kept.
  FullDataSet parsed;
  // An empty cache makes this a full parse of every day, which is the reference the program's
  // result must match.
  LogFileCache plain;
  parsed.loadFromDisk(logs, plain);
  ASSERT_GT(parsed.timeSlices().size(), 3u);
  {
    // Reads the same folder and writes its parsed days to the file the program's manager uses, as
    // an earlier run would leave it.
    LogFileCache earlier;
    earlier.setDayCacheFile(LogFileManager::defaultDayCacheFile());
    earlier.readFolder(logs);
    const std::atomic<bool> running{false};
    ASSERT_TRUE(earlier.writeDayCache(running));
  }

  test::StartedProgram p;
  LogFileManager& manager = LogFileManager::sharedInstance();
  // Each poll moves the program's clock on by one second, so its timed start-up work, including
  // the log reload, gets a chance to run.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        p.clock.advance(1);
        return manager.currentFullDataSet()->timeSlices().size() > 0;
      },
      test::kHangGuardMs));
  // Proves the cache was actually used: at least two days came from it rather than from a parse.
  EXPECT_GE(manager.daysFromCacheAtLastReload(), 2);
  EXPECT_EQ(describeDataSet(*manager.currentFullDataSet()), describeDataSet(parsed));
  // A fresh TagManager fed the parsed tag strings gives the tags the shared one should hold after
  // the cached start.
  TagManager tags;
  for (const QString& tagString : parsed.tagStringsParsed())
    tags.addTagsFromString(tagString);
  EXPECT_EQ(TagManager::sharedInstance().allTags(), tags.allTags());
}

} // namespace
