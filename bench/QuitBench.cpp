// The program as main() builds it, quit by each way a user has: the menu's
// Quit, Ctrl+Q, the tray menu's Quit, SIGTERM, a later launch's "--perform
// terminate" and the end of the desktop session. Each is timed from the
// request to the end of Program::exec(), the saves after the event loop
// included (quit_ms): idle, and after a key typed at the top of a 50 MB
// sheet in the Now pad once its encoding for its file is over. Also a page
// turn from a 50 MB sheet, unedited and just edited, as soon as it is shown
// (turn_ms: the window's part; the sheet writer takes it from there).
#include "StartedProgram.h"

#include "engine/BackingStoreDescriptor.h"
#include "engine/BackingStoreIndex.h"
#include "kit/text/NowAndLaterBoardTextView.h"
#include "shell/AppDelegate.h"
#include "shell/ApplicationShell.h"
#include "window/MainWindow.h"
#include "window/MainWindowController.h"
#include "window/NowAndLaterBoardManager.h"
#include "window/PadViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <csignal>
#include <string>
#include <utility>

namespace {

using kr::test::StartedProgram;

enum class Way { menu, ctrlQ, tray, signal, laterLaunch, sessionEnd };

QVariantMap nowPadShown() {
  QVariantMap settings;
  for (const QString& key : kr::MainWindowController::padStorageKeyPaths())
    settings[key] = true;
  settings[QStringLiteral("nowPadHidden")] = false;
  settings[QStringLiteral("shouldHideOnTimeSliceRunningActivation")] = false;
  return settings;
}

kr::MainWindow& window(StartedProgram& p) { return *p.program->shell().appDelegate().mainWindow(); }

// The sheet of 50 MB, written once for every run.
const QString& fiftyMegabyteSheet() {
  static const QString path = kr::test::writeLongNowSheet(50);
  return path;
}

// The Now pad on the 50 MB sheet once it is read and shown, and, with
// `encoded`, once its encoding in steps is over.
kr::NowAndLaterBoardTextView* showBigSheet(StartedProgram& p, bool encoded) {
  kr::PadViewController* pad = window(p).controller().nowPadController();
  kr::BackingStoreDescriptor& store = kr::NowAndLaterBoardManager::sharedManager().nowStoreDesc();
  if (store.index().selectedID() != fiftyMegabyteSheet()) {
    store.index().refreshIndexFromDisk();
    store.pointToFileWithID(fiftyMegabyteSheet());
    pad->updateTextView();
  }
  while (pad->isLoadingSheet())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  kr::NowAndLaterBoardTextView* view = pad->textView();
  while (encoded && view->isEncodingInSteps())
    QApplication::processEvents();
  return view;
}

void typeAtTheTop(kr::NowAndLaterBoardTextView* view) {
  view->setFocus();
  view->setTextCursor(QTextCursor(view->document()));
  QTest::keyClick(view, Qt::Key_X);
  QApplication::processEvents();
}

// The action named `name` in `menu` or its submenus.
QAction* actionIn(QMenu* menu, const char* property, const QString& name) {
  for (QAction* item : menu->actions()) {
    if (item->menu()) {
      if (QAction* found = actionIn(item->menu(), property, name))
        return found;
    } else if ((property ? item->property(property).toString() : item->objectName()) == name) {
      return item;
    }
  }
  return nullptr;
}

void askToQuit(StartedProgram& p, Way way) {
  switch (way) {
  case Way::menu: {
    QMenu* menu = window(p).controller().mainMenuButton()->menu();
    if (QAction* quit = actionIn(menu, "krAction", QStringLiteral("terminate")))
      quit->trigger();
    break;
  }
  case Way::ctrlQ:
    window(p).activateWindow();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window(p),
                    Qt::Key_Q, Qt::ControlModifier);
    break;
  case Way::tray:
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* menu = qobject_cast<QMenu*>(top);
      if (menu && menu->objectName() == QLatin1String("statusMenu")) {
        if (QAction* quit = actionIn(menu, nullptr, QStringLiteral("terminate")))
          quit->trigger();
      }
    }
    break;
  case Way::signal:
    std::raise(SIGTERM);
    break;
  case Way::laterLaunch:
    p.program->handOver(
        {QStringLiteral("korvane-r"), QStringLiteral("--perform"), QStringLiteral("terminate")});
    break;
  case Way::sessionEnd:
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
    break;
  }
}

void quitOnce(benchmark::State& state, Way way, bool edited) {
  double total = 0;
  for (auto _ : state) {
    StartedProgram p(nowPadShown());
    window(p).show();
    window(p).activateWindow();
    for (int i = 0; i < 10; ++i)
      QApplication::processEvents();
    if (edited)
      typeAtTheTop(showBigSheet(p, true));
    QElapsedTimer quitting;
    QTimer::singleShot(0, qApp, [&] {
      quitting.start();
      askToQuit(p, way);
    });
    // A way that does not end the loop shows as the hang guard's 60 s.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(60000);
    const int status = p.program->exec();
    const double seconds = double(quitting.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    total += seconds;
    if (status != 0)
      state.SkipWithError("the program did not quit");
  }
  state.counters["quit_ms"] = total * 1000 / double(state.iterations());
}

void turnPageOnce(benchmark::State& state, bool edited) {
  double total = 0;
  for (auto _ : state) {
    StartedProgram p(nowPadShown());
    kr::NowAndLaterBoardTextView* view = showBigSheet(p, false);
    if (edited)
      typeAtTheTop(view);
    QElapsedTimer turning;
    turning.start();
    window(p).controller().nowPadController()->newSheet();
    const double seconds = double(turning.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    total += seconds;
    // The sheet left is written before the program goes, as at a quit.
    QTimer::singleShot(0, qApp, [] { std::raise(SIGTERM); });
    p.program->exec();
    // The next run turns to it again.
    kr::NowAndLaterBoardManager::sharedManager().nowStoreDesc().pointToFileWithID(
        fiftyMegabyteSheet());
  }
  state.counters["turn_ms"] = total * 1000 / double(state.iterations());
}

// Each once, timed by the benchmark itself.
[[maybe_unused]] const int registered = [] {
  const std::pair<const char*, Way> ways[] = {{"menu", Way::menu},
                                              {"ctrl_q", Way::ctrlQ},
                                              {"tray", Way::tray},
                                              {"sigterm", Way::signal},
                                              {"later_launch", Way::laterLaunch},
                                              {"session_end", Way::sessionEnd}};
  const auto once = [](benchmark::internal::Benchmark* benchmark) {
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
  };
  for (const bool edited : {false, true}) {
    for (const auto& [name, way] : ways) {
      once(benchmark::RegisterBenchmark(
          (std::string("BM_Quit/") + name + (edited ? "_after_edit" : "_idle")).c_str(),
          [way = way, edited](benchmark::State& state) { quitOnce(state, way, edited); }));
    }
    once(benchmark::RegisterBenchmark(
        edited ? "BM_PageTurnFromAFiftyMegabyteSheet/edited"
               : "BM_PageTurnFromAFiftyMegabyteSheet/unedited",
        [edited](benchmark::State& state) { turnPageOnce(state, edited); }));
  }
  return 0;
}();

} // namespace
