/*
 * Tests ApplicationShell, which builds the application from a ShellContext and records each launch
 * step by name. A Machine holds what survives between launches, the standard settings and a test
 * defaults storage, along with a test clock, date, alerts and counters; contextFor wires its hooks
 * and quit callback into the shell. Each test launches a shell and then checks the recorded steps
 * against kLaunchOrder, the starting state, the help menu, activation callbacks, quitting with and
 * without a running slice, which page fills the window, and hiding and showing the window.
 */
#include "shell/ApplicationShell.h"

#include "shell/AppDelegate.h"
#include "shell/MainController.h"

#include "engine/Clock.h"
#include "engine/StateMachine.h"
#include "kit/walls/Wall.h"
#include "platform/BundleInfo.h"
#include "platform/services/TestActivityMonitor.h"
#include "platform/services/TestAlertPresenter.h"
#include "platform/services/TestUrlOpener.h"
#include "platform/settings/DefaultsStorageAPI.h"
#include "platform/settings/UserDefaults.h"
#include "states/AppDelegateAPI.h"
#include "states/DefineTimeSliceState.h"
#include "states/RateTimeSliceState.h"
#include "states/StateLinkingHelper.h"
#include "states/TimeSliceRunningState.h"
#include "states/WelcomeState.h"
#include "support/TestClock.h"
#include "window/MainMenu.h"
#include "window/MainWindow.h"
#include "window/MainWindowController.h"
#include "window/MenuItemManager.h"
#include "window/MenuPlaceHolderHelper.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>

using namespace kr;

namespace {

// What survives between two launches: the settings.
struct Machine {
  // Removes the keys a launch writes to the standard settings, so every test begins as a first
  // launch, and sets the date provider to the test clock's time.
  Machine() {
    UserDefaults::standard().remove(QStringLiteral("firstLaunch"));
    UserDefaults::standard().remove(QStringLiteral("topLeftX"));
    UserDefaults::standard().remove(QStringLiteral("topLeftY"));
    date.testCurrentTimeIntervalFromReferenceDate = clock.now();
  }
  test::TestClock clock;
  TestDefaultsStorage storage;
  TestDateProvider date;
  TestAlertPresenter alerts;
  // Installed for the Machine's lifetime; being declared after alerts, it is destroyed before
  // them.
  ScopedAlertPresenter installedAlerts{alerts};
  QStringList hooksCalled;
  int quits = 0;
};

// A machine that has launched before.
void markLaunchedBefore(Machine& m) {
  // A stored launch counter plus firstLaunch set to false make the shell treat the launch as a
  // later one, which skips the login item and welcome help.
  m.storage.store(qint64{5}, QStringLiteral("launchManagerLaunchCounter"));
  UserDefaults::standard().setValue(QStringLiteral("firstLaunch"), false);
}

// Every hook only records its name (openUrl records the address itself), and saveAllPads reports
// no failures by returning an empty list.
ShellContext contextFor(Machine& m) {
  ShellContext context;
  context.defaults = &UserDefaults::standard();
  context.defaultsStorage = &m.storage;
  context.dateProvider = &m.date;
  context.makeActivityMonitor = [] { return std::make_unique<TestActivityMonitor>(); };
  context.quitApplication = [&m] { ++m.quits; };
  context.hooks.showWelcomeHelp = [&m] { m.hooksCalled.append(QStringLiteral("welcome help")); };
  context.hooks.saveAllPads = [&m] {
    m.hooksCalled.append(QStringLiteral("pads saved"));
    return QStringList();
  };
  context.hooks.addLoginItem = [&m] { m.hooksCalled.append(QStringLiteral("login item")); };
  context.hooks.openUrl = [&m](const QString& url) { m.hooksCalled.append(url); };
  return context;
}

// The steps of any launch in their order; a first launch adds one step fourth and ends with "show
// welcome help".
const QStringList kLaunchOrder = {
    QStringLiteral("MainController class: launch banner"),
    QStringLiteral("MainController class: value transformers"),
    QStringLiteral("MainController class: defaults"),
    QStringLiteral("AppDelegate init"),
    QStringLiteral("AppDelegate finishInitialization"),
    QStringLiteral("MainController init"),
    QStringLiteral("StateLinkingHelper: defaults"),
    QStringLiteral("StateLinkingHelper: data model"),
    QStringLiteral("StateLinkingHelper: states created"),
    QStringLiteral("MainController awakeFromNib: shared instance, status item"),
    QStringLiteral("AppDelegate awakeFromNib: log reload"),
    QStringLiteral("AppDelegate awakeFromNib: log folder monitor"),
    QStringLiteral("AppDelegate awakeFromNib: main window"),
    QStringLiteral("AppDelegate awakeFromNib: statistics manager shared"),
    QStringLiteral("StateLinkingHelper awake: pages built, initial state, exits linked"),
    QStringLiteral("MainController will finish: link handler"),
    QStringLiteral("MainController will finish: upgrade log files"),
    QStringLiteral("MainController will finish: statistics data set"),
    QStringLiteral("MainController did finish: launch path"),
    QStringLiteral("MainController did finish: version"),
    QStringLiteral("MainController did finish: hot keys"),
    QStringLiteral("MainController did finish: responder chain"),
    QStringLiteral("MainController did finish: mailing list"),
    QStringLiteral("MainController did finish: state machine started"),
    QStringLiteral("launch manager"),
};

} // namespace

TEST(ApplicationShell, FirstLaunchRunsTheStepsInOrderAndStartsOnWelcome) {
  Machine m;
  ApplicationShell shell(contextFor(m));
  shell.launch();
  QStringList expected = kLaunchOrder;
  // Inserted after the three class steps and before AppDelegate init.
  expected.insert(3, QStringLiteral("MainController class: first launch"));
  expected.append(QStringLiteral("show welcome help"));
  EXPECT_EQ(shell.steps(), expected);
  EXPECT_EQ(shell.stateMachine().currentState(), &shell.stateLinkingHelper().welcomeState());
  EXPECT_EQ(m.hooksCalled,
            (QStringList{QStringLiteral("login item"), QStringLiteral("welcome help")}));
  EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("firstLaunch")));
  EXPECT_EQ(m.storage.getInteger(QStringLiteral("launchManagerLaunchCounter")), 1);
  // The responder chain runs from the controller through the machine to the state.
  EXPECT_EQ(shell.mainController().nextResponder(), &shell.stateMachine());
  EXPECT_EQ(shell.stateMachine().nextResponder(), &shell.stateLinkingHelper().welcomeState());
  EXPECT_TRUE(shell.appDelegate().mainWindow()->isVisible());
  // The developer-contact group follows the help item in the main menu.
  QAction* helpItem = shell.mainMenu().itemSending(QStringLiteral("showHelp"));
  auto* helpMenu = qobject_cast<QMenu*>(helpItem->parent());
  ASSERT_NE(helpMenu, nullptr);
  const QList<QAction*> items = helpMenu->actions();
  // Six actions in the help menu; the last five are checked, including a separator between the
  // mailing-list item and the contact item.
  ASSERT_EQ(items.size(), 6);
  EXPECT_EQ(items[1]->text(), QStringLiteral("Korvane-R User Manual"));
  EXPECT_EQ(items[2]->text(), QStringLiteral("Korvane-R for iPhone"));
  EXPECT_EQ(items[3]->text(), QStringLiteral("Join the Mailing List\u2026"));
  EXPECT_TRUE(items[4]->isSeparator());
  EXPECT_EQ(items[5]->text(), QStringLiteral("Contact the Developer"));
  EXPECT_NE(shell.appDelegate().menuItemManager()->menuItemGroups().constFind(
                QStringLiteral("developer contact")),
            shell.appDelegate().menuItemManager()->menuItemGroups().constEnd());
  // The placeholder registry makes a fresh contact item that sends the same
  // action through the URL opener (no menu puts it anywhere yet).
  TestUrlOpener opener;
  ScopedUrlOpener installed(opener);
  const std::unique_ptr<QAction> made = MenuPlaceHolderHelper::shared().makeItem(
      QStringLiteral("CommonsHuskFacade.MenuItemPlaceHolderKeys.contactTheDeveloper"));
  ASSERT_TRUE(made);
  EXPECT_NE(made.get(), items[5]);
  EXPECT_EQ(made->text(), QStringLiteral("Contact the Developer"));
  made->trigger();
  items[5]->trigger();
  // The made item and the menu's own item each open the same address once, so two identical
  // entries are recorded.
  EXPECT_EQ(opener.opened,
            QList<QUrl>(2, QUrl(QStringLiteral("https://korvaner.io/contact.html"))));
  // An unknown key makes no item.
  EXPECT_FALSE(MenuPlaceHolderHelper::shared().makeItem(QStringLiteral("unknown")));
}

// The second shell uses the same Machine, so the launch counter reaches 2 and the steps match
// kLaunchOrder with no first-launch extras.
TEST(ApplicationShell, LaterLaunchStartsOnDefineWithoutFirstLaunchSteps) {
  Machine m;
  {
    ApplicationShell first(contextFor(m));
    first.launch();
  }
  m.hooksCalled.clear();
  ApplicationShell second(contextFor(m));
  second.launch();
  EXPECT_EQ(second.steps(), kLaunchOrder);
  EXPECT_EQ(second.stateMachine().currentState(),
            &second.stateLinkingHelper().defineTimeSliceState());
  EXPECT_TRUE(m.hooksCalled.isEmpty());
  EXPECT_EQ(m.storage.getInteger(QStringLiteral("launchManagerLaunchCounter")), 2);
  // The build number, not the version, as each launch stores it.
  EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("version")), BundleInfo::buildNumber());
}

TEST(ApplicationShell, ActivationRunsTheDelegatesListsAndThePagesReachTheDelegate) {
  Machine m;
  markLaunchedBefore(m);
  ApplicationShell shell(contextFor(m));
  shell.launch();
  ASSERT_EQ(AppDelegateAPI::installed(), &shell.appDelegate());
  QStringList calls;
  AppDelegateAPI::installed()->addWillBecomeActiveCallback(
      [&] { calls.append(QStringLiteral("will")); });
  AppDelegateAPI::installed()->addDidResignActiveCallback(
      [&] { calls.append(QStringLiteral("resigned")); });
  // A second becameActive without a resign between them changes nothing, so each callback list
  // runs once.
  shell.becameActive();
  shell.becameActive(); // no change, nothing runs
  shell.resignedActive();
  EXPECT_EQ(calls, (QStringList{QStringLiteral("will"), QStringLiteral("resigned")}));
  EXPECT_EQ(shell.steps().last(), QStringLiteral("MainController did become active"));
  // The TestActivityMonitor made by the context reports no idle time.
  EXPECT_EQ(AppDelegateAPI::installed()->idleTimeInSeconds(), 0.0);
}

TEST(ApplicationShell, QuittingOutsideASliceSavesThePadsAndQuitsAtOnce) {
  Machine m;
  markLaunchedBefore(m);
  ApplicationShell shell(contextFor(m));
  shell.launch();
  // The terminate action goes through the controller's responder chain; with no slice running no
  // alert is shown and the pads are saved before the quit.
  EXPECT_TRUE(shell.mainController().tryToPerform(QStringLiteral("terminate")));
  EXPECT_TRUE(m.alerts.shown.isEmpty());
  EXPECT_EQ(m.quits, 1);
  EXPECT_EQ(m.hooksCalled, QStringList{QStringLiteral("pads saved")});
}

TEST(ApplicationShell, QuittingASliceAsksAndAnOKGivenAfterItsPageChangedStillQuits) {
  Machine m;
  markLaunchedBefore(m);
  ApplicationShell shell(contextFor(m));
  shell.launch();
  // "next" from the define page starts a slice.
  shell.stateMachine().triggerTransition(QStringLiteral("next"));
  auto& running = shell.stateLinkingHelper().timeSliceRunningState();
  ASSERT_EQ(shell.stateMachine().currentState(), &running);

  // Answers pick buttons by index: 0 is "OK", 1 is "Cancel".
  m.alerts.answers = {1}; // "Cancel"
  EXPECT_FALSE(shell.quit());
  ASSERT_EQ(m.alerts.shown.size(), 1);
  EXPECT_EQ(m.alerts.shown[0].messageText,
            QStringLiteral("Are you sure you want to quit Korvane-R?"));
  EXPECT_EQ(m.alerts.shown[0].informativeText,
            QStringLiteral("Your timeslice will not be logged."));
  EXPECT_EQ(m.alerts.shown[0].buttons,
            (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
  EXPECT_EQ(m.quits, 0);
  EXPECT_TRUE(m.hooksCalled.isEmpty());
  EXPECT_EQ(shell.stateMachine().currentState(), &running);

  // The slice ends behind the question: "OK" was about the slice, which the
  // rating page still holds.
  m.alerts.answers = {0};
  // whileOpen runs while the alert is up: stopping the slice moves the machine to the rating page,
  // and the OK still quits because that page still holds the slice.
  m.alerts.whileOpen = [&](const Alert&) { running.stopTimeSlice(); };
  EXPECT_TRUE(shell.quit());
  m.alerts.whileOpen = nullptr;
  EXPECT_EQ(m.quits, 1);
  EXPECT_EQ(m.hooksCalled, QStringList{QStringLiteral("pads saved")});
  EXPECT_EQ(shell.stateMachine().currentState(), &shell.stateLinkingHelper().rateTimeSliceState());

  // The rating page asks as well; an OK once the slice is given up is about
  // nothing that is left.
  m.alerts.answers = {1, 0};
  EXPECT_FALSE(shell.quit());
  m.alerts.whileOpen = [&](const Alert&) {
    shell.stateMachine().triggerTransition(QStringLiteral("skipLogging"));
  };
  EXPECT_FALSE(shell.quit());
  EXPECT_EQ(m.alerts.shown.size(), 4);
  EXPECT_EQ(m.alerts.shown[3].messageText, m.alerts.shown[0].messageText);
  EXPECT_EQ(m.quits, 1);
}

TEST(ApplicationShell, StatePageIsShownWithItsFirstResponder) {
  Machine m;
  markLaunchedBefore(m);
  ApplicationShell shell(contextFor(m));
  shell.launch();
  MainWindowController& window = shell.appDelegate().mainWindow()->controller();
  auto& define = shell.stateLinkingHelper().defineTimeSliceState();
  EXPECT_EQ(define.infoWall()->parentWidget(), window.infoWallContainer());
  EXPECT_EQ(define.buttonWall()->parentWidget(), window.buttonWallContainer());

  auto& welcome = shell.stateLinkingHelper().welcomeState();
  // Parented to the welcome page's info wall, so the page owns the field.
  auto* field = new QLineEdit(welcome.infoWall());
  welcome.setFirstResponder(field);
  // Moving to the welcome page swaps the walls: the define page's info wall is detached, and focus
  // goes to the page's first responder.
  shell.stateMachine().triggerTransition(QStringLiteral("welcome"));
  EXPECT_EQ(welcome.infoWall()->parentWidget(), window.infoWallContainer());
  EXPECT_EQ(define.infoWall()->parentWidget(), nullptr);
  EXPECT_EQ(shell.appDelegate().mainWindow()->focusWidget(), field);
}

TEST(ApplicationShell, ClosingTheWindowHidesItAndALaterLaunchBringsItBack) {
  Machine m;
  markLaunchedBefore(m);
  ApplicationShell shell(contextFor(m));
  shell.launch();
  MainWindow* window = shell.appDelegate().mainWindow();
  ASSERT_TRUE(window->isVisible());
  // Closing only hides the window and marks the delegate hidden; the application does not quit.
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(shell.appDelegate().isHidden());
  EXPECT_EQ(m.quits, 0);
  // A link handed over by a later launch shows the window again and reaches the openUrl hook
  // unchanged.
  shell.handOver({QStringLiteral("korvaner2things://add?title=x")});
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(m.hooksCalled, QStringList{QStringLiteral("korvaner2things://add?title=x")});
}
