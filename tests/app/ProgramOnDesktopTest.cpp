// The program as main() builds it on a desktop with a window manager and a
// tray host: every service holds its desktop implementation, none the
// console or empty stand-in it has before start-up.
#include "StartedProgram.h"

#include "effects/EffectsServices.h"
#include "effects/OverlayScreenFadingHelper.h"
#include "kit/text/NowAndLaterBoardTextView.h"
#include "platform/linux/dbus/FreedesktopNotifier.h"
#include "platform/linux/desktop/DesktopFileBrowser.h"
#include "platform/linux/media/QtAudioOutput.h"
#include "platform/linux/media/QtSpeechSynthesizer.h"
#include "platform/linux/tray/TrayStatusItem.h"
#include "platform/linux/web/DeferredHtmlView.h"
#include "platform/linux/x11/X11ActiveWindow.h"
#include "platform/linux/x11/X11HotKeyBackend.h"
#include "platform/services/AlertPresenterAPI.h"
#include "platform/services/FileBrowserAPI.h"
#include "platform/services/HtmlView.h"
#include "platform/services/QMessageBoxAlertPresenter.h"
#include "platform/settings/UserDefaults.h"
#include "shell/ActivityMonitor.h"
#include "shell/AppDelegate.h"
#include "shell/ApplicationShell.h"
#include "shortcuts/HotKeyCenter.h"
#include "states/RestBreakHelper.h"
#include "support/TestEnvironment.h"
#include "window/MainMenu.h"
#include "window/MainWindow.h"
#include "window/MainWindowController.h"
#include "window/PadViewController.h"
#include "window/StatusItemController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>

#include <typeinfo>

using namespace kr;

// Starts the program through test::StartedProgram, as main() does, and checks each installed
// service with a dynamic_cast against its desktop class: X11 for hot keys, idle time and the
// active window, a tray item for the status item, freedesktop notifications, and Qt audio and
// speech. A null cast means the service holds some other implementation, and each EXPECT message
// names the service concerned. The other two tests drive the same started program through the
// status menu and a pad, and read the results back from UserDefaults, the menus' checked actions
// and the pad's text.
TEST(ProgramOnDesktop, EveryServiceHasItsDesktopImplementationAfterStartUp) {
  test::StartedProgram p;
  ApplicationShell& shell = p.program->shell();
  // dynamic_cast yields null when the installed object is of another class, so each EXPECT_NE
  // fails with its message naming the service and the test goes on to the next check.
  EXPECT_NE(dynamic_cast<QMessageBoxAlertPresenter*>(AlertPresenterAPI::installed()), nullptr)
      << "alerts";
  EXPECT_NE(dynamic_cast<DesktopFileBrowser*>(&FileBrowserAPI::shared()), nullptr)
      << "file browser";
  // The engine itself starts only when a view is first shown.
  const std::unique_ptr<HtmlView> web(HtmlView::create());
  // The unique_ptr deletes the view HtmlView::create() handed out when the test ends.
  EXPECT_NE(dynamic_cast<DeferredHtmlView*>(web.get()), nullptr) << "web pages";

  // ASSERT rather than EXPECT on the next line: hasIdleTimeSource() dereferences monitor, which a
  // failed cast leaves null.
  auto* monitor = dynamic_cast<ActivityMonitor*>(shell.appDelegate().activityMonitor());
  ASSERT_NE(monitor, nullptr) << "idle time";
  EXPECT_TRUE(monitor->hasIdleTimeSource()) << "the X server answers for the idle time";

  StatusItem* const statusItem = shell.statusItem();
  ASSERT_NE(statusItem, nullptr) << "status item";
  // typeid of the dereferenced item puts the class actually installed into the failure message,
  // which is why the null check comes first.
  EXPECT_NE(dynamic_cast<TrayStatusItem*>(statusItem), nullptr)
      << "status item " << typeid(*statusItem).name();
  EXPECT_NE(shell.statusItemController(), nullptr);

  // backend() returns a reference, so its address is what gets cast; only the cast result can be
  // null.
  EXPECT_NE(dynamic_cast<X11HotKeyBackend*>(&HotKeyCenter::shared().backend()), nullptr)
      << "global hot keys";

  ASSERT_TRUE(EffectsServices::isInstalled()) << "sound, speech, notifications";
  const EffectsServices::BackEnds& effects = EffectsServices::shared().backEnds();
  EXPECT_NE(dynamic_cast<QtAudioOutput*>(&effects.audio), nullptr) << "sound";
  EXPECT_NE(dynamic_cast<QtSpeechSynthesizer*>(&effects.speech), nullptr) << "speech";
  EXPECT_NE(dynamic_cast<FreedesktopNotifier*>(&effects.notifier), nullptr) << "notifications";
  // Asserted non-null because activeWindow() is called on the helper in the next checks.
  auto* fading = dynamic_cast<OverlayScreenFadingHelper*>(RestBreakHelper::shared().screenFading());
  ASSERT_NE(fading, nullptr) << "screen fading";
  EXPECT_NE(dynamic_cast<X11ActiveWindow*>(fading->activeWindow()), nullptr)
      << "the window in front before the rest screen";
  EXPECT_TRUE(fading->activeWindow()->isAvailable()) << "openbox names the active window";
  // Compares addresses, not classes: the rest-break helper and the effects services must hold the
  // very same fading object.
  EXPECT_EQ(RestBreakHelper::shared().screenFading(), &EffectsServices::shared().screenFading())
      << "one set of screen windows for the rest screen and the dimming";
}

// The status menu's "Continuous Sound" holds the main menu's "Sounds" items,
// above "Quit Korvane-R", and both follow the same setting.
TEST(ProgramOnDesktop, TheStatusMenuHasTheBackgroundSound) {
  test::StartedProgram p;
  MainMenu& menu = p.program->shell().mainMenu();
  QStringList sounds;
  // The main menu's continuous sounds, in menu order, are the list the tray copy must match.
  for (QAction* item : menu.continuousSoundsMenu()->actions())
    sounds.append(item->text());
  ASSERT_FALSE(sounds.isEmpty());
  // itemSending finds the main menu's action by the action name it sends; it is kept to check that
  // the main menu follows a change made from the tray.
  QAction* play = menu.itemSending(QStringLiteral("toggleStandaloneSound"));
  ASSERT_NE(play, nullptr);
  StatusItemController* status = p.program->shell().statusItemController();
  ASSERT_NE(status, nullptr);
  // findChild searches all descendants by object name, so the submenu is found wherever it sits
  // under the status menu.
  auto* background = status->menu().findChild<QMenu*>(QStringLiteral("backgroundSoundMenu"));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->title(), QStringLiteral("Continuous Sound"));
  const QList<QAction*> statusItems = status->menu().actions();
  // Third from the end means exactly two actions follow the submenu: with six actions in the
  // status menu it must sit at index 3.
  EXPECT_EQ(statusItems.indexOf(background->menuAction()), statusItems.size() - 3);
  auto* traySounds = background->findChild<QMenu*>(QStringLiteral("continuousSoundsMenu"));
  ASSERT_NE(traySounds, nullptr);
  QStringList traySoundNames;
  for (QAction* item : traySounds->actions())
    traySoundNames.append(item->text());
  // QStringList equality compares element by element, so the tray must list the same sounds in the
  // same order.
  EXPECT_EQ(traySoundNames, sounds);
  // Looks the action up by object name under the background submenu on each call; a name with no
  // action yields null.
  auto trayItem = [&](const char* name) {
    return background->findChild<QAction*>(QString::fromLatin1(name));
  };
  ASSERT_NE(trayItem("toggleStandaloneSound"), nullptr);
  // Each trigger flips the stored setting: the first turns the sound on, the second off again, so
  // the test leaves it off.
  trayItem("toggleStandaloneSound")->trigger();
  EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("standaloneSoundOn")));
  EXPECT_TRUE(play->isChecked()); // the main menu follows
  trayItem("toggleStandaloneSound")->trigger();
  EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("standaloneSoundOn")));
  // Next Sound moves the choice in both lists; Previous brings it back.
  const QString before = UserDefaults::standard().string(QStringLiteral("standaloneSound"));
  trayItem("nextSound")->trigger();
  const QString after = UserDefaults::standard().string(QStringLiteral("standaloneSound"));
  // The stored sound name must change; the next check then requires both menus to mark the same
  // sound as checked.
  EXPECT_NE(after, before);
  // Returns the text of the first checked action, or an empty string when none is checked.
  const auto checkedIn = [](QMenu* list) {
    for (QAction* item : list->actions()) {
      if (item->isChecked())
        return item->text();
    }
    return QString();
  };
  EXPECT_EQ(checkedIn(traySounds), checkedIn(menu.continuousSoundsMenu()));
  trayItem("previousSound")->trigger();
  // Previous undoes Next, so the stored name is back to the value read before.
  EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("standaloneSound")), before);
}

// A middle-click pastes the primary selection into a pad: an empty one, held
// by nobody or by the program itself, pastes nothing (and ends nothing);
// text the program holds arrives.
TEST(ProgramOnDesktop, AMiddleClickIntoAPadPastesThePrimarySelection) {
  // Overrides the nowPadHidden default so the pad is visible once the window is shown.
  test::StartedProgram p({{QStringLiteral("nowPadHidden"), false}});
  MainWindow* window = p.program->shell().appDelegate().mainWindow();
  window->show();
  // Waits, at most the hang guard, until the window is exposed, so the pad can take the clicks
  // below.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window, test::kHangGuardMs));
  NowAndLaterBoardTextView* pad = window->controller().nowPadController()->textView();
  ASSERT_TRUE(pad->isVisible());
  pad->setFocus(Qt::MouseFocusReason);
  const QString before = pad->toPlainText();
  // A cursor made from a block sits at that block's start, so every click lands at the start of
  // the pad's last block.
  const QPoint end = pad->cursorRect(QTextCursor(pad->document()->lastBlock())).center();
  const auto middleClick = [&] {
    QTest::mouseClick(pad->viewport(), Qt::MiddleButton, {}, end);
    // processEvents lets the handling the click queued run before the pad's text is compared.
    QCoreApplication::processEvents();
  };
  QClipboard* clipboard = QGuiApplication::clipboard();
  // The primary selection exists only where the platform supports one, as on X11; the rest of the
  // test needs it.
  ASSERT_TRUE(clipboard->supportsSelection());
  // First case: the selection is held by nobody.
  clipboard->clear(QClipboard::Selection);
  middleClick();
  EXPECT_EQ(pad->toPlainText(), before);
  // Second case: the program itself owns a selection that carries no data.
  clipboard->setMimeData(new QMimeData, QClipboard::Selection);
  ASSERT_TRUE(clipboard->ownsSelection());
  middleClick();
  EXPECT_EQ(pad->toPlainText(), before);

  // Third case: the program owns a selection with text, which must be inserted.
  clipboard->setText(QStringLiteral("Write the summary"), QClipboard::Selection);
  ASSERT_TRUE(clipboard->ownsSelection());
  middleClick();
  EXPECT_TRUE(pad->toPlainText().contains(QStringLiteral("Write the summary")))
      << pad->toPlainText().toStdString();
}
