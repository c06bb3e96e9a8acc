/*
 * Drives a RecordView with synthetic Qt key and mouse events and checks when it records, which
 * combo it reports through didChange, and how it draws. RecordViewTest puts the view and a line
 * edit into a shown dialog and keeps every reported combo, including empty ones for a clear, while
 * a hand-advanced TestClock times double taps. ShortcutPreferencesTest adds a settings file, a
 * hot-key manager and a captured alert presenter. It binds the view to one root, so recorded
 * combos are checked against the other roots and written to disk. The last test renders three
 * states of the view into an image in the build folder.
 */
#include "shortcuts/RecordView.h"
#include "shortcuts/KeyTransformer.h"
#include "shortcuts/RecordViewClearButton.h"
#include "shortcuts/ShortcutPreferences.h"
#include "shortcuts/SwiftHotKeyManager.h"

#include "platform/services/TestAlertPresenter.h"
#include "platform/settings/UserDefaults.h"
#include "support/HangGuard.h"
#include "support/TestClock.h"

#include <QAction>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kr {
namespace {

// Members are built in declaration order: the layout goes onto the dialog, and adding the view and
// the line edit to it hands their ownership to the dialog.
struct RecordViewTest : ::testing::Test {
  RecordViewTest() {
    layout->addWidget(view);
    layout->addWidget(other);
    view->didChange = [this](const std::optional<SwiftKeyCombo>& combo) {
      changes.push_back(combo);
    };
    dialog.resize(300, 80);
    dialog.show();
    // The view starts with the focus, which the Tab, shortcut and focus tests rely on.
    view->setFocus();
  }
  // One press and release with nothing in between, the unit that a double tap is made of.
  void tap(Qt::Key modifier) {
    QTest::keyPress(view, modifier);
    QTest::keyRelease(view, modifier);
  }

  // Declared first, so the clock exists before the view and outlives it.
  test::TestClock clock;
  QDialog dialog;
  QVBoxLayout* layout = new QVBoxLayout(&dialog);
  RecordView* view = new RecordView;
  QLineEdit* other = new QLineEdit;
  // One entry for each didChange call; nullopt means the combo was cleared.
  std::vector<std::optional<SwiftKeyCombo>> changes;
};

TEST_F(RecordViewTest, ClickOrSpaceStartsRecording) {
  EXPECT_FALSE(view->isRecording());
  // Space starts a recording; endRecording stops it so that a click can be checked too.
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_TRUE(view->isRecording());
  view->endRecording();
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_TRUE(view->isRecording());
  // Disabling the view stops the recording, and beginRecording refuses while disabled; no change
  // is reported.
  view->setEnabled(false);
  EXPECT_FALSE(view->isRecording());
  EXPECT_FALSE(view->beginRecording());
  EXPECT_TRUE(changes.empty());
}

TEST_F(RecordViewTest, AModifierTappedTwiceWithinTheIntervalRecordsADoubledCombo) {
  ASSERT_TRUE(view->beginRecording());
  tap(Qt::Key_Control);
  // Taps 0.29 s apart record, while the 0.31 s case below does not, so the double-tap interval
  // lies between the two.
  clock.advance(0.29);
  tap(Qt::Key_Control);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(changes[0]->doubledModifiers());
  // A Ctrl double tap is reported as doubled, with kCarbonCommand as its modifiers, and ends the
  // recording.
  EXPECT_EQ(changes[0]->modifiers(), KeyTransformer::kCarbonCommand);
  EXPECT_FALSE(view->isRecording());

  // Too slow: nothing.
  changes.clear();
  ASSERT_TRUE(view->beginRecording());
  tap(Qt::Key_Alt);
  clock.advance(0.31);
  tap(Qt::Key_Alt);
  // Taps that come too slowly report nothing and leave the view recording.
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(view->isRecording());
}

TEST_F(RecordViewTest, KeysNeedCtrlAltOrSuperUnlessTheyAreFunctionKeys) {
  ASSERT_TRUE(view->beginRecording());
  // A bare letter and Shift+letter are both ignored, and recording goes on.
  QTest::keyClick(view, Qt::Key_A);
  QTest::keyClick(view, Qt::Key_N, Qt::ShiftModifier);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(view->isRecording());

  // A function key needs no modifier: F7 gives key code 98 with only the function-key bit.
  QTest::keyClick(view, Qt::Key_F7);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0]->keyCode(), 98);
  EXPECT_EQ(changes[0]->modifiers(), KeyTransformer::kFunctionKeyBit);
  EXPECT_FALSE(view->isRecording());

  ASSERT_TRUE(view->beginRecording());
  QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_EQ(changes.size(), 2u);
  // Ctrl+Alt+N gives key code 45 with modifiers 2304, and the view keeps that combo.
  EXPECT_EQ(*changes[1], *SwiftKeyCombo::withCarbonModifiers(45, 2304));
  EXPECT_EQ(*view->keyCombo(), *changes[1]);
}

TEST_F(RecordViewTest, HeldModifiersShowAndReleasingThemKeepsTheCombo) {
  view->setKeyCombo(SwiftKeyCombo::withCarbonModifiers(45, 2304));
  ASSERT_TRUE(view->beginRecording());
  QTest::keyPress(view, Qt::Key_Control);
  QTest::keyPress(view, Qt::Key_Alt);
  // Held modifiers show in inputModifiers (Ctrl with Alt is 2304) and go back to 0 on release,
  // with nothing reported and the stored combo kept.
  EXPECT_EQ(view->inputModifiers(), 2304);
  QTest::keyRelease(view, Qt::Key_Alt);
  QTest::keyRelease(view, Qt::Key_Control);
  EXPECT_EQ(view->inputModifiers(), 0);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(*view->keyCombo(), *SwiftKeyCombo::withCarbonModifiers(45, 2304));
}

TEST_F(RecordViewTest, EscapeEndsTheRecordingNotTheDialogAndTabKeepsTheFocus) {
  view->setKeyCombo(SwiftKeyCombo::withCarbonModifiers(45, 2304));
  ASSERT_TRUE(view->beginRecording());
  // The recorder takes Tab itself instead of passing the focus on.
  QTest::keyClick(view, Qt::Key_Tab);
  EXPECT_EQ(dialog.focusWidget(), view);
  EXPECT_TRUE(view->isRecording());
  // A window shortcut does not see keys while recording.
  QAction shortcut(&dialog);
  shortcut.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  dialog.addAction(&shortcut);
  int triggered = 0;
  QObject::connect(&shortcut, &QAction::triggered, [&triggered] { ++triggered; });
  // Escape ends only the recording: the dialog stays open and the earlier combo is kept.
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_FALSE(view->isRecording());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(*view->keyCombo(), *SwiftKeyCombo::withCarbonModifiers(45, 2304));
  EXPECT_TRUE(changes.empty());
  ASSERT_TRUE(view->beginRecording());
  // While recording, Ctrl+S becomes the new combo and does not trigger the dialog's action.
  QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(triggered, 0);
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(RecordViewTest, TheClearButtonClearsAndANarrowViewStillDraws) {
  view->setKeyCombo(SwiftKeyCombo::withCarbonModifiers(45, 2304));
  ASSERT_TRUE(view->beginRecording());
  // Clicking the clear button reports nullopt, drops the combo and ends the recording.
  view->clearButton()->click();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_FALSE(changes[0]);
  EXPECT_FALSE(view->keyCombo());
  EXPECT_FALSE(view->isRecording());

  view->setKeyCombo(SwiftKeyCombo::doubledCarbonModifiers(256));
  // At 300 and at 60 pixels wide, the top-left pixel is the white background and the clear button
  // sits within the last 24 pixels.
  for (int width : {300, 60}) {
    view->setFixedSize(width, 24);
    QImage image(view->size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    view->render(&image);
    // The background is drawn and the clear button stays at the right.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_GT(view->clearButton()->x(), width - 24);
    EXPECT_TRUE(view->clearButton()->isVisibleTo(view));
  }
  // Once switched off, the clear button is hidden inside the view.
  view->setShowsClearButton(false);
  EXPECT_FALSE(view->clearButton()->isVisibleTo(view));
}

// Adds settings and a manager to the recorder fixture, with the same three Ctrl+Alt roots, so
// Ctrl+Alt+L (37) belongs to "later".
struct ShortcutPreferencesTest : RecordViewTest {
  ShortcutPreferencesTest() {
    const std::pair<const char*, std::pair<int, int>> table[] = {
        {"now", {45, 2304}}, {"later", {37, 2304}}, {"startTimeSlice", {1, 2304}}};
    for (const auto& [root, value] : table) {
      const QString r = QString::fromLatin1(root);
      defaults.registerDefault(r + "SwiftKeyCode", value.first);
      defaults.registerDefault(r + "SwiftModifierKeys", value.second);
      defaults.registerDefault(r + "ComboType", "keyModifierCombo");
    }
  }
  // Binds the view to the root's stored combo, the manager and the settings.
  void configure(const QString& root) {
    ShortcutPreferences::configureRecordView(*view, root, manager, defaults);
  }
  // What the settings file holds once the pending write has been made.
  UserDefaults reread() {
    // Waits for the pending write, then opens a second UserDefaults on the same file, so only what
    // reached the disk is seen.
    EXPECT_TRUE(defaults.waitForWritesForTesting());
    return UserDefaults(dir.filePath("settings.conf"));
  }

  QTemporaryDir dir;
  UserDefaults defaults{dir.filePath("settings.conf")};
  SwiftHotKeyManager manager{defaults};
  TestAlertPresenter alerts;
  // For the fixture's lifetime, alerts go to `alerts`, which records them in `shown`.
  ScopedAlertPresenter installed{alerts};
};

TEST_F(ShortcutPreferencesTest, ATakenComboIsRefusedAndTheStoredOneShown) {
  configure("now");
  EXPECT_EQ(view->keyCombo()->keyCode(), 45);
  ASSERT_TRUE(view->beginRecording());
  // Ctrl+Alt+L is taken by "later", so one alert is shown, the view falls back to key 45 and
  // nothing is stored for "now".
  QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_EQ(alerts.shown.size(), 1);
  EXPECT_EQ(alerts.shown[0].messageText, "This key combo is already taken.");
  EXPECT_EQ(view->keyCombo()->keyCode(), 45);
  EXPECT_FALSE(defaults.hasStoredValue("nowSwiftKeyCode"));
}

TEST_F(ShortcutPreferencesTest, ClearingStoresDisabledAndFreesTheCombo) {
  configure("later");
  // Clearing stores "disabled" for "later" but keeps its key code and modifiers. Those values no
  // longer block: "now" can then take Ctrl+Alt+L, and all three of its values are stored.
  view->clear();
  EXPECT_EQ(reread().string("laterComboType"), "disabled");
  EXPECT_EQ(defaults.integer("laterSwiftKeyCode"), 37);
  EXPECT_EQ(defaults.integer("laterSwiftModifierKeys"), 2304);

  configure("now");
  ASSERT_TRUE(view->beginRecording());
  QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(alerts.shown.isEmpty());
  UserDefaults stored = reread();
  EXPECT_EQ(stored.integer("nowSwiftKeyCode"), 37);
  EXPECT_EQ(stored.integer("nowSwiftModifierKeys"), 2304);
  EXPECT_EQ(stored.string("nowComboType"), "keyModifierCombo");
}

TEST_F(ShortcutPreferencesTest, TheMenuKeysAreOffWhileTheRecorderHasTheFocus) {
  QStringList calls;
  // Each callback records its name, so the order of disabling and updating can be compared.
  manager.setMenuShortcutsDisabler([&calls] { calls.append("disable"); });
  manager.setMenuShortcutsUpdater([&calls] { calls.append("update"); });
  configure("now");
  other->setFocus();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, test::kHangGuardMs));
  // Calls made while the dialog was configured and activated are dropped, so only the focus
  // changes below count.
  calls.clear();
  view->setFocus();
  // Focus entering the recorder disables the menu shortcuts, and focus leaving it updates them.
  EXPECT_EQ(calls, QStringList{"disable"});
  other->setFocus();
  EXPECT_EQ(calls, (QStringList{"disable", "update"}));
}

TEST_F(ShortcutPreferencesTest, ItsOwnComboIsAcceptedAndADoubleTapIsRefused) {
  configure("now");
  ASSERT_TRUE(view->beginRecording());
  // Recording the root's own combo again is no conflict: no alert, and key 45 is written.
  QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(alerts.shown.isEmpty());
  EXPECT_EQ(reread().integer("nowSwiftKeyCode"), 45);

  ASSERT_TRUE(view->beginRecording());
  // A Ctrl double tap within the interval is refused for this root with an alert, and the key-code
  // combo stays both in the view and on disk.
  tap(Qt::Key_Control);
  clock.advance(0.1);
  tap(Qt::Key_Control);
  ASSERT_EQ(alerts.shown.size(), 1);
  EXPECT_FALSE(view->isRecording());
  EXPECT_FALSE(view->keyCombo()->doubledModifiers());
  EXPECT_EQ(view->keyCombo()->keyCode(), 45);
  EXPECT_EQ(reread().string("nowComboType"), "keyModifierCombo");
}

} // namespace
} // namespace kr

namespace kr {
namespace {

// The three looks of a recorder, saved into the build folder for a look.
TEST_F(RecordViewTest, TheRecorderIdleRecordingAndWithACombo) {
  // Each shot is 260×26 at x 10, with rows 36 pixels apart from y 5, on a 280-pixel-wide sheet.
  view->setFixedSize(260, 26);
  view->setCornerRadius(5);
  view->setBorderWidth(1);
  view->setBorderColor(QColor(200, 200, 200));
  QImage sheet(280, 3 * 36, QImage::Format_ARGB32);
  sheet.fill(QColor(236, 236, 236));
  QPainter painter(&sheet);
  // Row 0 is idle, row 1 is recording with Ctrl and Alt held, and row 2 is after Ctrl+Alt+N was
  // recorded and the modifiers released.
  const auto shoot = [&](int row) { view->render(&painter, QPoint(10, 5 + row * 36)); };
  shoot(0);
  ASSERT_TRUE(view->beginRecording());
  QTest::keyPress(view, Qt::Key_Control);
  QTest::keyPress(view, Qt::Key_Alt);
  shoot(1);
  QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyRelease(view, Qt::Key_Alt);
  QTest::keyRelease(view, Qt::Key_Control);
  shoot(2);
  painter.end();
  ASSERT_TRUE(view->keyCombo());
  // KR_BUILD_DIR is a string macro set at build time; a failed save fails the test and prints the
  // path.
  const QString path = QStringLiteral(KR_BUILD_DIR "/record-view.png");
  ASSERT_TRUE(sheet.save(path)) << path.toStdString();
}

} // namespace
} // namespace kr
