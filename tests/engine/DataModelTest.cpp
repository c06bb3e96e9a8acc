/*
 * Tests for DataModel against the standard UserDefaults store and the settings file behind it.
 * They cover the 26 registered defaults, the objective kept as rich text, and reading back
 * objectives and lengths that are damaged, hand-written or out of range. They also cover seconds
 * versus minutes, listener notification, the choice of pomodoro slot and break length, and two-way
 * bindings to Qt controls. Before each test the fixture resets the standard store, deletes the
 * settings file and prepares a new model, so every test starts with nothing stored. The small
 * QObject classes act as controls whose properties the model binds to.
 */
#include "engine/DataModel.h"
#include "engine/ValueChangeListener.h"
#include "platform/files/SupportPaths.h"
#include "platform/richtext/RtfdPackage.h"
#include "platform/settings/UserDefaults.h"

#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QFile>
#include <QSlider>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using kr::DataModel;
using kr::UserDefaults;

namespace {

// Counts notifications in an int owned by the test, so several listeners can be checked after the
// calls without reaching into them.
class CountingListener : public kr::ValueChangeListener {
public:
  // The pointer is borrowed: the int must outlive every notification the listener can still
  // receive.
  explicit CountingListener(int* calls) : calls_(calls) {}
  void valueHasChanged() override { ++*calls_; }

private:
  int* calls_;
};

// A listener owned the Qt way, by its parent object.
class ListeningObject : public QObject, public kr::ValueChangeListener {
public:
  // The parent deletes this listener when the parent itself is deleted, so the model sees it
  // destroyed without the test deleting it directly.
  ListeningObject(int* calls, QObject* parent) : QObject(parent), calls_(calls) {}
  void valueHasChanged() override { ++*calls_; }

private:
  int* calls_;
};

// Stands in for the tag token field of the interface kit.
class TokenField : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList tokens MEMBER tokens NOTIFY tokensChanged)
  Q_PROPERTY(QString placeholderText MEMBER placeholderText)

public:
  // Declared as a MEMBER property with a NOTIFY signal, so the model can read and write it by name
  // and follow tokensChanged.
  QStringList tokens;
  QString placeholderText;
  // Stands for the user editing the field: it assigns the tokens and emits the signal, so the
  // model hears a change that did not come from the store.
  void type(const QStringList& newTokens) {
    tokens = newTokens;
    Q_EMIT tokensChanged();
  }
Q_SIGNALS:
  void tokensChanged();
};

// A slider that hands over doubles, as continuous sliders do.
class DoubleSlider : public QObject {
  Q_OBJECT
  Q_PROPERTY(double value MEMBER value NOTIFY valueChanged)

public:
  // Declared as a double MEMBER property, so a binding receives fractional values such as 12.7
  // rather than ints.
  double value = 0.0;
  void drag(double to) {
    value = to;
    Q_EMIT valueChanged();
  }
Q_SIGNALS:
  void valueChanged();
};

// Each test gets a fresh prepared model, and store() always returns the current standard store.
class DataModelTest : public ::testing::Test {
protected:
  // The store is reset and the file deleted before the model exists, so prepare() sees no stored
  // keys. The first test relies on this, because it expects only "objective" to be stored.
  void SetUp() override {
    UserDefaults::resetStandardForTesting();
    QFile::remove(kr::SupportPaths::settingsFile());
    model = std::make_unique<DataModel>();
    model->prepare();
  }
  // The model is destroyed first, then the store is reset, so the next test starts from a new
  // standard store.
  void TearDown() override {
    model.reset();
    UserDefaults::resetStandardForTesting();
  }
  // Looked up on every call instead of cached, because resetStandardForTesting() is called in the
  // middle of several tests.
  static UserDefaults& store() { return UserDefaults::standard(); }
  // Writes the minutes of the four pomodoro break slots, in order, as stored values that override
  // the registered 5, 5, 5 and 30.
  void setMinutesOfSlots(qint64 first, qint64 second, qint64 third, qint64 fourth) {
    store().setValue(QStringLiteral("firstPomodoroBreakDurationInMinutes"), first);
    store().setValue(QStringLiteral("secondPomodoroBreakDurationInMinutes"), second);
    store().setValue(QStringLiteral("thirdPomodoroBreakDurationInMinutes"), third);
    store().setValue(QStringLiteral("fourthPomodoroBreakDurationInMinutes"), fourth);
  }
  // Only the third and fourth slots have an enabled flag, so the first two slots always take part.
  void enableSlots(bool third, bool fourth) {
    store().setValue(QStringLiteral("thirdPomodoroBreakEnabled"), third);
    store().setValue(QStringLiteral("fourthPomodoroBreakEnabled"), fourth);
  }

  std::unique_ptr<DataModel> model;
};

// The sentence prepare() writes as the objective when none is stored.
const QString kPlaceholder = QStringLiteral(
    "Give a one sentence description of your objective for the next time slice. Be as specific "
    "as possible and clearly set the limits of what you are going to do.");

// For each key the test checks four things: the default is registered, it is not stored, it is
// text exactly when the expected value is text, and its value matches.
TEST_F(DataModelTest, PrepareRegistersTheTwentySixDefaultsAndCreatesTheObjective) {
  const QList<QPair<QString, QVariant>> expected = {
      {"tags", QString()},
      {"durationInSeconds", 900},
      {"breakDurationInSeconds", 600},
      {"focusRating", 1},
      {"completed", false},
      {"tagFilter", QString()},
      {"lockScreenDuringBreak", false},
      {"endInformalBreakForLunch", false},
      {"endInformalBreakForBreakfast", false},
      {"endInformalBreakAutomatically", false},
      {"firstPomodoroBreakDurationInMinutes", 5},
      {"secondPomodoroBreakDurationInMinutes", 5},
      {"thirdPomodoroBreakDurationInMinutes", 5},
      {"fourthPomodoroBreakDurationInMinutes", 30},
      {"thirdPomodoroBreakEnabled", true},
      {"fourthPomodoroBreakEnabled", true},
      {"breakDurationControlAlternative", QStringLiteral("default")},
      {"techniqueProfileChoice", QStringLiteral("korvane")},
      {"notificationProfileChoice", QStringLiteral("some")},
      {"continuousSoundProfileChoice", QStringLiteral("none")},
      {"omnifocusUseContext", true},
      {"omnifocusEstimatedTime", true},
      {"thingsIntegrationUseTags", true},
      {"shouldHideOnTimeSliceRunningActivation", true},
      {"shouldHideOnTimedBreakActivation", true},
      {"shouldUseSoftBreak", true},
  };
  // Guards the table, so a dropped or added row fails here rather than passing quietly.
  ASSERT_EQ(expected.size(), 26);
  for (const auto& [key, value] : expected) {
    const QVariant registered = store().registeredValue(key);
    ASSERT_TRUE(registered.isValid()) << key.toStdString();
    // Only text versus non-text is compared, so an int default registered as another numeric type
    // still passes.
    EXPECT_EQ(registered.metaType().id() == QMetaType::QString,
              value.typeId() == QMetaType::QString)
        << key.toStdString();
    // Bools are compared as bools. Every other value is compared as text, so an int default of 900
    // matches 900 whatever its exact numeric type.
    if (value.typeId() == QMetaType::Bool)
      EXPECT_EQ(registered.toBool(), value.toBool()) << key.toStdString();
    else
      EXPECT_EQ(registered.toString(), value.toString()) << key.toStdString();
    // A registered default must stay separate from stored values; only writes put a key into
    // storedKeys().
    EXPECT_FALSE(store().hasStoredValue(key)) << key.toStdString();
  }
  // Only the objective is written, as rich text holding the placeholder sentence.
  EXPECT_EQ(store().storedKeys(), QStringList{QStringLiteral("objective")});
  EXPECT_EQ(
      kr::ObjectiveText(store().object(QStringLiteral("objective")).toByteArray()).plainText(),
      kPlaceholder);
  // The model's own getter decodes the same stored data and gets the same sentence.
  EXPECT_EQ(model->objectiveData().plainText(), kPlaceholder);

  // The getters read through the registered values; unknown keys read false.
  EXPECT_EQ(model->tags(), QString());
  EXPECT_EQ(model->focusRating(), 1);
  EXPECT_FALSE(model->completed());
  EXPECT_TRUE(model->shouldUseSoftBreak());
  EXPECT_TRUE(model->useThingsTags());
  EXPECT_FALSE(model->lockScreenDuringBreak());
  EXPECT_FALSE(model->endInformalBreakAutomaticallyAfterInactivity());
  // The registered alternative "default" makes this getter true.
  EXPECT_TRUE(model->useDefaultBreakDurationControl());
}

// A stored objective survives prepare() unchanged. Once it is removed, reading it builds the
// placeholder in the style the provider gives and stores it.
TEST_F(DataModelTest, StoredObjectiveIsKeptAndDefaultObjectiveUsesThePadStyle) {
  // Raw RTF bytes, which the model accepts as rich text and shows as their plain text.
  store().setValue(QStringLiteral("objective"), QByteArray("{\\rtf1 Write the report}"));
  DataModel other;
  other.prepare();
  EXPECT_EQ(other.objectiveData().plainText(), QStringLiteral("Write the report"));

  store().remove(QStringLiteral("objective"));
  // The provider is consulted when the objective is built, which here happens after prepare(), on
  // the next objectiveData() call.
  other.setObjectiveStyleProvider([] {
    return kr::ObjectiveText::Style{QStringLiteral("DejaVu Sans"), 14.0, QStringLiteral("#ff8000")};
  });
  const kr::ObjectiveText created = other.objectiveData();
  const kr::CharFormat format = created.richText().formatAt(0);
  EXPECT_EQ(format.fontFamily, QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(format.fontSize, 14.0);
  // "#ff8000" is read as red 0xff = 255, green 0x80 = 128 and blue 0x00 = 0.
  EXPECT_EQ(format.foreground, (kr::RgbColor{255, 128, 0}));
  EXPECT_EQ(created.plainText(), kPlaceholder);
  // The built objective is written back, so the next read finds it stored and does not build it
  // again.
  EXPECT_EQ(store().object(QStringLiteral("objective")).toByteArray(), created.data());
}

// An objective stored in a form the editor cannot show: text (as an older
// version or a hand edit left it) is shown as text; anything else gives way
// to the prompt, with the file as it was kept beside it.
TEST_F(DataModelTest, AnObjectiveInAnotherFormIsShownAsTextOrKeptAside) {
  // The settings file path with ".damaged" appended is where an unreadable file is expected to be
  // copied.
  const QString settings = kr::SupportPaths::settingsFile();
  const QString damaged = settings + QStringLiteral(".damaged");
  // Both a QString and a QByteArray holding plain words must be taken as text, not as damaged
  // data.
  for (const QVariant& text :
       {QVariant(QStringLiteral("Write the report")), QVariant(QByteArray("Write the report"))}) {
    UserDefaults::resetStandardForTesting();
    QFile::remove(damaged);
    store().setValue(QStringLiteral("objective"), text);
    // Flushes the write to disk and then resets, so the new model reads the value back from the
    // file rather than from memory.
    ASSERT_TRUE(store().waitForWritesForTesting());
    UserDefaults::resetStandardForTesting();
    DataModel reopened;
    reopened.prepare();
    // Trimmed because turning text into rich text may add whitespace around it.
    EXPECT_EQ(reopened.objectiveData().plainText().trimmed(), QStringLiteral("Write the report"));
    // After prepare() the objective is stored as package data that RtfdPackage can read.
    EXPECT_TRUE(
        kr::RtfdPackage::fromData(store().object(QStringLiteral("objective")).toByteArray()));
    // Text is converted where it stands, so no copy of the file is set aside.
    EXPECT_FALSE(QFile::exists(damaged));
  }

  // Collects console output, so the test can check that the damaged copy is reported once.
  kr::test::ConsoleCapture console;
  UserDefaults::resetStandardForTesting();
  // The length 12 is given explicitly because the bytes contain a zero byte, and a C string would
  // end there.
  const QByteArray garbage("\x01\xff\x00\x9c damaged", 12);
  store().setValue(QStringLiteral("objective"), garbage);
  ASSERT_TRUE(store().waitForWritesForTesting());
  QFile file(settings);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file is read before the model opens it, so the copy set aside can be compared byte for
  // byte.
  const QByteArray before = file.readAll();
  file.close();
  UserDefaults::resetStandardForTesting();
  {
    // Kept in its own scope so the model is destroyed, and its writes are flushed, before the copy
    // and the file are checked.
    DataModel reopened;
    reopened.prepare();
    EXPECT_EQ(reopened.objectiveData().plainText().trimmed(), kPlaceholder);
    ASSERT_TRUE(store().waitForWritesForTesting());
  }
  QFile kept(damaged);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), before);
  // Exactly one console line names the damaged copy.
  EXPECT_EQ(console.lines().filter(damaged).size(), 1);
  // A separate UserDefaults opened on the file shows that the objective on disk was replaced.
  EXPECT_NE(UserDefaults(settings).object(QStringLiteral("objective")).toByteArray(), garbage);
}

// An objective and a text setting written into the file by hand are read
// whole, where Qt's reader would split the line at its commas, cut it at a
// ';' or drop its quotes; the next write stores them as text.
TEST_F(DataModelTest, TextsWrittenByHandAreReadWhole) {
  // Each case pairs the line as written into the file with the text it must read as. For example,
  // doubled backslashes read as single ones, an escaped \t and \n become a tab and a newline, and
  // an unknown escape such as \d stays as written. Surrounding blanks are dropped, and a fully
  // quoted line loses its quotes.
  const struct {
    const char* line;
    const char* text;
  } cases[] = {
      {"Plain text objective, written by hand", "Plain text objective, written by hand"},
      {"Buy milk; eggs, bread", "Buy milk; eggs, bread"},
      {"Read \"Dune\" today", "Read \"Dune\" today"},
      {" \t spaced, out  ", "spaced, out"},
      {"C:\\\\work\\\\notes, then \\d as written", "C:\\work\\notes, then \\d as written"},
      {"one\\ttab, two\\nlines", "one\ttab, two\nlines"},
      {"caf\u00e9 \U0001f600, \u00fcn\u00efcode", "caf\u00e9 \U0001f600, \u00fcn\u00efcode"},
      {"\"quoted, as Qt writes text\"", "quoted, as Qt writes text"},
  };
  // The same line is used for the objective and the tags, so both readers are held to the same
  // rules.
  const QString settings = kr::SupportPaths::settingsFile();
  const QString tags = QStringLiteral("tags");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const QString text = QString::fromUtf8(c.text);
    UserDefaults::resetStandardForTesting();
    QFile::remove(settings + QStringLiteral(".damaged"));
    {
      // Written as raw bytes under [General], as a hand edit would leave the file, and closed at
      // the end of the scope before the model opens it.
      QFile file(settings);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(QByteArray("[General]\nobjective=") + c.line + "\ntags=" + c.line + "\n");
    }
    {
      DataModel reopened;
      reopened.prepare();
      EXPECT_EQ(reopened.objectiveData().plainText().trimmed(), text);
      EXPECT_EQ(store().string(tags), text);
      // The tags must come back as one string, not split at the commas into a list.
      EXPECT_EQ(store().object(tags).toString(), text) << "registered as text";
      // The writes must reach disk before the store is reset and read again below.
      ASSERT_TRUE(store().waitForWritesForTesting());
    }
    EXPECT_FALSE(QFile::exists(settings + QStringLiteral(".damaged")));
    // After a reset everything is read from the file again, which shows what the model wrote back:
    // the objective as rich text and the tags as plain text.
    UserDefaults::resetStandardForTesting();
    EXPECT_EQ(kr::ObjectiveText(store().object(QStringLiteral("objective")).toByteArray())
                  .plainText()
                  .trimmed(),
              text);
    EXPECT_EQ(store().object(tags), QVariant(text)) << "written back as text";
  }
}

// Plain text survives a round trip through rich text, including braces, backslashes, non-ASCII
// characters and tabs.
TEST(ObjectiveTextTest, PlainTextLeavesOutFormatsAndAttachments) {
  const QString text = QStringLiteral("Fix {braces} \\ and ümlauts 😀\nsecond\tline");
  EXPECT_EQ(kr::ObjectiveText::fromPlainText(text, {}).plainText(), text);
  // An empty style gives the font family Helvetica.
  EXPECT_EQ(kr::ObjectiveText::fromPlainText(text, {}).richText().formatAt(0).fontFamily,
            QStringLiteral("Helvetica"));

  kr::RichText withPicture(QStringLiteral("See "));
  withPicture.appendAttachment(QStringLiteral("chart.png"), QByteArray("\x89PNG"));
  withPicture.append(QStringLiteral(" now"));
  const kr::ObjectiveText objective(kr::RtfdPackage::toData(withPicture));
  // The attachment adds no character, so "See " plus " now" leaves the two spaces side by side.
  EXPECT_EQ(objective.plainText(), QStringLiteral("See  now"));
  EXPECT_EQ(objective.richText().attachmentNames(), QStringList{QStringLiteral("chart.png")});

  // Data that is no rich text reads as no text.
  EXPECT_EQ(kr::ObjectiveText(QByteArray("plain words")).plainText(), QString());
  EXPECT_TRUE(kr::ObjectiveText().isEmpty());
}

// Lengths are stored in seconds, and the minute getters divide by 60, dropping any remainder.
TEST_F(DataModelTest, DurationsAreSecondsShownInWholeMinutes) {
  store().setValue(QStringLiteral("durationInSeconds"), 899);
  // 899 / 60 is 14.98, which reads as 14.
  EXPECT_EQ(model->durationInMinutes(), 14);
  model->setDurationInSeconds(900);
  EXPECT_EQ(model->durationInMinutes(), 15);
  model->setDurationInMinutes(25);
  // 25 minutes times 60 gives 1500 stored seconds.
  EXPECT_EQ(store().integer(QStringLiteral("durationInSeconds")), 1500);
  model->setBreakDurationInMinutes(7);
  EXPECT_EQ(model->breakDurationInSeconds(), 420);
  model->setBreakDurationInSeconds(179);
  // 179 seconds reads as 2 minutes, because 179 / 60 is 2.98 with the fraction dropped.
  EXPECT_EQ(model->breakDurationInMinutes(), 2);
  model->setTags(QStringLiteral("work,deep"));
  EXPECT_EQ(store().string(QStringLiteral("tags")), QStringLiteral("work,deep"));
  model->setStatsMode(3);
  EXPECT_EQ(model->statsMode(), 3);
  // The stats mode is stored under "currentlyDisplayedStatistic".
  EXPECT_EQ(store().integer(QStringLiteral("currentlyDisplayedStatistic")), 3);
}

// Listeners are keyed by setting. Adding the same listener twice makes it hear each change twice.
TEST_F(DataModelTest, ListenersHearOnlyRealChangesOfTheirOwnKey) {
  int durationCalls = 0, otherDurationCalls = 0, breakCalls = 0;
  CountingListener duration(&durationCalls), otherDuration(&otherDurationCalls),
      breakListener(&breakCalls);
  model->addDurationListener(duration);
  model->addDurationListener(otherDuration);
  model->addDurationListener(otherDuration); // added twice: told twice
  model->addBreakDurationListener(breakListener);

  model->setDurationInMinutes(25);
  EXPECT_EQ(durationCalls, 1);
  EXPECT_EQ(otherDurationCalls, 2);
  EXPECT_EQ(breakCalls, 0);

  // Writing the value already stored, or changing other keys, must not notify duration listeners.
  model->setDurationInMinutes(25); // the same value: no change
  model->setTags(QStringLiteral("other"));
  store().setValue(QStringLiteral("fourthPomodoroBreakEnabled"), false);
  EXPECT_EQ(durationCalls, 1);
  EXPECT_EQ(breakCalls, 0);

  model->setBreakDurationInSeconds(300);
  EXPECT_EQ(breakCalls, 1);
  EXPECT_EQ(durationCalls, 1);
  // Removing the stored 300 makes the key read the registered 600, a real change, so break
  // listeners hear it.
  store().remove(QStringLiteral("breakDurationInSeconds")); // back to the registered 600
  EXPECT_EQ(breakCalls, 2);
}

// Once a listener is destroyed, the model no longer calls it, whether it was deleted directly or
// through its Qt parent.
TEST_F(DataModelTest, DestroyedListenerIsNeverCalled) {
  int liveCalls = 0, goneCalls = 0, childCalls = 0;
  CountingListener live(&liveCalls);
  auto gone = std::make_unique<CountingListener>(&goneCalls);
  auto parent = std::make_unique<QObject>();
  auto* child = new ListeningObject(&childCalls, parent.get());
  model->addDurationListener(*gone);
  model->addDurationListener(live);
  model->addDurationListener(*child);

  model->setDurationInSeconds(1200);
  EXPECT_EQ(goneCalls, 1);
  EXPECT_EQ(childCalls, 1);

  gone.reset();
  parent.reset(); // deletes the child listener
  model->setDurationInSeconds(1300);
  model->setDurationInSeconds(1400);
  EXPECT_EQ(goneCalls, 1);
  EXPECT_EQ(childCalls, 1);
  // The live listener heard all three changes: 1200, 1300 and 1400.
  EXPECT_EQ(liveCalls, 3);
}

TEST_F(DataModelTest, ListenerAddedDuringANotificationIsToldNextTime) {
  int lateCalls = 0;
  CountingListener late(&lateCalls);
  // A listener that registers another listener from inside its callback.
  struct Adder : kr::ValueChangeListener {
    DataModel* model;
    kr::ValueChangeListener* late;
    void valueHasChanged() override { model->addDurationListener(*late); }
  } adder;
  adder.model = model.get();
  adder.late = &late;
  model->addDurationListener(adder);
  model->setDurationInSeconds(180);
  // The listener added during the first notification is not called in that same round.
  EXPECT_EQ(lateCalls, 0);
  model->setDurationInSeconds(240);
  EXPECT_EQ(lateCalls, 1);
}

// The break slot is found from the pomodoro counter modulo the number of active slots, and each
// call reads the enabled flags in force at that moment.
TEST_F(DataModelTest, PomodoroSlotFollowsTheCounterAndTheFlagsInForceNow) {
  setMinutesOfSlots(11, 12, 13, 14);
  auto slotMinutes = [&](qint64 counter) {
    model->pomodoroCounter = counter;
    return model->computedPomodoroBreakDurationBasedOnCurrentSettings();
  };
  // Four slots: the counter walks them in turn and starts over.
  EXPECT_EQ(model->pomodoroSlots(), 4);
  const QList<qint64> fourSlots = {11, 12, 13, 14, 11, 12, 13, 14};
  for (qint64 counter = 0; counter < fourSlots.size(); ++counter)
    EXPECT_EQ(slotMinutes(counter), fourSlots[counter]) << counter;

  // The counter stands on the fourth slot when the user switches it off:
  // the slot is re-mapped at once, never the disabled one.
  model->pomodoroCounter = 3;
  // Turning off the fourth slot leaves three. Counter 3 is remapped to 3 % 3 = 0, the first slot.
  enableSlots(true, false);
  EXPECT_EQ(model->pomodoroSlots(), 3);
  EXPECT_EQ(model->computedPomodoroCounter(), 0);
  // 5 % 3 = 2, the third slot, which holds 13 minutes.
  EXPECT_EQ(slotMinutes(5), 13); // counter 5 is slot 2 of 3

  // With both flags off only two slots remain, so even counters give 11 and odd counters give 12.
  enableSlots(false, false);
  EXPECT_EQ(model->pomodoroSlots(), 2);
  for (qint64 counter = 0; counter < 10; ++counter)
    EXPECT_EQ(slotMinutes(counter), counter % 2 == 0 ? 11 : 12) << counter;

  // The fourth flag alone gives four slots; re-enabling restores them.
  enableSlots(false, true);
  // The fourth flag on its own gives four slots. Counter 7 % 4 = 3, the fourth slot, which holds
  // 14 minutes.
  EXPECT_EQ(model->pomodoroSlots(), 4);
  EXPECT_EQ(slotMinutes(7), 14);
  enableSlots(true, true);
  // 5 % 4 = 1, the second slot, which holds 12 minutes.
  EXPECT_EQ(slotMinutes(5), 12); // counter 5 is slot 1 of 4
}

// The next break length is chosen in this order: a one-time length while its flag is set, then the
// pomodoro slot when that control is chosen, then the stored break length.
TEST_F(DataModelTest, NextBreakLengthPrefersOneTimeThenPomodoroThenStored) {
  setMinutesOfSlots(3, 4, 5, 25);
  model->setBreakDurationInSeconds(480);
  EXPECT_EQ(model->nextTimedBreakDurationInSeconds(), 480);

  model->nextBreakDurationControlAlternative(); // to pomodoro style
  ASSERT_TRUE(model->usePomodoroStyleBreakDurationControl());
  model->pomodoroCounter = 1;
  // Counter 1 is the second slot, 4 minutes, which gives 4 * 60 = 240 seconds.
  EXPECT_EQ(model->nextTimedBreakDurationInSeconds(), 240);

  model->oneTimeOnlyBreakDuration = 900;
  model->useOneTimeOnlyBreakDurationThisTimeOnly = true;
  // The one-time 900 seconds wins over the pomodoro slot.
  EXPECT_EQ(model->nextTimedBreakDurationInSeconds(), 900);
  model->nextBreakDurationControlAlternative(); // back to the default control
  // It also wins under the default control.
  EXPECT_EQ(model->nextTimedBreakDurationInSeconds(), 900);

  // Clearing the flag keeps the one-time value, but the stored 480 is used again.
  model->useOneTimeOnlyBreakDurationThisTimeOnly = false; // the break has ended
  EXPECT_EQ(model->oneTimeOnlyBreakDuration, 900);
  EXPECT_EQ(model->nextTimedBreakDurationInSeconds(), 480);

  // An unknown control is neither, so the stored length is used.
  store().setValue(QStringLiteral("breakDurationControlAlternative"), QStringLiteral("dial"));
  // An unknown alternative makes both control getters false.
  EXPECT_FALSE(model->useDefaultBreakDurationControl());
  EXPECT_FALSE(model->usePomodoroStyleBreakDurationControl());
  EXPECT_EQ(model->nextTimedBreakDurationInSeconds(), 480);
  // Stepping on from an unknown alternative goes to "default".
  model->nextBreakDurationControlAlternative();
  EXPECT_EQ(store().string(QStringLiteral("breakDurationControlAlternative")),
            QStringLiteral("default"));
}

// Each slot's increment and decrement keep the stored minutes within 2 to 60. The steps are called
// through member function pointers, so every slot is held to the same checks.
TEST_F(DataModelTest, PomodoroMinuteStepsStayBetweenTwoAndSixty) {
  using Step = void (DataModel::*)();
  struct Slot {
    QString key;
    Step increment;
    Step decrement;
  };
  const QList<Slot> slotSteps = {
      {QStringLiteral("firstPomodoroBreakDurationInMinutes"),
       &DataModel::incrementFirstPomodoroBreakDurationInMinutes,
       &DataModel::decrementFirstPomodoroBreakDurationInMinutes},
      {QStringLiteral("secondPomodoroBreakDurationInMinutes"),
       &DataModel::incrementSecondPomodoroBreakDurationInMinutes,
       &DataModel::decrementSecondPomodoroBreakDurationInMinutes},
      {QStringLiteral("thirdPomodoroBreakDurationInMinutes"),
       &DataModel::incrementThirdPomodoroBreakDurationInMinutes,
       &DataModel::decrementThirdPomodoroBreakDurationInMinutes},
      {QStringLiteral("fourthPomodoroBreakDurationInMinutes"),
       &DataModel::incrementFourthPomodoroBreakDurationInMinutes,
       &DataModel::decrementFourthPomodoroBreakDurationInMinutes},
  };
  // A named reference is needed for the ->* style calls written as (m.*step)().
  DataModel& m = *model;
  for (const Slot& slot : slotSteps) {
    const std::string name = slot.key.toStdString();
    // 59 steps up to 60, and a second step up stays at 60.
    store().setValue(slot.key, 59);
    (m.*slot.increment)();
    EXPECT_EQ(store().integer(slot.key), 60) << name;
    (m.*slot.increment)();
    EXPECT_EQ(store().integer(slot.key), 60) << name;
    // 3 steps down to 2, and a second step down stays at 2.
    store().setValue(slot.key, 3);
    (m.*slot.decrement)();
    EXPECT_EQ(store().integer(slot.key), 2) << name;
    (m.*slot.decrement)();
    EXPECT_EQ(store().integer(slot.key), 2) << name;
    // A stored 75 reads as 60, so stepping up stays at 60 and stepping down gives 59.
    store().setValue(slot.key, 75); // edited into the settings file: reads as 60
    (m.*slot.increment)();
    EXPECT_EQ(store().integer(slot.key), 60) << name;
    (m.*slot.decrement)();
    EXPECT_EQ(store().integer(slot.key), 59) << name;
  }
}

// The slice extension lives only in the model and is never written to the store.
TEST_F(DataModelTest, SliceExtensionIsTransient) {
  EXPECT_EQ(model->currentTimeSliceExtensionDurationInSeconds(), 0);
  model->setCurrentTimeSliceExtensionDuration(300);
  EXPECT_EQ(model->currentTimeSliceExtensionDurationInSeconds(), 300);
  // Matching "xtension" catches both "Extension" and "extension" in any stored key.
  EXPECT_FALSE(store().storedKeys().join(u',').contains(QStringLiteral("xtension")));
  model->resetCurrentTimeSliceExtensionDuration();
  EXPECT_EQ(model->currentTimeSliceExtensionDurationInSeconds(), 0);
  // Negative values are kept, so the extension can also shorten a slice.
  model->setCurrentTimeSliceExtensionDuration(-60); // shortened below the stored length
  EXPECT_EQ(model->currentTimeSliceExtensionDurationInSeconds(), -60);
  DataModel fresh;
  EXPECT_EQ(fresh.currentTimeSliceExtensionDurationInSeconds(), 0);
  EXPECT_EQ(fresh.pomodoroCounter, 0);
  EXPECT_FALSE(fresh.useOneTimeOnlyBreakDurationThisTimeOnly);
  // A model that was never prepared still has these starting values: counter 0, flag off and a
  // one-time length of 20.
  EXPECT_EQ(fresh.oneTimeOnlyBreakDuration, 20);
}

// A binding pushes the key's value into the control and writes the control's changes back to the
// key, until it is unbound.
TEST_F(DataModelTest, BindingsKeepControlsAndKeysInStepUntilUnbound) {
  QSlider slider;
  slider.setRange(2, 60);
  model->bindDurationInMinutes(&slider);
  // The default of 900 seconds shows as 15 minutes.
  EXPECT_EQ(slider.value(), 15);
  slider.setValue(40);
  // 40 minutes is stored as 2400 seconds.
  EXPECT_EQ(model->durationInSeconds(), 2400);

  // A fractional minute from the slider truncates rather than storing 0.
  DoubleSlider breakSlider;
  // The default of 600 seconds shows as 10.0 minutes.
  model->bindBreakDurationInMinutes(&breakSlider);
  EXPECT_EQ(breakSlider.value, 10.0);
  breakSlider.drag(12.7);
  // 12.7 minutes is cut to 12 and stored as 12 * 60 = 720 seconds.
  EXPECT_EQ(model->breakDurationInSeconds(), 720);

  TokenField filter;
  model->bindTagFilter(&filter);
  EXPECT_EQ(filter.placeholderText, QStringLiteral("<Enter Tags to Filter>"));
  store().setValue(QStringLiteral("tagFilter"), QStringLiteral("work,deep"));
  // The stored comma-separated filter is split into one token per tag.
  EXPECT_EQ(filter.tokens, (QStringList{QStringLiteral("work"), QStringLiteral("deep")}));
  filter.type({QStringLiteral("home")});
  // A typed token list is written back to the key as text.
  EXPECT_EQ(store().string(QStringLiteral("tagFilter")), QStringLiteral("home"));

  TokenField tags;
  model->bindTags(&tags);
  EXPECT_EQ(tags.placeholderText, QStringLiteral("No Tags."));

  QCheckBox softBreak, completed;
  model->bindSoftBreakOnOffCheckbox(&softBreak);
  model->bindCompleted(&completed);
  // The registered true for shouldUseSoftBreak shows as checked.
  EXPECT_TRUE(softBreak.isChecked());
  softBreak.setChecked(false);
  EXPECT_FALSE(model->shouldUseSoftBreak());

  // Unbinding removes exactly that binding.
  model->unbindSoftBreakOnOffCheckbox(&softBreak);
  // After unbinding, changes to these keys no longer reach the slider, the filter or the
  // soft-break box, which keep their last values of 40, "home" and unchecked.
  model->unbindDurationInMinutes(&slider);
  model->unbindTagFilter(&filter);
  model->setDurationInMinutes(10);
  store().setValue(QStringLiteral("shouldUseSoftBreak"), true);
  store().setValue(QStringLiteral("tagFilter"), QStringLiteral("x"));
  EXPECT_EQ(slider.value(), 40);
  EXPECT_EQ(filter.tokens, QStringList{QStringLiteral("home")});
  EXPECT_FALSE(softBreak.isChecked());
  store().setValue(QStringLiteral("completed"), true); // still bound
  // The "completed" binding was not removed, so it still follows the store.
  EXPECT_TRUE(completed.isChecked());
}

// shared() returns the same model on every call.
TEST(DataModelSharedTest, OneSharedModel) { EXPECT_EQ(&DataModel::shared(), &DataModel::shared()); }

} // namespace

#include "DataModelTest.moc"

// Out-of-range or unreadable stored lengths read as a value the slider can show, or as the
// default. The corrected value is reported on the console once per key.
TEST_F(DataModelTest, StoredLengthsReadIntoTheSlidersRangeOrAsTheDefault) {
  // Each case is stored under both length keys, with the length each key must read as.
  struct Case {
    QVariant stored;
    qint64 slice; // what "durationInSeconds" reads (default 900)
    qint64 pause; // what "breakDurationInSeconds" reads (default 600)
  };
  // Too long for any slider, not a number, negative: never a fatal stop,
  // never "0 Minutes" or "-1 Minutes".
  const Case cases[] = {{QStringLiteral("2147483648"), 3600, 3600},
                        {QStringLiteral("1e308"), 3600, 3600},
                        {1.0e308, 3600, 3600},
                        {QStringLiteral("9223372036854775807"), 3600, 3600},
                        {QStringLiteral("abc"), 900, 600},
                        {QStringLiteral("-100"), 900, 600},
                        {QStringLiteral("nan"), 900, 600},
                        {QStringLiteral("inf"), 900, 600},
                        {QStringLiteral("30"), 120, 120},
                        {QStringLiteral("1500"), 1500, 1500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.toString().toStdString());
    kr::test::ConsoleCapture console;
    // The same raw value is stored under both keys, so each key can be checked against its own
    // default.
    store().setValue(QStringLiteral("durationInSeconds"), c.stored);
    store().setValue(QStringLiteral("breakDurationInSeconds"), c.stored);
    // Each value is read three times, so a value that is corrected and reported on the first read
    // must not be reported again.
    for (int read = 0; read < 3; ++read) {
      EXPECT_EQ(model->durationInSeconds(), c.slice);
      EXPECT_EQ(model->breakDurationInSeconds(), c.pause);
      // The store's own integer read of the duration must agree with the model.
      EXPECT_EQ(store().integer(QStringLiteral("durationInSeconds")), c.slice);
    }
    // One console line for each key, however often the value is read.
    const int lines = c.slice == 1500 ? 0 : 1;
    // There is one line per key unless the stored value is already in range. Only 1500 is; "30" is
    // raised to 120, so it is reported.
    EXPECT_EQ(console.lines().filter(QStringLiteral("\"durationInSeconds\"")).size(), lines)
        << console.lines().join(u'\n').toStdString();
    EXPECT_EQ(console.lines().filter(QStringLiteral("\"breakDurationInSeconds\"")).size(), lines);
  }
  // 0 is raised to 2, 999 and 61 are lowered to 60, and the negative -3 falls back to the third
  // slot's registered 5.
  setMinutesOfSlots(0, 999, -3, 61);
  const qint64 expected[] = {2, 60, 5, 60};
  for (qint64 slot = 0; slot < 4; ++slot) {
    model->pomodoroCounter = slot;
    EXPECT_EQ(model->computedPomodoroBreakDurationBasedOnCurrentSettings(), expected[slot]);
  }
}
