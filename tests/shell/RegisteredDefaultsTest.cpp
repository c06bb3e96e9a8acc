/*
 * Pins down the defaults table that RegisteredDefaults builds: seven add functions each fill a
 * QVariantMap with the keys one owner registers, and table() gives the whole set. The tests
 * compare each part's keys with the owner lists below and with hand-kept counts. They register the
 * table into the standard UserDefaults and check that reads come from it while nothing is written.
 * They then check chosen values together with their QVariant types, the volume and description
 * families, the hot-key combos, colours, font, excluded applications and home-based paths. Adding
 * or removing a key means changing its list, its count and the 228 total together.
 */
#include "shell/RegisteredDefaults.h"
#include "platform/settings/UserDefaults.h"

#include "support/TestEnvironment.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

#include <vector>

namespace {

using kr::RegisteredDefaults;

// The keys each subsystem owns in the table, as its documentation names them.
const std::vector<const char*> kShellKeys = {"firstLaunch",
                                             "loggerIsOn",
                                             "debug_speed",
                                             "debug_menu",
                                             "preferencesTabViewItemIdentifier",
                                             "notificationPreferencesTableIndex",
                                             "excludeApplicationsList",
                                             "automaticallyCloseAllFinderWindows",
                                             "experimentalBehavioursAreOn",
                                             "showThingsIntegrationAutoHideMessage",
                                             "showTheHitListIntegrationAutoHideMessage",
                                             "exportAsCSVPath",
                                             "dropboxSync",
                                             "dropboxLocation",
                                             "SUScheduledCheckInterval",
                                             "SUEnableAutomaticChecks"};
// Compared as exact strings against the map, so every spelling here, the Stick endings beside the
// Sticky ones included, must match what addEffectsDefaults registers character for character; the
// list holds 135 names.
const std::vector<const char*> kEffectsKeys = {"warning10MinutesOn",
                                               "warning5MinutesOn",
                                               "warning3MinutesOn",
                                               "warning1MinuteOn",
                                               "dimmingAlpha",
                                               "dimBeforeEndOfTimeSlice",
                                               "endOfTimeSliceDimDuration",
                                               "dimBeforeEndOfTimedBreak",
                                               "endOfTimedBreakDimDuration",
                                               "startSoundOn",
                                               "startSound",
                                               "startSoundVolume",
                                               "countDownSound",
                                               "soundReminderOn",
                                               "soundReminderInterval",
                                               "soundReminderVolume",
                                               "continuousSoundOn",
                                               "continuousSoundVolume",
                                               "continuousSound",
                                               "warningSoundVolume",
                                               "warningSoundOn",
                                               "warningSound",
                                               "endSoundVolume",
                                               "endSoundOn",
                                               "endSound",
                                               "softBreakFirstSoundVolume",
                                               "softBreakFirstSoundOn",
                                               "softBreakFirstSound",
                                               "softBreakSecondSoundVolume",
                                               "softBreakSecondSoundOn",
                                               "softBreakSecondSound",
                                               "softBreakThirdSoundVolume",
                                               "softBreakThirdSoundOn",
                                               "softBreakThirdSound",
                                               "softBreakScreenFlashingChoice",
                                               "pausedSoundVolume",
                                               "pausedSoundOn",
                                               "pausedSound",
                                               "stoppedSoundVolume",
                                               "stoppedSoundOn",
                                               "stoppedSound",
                                               "breakStartSoundOn",
                                               "breakStartSound",
                                               "breakStartSoundVolume",
                                               "breakSoundReminderInterval",
                                               "breakSoundReminderOn",
                                               "breakSoundReminderVolume",
                                               "breakCountDownSound",
                                               "breakEndSoundOn",
                                               "breakEndSound",
                                               "breakEndSoundVolume",
                                               "standaloneSound",
                                               "standaloneSoundOn",
                                               "standaloneVolume",
                                               "speechStartText",
                                               "speechStartOn",
                                               "growlStartText",
                                               "growlStartDescription",
                                               "growlStartSticky",
                                               "growlStartOn",
                                               "speechReminderText",
                                               "speechReminderOn",
                                               "speechReminderInterval",
                                               "growlReminderText",
                                               "growlReminderDescription",
                                               "growlReminderOn",
                                               "growlReminderSticky",
                                               "growlReminderInterval",
                                               "speechWarningText",
                                               "speechWarningOn",
                                               "growlWarningText",
                                               "growlWarningDescription",
                                               "growlWarningOn",
                                               "growlWarningSticky",
                                               "speechEndText",
                                               "speechEndOn",
                                               "growlEndText",
                                               "growlEndDescription",
                                               "growlEndOn",
                                               "growlEndSticky",
                                               "speechSoftBreakUserStillActiveText",
                                               "speechSoftBreakUserStillActiveOn",
                                               "growlSoftBreakUserStillActiveText",
                                               "growlSoftBreakUserStillActiveDescription",
                                               "growlSoftBreakUserStillActiveOn",
                                               "growlSoftBreakUserStillActiveSticky",
                                               "speechSoftBreakIntermediaryText",
                                               "speechSoftBreakIntermediaryOn",
                                               "growlSoftBreakIntermediaryOn",
                                               "growlSoftBreakIntermediaryText",
                                               "growlSoftBreakIntermediaryDescription",
                                               "growlSoftBreakIntermediaryStick",
                                               "speechSoftBreakFinalOn",
                                               "speechSoftBreakFinalText",
                                               "growlSoftBreakFinalText",
                                               "growlSoftBreakFinalDescription",
                                               "growlSoftBreakFinalOn",
                                               "growlSoftBreakFinalStick",
                                               "speechPausedText",
                                               "speechPausedOn",
                                               "growlPausedText",
                                               "growlPausedDescription",
                                               "growlPausedOn",
                                               "growlPausedSticky",
                                               "speechStoppedText",
                                               "speechStoppedOn",
                                               "growlStoppedText",
                                               "growlStoppedDescription",
                                               "growlStoppedOn",
                                               "growlStoppedSticky",
                                               "speechBreakStartText",
                                               "speechBreakStartOn",
                                               "growlBreakStartText",
                                               "growlBreakStartDescription",
                                               "growlBreakStartOn",
                                               "growlBreakStartSticky",
                                               "breakSpeechReminderText",
                                               "breakSpeechReminderOn",
                                               "breakSpeechReminderInterval",
                                               "breakGrowlReminderText",
                                               "breakGrowlReminderDescription",
                                               "breakGrowlReminderSticky",
                                               "breakGrowlReminderOn",
                                               "breakGrowlReminderInterval",
                                               "breakSpeechEndText",
                                               "breakSpeechEndOn",
                                               "breakGrowlEndText",
                                               "breakGrowlEndDescription",
                                               "breakGrowlEndOn",
                                               "breakGrowlEndSticky",
                                               "soundOutputDevice",
                                               "mute",
                                               "speechReminderVolume",
                                               "notificationEngine",
                                               "notificationPosition"};
// 31 names checked against addWindowDefaults; several of them, such as the topLeft pair and the
// fill and stroke values, also have their values pinned in the rows test below.
const std::vector<const char*> kWindowKeys = {"topLeftX",
                                              "topLeftY",
                                              "menubarIconChoice",
                                              "clickMovesWindowBelowIcon",
                                              "insertBreadcrumbTemplate",
                                              "insertPrimingTemplate",
                                              "continuousSpellChecking",
                                              "automaticSpellingCorrection",
                                              "textReplacement",
                                              "grammarChecking",
                                              "smartLinks",
                                              "smartQuotes",
                                              "smartDashes",
                                              "smartInsertAndDelete",
                                              "dataDetectorsOn",
                                              "promptPlacement",
                                              "currentPadIndex",
                                              "nowPadBackgroundColor",
                                              "laterPadBackgroundColor",
                                              "scratchPadBackgroundColor",
                                              "objectiveBackgroundColor",
                                              "textColor",
                                              "defaultFont",
                                              "nowAndLaterBoardAlpha",
                                              "fillWhite",
                                              "strokeWhite",
                                              "fillAlpha",
                                              "strokeAlpha",
                                              "whiteColor",
                                              "HUDGradientStart",
                                              "HUDGradientRange"};
// Six names owned by addStatisticsDefaults; statsFromDate and statsToDate also have their date
// text checked below.
const std::vector<const char*> kStatisticsKeys = {"currentlyDisplayedStatistic",
                                                  "statsRadioButtonChoice",
                                                  "statsDateMode",
                                                  "statsFromDate",
                                                  "statsToDate",
                                                  "filtering"};
// Nine names owned by addStateDefaults.
const std::vector<const char*> kStateKeys = {
    "IdleStateWhatsNextSelection",
    "recentObjectivesListCopyTags",
    "defaultObjectivesListCopyTags",
    "timeSliceInfoTabViewIndex",
    "timeSliceExtensionInfoTabViewIndex",
    "automaticallyBringDefineTimeSliceToFrontAfterInactivity",
    "automaticallyBringDefineTimeSliceToFrontAfterOneHour",
    "automaticallyBringDefineTimeSliceToFrontAfterLunch",
    "automaticallyBringDefineTimeSliceToFrontAfterBreakfast"};
// Four names owned by addEngineDefaults.
const std::vector<const char*> kEngineKeys = {"omnifocusIntegration", "theHitListIntegration",
                                              "thingsIntegrationToDoCompletion",
                                              "thingsIntegrationMoveToLogBook"};

// Not listed key by key: the first test appends SwiftKeyCode, SwiftModifierKeys and ComboType to
// each of these nine roots, giving 27 shortcut keys, and HotKeysDefaultToTheirCombos reads the
// same three keys per root.
const char* const kHotKeyRoots[] = {"now",
                                    "later",
                                    "scratch",
                                    "readObjectiveAloud",
                                    "startTimeSlice",
                                    "pauseTimeSlice",
                                    "endTimeSlice",
                                    "startTimedBreak",
                                    "toggleInterface"};

// Calls one part's add function on an empty map and returns the keys it left there, so each part
// is checked apart from the others; a key that one part adds twice shows up once, because map keys
// are unique.
QSet<QString> keysOf(void (*add)(QVariantMap&)) {
  QVariantMap part;
  add(part);
  const QStringList keys = part.keys();
  return QSet<QString>(keys.cbegin(), keys.cend());
}

// A name listed twice collapses into one entry here, so it is the first test's size check against
// a hand-written count that catches a repeated or dropped name.
QSet<QString> expected(const std::vector<const char*>& keys) {
  QSet<QString> set;
  for (const char* key : keys)
    set.insert(QString::fromLatin1(key));
  return set;
}

// Latin-1 conversion suffices, as every key named in these tests is plain ASCII.
QString key(const char* text) { return QString::fromLatin1(text); }

// Each owner's part must register exactly its listed keys; missing and extra keys are reported one
// by one with ADD_FAILURE, so a single run shows every mismatch instead of stopping at the first.
TEST(RegisteredDefaultsTest, TheTableHoldsExactlyTheKeysOfEachOwner) {
  QSet<QString> shortcutKeys;
  for (const char* root : kHotKeyRoots) {
    // For example, the root now gives nowSwiftKeyCode, nowSwiftModifierKeys and nowComboType.
    for (const char* suffix : {"SwiftKeyCode", "SwiftModifierKeys", "ComboType"})
      shortcutKeys.insert(key(root) + key(suffix));
  }
  // One owner: its add function, the set it should produce and the number of distinct names its
  // list is meant to hold.
  struct Part {
    void (*add)(QVariantMap&);
    QSet<QString> keys;
    qsizetype count;
  };
  const Part parts[] = {
      {&RegisteredDefaults::addShellDefaults, expected(kShellKeys), 16},
      {&RegisteredDefaults::addEffectsDefaults, expected(kEffectsKeys), 135},
      {&RegisteredDefaults::addShortcutDefaults, shortcutKeys, 27},
      {&RegisteredDefaults::addWindowDefaults, expected(kWindowKeys), 31},
      {&RegisteredDefaults::addStatisticsDefaults, expected(kStatisticsKeys), 6},
      {&RegisteredDefaults::addStateDefaults, expected(kStateKeys), 9},
      {&RegisteredDefaults::addEngineDefaults, expected(kEngineKeys), 4},
  };
  for (const Part& part : parts) {
    // This guards the lists themselves: kShellKeys holds 16 names, and if one were repeated the
    // set would hold 15, so this check fails even when the table matches the list.
    EXPECT_EQ(part.keys.size(), part.count);
    const QSet<QString> actual = keysOf(part.add);
    // Set difference in both directions: names in the list but not in the map are unregistered,
    // and names in the map but not in the list belong to no owner.
    for (const QString& missing : part.keys - actual)
      ADD_FAILURE() << "not registered: " << missing.toStdString();
    for (const QString& extra : actual - part.keys)
      ADD_FAILURE() << "registered but not owned: " << extra.toStdString();
  }
  // The parts do not overlap, so the whole table has every key once.
  EXPECT_EQ(RegisteredDefaults::table().size(), 228);
  // The data model registers its own keys; none of them is in this table.
  for (const char* dataModelKey : {"durationInSeconds", "completed", "tagFilter", "objective"})
    EXPECT_FALSE(RegisteredDefaults::table().contains(key(dataModelKey))) << dataModelKey;
}

// Registers the table into the shared standard UserDefaults, then checks that every key reads back
// its table value while none is stored; registration has to fill the values that reads fall back
// on, without writing them to the settings file.
TEST(RegisteredDefaultsTest, EveryKeyReadsItsValueFromAnEmptyStoreAndNoneIsWritten) {
  kr::UserDefaults& defaults = kr::UserDefaults::standard();
  kr::RegisteredDefaults::registerAll();
  kr::RegisteredDefaults::registerAll(); // a second registration changes nothing
  const QVariantMap table = kr::RegisteredDefaults::table();
  for (auto it = table.cbegin(); it != table.cend(); ++it) {
    // defined counts registered keys too, while hasStoredValue below stays false, and that pair
    // tells a registered value apart from a written one.
    EXPECT_TRUE(defaults.defined(it.key())) << it.key().toStdString();
    EXPECT_EQ(defaults.object(it.key()), it.value()) << it.key().toStdString();
    EXPECT_FALSE(defaults.hasStoredValue(it.key())) << it.key().toStdString();
  }
  // synchronize must succeed with nothing to write; the settings file may be absent or empty, but
  // registration alone must not put any bytes in it.
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_FALSE(QFile::exists(defaults.filePath()) && QFile(defaults.filePath()).size() > 0);

  // Changing one key writes that key alone.
  defaults.setValue(QStringLiteral("menubarIconChoice"), 1);
  // The file is read straight from disk below, so the pending write has to land first; ASSERT
  // stops the test rather than let it read a stale file.
  ASSERT_TRUE(defaults.waitForWritesForTesting());
  // Read through QSettings in INI format, apart from UserDefaults' own reading path.
  QSettings file(defaults.filePath(), QSettings::IniFormat);
  // Exactly one key in the file: the registered values wrote nothing beside the one that was
  // changed.
  EXPECT_EQ(file.allKeys(), QStringList{QStringLiteral("menubarIconChoice")});
  defaults.remove(QStringLiteral("menubarIconChoice"));
  // With the stored value removed, the read gives what the key has without it, which must be 0.
  EXPECT_EQ(defaults.integer(QStringLiteral("menubarIconChoice")), 0);
}

// Groups keys that share one expected value, so a row such as the five reminder intervals pins all
// of them to 300 at once.
struct Row {
  std::vector<const char*> keys;
  QVariant value; // its type is the registered kind
};

TEST(RegisteredDefaultsTest, TellingRowsHaveTheirValueAndKind) {
  // Built with fromUtf8 because the text opens with a non-ASCII ellipsis character, which the
  // Latin-1 key() helper would not carry over.
  const QString softBreakDescription = QString::fromUtf8("…or as soon as you stop working.");
  // The literal types matter: 0.6f is a float, 2.5 a double, 120 an int and QStringLiteral a
  // QString, so each row also fixes the type its keys must be registered with.
  const std::vector<Row> rows = {
      {{"topLeftX", "topLeftY"}, -1},
      {{"dimmingAlpha"}, 0.6f},
      {{"endOfTimeSliceDimDuration", "endOfTimedBreakDimDuration"}, 2.5},
      {{"soundReminderInterval"}, 120},
      {{"breakSoundReminderInterval", "speechReminderInterval", "growlReminderInterval",
        "breakSpeechReminderInterval", "breakGrowlReminderInterval"},
       300},
      {{"nowAndLaterBoardAlpha"}, 1.0f},
      {{"startSound", "pausedSound", "stoppedSound", "breakStartSound"}, QStringLiteral("sosumi")},
      {{"countDownSound", "warningSound", "breakCountDownSound"}, QStringLiteral("clock1")},
      {{"endSound", "breakEndSound"}, QStringLiteral("alarm_clock")},
      {{"continuousSound", "standaloneSound"}, QStringLiteral("pink_noise")},
      {{"speechReminderText", "growlReminderText"}, QStringLiteral("<MinutesLeft> left")},
      {{"speechWarningText", "growlWarningText"}, QStringLiteral("Only <MinutesLeft> left")},
      {{"breakSpeechReminderText", "breakGrowlReminderText"},
       QStringLiteral("Your break will end in <MinutesLeft>")},
      {{"growlSoftBreakUserStillActiveDescription", "growlSoftBreakIntermediaryDescription"},
       softBreakDescription},
      {{"startTimeSliceSwiftKeyCode"}, 1},
      {{"startTimeSliceSwiftModifierKeys"}, 2304},
      {{"startTimeSliceComboType"}, QStringLiteral("keyModifierCombo")},
      {{"toggleInterfaceSwiftKeyCode"}, 15},
      {{"toggleInterfaceSwiftModifierKeys"}, 4096},
      {{"fillWhite"}, 0.14363636f},
      {{"strokeWhite"}, 0.16545455f},
      {{"fillAlpha"}, 0.5290909f},
      {{"strokeAlpha"}, 0.089090906f},
      {{"HUDGradientStart", "HUDGradientRange"}, 0.0f},
      {{"statsFromDate"}, QStringLiteral("2000-01-01")},
      {{"statsToDate"}, QStringLiteral("2014-01-01")},
      {{"notificationEngine"}, 1},
      {{"notificationPosition"}, 3},
      {{"promptPlacement"}, 2},
      {{"soundOutputDevice"}, QStringLiteral("useSystemDefault")},
      {{"preferencesTabViewItemIdentifier"}, QStringLiteral("Notifications")},
      {{"SUScheduledCheckInterval"}, 86400},
      {{"loggerIsOn", "firstLaunch", "SUEnableAutomaticChecks"}, true},
      {{"insertBreadcrumbTemplate", "insertPrimingTemplate", "dropboxSync", "mute"}, false},
  };
  const QVariantMap table = RegisteredDefaults::table();
  for (const Row& row : rows) {
    for (const char* name : row.keys) {
      // A key missing from the table gives a default-constructed, invalid QVariant, whose type
      // matches no row, so a missing key fails at the type check.
      const QVariant value = table.value(key(name));
      // The type is checked on its own line because in Qt 6 QVariant equality compares numeric
      // types by value: a double 2.5 would equal a float 2.5f at the next line.
      EXPECT_EQ(value.metaType(), row.value.metaType()) << name;
      EXPECT_EQ(value, row.value) << name;
    }
  }
}

// Checks two families by name rather than by list: every key ending in Volume must equal 1.0, and
// every key ending in Description, apart from the two soft-break families that carry the ellipsis
// text, must hold an empty QString.
TEST(RegisteredDefaultsTest, VolumesAndDescriptionsFollowTheirFamilyRule) {
  const QVariantMap table = RegisteredDefaults::table();
  int volumes = 0;
  int descriptions = 0;
  for (auto it = table.cbegin(); it != table.cend(); ++it) {
    // endsWith also matches standaloneVolume and speechReminderVolume, not only the keys ending in
    // SoundVolume.
    if (it.key().endsWith(QStringLiteral("Volume"))) {
      ++volumes;
      EXPECT_EQ(it.value(), QVariant(1.0f)) << it.key().toStdString();
    }
    // The contains filters drop growlSoftBreakUserStillActiveDescription and
    // growlSoftBreakIntermediaryDescription, whose text the rows test checks;
    // growlSoftBreakFinalDescription is not excluded and must be empty.
    if (it.key().endsWith(QStringLiteral("Description")) && !it.key().contains(u"SoftBreakUser") &&
        !it.key().contains(u"SoftBreakIntermediary")) {
      ++descriptions;
      EXPECT_EQ(it.value(), QVariant(QString())) << it.key().toStdString();
    }
  }
  // The counts keep the rules from passing on too few keys: kEffectsKeys holds 15 names ending in
  // Volume and 10 checked Description names, so renaming one key out of its family changes a count
  // and fails here.
  EXPECT_EQ(volumes, 15);
  EXPECT_EQ(descriptions, 10);
}

// Registers the table directly instead of through registerAll, then reads through the typed views:
// the registered 2.5 read through integer() must give 2, with the fraction dropped, while
// dimmingAlpha reads back as 0.6.
TEST(RegisteredDefaultsTest, DimDurationsReadAsWholeSecondsThroughTheIntegerView) {
  kr::UserDefaults::standard().registerDefaults(RegisteredDefaults::table());
  EXPECT_EQ(kr::UserDefaults::standard().integer(QStringLiteral("endOfTimeSliceDimDuration")), 2);
  // EXPECT_FLOAT_EQ accepts values within four units in the last place, not only exact equality.
  EXPECT_FLOAT_EQ(kr::UserDefaults::standard().floatValue(QStringLiteral("dimmingAlpha")), 0.6f);
}

// For each of the nine roots, its three keys must hold the listed key code, the listed modifier
// value and the combo-type text keyModifierCombo.
TEST(RegisteredDefaultsTest, HotKeysDefaultToTheirCombos) {
  struct Expected {
    const char* root;
    int keyCode;
    int modifiers;
  };
  // Same roots as kHotKeyRoots; the startTimeSlice and toggleInterface values also appear in the
  // rows test, so changing them means changing both tests.
  const Expected hotKeys[] = {
      {"now", 45, 2304},
      {"later", 37, 2304},
      {"scratch", 35, 2304},
      {"readObjectiveAloud", 31, 2816},
      {"startTimeSlice", 1, 2304},
      {"pauseTimeSlice", 32, 2304},
      {"endTimeSlice", 14, 2304},
      {"startTimedBreak", 11, 2304},
      {"toggleInterface", 15, 4096},
  };
  const QVariantMap table = RegisteredDefaults::table();
  for (const Expected& hotKey : hotKeys) {
    const QString root = key(hotKey.root);
    // Numeric variants compare by value, so this checks the number only; the int type is pinned
    // just for the startTimeSlice and toggleInterface keys in the rows test.
    EXPECT_EQ(table.value(root + QStringLiteral("SwiftKeyCode")), QVariant(hotKey.keyCode))
        << hotKey.root;
    EXPECT_EQ(table.value(root + QStringLiteral("SwiftModifierKeys")), QVariant(hotKey.modifiers))
        << hotKey.root;
    EXPECT_EQ(table.value(root + QStringLiteral("ComboType")),
              QVariant(QStringLiteral("keyModifierCombo")))
        << hotKey.root;
  }
}

TEST(RegisteredDefaultsTest, ColoursAndFontAreStoredAsText) {
  const QVariantMap table = RegisteredDefaults::table();
  // Colours are compared as lower-case #rrggbb text, the exact spelling the table holds.
  EXPECT_EQ(table.value(QStringLiteral("nowPadBackgroundColor")).toString(), u"#ffffcc");
  EXPECT_EQ(table.value(QStringLiteral("laterPadBackgroundColor")).toString(), u"#e4ffdc");
  EXPECT_EQ(table.value(QStringLiteral("scratchPadBackgroundColor")).toString(), u"#eddcff");
  EXPECT_EQ(table.value(QStringLiteral("objectiveBackgroundColor")).toString(), u"#e2eeff");
  EXPECT_EQ(table.value(QStringLiteral("textColor")).toString(), u"#000000");
  // fromString returns false on text it cannot parse, and the family and size checks would then
  // read a default font, so the parse is asserted first.
  QFont font;
  ASSERT_TRUE(font.fromString(table.value(QStringLiteral("defaultFont")).toString()));
  EXPECT_EQ(font.family(), QStringLiteral("Helvetica"));
  EXPECT_EQ(font.pointSize(), 12);
}

// The value must be a list of maps, each with the single key path, and the four entries are
// checked in order, index by index.
TEST(RegisteredDefaultsTest, ExcludedApplicationsAreFourPathEntriesInOrder) {
  const QVariantList list =
      RegisteredDefaults::table().value(QStringLiteral("excludeApplicationsList")).toList();
  const QStringList paths = {QStringLiteral("/Applications/OmniFocus.app"),
                             QStringLiteral("/Applications/The Hit List.app"),
                             QStringLiteral("/Applications/Things.app"),
                             QStringLiteral("/Applications/Things beta.app")};
  // Asserted so that the index loop below never reads past the shorter list.
  ASSERT_EQ(list.size(), paths.size());
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QVariantMap entry = list.at(i).toMap();
    // The keys of a one-entry map must be exactly path, so an entry with any extra key fails.
    EXPECT_EQ(entry.keys(), QStringList{QStringLiteral("path")});
    EXPECT_EQ(entry.value(QStringLiteral("path")).toString(), paths.at(i));
  }
}

// Both paths must already be expanded in the table: no leading tilde, and under the home folder
// the tests run with, as temporaryHome() gives it, followed by a slash.
TEST(RegisteredDefaultsTest, PathsAreAbsoluteInTheHomeFolder) {
  const QVariantMap table = kr::RegisteredDefaults::table();
  for (const char* name : {"exportAsCSVPath", "dropboxLocation"}) {
    const QString path = table.value(key(name)).toString();
    EXPECT_FALSE(path.startsWith(u'~')) << name;
    EXPECT_TRUE(path.startsWith(kr::test::temporaryHome() + u'/')) << name;
  }
  // The export path ends in a file name under Desktop, while the sync location keeps a trailing
  // slash.
  EXPECT_EQ(table.value(QStringLiteral("exportAsCSVPath")).toString(),
            kr::test::temporaryHome() + QStringLiteral("/Desktop/Korvane-R Log.csv"));
  EXPECT_EQ(table.value(QStringLiteral("dropboxLocation")).toString(),
            kr::test::temporaryHome() + QStringLiteral("/Dropbox/"));
}

} // namespace
