/*
 * Checks the debug manager through what it visibly does: it switches the console logger on and off
 * live from the "loggerIsOn" setting, sets the shared-instance pointer while it exists, and maps
 * "debug_speed" to a state-machine tick interval that it writes through to the settings file. It
 * also prints RTF bytes, responder chains and a widget key loop as console text. Each test builds
 * a fresh manager over defaults kept in its own temporary folder. ConsoleCapture collects what
 * qn_log prints so that the assertions can inspect whole lines, and the widget tests reuse the
 * same fixture with a small window added.
 */
#include "shell/DebugManager.h"
#include "platform/QnLog.h"
#include "platform/Responder.h"
#include "platform/settings/UserDefaults.h"

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using kr::DebugManager;
using kr::UserDefaults;

// Gives each test its own settings file inside a temporary directory, so stored values never carry
// over between tests. dir is declared before defaults, and members are built in declaration order,
// so the folder exists when defaults takes its file path.
class DebugManagerTest : public ::testing::Test {
protected:
  // Registered values apply only where nothing is stored. The logger is forced off first so that
  // every test starts from the same global switch, whatever an earlier test left behind.
  void SetUp() override {
    kr::QnLog::setOn(false);
    defaults.registerDefaults(
        {{QStringLiteral("loggerIsOn"), true}, {QStringLiteral("debug_speed"), 0}});
  }
  // Puts the global QnLog switch back off, because a test that turned it on would otherwise leak
  // into the next one.
  void TearDown() override { kr::QnLog::setOn(false); }

  QTemporaryDir dir;
  UserDefaults defaults{dir.filePath(QStringLiteral("settings.conf"))};
};

// The logger follows the setting only while a manager exists, and later changes reach it without
// any call on the manager.
TEST_F(DebugManagerTest, TheLoggerFollowsTheSettingLiveFromCreation) {
  kr::test::ConsoleCapture capture;
  kr::qn_log(QStringLiteral("before the manager"));
  // No manager links the setting to the logger yet, so the registered true has no effect and the
  // first line is dropped.
  EXPECT_FALSE(kr::QnLog::isOn());

  // Construction reads the setting (the registered true here), turns the logger on and makes this
  // object the shared instance.
  DebugManager manager(defaults);
  EXPECT_EQ(DebugManager::sharedDebugManager(), &manager);
  kr::qn_log(QStringLiteral("after the manager"));

  // Only the defaults object is touched, so the manager must observe setting changes itself for
  // the logger to go quiet.
  defaults.setValue(QStringLiteral("loggerIsOn"), false);
  kr::qn_log(QStringLiteral("switched off"));
  defaults.setValue(QStringLiteral("loggerIsOn"), true); // no restart needed
  kr::qn_log(QStringLiteral("switched on again"));
  // Without a stored value the registered true holds.
  defaults.remove(QStringLiteral("loggerIsOn"));
  EXPECT_TRUE(kr::QnLog::isOn());

  EXPECT_FALSE(capture.contains(QStringLiteral("before the manager")));
  EXPECT_TRUE(capture.contains(QStringLiteral("after the manager")));
  EXPECT_FALSE(capture.contains(QStringLiteral("switched off")));
  EXPECT_TRUE(capture.contains(QStringLiteral("switched on again")));

  // setLoggerIsOn reaches the logger directly as well, not only through the stored setting.
  manager.setLoggerIsOn(false);
  EXPECT_FALSE(kr::QnLog::isOn());
}

// The stored false outranks both the registered true and the logger having been switched on just
// before, so construction itself applies the setting.
TEST_F(DebugManagerTest, AStoredOffSettingSilencesTheLoggerAtCreation) {
  defaults.setValue(QStringLiteral("loggerIsOn"), false);
  kr::QnLog::setOn(true);
  kr::test::ConsoleCapture capture;
  DebugManager manager(defaults);
  kr::qn_log(QStringLiteral("never shown"));
  EXPECT_TRUE(capture.lines().isEmpty());
}

// Leaving the inner scope runs the destructor, which must reset the shared pointer so that it
// never refers to a destroyed manager.
TEST_F(DebugManagerTest, SharedInstanceIsClearedWhenTheManagerGoes) {
  {
    DebugManager manager(defaults);
    EXPECT_EQ(DebugManager::sharedDebugManager(), &manager);
  }
  EXPECT_EQ(DebugManager::sharedDebugManager(), nullptr);
}

// Stored speeds map to intervals as follows: 1 gives 0.1, 2 gives 0.01 and 3 gives 0.003. Any
// other integer, including the registered 0, gives the normal 1.0.
TEST_F(DebugManagerTest, SpeedsAreStoredAtOnceAndGiveTheTickInterval) {
  DebugManager manager(defaults);
  EXPECT_DOUBLE_EQ(manager.intervalForStateMachine(), 1.0);
  manager.fastSpeed();
  EXPECT_DOUBLE_EQ(manager.intervalForStateMachine(), 0.1);
  manager.warpSpeed();
  EXPECT_DOUBLE_EQ(manager.intervalForStateMachine(), 0.01);
  manager.warp2Speed();
  EXPECT_DOUBLE_EQ(manager.intervalForStateMachine(), 0.003);
  // Written through to the file, not only kept in memory.
  ASSERT_TRUE(defaults.waitForWritesForTesting());
  // A separate QSettings in INI format reads the file directly, bypassing the defaults object, to
  // show that warp2 stored 3 on disk.
  EXPECT_EQ(QSettings(defaults.filePath(), QSettings::IniFormat)
                .value(QStringLiteral("debug_speed"))
                .toInt(),
            3);
  manager.normalSpeed();
  EXPECT_DOUBLE_EQ(manager.intervalForStateMachine(), 1.0);
  // 0, 4 and -1 all fall back to the normal interval, because only 1 to 3 choose a faster tick.
  for (int other : {0, 4, -1}) {
    defaults.setValue(QStringLiteral("debug_speed"), other);
    EXPECT_DOUBLE_EQ(manager.intervalForStateMachine(), 1.0) << other;
  }
  // The stored 2.7 is read as the integer 2, which selects the warp interval of 0.01.
  defaults.setValue(QStringLiteral("debug_speed"), 2.7); // an integer read truncates
  EXPECT_DOUBLE_EQ(manager.intervalForStateMachine(), 0.01);
}

// Every byte becomes one character, so the byte 0xE9 prints as é instead of being decoded as
// UTF-8. An empty array still prints one line carrying only the prefix.
TEST_F(DebugManagerTest, RtfDataIsPrintedOneCharacterPerByte) {
  DebugManager manager(defaults);
  kr::test::ConsoleCapture capture;
  DebugManager::printRTFDataAsPlainText(QByteArray());
  DebugManager::printRTFDataAsPlainText(QByteArray("{\\rtf1 caf\xe9}"));
  ASSERT_EQ(capture.lines().size(), 2);
  EXPECT_TRUE(capture.lines().at(0).endsWith(QStringLiteral("qnlog: ")))
      << capture.lines().at(0).toStdString();
  EXPECT_TRUE(capture.lines().at(1).endsWith(QString::fromUtf8("{\\rtf1 café}")));
}

} // namespace

namespace {

// Empty Responder subclasses exist so that the dump's class names can be told apart. They are
// linked controller to machine to state through setNextResponder.
class MainControllerDouble : public kr::Responder {};
class StateMachineDouble : public kr::Responder {};
class CurrentStateDouble : public kr::Responder {};

TEST_F(DebugManagerTest, TheResponderChainIsDumpedFromTheApplicationDown) {
  DebugManager manager(defaults);
  MainControllerDouble controller;
  StateMachineDouble machine;
  CurrentStateDouble state;
  controller.setNextResponder(&machine);
  machine.setNextResponder(&state);

  // With no application next responder set, only the heading line and the end line are printed.
  kr::test::ConsoleCapture empty;
  manager.logCurrentResponderChainFromApplicationDownwards(); // no chain yet: heading and end
  ASSERT_EQ(empty.lines().size(), 2);

  // The walk starts at the controller and prints one line per responder, with its class name and
  // address in angle brackets, between the heading and the end.
  manager.setApplicationNextResponder(&controller);
  kr::test::ConsoleCapture capture;
  manager.logCurrentResponderChainFromApplicationDownwards();
  const QStringList& lines = capture.lines();
  ASSERT_EQ(lines.size(), 5);
  EXPECT_TRUE(lines[0].endsWith(u"*** logCurrentResponderChainFromApplicationDownwards ***"));
  EXPECT_TRUE(lines[1].contains(u"responder: <") && lines[1].contains(u"MainControllerDouble: 0x"))
      << lines[1].toStdString();
  EXPECT_TRUE(lines[2].contains(u"StateMachineDouble"));
  EXPECT_TRUE(lines[3].contains(u"CurrentStateDouble"));
  EXPECT_TRUE(lines[4].endsWith(u"*** responder chain end ***"));
}

// Builds a window holding a panel with a focused line edit, a button, and a hidden line edit. This
// gives the dumps views at two depths plus one invisible view.
class WidgetDumpTest : public DebugManagerTest {
protected:
  void SetUp() override {
    DebugManagerTest::SetUp();
    window.setObjectName(QStringLiteral("mainWindow"));
    auto* layout = new QVBoxLayout(&window);
    panel = new QWidget(&window);
    auto* panelLayout = new QVBoxLayout(panel);
    field = new QLineEdit(panel);
    panelLayout->addWidget(field);
    button = new QPushButton(QStringLiteral("Start Time Slice"), &window);
    hidden = new QLineEdit(&window);
    layout->addWidget(panel);
    layout->addWidget(button);
    layout->addWidget(hidden);
    // The edit is hidden after it joins the layout, so the key loop still reaches it while it
    // reports as not visible.
    hidden->hide();
    window.show();
    // Makes the window active so that the focus set on the field below becomes the window's focus
    // widget.
    QApplication::setActiveWindow(&window);
    field->setFocus();
  }

  QWidget window;
  QWidget* panel = nullptr;
  QLineEdit* field = nullptr;
  QPushButton* button = nullptr;
  QLineEdit* hidden = nullptr;
};

// The chain climbs parent by parent: the line edit, then its panel (printed as a plain QWidget),
// then the window, shown with its object name. With the heading and end this makes five lines.
TEST_F(WidgetDumpTest, AWindowsChainRunsFromItsFocusWidgetUpToTheWindow) {
  DebugManager manager(defaults);
  ASSERT_EQ(window.focusWidget(), field);
  kr::test::ConsoleCapture capture;
  DebugManager::logCurrentResponderChainUpFromFirstResponderOfWindow(&window);
  const QStringList& lines = capture.lines();
  ASSERT_EQ(lines.size(), 5);
  EXPECT_TRUE(
      lines[0].endsWith(u"*** logCurrentResponderChainUpFromFirstResponderOfWindow Chain ***"));
  EXPECT_TRUE(lines[1].contains(u"responder: <QLineEdit: 0x"));
  EXPECT_TRUE(lines[2].contains(u"responder: <QWidget: 0x"));
  EXPECT_TRUE(lines[3].contains(u"\"mainWindow\""));
  EXPECT_TRUE(lines[4].endsWith(u"*** responder chain end ***"));
}

// The loop starts at the window's focus widget rather than at the view passed in. Each line is
// prefixed with dashes for its depth, so the field, two levels down, carries at least six.
TEST_F(WidgetDumpTest, TheKeyLoopVisitsEachViewOnceWithItsDepth) {
  DebugManager manager(defaults);
  kr::test::ConsoleCapture capture;
  DebugManager::logKeyLoopForView(button);
  const QStringList& lines = capture.lines();
  ASSERT_GE(lines.size(), 6);
  EXPECT_TRUE(lines.first().endsWith(u"---------------------------------------"));
  EXPECT_TRUE(lines[1].endsWith(u"keyboard loop:"));
  EXPECT_TRUE(lines.last().endsWith(u"---------------------------------------"));
  // Starts at the focus widget, two levels below the window.
  EXPECT_TRUE(lines[2].contains(u"------nextKeyView: <QLineEdit")) << lines[2].toStdString();
  // The button appears exactly once, so no view is visited twice. Its line ends with its address
  // in hex, as QString::arg in base 16 renders it, followed by its text.
  EXPECT_EQ(lines.filter(QStringLiteral("nextKeyView: <QPushButton")).size(), 1);
  EXPECT_TRUE(lines.filter(QStringLiteral("<QPushButton"))
                  .first()
                  .endsWith(QStringLiteral("----nextKeyView: <QPushButton: 0x%1> Start Time Slice")
                                .arg(reinterpret_cast<quintptr>(button), 0, 16)));
  // Finds the hidden edit's line by its hex address. If no line matches, value(0) yields an empty
  // string and the index check below fails.
  const qsizetype hiddenAt = lines.indexOf(
      lines.filter(QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(hidden), 0, 16)).value(0));
  ASSERT_GT(hiddenAt, 1);
  // The warning follows directly after the hidden view's line and appears only once, since that is
  // the only hidden view.
  EXPECT_TRUE(lines[hiddenAt + 1].endsWith(u"previous view is hidden!!!"));
  EXPECT_EQ(lines.filter(QStringLiteral("previous view is hidden!!!")).size(), 1);
}

} // namespace
