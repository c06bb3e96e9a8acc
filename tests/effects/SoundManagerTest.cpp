/*
 * Tests for the sound manager, run against the fixture's defaults store, a fake audio backend
 * (`audio`) and a theme folder. Each test builds a manager, plays sounds or changes devices, and
 * checks what the fake recorded: `oneShots` holds each one-shot sound with its file path, volume,
 * device id and last-second flag, and `stopOneShotsCount` counts stops. Loader classes come from
 * `DynamicConfiguration`, looked up by key under the "SoundManager" configuration. Hushbox sounds
 * join the library only while `HushboxDetector` has an application path set during construction.
 */
#include "SoundFixture.h"

#include "effects/CompoundContinuousSoundCollectionLoader.h"
#include "effects/CompoundSoundLibraryLoader.h"
#include "effects/HushboxDetector.h"
#include "platform/settings/DynamicConfiguration.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Loaders of the test's own, for a configuration that names them.
class OneSoundLoader : public kr::SoundLibraryLoader {
public:
  // The single entry is what the configured manager later reads back: the private name gong
  // resolves to /elsewhere/gong.wav, and Gong is its label.
  QList<kr::SoundEntry> loadSoundLibraryArray() const override {
    return {{QStringLiteral("Gong"), QStringLiteral("gong"), QStringLiteral("gong"),
             QStringLiteral("/elsewhere/gong.wav")}};
  }
};
// Only "gong" is continuous here, so the continuous labels come from the one entry that
// OneSoundLoader supplies.
class OneContinuousLoader : public kr::SoundCollectionLoader {
public:
  QStringList loadPrivateNamesArray() const override { return {QStringLiteral("gong")}; }
};

// gtest makes a new fixture for every test, so each test starts with a fresh manager and fake. A
// test that alters `audio` before construction calls makeManager again.
class SoundManagerTest : public ::testing::Test, protected kr::test::SoundFixture {
protected:
  std::unique_ptr<kr::SoundManager> sounds = makeManager();
};

// The program's own sounds come first, followed by the installed system sounds, whose labels carry
// "(System)". A system sound that is not installed, such as "complete", appears in no list.
TEST_F(SoundManagerTest, ListsOfferOurSoundsAndTheInstalledSystemSounds) {
  EXPECT_EQ(
      sounds->reminderSoundsPrivateNames(),
      (QStringList{QStringLiteral("clock1"), QStringLiteral("bell"), QStringLiteral("message")}));
  EXPECT_EQ(sounds->reminderSoundsLabels(),
            (QStringList{QStringLiteral("Clock"), QStringLiteral("Bell (System)"),
                         QStringLiteral("Message (System)")}));
  EXPECT_EQ(
      sounds->endSoundsPrivateNames(),
      (QStringList{QStringLiteral("sosumi"), QStringLiteral("alarm_clock"), QStringLiteral("morse"),
                   QStringLiteral("pop"), QStringLiteral("bell"), QStringLiteral("message")}));
  EXPECT_EQ(sounds->endSoundsLabels().size(), sounds->endSoundsPrivateNames().size());
  EXPECT_EQ(sounds->continuousSoundsPrivateNames(),
            (QStringList{QStringLiteral("clock1_c"), QStringLiteral("pink_noise")}));
  EXPECT_EQ(sounds->continuousSoundsLabels(),
            (QStringList{QStringLiteral("Ticking Clock"), QStringLiteral("Pink Noise")}));
  // Every sound a registered setting names is in the library.
  for (const char* name :
       {"sosumi", "clock1", "clock1_c", "alarm_clock", "morse", "pop", "pink_noise"})
    EXPECT_TRUE(sounds->hasSound(QString::fromLatin1(name))) << name;
  // The program's sounds resolve under "/own", while system sounds resolve in the theme folder.
  EXPECT_EQ(sounds->getFilePathFromPrivateName(QStringLiteral("morse")),
            QStringLiteral("/own/morse.wav"));
  EXPECT_EQ(sounds->getFilePathFromPrivateName(QStringLiteral("bell")),
            theme.path() + QStringLiteral("/bell.oga"));
  EXPECT_FALSE(sounds->hasSound(QStringLiteral("complete"))); // not installed
}

TEST_F(SoundManagerTest, MakesItsLoadersOfTheClassesItsConfigurationNames) {
  using kr::DynamicConfiguration;
  // As built: the compound loaders, which give the program's library and
  // continuous sounds while Hushbox is not installed.
  EXPECT_EQ(DynamicConfiguration::classNameForKey(QStringLiteral("SoundLibraryLoader"),
                                                  QStringLiteral("SoundManager")),
            QStringLiteral("CompoundSoundLibraryLoader"));
  EXPECT_EQ(DynamicConfiguration::classNameForKey(QStringLiteral("ContinuousSoundsLoader"),
                                                  QStringLiteral("SoundManager")),
            QStringLiteral("CompoundContinuousSoundCollectionLoader"));
  // Built with no explicit loaders, the manager takes them from the configuration, so its
  // continuous list matches the fixture's.
  kr::SoundManager built(*defaults, audio);
  EXPECT_TRUE(built.hasSound(QStringLiteral("sosumi")));
  EXPECT_EQ(built.continuousSoundsPrivateNames(), sounds->continuousSoundsPrivateNames());

  // A configuration that names other classes: those load.
  QTemporaryDir folder(kr::test::temporaryHome() + QStringLiteral("/config-XXXXXX"));
  QFile file(folder.path() + QStringLiteral("/SoundManager.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"SoundLibraryLoader": "OneSoundLoader",
                 "ContinuousSoundsLoader": "OneContinuousLoader"})");
  file.close();
  // Both classes are registered before `other` is built, because construction resolves the names
  // that the JSON file gives.
  DynamicConfiguration::registerClass<kr::SoundLibraryLoader, OneSoundLoader>(
      QStringLiteral("OneSoundLoader"));
  DynamicConfiguration::registerClass<kr::SoundCollectionLoader, OneContinuousLoader>(
      QStringLiteral("OneContinuousLoader"));
  // The folder is swapped only around construction and then restored. `other` keeps its loaders
  // afterwards, which shows they are chosen once, when the manager is built.
  const QString before = DynamicConfiguration::propertyListFolder();
  DynamicConfiguration::setPropertyListFolder(folder.path());
  kr::SoundManager other(*defaults, audio);
  DynamicConfiguration::setPropertyListFolder(before);
  // OneSoundLoader replaces the library rather than adding to it, so the program's sounds are
  // gone.
  EXPECT_FALSE(other.hasSound(QStringLiteral("sosumi")));
  EXPECT_EQ(other.getFilePathFromPrivateName(QStringLiteral("gong")),
            QStringLiteral("/elsewhere/gong.wav"));
  EXPECT_EQ(other.continuousSoundsLabels(), QStringList{QStringLiteral("Gong")});
}

TEST_F(SoundManagerTest, EventSoundsRespectMuteWhilePreviewsDoNot) {
  // Event sounds pass their volume through unchanged. An empty device id means the system default,
  // and they are never last-second-only.
  sounds->playSoundWithPrivateName(QStringLiteral("pop"), 0.5f);
  ASSERT_EQ(audio.oneShots.size(), 1u);
  EXPECT_EQ(audio.oneShots[0].filePath, QStringLiteral("/own/pop.wav"));
  EXPECT_FLOAT_EQ(audio.oneShots[0].volume, 0.5f);
  EXPECT_TRUE(audio.oneShots[0].deviceId.isEmpty());
  EXPECT_FALSE(audio.oneShots[0].lastSecondOnly);

  const int stopsBefore = audio.stopOneShotsCount;
  sounds->setAllSoundsAreMuted(true);
  EXPECT_GT(audio.stopOneShotsCount, stopsBefore); // muting stops what plays
  // Once the pending writes finish, a fresh UserDefaults reads the file, which proves the mute
  // flag reached disk and not only memory.
  ASSERT_TRUE(defaults->waitForWritesForTesting());
  EXPECT_TRUE(kr::UserDefaults(defaults->filePath()).boolValue(QStringLiteral("mute"))); // saved
  // While muted, an event sound records nothing, so the count stays at 1.
  sounds->playSoundWithPrivateName(QStringLiteral("pop"), 1.0f);
  EXPECT_EQ(audio.oneShots.size(), 1u);
  // A preview ignores mute and asks the fake for the last second only.
  sounds->playSampleWithPrivateName(QStringLiteral("alarm_clock"), 1.0f);
  ASSERT_EQ(audio.oneShots.size(), 2u);
  EXPECT_TRUE(audio.oneShots[1].lastSecondOnly);
}

TEST_F(SoundManagerTest, ANewSoundCutsOffThePreviousOne) {
  sounds->playSoundWithPrivateName(QStringLiteral("pop"), 1.0f);
  const int stops = audio.stopOneShotsCount;
  sounds->playSoundWithPrivateName(QStringLiteral("morse"), 1.0f);
  // Each new sound issues exactly one stop before it plays.
  EXPECT_EQ(audio.stopOneShotsCount, stops + 1);
  EXPECT_EQ(audio.oneShots.size(), 2u);
}

TEST_F(SoundManagerTest, AnUnknownSoundPlaysNothingAndSaysSoOnce) {
  kr::test::ConsoleCapture console;
  sounds->playSoundWithPrivateName(QStringLiteral("hushbox_rain"), 1.0f);
  sounds->playSoundWithPrivateName(QStringLiteral("hushbox_rain"), 1.0f);
  EXPECT_TRUE(audio.oneShots.empty());
  // Both calls play nothing, but only the first logs, so the filter finds one line.
  EXPECT_EQ(console.lines().filter(QStringLiteral("hushbox_rain cannot be found")).size(), 1);
}

TEST_F(SoundManagerTest, DevicesAreChosenByIdAndAGoneDeviceLendsItsSoundsToTheSystemDefault) {
  EXPECT_EQ(sounds->audioDevices(),
            (QStringList{QStringLiteral("Use the System's Default Output"),
                         QStringLiteral("USB Headset"), QStringLiteral("Built-in Audio")}));
  // Index 0 is always the system-default entry, which shifts the real devices by one:
  // "alsa_output.pci" is the second device and so sits at index 2.
  EXPECT_EQ(sounds->audioDeviceUIDWithIndex(0), QStringLiteral("useSystemDefault"));
  EXPECT_EQ(sounds->indexOfDeviceWithUID(QStringLiteral("alsa_output.pci")), 2);
  EXPECT_EQ(sounds->indexOfDeviceWithName(QStringLiteral("Nothing")), -1);

  defaults->setValue(QStringLiteral("soundOutputDevice"), QStringLiteral("alsa_output.usb"));
  sounds->playSoundWithPrivateName(QStringLiteral("pop"), 1.0f);
  EXPECT_EQ(audio.oneShots.back().deviceId, QStringLiteral("alsa_output.usb"));

  // Removing the headset and then calling the callback the manager registered simulates an unplug.
  // The ASSERT guards against calling an unset callback.
  const kr::AudioOutputDevice headset = audio.devices.takeFirst(); // unplugged
  QSignalSpy changes(sounds.get(), &kr::SoundManager::outputDevicesChanged);
  ASSERT_TRUE(audio.devicesChanged);
  audio.devicesChanged();
  EXPECT_EQ(changes.count(), 1);
  sounds->playSoundWithPrivateName(QStringLiteral("pop"), 1.0f);
  EXPECT_TRUE(audio.oneShots.back().deviceId.isEmpty());
  // With the stored device gone, the manager reports and plays on the default, but it does not
  // overwrite the stored choice.
  EXPECT_EQ(sounds->getCurrentSoundOutputDeviceIdentifier(), QStringLiteral("useSystemDefault"));
  // The choice stays stored and is used again once the headset is back.
  EXPECT_EQ(defaults->string(QStringLiteral("soundOutputDevice")),
            QStringLiteral("alsa_output.usb"));
  audio.devices.prepend(headset);
  audio.devicesChanged();
  sounds->playSoundWithPrivateName(QStringLiteral("pop"), 1.0f);
  EXPECT_EQ(audio.oneShots.back().deviceId, QStringLiteral("alsa_output.usb"));
}

TEST_F(SoundManagerTest, WithoutAnyDeviceOrSoundServerTheListStillHasTheDefaultAndPlayingIsQuiet) {
  audio.devices.clear();
  audio.available = false;
  auto bare = makeManager();
  // Even with no devices at all, the list keeps the default entry.
  EXPECT_EQ(bare->audioDevices().size(), 1);
  kr::test::ConsoleCapture console;
  bare->playSoundWithPrivateName(QStringLiteral("pop"), 1.0f);
  bare->playSoundWithPrivateName(QStringLiteral("morse"), 1.0f);
  EXPECT_TRUE(audio.oneShots.empty());
  // Two plays without a sound server produce a single message.
  EXPECT_EQ(console.lines().filter(QStringLiteral("No sound: no sound server")).size(), 1);
}

TEST(SoundLibraryLoaderTest, AMissingOrDamagedMappingGivesAnEmptyLibrary) {
  kr::test::ConsoleCapture console;
  // A missing file and a truncated JSON file each yield an empty library and one console line,
  // which makes 2 in total.
  kr::SimpleSoundLibraryLoader missing(kr::SoundFolders{}, QStringLiteral("/nonexistent.json"));
  EXPECT_TRUE(missing.loadSoundLibraryArray().isEmpty());
  const QString damaged = kr::test::temporaryHome() + QStringLiteral("/damaged.json");
  QFile file(damaged);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[{\"Label\": ");
  file.close();
  EXPECT_TRUE(
      kr::SimpleSoundLibraryLoader(kr::SoundFolders{}, damaged).loadSoundLibraryArray().isEmpty());
  EXPECT_EQ(console.lines().size(), 2);
  // No application path has been set here, so no Hushbox is detected.
  EXPECT_FALSE(kr::HushboxDetector::hushboxDetected());
}

// Hushbox's sounds join the library after the program's: the first of its
// ".m4a", its ".aif" and the theme's sound that exists; a name the library
// has, or a sound with no file, is left out.
TEST_F(SoundManagerTest, HushboxSoundsAreMergedAfterTheProgramsOwn) {
  QTemporaryDir app(kr::test::temporaryHome() + QStringLiteral("/Hushbox-XXXXXX"));
  // The fake Hushbox needs the resource layout the loader reads: Contents/Resources holding the
  // mapping, the continuous list and the sound files.
  const QString res = app.path() + QStringLiteral("/Contents/Resources/");
  ASSERT_TRUE(QDir().mkpath(res));
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(res + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  // pop and the second rain duplicate names that are already present, so they are dropped. gone
  // has only a ".aiff" file, which is neither ".m4a" nor ".aif", so it has no file. bell2 has no
  // Hushbox file and falls back to the theme's bell.oga.
  write(QStringLiteral("SoundMappingFile.json"), R"([
    {"Label": "Rain", "PrivateName": "rain", "FileName": "rain"},
    {"Label": "Brook", "PrivateName": "brook", "FileName": "brook"},
    {"Label": "Wind", "PrivateName": "wind", "FileName": "wind"},
    {"Label": "Hushbox Pop", "PrivateName": "pop", "FileName": "pop"},
    {"Label": "Gone", "PrivateName": "gone", "FileName": "gone"},
    {"Label": "Bell Again", "PrivateName": "bell2", "FileName": "system_bell"},
    {"Label": "Rain Again", "PrivateName": "rain", "FileName": "brook"}])");
  write(QStringLiteral("ContinuousSoundPrivateNames.json"), R"(["rain", "pink_noise", "brook"])");
  for (const char* file :
       {"rain.m4a", "brook.aif", "brook.m4a", "wind.aif", "pop.m4a", "gone.aiff"})
    write(QString::fromLatin1(file), "sound");
  // The path is set only while `merged` is built, then cleared so that later detection finds no
  // Hushbox.
  kr::HushboxDetector::setApplicationPath(app.path());
  auto merged = std::make_unique<kr::SoundManager>(
      *defaults, audio,
      std::make_unique<kr::CompoundSoundLibraryLoader>(
          kr::SoundFolders{QStringLiteral("/own"), theme.path()}),
      std::make_unique<kr::CompoundContinuousSoundCollectionLoader>());
  kr::HushboxDetector::setApplicationPath({});

  QStringList names;
  for (const kr::SoundEntry& entry : merged->soundLibrary())
    names << entry.privateName;
  // Whatever comes after the program's own library is Hushbox's, in mapping order: rain, brook,
  // wind and bell2.
  EXPECT_EQ(names.mid(sounds->soundLibrary().size()),
            (QStringList{QStringLiteral("rain"), QStringLiteral("brook"), QStringLiteral("wind"),
                         QStringLiteral("bell2")}));
  const struct {
    const char* name;
    QString path;
  } files[] = {{"rain", res + QStringLiteral("rain.m4a")},
               {"brook", res + QStringLiteral("brook.m4a")},
               {"wind", res + QStringLiteral("wind.aif")},
               {"bell2", theme.path() + QStringLiteral("/bell.oga")},
               {"pop", QStringLiteral("/own/pop.wav")},
               {"gone", QString()}};
  for (const auto& file : files) {
    EXPECT_EQ(merged->getFilePathFromPrivateName(QString::fromLatin1(file.name)), file.path)
        << file.name;
  }
  // The program's pop keeps its own label and file, ahead of Hushbox's entry.
  EXPECT_EQ(merged->labelOf(QStringLiteral("pop")), QStringLiteral("Pop"));
  // Continuous sounds are the program's list followed by Hushbox's, and pink_noise is skipped
  // because it is already there.
  EXPECT_EQ(merged->continuousSoundsPrivateNames(),
            (QStringList{QStringLiteral("clock1_c"), QStringLiteral("pink_noise"),
                         QStringLiteral("rain"), QStringLiteral("brook")}));
  // The labels for rain and brook come from the Hushbox mapping.
  EXPECT_EQ(merged->continuousSoundsLabels().mid(2),
            (QStringList{QStringLiteral("Rain"), QStringLiteral("Brook")}));
  // Where Hushbox is not, the program's own list alone.
  EXPECT_EQ(kr::CompoundContinuousSoundCollectionLoader().loadPrivateNamesArray(),
            sounds->continuousSoundsPrivateNames());
}

} // namespace
