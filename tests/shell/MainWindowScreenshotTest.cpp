/*
 * Two tests that need the xcb platform and a live X server. The first asks the X11 idle-time
 * backend how long there has been no input. The second launches the shell with test storage, date
 * provider, alerts and activity monitor, waits for the main window to be exposed, checks that the
 * state machine rests in the define-time-slice state, saves a grab of the window as a PNG and
 * checks where the window sits and how wide it is.
 */
#include "shell/ApplicationShell.h"

#include "shell/AppDelegate.h"

#include "engine/Clock.h"
#include "engine/StateMachine.h"
#include "platform/linux/x11/X11IdleTimeBackend.h"
#include "platform/services/TestActivityMonitor.h"
#include "platform/services/TestAlertPresenter.h"
#include "platform/settings/DefaultsStorageAPI.h"
#include "platform/settings/UserDefaults.h"
#include "states/DefineTimeSliceState.h"
#include "states/StateLinkingHelper.h"
#include "support/HangGuard.h"
#include "support/TestClock.h"
#include "window/MainWindow.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

using namespace kr;

// Runs on a real X server: the idle time comes from the server, and the main
// window is drawn on screen and saved for a look.
TEST(MainWindowOnX11, IdleTimeIsReadFromTheServer) {
  // Any other platform plugin fails here at once, since both the backend and window exposure need
  // the X server.
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QString why;
  auto backend = X11IdleTimeBackend::create(&why);
  // On failure, create returns null and the reason it wrote into why is printed.
  ASSERT_NE(backend, nullptr) << why.toStdString();
  const auto idle = backend->idleMilliseconds();
  ASSERT_TRUE(idle.has_value());
  // The bound is 24 × 3600 × 1000 = 86,400,000 ms, one day, computed in unsigned arithmetic.
  EXPECT_LT(*idle, 24u * 3600u * 1000u);
}

TEST(MainWindowOnX11, LaunchShowsTheDefinePageAndSavesAScreenshot) {
  test::TestClock clock;
  TestDefaultsStorage storage;
  storage.store(qint64{3}, QStringLiteral("launchManagerLaunchCounter"));
  TestDateProvider date;
  TestAlertPresenter alerts;
  ScopedAlertPresenter installedAlerts(alerts);
  ShellContext context;
  context.defaults = &UserDefaults::standard();
  context.defaultsStorage = &storage;
  context.dateProvider = &date;
  context.makeActivityMonitor = [] { return std::make_unique<TestActivityMonitor>(); };
  ApplicationShell shell(std::move(context));
  shell.launch();
  MainWindow* window = shell.appDelegate().mainWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window, test::kHangGuardMs));
  EXPECT_EQ(shell.stateMachine().currentState(),
            &shell.stateLinkingHelper().defineTimeSliceState());
  // Syncs with the window system so that the grab below sees the window as it was drawn.
  QGuiApplication::sync();
  const QPixmap shot = window->grab();
  // KR_BUILD_DIR is pasted onto the literal, so the PNG is written into the build folder.
  const QString path = QStringLiteral(KR_BUILD_DIR "/main-window.png");
  ASSERT_TRUE(shot.save(path)) << path.toStdString();
  // The window is placed inside the screen's visible area.
  const QRect visible = window->screen()->availableGeometry();
  EXPECT_TRUE(visible.contains(window->frameGeometry().topLeft()));
  EXPECT_EQ(window->width(), 442);
}
