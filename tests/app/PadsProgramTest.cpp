// The pads in the program as main() builds it: the selectors, the hot keys'
// actions, the "Pads" menu and saving on every way out.
#include "StartedProgram.h"

#include "engine/BackingStoreDescriptor.h"
#include "engine/BackingStoreIndex.h"
#include "engine/FullTimeSlice.h"
#include "kit/text/BorderedBackgroundView.h"
#include "kit/text/FastTypeTextViewDelegate.h"
#include "kit/text/LongTextDocumentLayout.h"
#include "kit/text/NowAndLaterBoardTextView.h"
#include "kit/text/PadSheetWriter.h"
#include "kit/walls/HideableFragmentWall.h"
#include "platform/QnLog.h"
#include "platform/files/FileOperations.h"
#include "platform/files/SupportPaths.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/richtext/RtfChunkCache.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/richtext/RtfdPackage.h"
#include "platform/settings/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/ApplicationShell.h"
#include "shell/MainController.h"
#include "states/PageServices.h"
#include "stats/LogBookTableView.h"
#include "stats/LogBookTableViewController.h"
#include "support/Hold.h"
#include "support/PaintSpy.h"
#include "support/TestEnvironment.h"
#include "window/MainWindow.h"
#include "window/MainWindowController.h"
#include "window/NowAndLaterBoardManager.h"
#include "window/PadSection.h"
#include "window/PadViewController.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>

#include <sys/resource.h>

using namespace kr;
using kr::test::AlertAnswerer;
using kr::test::StartedProgram;

namespace {

QVariantMap allPadsHidden() {
  QVariantMap settings;
  for (const QString& key : MainWindowController::padStorageKeyPaths())
    settings[key] = true;
  settings[QStringLiteral("shouldHideOnTimeSliceRunningActivation")] = false;
  return settings;
}

MainWindow& window(StartedProgram& p) { return *p.program->shell().appDelegate().mainWindow(); }
MainWindowController& controller(StartedProgram& p) { return window(p).controller(); }
MainController& mainController(StartedProgram& p) { return p.program->shell().mainController(); }
bool hidden(const char* key) { return UserDefaults::standard().boolValue(QLatin1String(key)); }

QAbstractButton* buttonIn(QWidget* parent, const QString& name) {
  for (QAbstractButton* button : parent->findChildren<QAbstractButton*>(name)) {
    if (button->isVisible())
      return button;
  }
  ADD_FAILURE() << "no visible button " << name.toStdString();
  return nullptr;
}

void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

int runLoopWith(StartedProgram& p, const std::function<void()>& action,
                long long limitMs = kr::test::kHangGuardMs) {
  QTimer::singleShot(0, qApp, action);
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
  limit.start(limitMs);
  return p.program->exec();
}

QString currentNowSheet() {
  auto& store = NowAndLaterBoardManager::sharedManager().nowStoreDesc();
  return RtfdPackage::read(*store.index().selectedID()).text.plainText();
}

void typeIntoNowPad(StartedProgram& p, const QString& text) {
  UserDefaults::standard().setValue(QStringLiteral("nowPadHidden"), false);
  settle();
  NowAndLaterBoardTextView* view = controller(p).nowPadController()->textView();
  QTextCursor end = view->textCursor();
  end.movePosition(QTextCursor::End);
  view->setTextCursor(end);
  QTest::keyClicks(view, text);
}

} // namespace

TEST(PadsProgram, TheSelectorsShowOnePadAtATimeAndTheWindowFollows) {
  StartedProgram p(allPadsHidden());
  settle();
  MainWindowController& c = controller(p);
  QWidget* icons = c.padSection().padSelectorOnMainWall();
  ASSERT_TRUE(icons->isVisible());
  EXPECT_EQ(icons->size(), QSize(6 * 18 + 5 * 2, 18));
  EXPECT_EQ(icons->pos(), QPoint(440 - 8 - icons->width(), 8));
  const int narrow = window(p).width();
  EXPECT_FALSE(c.isPadSectionVisible());

  // The Later Pad icon shows the later pad beside the column.
  QTest::mouseClick(buttonIn(icons, QStringLiteral("Later Pad")), Qt::LeftButton);
  settle();
  EXPECT_FALSE(hidden("laterPadHidden"));
  EXPECT_TRUE(c.isPadSectionVisible());
  EXPECT_FALSE(icons->isVisible());
  HideableFragmentWall* later = c.padSection().laterPadFragmentWall();
  EXPECT_TRUE(later->isVisible());
  EXPECT_GE(later->width(), 400);
  EXPECT_EQ(later->height(), c.leftFragmentWall()->height());
  EXPECT_GE(window(p).width(), narrow + 400);

  // Its button row lies over the pad's content and takes the click: the log
  // book takes the later pad's place.
  QWidget* row = later->findChild<QWidget*>(QStringLiteral("embeddedWall"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->pos(), QPoint(2, 4));
  QAbstractButton* logBook = buttonIn(row, QStringLiteral("Log Book"));
  EXPECT_EQ(logBook->toolTip(), QStringLiteral("Log Book"));
  EXPECT_EQ(buttonIn(row, QStringLiteral("Later Pad"))->text(), QStringLiteral("Later Pad"));
  const QPoint inWall = logBook->mapTo(later, logBook->rect().center());
  EXPECT_EQ(later->childAt(inWall), logBook);
  QTest::mouseClick(logBook, Qt::LeftButton);
  settle();
  EXPECT_TRUE(hidden("laterPadHidden"));
  EXPECT_FALSE(hidden("logBookPadHidden"));
  EXPECT_FALSE(later->isVisible());

  // The shown pad's own button hides it: the column alone again.
  QWidget* logRow =
      c.padSection().logBookPadFragmentWall()->findChild<QWidget*>(QStringLiteral("embeddedWall"));
  QTest::mouseClick(buttonIn(logRow, QStringLiteral("Log Book")), Qt::LeftButton);
  settle();
  EXPECT_FALSE(c.isPadSectionVisible());
  EXPECT_TRUE(icons->isVisible());
  EXPECT_EQ(window(p).width(), narrow);

  // The statistics of the current week, from wherever.
  UserDefaults::standard().setValue(QStringLiteral("currentlyDisplayedStatistic"), 3);
  c.showPad(QStringLiteral("helpPadHidden"));
  c.showCurrentWeekStatisticsPad();
  EXPECT_TRUE(hidden("helpPadHidden"));
  EXPECT_FALSE(hidden("statsPadHidden"));
  EXPECT_EQ(UserDefaults::standard().integer(QStringLiteral("currentlyDisplayedStatistic")), 0);
  // The rating page reaches the section through its services.
  EXPECT_TRUE(PageServices::shared().callIsPadSectionVisible());
  EXPECT_EQ(PageServices::shared().callPadStorageKeyPaths().size(), 6);
}

TEST(PadsProgram, AShownPadNearTheScreensRightEdgeMovesTheWindowLeft) {
  StartedProgram p(allPadsHidden());
  settle();
  const QRect visible = window(p).screen()->availableGeometry();
  window(p).move(visible.right() - window(p).frameGeometry().width() - 100, 50);
  settle();
  mainController(p).tryToPerform(QStringLiteral("toggleHelpPad"));
  settle();
  const QRect frame = window(p).frameGeometry();
  EXPECT_LE(frame.right(), visible.right());
  EXPECT_EQ(frame.right(), visible.right());
  EXPECT_EQ(UserDefaults::standard().doubleValue(QStringLiteral("topLeftX")), double(frame.x()));
}

TEST(PadsProgram, APadsHotKeyShowsItFromTheBackgroundAndTogglesItInFront) {
  StartedProgram p(allPadsHidden());
  settle();
  AppDelegate& app = p.program->shell().appDelegate();
  app.hide();
  ASSERT_TRUE(app.isHidden());
  mainController(p).tryToPerform(QStringLiteral("nowHotKey"));
  settle();
  EXPECT_FALSE(app.isHidden());
  EXPECT_FALSE(hidden("nowPadHidden"));
  // In the background again: the hot key shows, never hides.
  app.hide();
  mainController(p).tryToPerform(QStringLiteral("nowHotKey"));
  EXPECT_FALSE(hidden("nowPadHidden"));
  // In front it toggles.
  window(p).activateWindow();
  settle();
  ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
  mainController(p).tryToPerform(QStringLiteral("nowHotKey"));
  EXPECT_TRUE(hidden("nowPadHidden"));
  mainController(p).tryToPerform(QStringLiteral("scratchPadHotKey"));
  EXPECT_FALSE(hidden("scratchPadHidden"));
  mainController(p).tryToPerform(QStringLiteral("laterHotKey"));
  EXPECT_TRUE(hidden("scratchPadHidden"));
  EXPECT_FALSE(hidden("laterPadHidden"));
  for (const char* action : {"toggleLogBook", "toggleStatisticsWindow", "toggleHelpPad"}) {
    mainController(p).tryToPerform(QLatin1String(action));
    EXPECT_EQ(controller(p).isPadSectionVisible(), true) << action;
  }
  mainController(p).tryToPerform(QStringLiteral("toggleHelpPad"));
  EXPECT_FALSE(controller(p).isPadSectionVisible());
  mainController(p).tryToPerform(QStringLiteral("showHelpPad"));
  EXPECT_FALSE(hidden("helpPadHidden"));
}

TEST(PadsProgram, APadsHotKeyPutsTheCaretWhereItWasInTheSheetOrAtItsEnd) {
  StartedProgram p(allPadsHidden());
  window(p).show();
  window(p).activateWindow();
  settle();
  ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
  PadViewController* later = controller(p).laterPadController();
  NowAndLaterBoardTextView* view = later->textView();
  const auto hotKey = [&] {
    mainController(p).tryToPerform(QStringLiteral("laterHotKey"));
    settle();
  };
  hotKey();
  ASSERT_FALSE(hidden("laterPadHidden"));
  const int end = view->document()->characterCount() - 1;
  ASSERT_GT(end, 2);
  EXPECT_EQ(view->textCursor().position(), end) << "after the title, not before it";
  EXPECT_TRUE(view->hasFocus());
  QTextCursor moved = view->textCursor();
  moved.setPosition(2);
  view->setTextCursor(moved);
  hotKey(); // hides
  hotKey(); // shows again
  EXPECT_EQ(view->textCursor().position(), 2);
  // Back from another sheet, the caret is where it was.
  ASSERT_TRUE(later->newSheet());
  ASSERT_TRUE(later->previousSheet());
  settle();
  hotKey();
  hotKey();
  EXPECT_EQ(view->textCursor().position(), 2);
}

TEST(PadsProgram, ThePadsMenuSendsThePadActions) {
  StartedProgram p(allPadsHidden());
  settle();
  QMenu* main = window(p).findChild<QToolButton*>(QStringLiteral("mainMenuButton"))->menu();
  ASSERT_NE(main, nullptr);
  QMenu* pads = nullptr;
  for (QAction* top : main->actions()) {
    if (top->text() == QLatin1String("Pads"))
      pads = top->menu();
  }
  ASSERT_NE(pads, nullptr);
  QStringList titles;
  for (QAction* item : pads->actions()) {
    if (!item->isSeparator())
      titles.append(item->text());
  }
  EXPECT_EQ(titles, (QStringList{"Now Pad", "Later Pad", "Scratch Pad", "Read Objective Aloud",
                                 "Insert Breadcrumbs Template", "Insert Priming Template",
                                 "Log Book", "Statistics", "Help"}));
  for (QAction* item : pads->actions()) {
    if (item->text() == QLatin1String("Insert Breadcrumbs Template"))
      item->trigger();
  }
  EXPECT_FALSE(hidden("scratchPadHidden"));
  NowAndLaterBoardTextView* scratch = controller(p).scratchPadController()->textView();
  EXPECT_TRUE(scratch->toPlainText().startsWith(QStringLiteral("Breadcrumbs")));
  EXPECT_TRUE(scratch->textCursor().selectedText().startsWith(QChar(u'\u2039')));
}

TEST(PadsProgram, ThePadsAreSavedWhenTheProgramQuits) {
  StartedProgram p(allPadsHidden());
  settle();
  typeIntoNowPad(p, QStringLiteral(" quit-text"));
  EXPECT_EQ(runLoopWith(p, [&] { mainController(p).tryToPerform(QStringLiteral("terminate")); }),
            0);
  EXPECT_TRUE(currentNowSheet().contains(QStringLiteral("quit-text")));
  // The sheet's file carries the stops the pad shows, so a list stands in
  // the same place wherever the file is opened.
  auto& store = NowAndLaterBoardManager::sharedManager().nowStoreDesc();
  EXPECT_EQ(RtfdPackage::read(*store.index().selectedID()).text.tabInterval(), 28.0);
}

TEST(PadsProgram, ThePadsAreSavedOnASignalAndAtLogout) {
  StartedProgram p(allPadsHidden());
  settle();
  typeIntoNowPad(p, QStringLiteral(" logout-text"));
  p.program->shell().saveForSessionEnd();
  EXPECT_TRUE(currentNowSheet().contains(QStringLiteral("logout-text")));
  typeIntoNowPad(p, QStringLiteral(" signal-text"));
  EXPECT_EQ(runLoopWith(p, [] { std::raise(SIGTERM); }), 0);
  EXPECT_TRUE(currentNowSheet().contains(QStringLiteral("signal-text")));
}

TEST(PadsProgram, AQuitWhosePadsCannotBeSavedAsksAndASignalOnlyLogs) {
  StartedProgram p(allPadsHidden());
  settle();
  auto& store = NowAndLaterBoardManager::sharedManager().nowStoreDesc();
  const QString folder = store.folderPath();
  const QString aside = folder + QStringLiteral(" aside");
  ASSERT_TRUE(QDir().rename(folder, aside));
  {
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  typeIntoNowPad(p, QStringLiteral(" unsaved"));
  test::ExpectWarnings expected({QStringLiteral("could not write")});
  test::ConsoleCapture console;
  {
    AlertAnswerer cancel(QStringLiteral("Cancel"));
    EXPECT_EQ(runLoopWith(
                  p, [&] { mainController(p).tryToPerform(QStringLiteral("terminate")); }, 500),
              99);
    ASSERT_EQ(cancel.seen.size(), 1);
    EXPECT_TRUE(cancel.seen[0].startsWith(MainController::kPadsNotSavedMessage));
  }
  {
    AlertAnswerer none(QStringLiteral("Quit Anyway"));
    EXPECT_EQ(runLoopWith(p, [] { std::raise(SIGTERM); }), 0);
    EXPECT_TRUE(none.seen.isEmpty());
  }
  EXPECT_TRUE(console.contains(QStringLiteral("A pad could not be saved before quitting")));
  ASSERT_TRUE(QFile::remove(folder));
  ASSERT_TRUE(QDir().rename(aside, folder));
}

TEST(PadsProgram, EachPadShowsItsOwnColourInABlackFrameAndFollowsItsKeyLive) {
  StartedProgram p(allPadsHidden());
  UserDefaults& d = UserDefaults::standard();
  d.setValue(QStringLiteral("scratchPadHidden"), false);
  settle();
  const auto background = [&](PadViewController* pad) {
    return qobject_cast<BorderedBackgroundView*>(pad->textView()->parentWidget());
  };
  BorderedBackgroundView* now = background(controller(p).nowPadController());
  BorderedBackgroundView* later = background(controller(p).laterPadController());
  BorderedBackgroundView* scratch = background(controller(p).scratchPadController());
  ASSERT_TRUE(now && later && scratch);
  EXPECT_EQ(now->backgroundColor(), QColor(QStringLiteral("#ffffcc")));
  EXPECT_EQ(later->backgroundColor(), QColor(QStringLiteral("#e4ffdc")));
  EXPECT_EQ(scratch->backgroundColor(), QColor(QStringLiteral("#eddcff")));

  QnLog::setOn(true);
  test::ConsoleCapture console;
  d.setValue(QStringLiteral("scratchPadBackgroundColor"), QStringLiteral("#336699"));
  QnLog::setOn(false);
  EXPECT_TRUE(console.contains(QStringLiteral(
      "BorderBackgroundView observeValueForKeyPath: scratchPadBackgroundColor ofObject: ")));
  EXPECT_EQ(scratch->backgroundColor(), QColor(QStringLiteral("#336699")));
  EXPECT_EQ(now->backgroundColor(), QColor(QStringLiteral("#ffffcc")));
  EXPECT_EQ(later->backgroundColor(), QColor(QStringLiteral("#e4ffdc")));
  // Drawn: the colour inside a one-point black frame, under the clear editor.
  settle();
  const QImage image = scratch->grab().toImage();
  const int w = image.width(), h = image.height();
  ASSERT_GT(w, 300);
  for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1),
                              QPoint(0, h / 2), QPoint(w / 2, 0)})
    EXPECT_EQ(image.pixelColor(corner), QColor(Qt::black)) << corner.x() << "," << corner.y();
  for (const QPoint inside : {QPoint(1, h / 2), QPoint(w / 2, h - 2), QPoint(w - 2, h - 2)})
    EXPECT_EQ(image.pixelColor(inside), QColor(QStringLiteral("#336699")))
        << inside.x() << "," << inside.y();

  // A value that is no colour reads as the registered one.
  d.setValue(QStringLiteral("scratchPadBackgroundColor"), QStringLiteral("#33669"));
  EXPECT_EQ(scratch->backgroundColor(), QColor(QStringLiteral("#eddcff")));
}

// The log book, shown, takes the keyboard at a click, and End shows the
// oldest of many logged slices at once.
TEST(PadsProgram, TheLogBookTakesTheKeyboardAndEndShowsTheOldestSlice) {
  const QString logs = SupportPaths::supportFolder() + QStringLiteral("/System Logs");
  ASSERT_TRUE(QDir().mkpath(logs));
  constexpr int kSlices = 400;
  RichText log;
  for (int i = 0; i < kSlices; ++i) {
    const QString start = QDateTime(QDate(2001, 1, 1), QTime(9, 0))
                              .addSecs(qint64(i) * 3600)
                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    log.append(QStringLiteral("#TimeSlice\nOLD-%1\n#objective\nobjective %1\n#duration\n1500\n"
                              "#actualDuration\n1500\n#startDate\n%2\n#endDate\n%2\n"
                              "#completed\nYES\n#focusRating\ngood\n#tags\nt\n")
                   .arg(i)
                   .arg(start));
  }
  const QString day = logs + "/System Log Day 2001-01-01 (abc).rtfd";
  ASSERT_TRUE(RtfdPackage::write(day, log));
  // The folder stays: the next test's program watches it.
  const auto removeLog = qScopeGuard([&] { QDir(day).removeRecursively(); });

  StartedProgram p(allPadsHidden());
  LogBookTableViewController* book = controller(p).logBookTableViewController();
  // The log is read a second after start-up.
  p.clock.advance(1.5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return book->numberOfRows() >= kSlices; }, test::kHangGuardMs));
  controller(p).showPad(QStringLiteral("logBookPadHidden"));
  settle();
  LogBookTableView* table = book->tableView();
  ASSERT_TRUE(table->isVisible());
  const QRect first = table->visualRect(table->model()->index(0, 0));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, first.center());
  EXPECT_TRUE(table->hasFocus());
  EXPECT_EQ(table->currentIndex().row(), 0);

  QTest::keyClick(table, Qt::Key_End);
  const int height = table->viewport()->height();
  const QModelIndex bottom = table->indexAt(QPoint(20, height - 1));
  ASSERT_TRUE(bottom.isValid());
  EXPECT_EQ(book->dataSet()[std::size_t(bottom.row())]->uuid(), QStringLiteral("OLD-0"));
  EXPECT_EQ(table->visualRect(bottom).bottom(), height - 1);
}

namespace {

bool laidOutToTheEnd(const NowAndLaterBoardTextView& view) {
  return view.document()->lastBlock().layout()->lineCount() > 0;
}

using kr::test::PaintSpy;

// The hang guard of a step over a 50 MB sheet, which takes minutes in the
// sanitizers' build.
constexpr int kLongSheetGuardMs = 180000;

// The paragraphs of the text `view` shows that have been laid out.
int laidOutParagraphs(const NowAndLaterBoardTextView& view) {
  const auto* layout = qobject_cast<LongTextDocumentLayout*>(view.document()->documentLayout());
  return layout ? layout->measuredCount() : -1;
}

// Whether a paragraph from the start of the text to the caret's is laid
// out: an edit there leaves the paragraphs it touched to the next layout.
bool laidOutToTheCaret(const NowAndLaterBoardTextView& view) {
  const auto* layout = qobject_cast<LongTextDocumentLayout*>(view.document()->documentLayout());
  for (int paragraph = 0; layout && paragraph <= view.textCursor().blockNumber(); ++paragraph) {
    if (layout->isMeasured(paragraph))
      return true;
  }
  return false;
}

// While alive, counts the chunks of paragraphs that the window's thread
// encodes for a sheet's file.
class EncodedOnTheWindow {
public:
  EncodedOnTheWindow() {
    chunks_ = 0;
    RtfChunkCache::setEncodeHookForTesting(&encoding);
  }
  ~EncodedOnTheWindow() { RtfChunkCache::setEncodeHookForTesting(nullptr); }
  EncodedOnTheWindow(const EncodedOnTheWindow&) = delete;
  EncodedOnTheWindow& operator=(const EncodedOnTheWindow&) = delete;
  int chunks() const { return chunks_; }

private:
  static void encoding() {
    if (QThread::currentThread() == qApp->thread())
      ++chunks_;
  }
  static inline std::atomic<int> chunks_{0};
};

// While alive, the guarded reader's read of the file at `path` is held for
// good as it begins (see test::Hold), unless the window's thread reads it.
struct HeldRead : test::HoldAtSeam<const QByteArray&> {
  explicit HeldRead(const QString& path)
      : HoldAtSeam(
            &FileOperations::setReadHookForTesting,
            [file = QFile::encodeName(path)](const QByteArray& read) { return read == file; }) {}
};

// While alive, a sheet written is held for good before it takes its place,
// unless the window's thread writes it.
struct HeldWrite : test::HoldAtSeam<const char*> {
  HeldWrite()
      : HoldAtSeam(&RtfdPackage::setSwapHookForTesting,
                   [](const char* step) { return QByteArray(step) == "Swap"; }) {}
};

// The thread that deletes `document`, once it is deleted.
std::shared_ptr<std::atomic<QThread*>> deletingThreadOf(QTextDocument* document) {
  auto thread = std::make_shared<std::atomic<QThread*>>(nullptr);
  // Called on the thread that deletes it.
  QObject::connect(document, &QObject::destroyed,
                   [thread] { thread->store(QThread::currentThread()); });
  return thread;
}

} // namespace

QString fiftyMegabyteSheet() { return test::writeLongNowSheet(50); }

// The Now pad on the sheet at `path` (a pad keeps its sheet from one program
// to the next in a process), once it is read and shown.
NowAndLaterBoardTextView* turnToSheet(StartedProgram& p, const QString& path) {
  PadViewController* pad = controller(p).nowPadController();
  BackingStoreDescriptor& store = NowAndLaterBoardManager::sharedManager().nowStoreDesc();
  if (store.index().selectedID() != path) {
    store.index().refreshIndexFromDisk();
    store.pointToFileWithID(path);
    pad->updateTextView();
  }
  // A long sheet is read and built in the background first.
  QElapsedTimer waited;
  waited.start();
  while (pad->isLoadingSheet() && waited.elapsed() < kLongSheetGuardMs)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_FALSE(pad->isLoadingSheet());
  settle();
  return pad->textView();
}

// The same, and `untilEncoded`: until its encoding in steps is over.
NowAndLaterBoardTextView* showSheet(StartedProgram& p, const QString& path,
                                    bool untilEncoded = true) {
  QElapsedTimer waited;
  waited.start();
  // Shown, it is encoded for its file in steps between the events, as while
  // a user reads it before editing.
  NowAndLaterBoardTextView* view = turnToSheet(p, path);
  while (untilEncoded && view->isEncodingInSteps() && waited.elapsed() < kLongSheetGuardMs)
    QCoreApplication::processEvents();
  EXPECT_NE(view->isEncodingInSteps(), untilEncoded);
  return view;
}

QVariantMap nowPadShown() {
  QVariantMap settings = allPadsHidden();
  settings[QStringLiteral("nowPadHidden")] = false;
  return settings;
}

TEST(PadsProgram, AFiftyMegabyteSheetQuitsAtOnceWhileItIsLaidOut) {
  QString big;
  {
    StartedProgram p(nowPadShown());
    // Made after the start, the sheet is turned to, not shown from the start.
    big = fiftyMegabyteSheet();
    NowAndLaterBoardTextView* view = showSheet(p, big);
    ASSERT_TRUE(view->isVisible());
    ASSERT_GT(view->document()->characterCount(), 40 << 20)
        << "the sheet shown: " << qPrintable(view->sheetNotice());
    // Unedited, and no earlier program's failed save left for it to retry:
    // the quit has nothing to write.
    EXPECT_FALSE(view->delegate()->hasUnsavedChanges());
    bool asked = false;
    bool laidOutAtQuit = true;
    const int result = runLoopWith(
        p,
        [&] {
          asked = true;
          laidOutAtQuit = laidOutToTheEnd(*view);
          mainController(p).tryToPerform(QStringLiteral("terminate"));
        },
        kLongSheetGuardMs);
    ASSERT_TRUE(asked);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(laidOutAtQuit);
    // The quit waited for no layout of the rest of the text.
    EXPECT_FALSE(laidOutToTheEnd(*view));
  }
  ASSERT_TRUE(QDir(big).removeRecursively());
}

TEST(PadsProgram, AFiftyMegabyteSheetServesEventsAndQuitsAtOnceWhileItIsRead) {
  const QString big = fiftyMegabyteSheet();
  {
    // The sheet's file does not come: the read waits for good.
    HeldRead read(big + QStringLiteral("/TXT.rtf"));
    StartedProgram p(nowPadShown());
    settle();
    PadViewController* pad = controller(p).nowPadController();
    BackingStoreDescriptor& store = NowAndLaterBoardManager::sharedManager().nowStoreDesc();
    store.index().refreshIndexFromDisk();
    store.pointToFileWithID(big);
    pad->updateTextView();
    ASSERT_TRUE(pad->isLoadingSheet());
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.hold->reached(); }, test::kHangGuardMs));
    EXPECT_EQ(read.hold->reachedByArmer(), 0) << "the sheet was read on the window's thread";
    // The window's events go on while the sheet is read, and the quit ends.
    bool loadingAtQuit = false;
    int served = 0;
    std::function<void()> serve = [&] {
      QTimer::singleShot(0, qApp, [&] {
        if (++served < 10) {
          serve();
          return;
        }
        loadingAtQuit = pad->isLoadingSheet();
        mainController(p).tryToPerform(QStringLiteral("terminate"));
      });
    };
    QElapsedTimer quitting;
    quitting.start();
    const int result = runLoopWith(p, serve);
    EXPECT_LT(quitting.elapsed(), test::kHangGuardMs);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(served, 10);
    EXPECT_TRUE(loadingAtQuit);
    EXPECT_TRUE(read.hold->holding()) << "the quit waited for the sheet's read";
  }
  ASSERT_TRUE(QDir(big).removeRecursively());
}

// Keys for `view`, queued as the window system queues them: Backspace for
// "\b", Return for "\n".
void queueKeys(QWidget* view, const QString& keys) {
  for (const QChar c : keys) {
    const int key = c == u'\b'   ? int(Qt::Key_Backspace)
                    : c == u'\n' ? int(Qt::Key_Return)
                                 : int(c.toUpper().unicode());
    const QString text = c == u'\b' || c == u'\n' ? QString() : QString(c);
    QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
  }
}

TEST(PadsProgram, KeysQueuedInAFiftyMegabyteSheetAreWrittenByAQuitThatWaitsForNone) {
  const QString big = fiftyMegabyteSheet();
  // A signal quits at once; the Quit action waits for the write itself (a
  // sheet that cannot be written is offered to the user), never for the
  // keys' layout.
  const QString bySignal = QStringLiteral("signal ab\bc\nd one two three");
  const QString byAction = QStringLiteral("menu xy\b\bz\n");
  for (const QString& keys : {bySignal, byAction}) {
    StartedProgram p(nowPadShown());
    NowAndLaterBoardTextView* view = showSheet(p, big);
    ASSERT_GT(view->document()->characterCount(), 40 << 20);
    const int result = runLoopWith(
        p,
        [&] {
          queueKeys(view, keys);
          if (keys == bySignal)
            std::raise(SIGTERM);
          else
            QMetaObject::invokeMethod(
                qApp, [&] { mainController(p).tryToPerform(QStringLiteral("terminate")); },
                Qt::QueuedConnection);
        },
        kLongSheetGuardMs);
    EXPECT_EQ(result, 0);
    // The keys went into the text, and the quit left them to no layout.
    EXPECT_FALSE(laidOutToTheCaret(*view)) << qPrintable(keys);
  }
  const QString saved = RtfdPackage::read(big).text.plainText().left(80);
  EXPECT_TRUE(
      saved.startsWith(QStringLiteral("menu z\nsignal ac\nd one two three0: a line of notes")))
      << qPrintable(saved);
  ASSERT_TRUE(QDir(big).removeRecursively());
}

// Each key lays out the paragraphs it touched, wherever it is typed (how
// long the repaint takes, bench_pad_big_sheet measures).
TEST(PadsProgram, AFiftyMegabyteSheetRepaintsEachKeyPressLayingOutOnlyWhatIsShown) {
  const QString big = fiftyMegabyteSheet();
  {
    StartedProgram p(nowPadShown());
    NowAndLaterBoardTextView* view = showSheet(p, big);
    ASSERT_TRUE(view->isVisible());
    PaintSpy spy;
    view->viewport()->installEventFilter(&spy);
    // Each key waits in the queue for the step of the layout under way.
    for (int key = 0; key < 10; ++key) {
      spy.painted = false;
      QCoreApplication::postEvent(
          view, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
      EXPECT_TRUE(QTest::qWaitFor([&] { return spy.painted; }, test::kHangGuardMs))
          << "key " << key;
    }
    EXPECT_TRUE(view->document()->firstBlock().text().startsWith(QString(10, u'x')));
    // Only what was shown has been laid out.
    EXPECT_LT(laidOutParagraphs(*view), 1000);
  }
  ASSERT_TRUE(QDir(big).removeRecursively());
}

TEST(PadsProgram, AFiftyMegabyteSheetShownAtStartReachesItsEndAtOnceAndQuitsAtOnce) {
  // Written before the start: the pad shows it from the start.
  const QString big = fiftyMegabyteSheet();
  {
    StartedProgram p(nowPadShown());
    NowAndLaterBoardTextView* view = showSheet(p, big);
    ASSERT_TRUE(view->isVisible());
    QTextDocument* text = view->document();
    ASSERT_GT(text->characterCount(), 40 << 20);
    const int end = text->characterCount() - 1;
    // The scroll range covers the whole text.
    QScrollBar* bar = view->verticalScrollBar();
    const auto coversTheText = [&] {
      const double height = text->documentLayout()->documentSize().height();
      EXPECT_GT(height, 500000);
      EXPECT_NEAR(bar->maximum() + view->viewport()->height(), height, 2);
    };
    coversTheText();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    settle();
    // Reached without laying out the text above the end.
    EXPECT_LT(laidOutParagraphs(*view), 1000);
    EXPECT_EQ(view->textCursor().position(), end);
    // The last line is on screen, at the bottom, and a click there hits it.
    const QRect caret = view->cursorRect();
    EXPECT_TRUE(view->viewport()->rect().contains(caret))
        << caret.y() << " in " << view->viewport()->height();
    EXPECT_GT(caret.bottom(), view->viewport()->height() - 3 * caret.height());
    EXPECT_EQ(view->cursorForPosition(caret.center()).position(), end);
    coversTheText();
    // Scrolled to the end but for the margin below the text.
    EXPECT_LE(bar->maximum() - bar->value(), 10);
    // End goes to the end of the caret's line, in the first paragraph.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_LE(bar->value(), 5);
    EXPECT_GT(view->textCursor().position(), 20);
    EXPECT_LT(view->textCursor().position(), text->firstBlock().length());

    // A key, then a signal: the sheet is written, the key left to no
    // layout.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    const int result = runLoopWith(
        p,
        [&] {
          // The signal comes while the key waits to be laid out.
          queueKeys(view, QStringLiteral("k"));
          QMetaObject::invokeMethod(
              qApp, [] { std::raise(SIGTERM); }, Qt::QueuedConnection);
        },
        kLongSheetGuardMs);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(laidOutToTheCaret(*view));
  }
  const QString saved = RtfdPackage::read(big).text.plainText().left(80);
  EXPECT_TRUE(saved.startsWith(QStringLiteral("k0: a line of notes"))) << qPrintable(saved);
  ASSERT_TRUE(QDir(big).removeRecursively());
}

namespace {

// Typed at the start of the sheet shown, as a user types.
void typeAtStart(NowAndLaterBoardTextView* view, const QString& text) {
  view->setFocus();
  view->setTextCursor(QTextCursor(view->document()));
  QTest::keyClicks(view, text);
  // A long text takes the keys in one batch, after the events queued.
  settle();
}

QString savedStart(const QString& path) {
  return RtfdPackage::read(path).text.plainText().left(60);
}

// Files written from here on stop at `bytes` (a full disk, which the
// program's root user cannot be given with a read-only folder).
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, old_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

// The bytes a pad writes for `document`, as the whole-text writer writes them.
QByteArray writtenAsAPad(const QTextDocument& document) {
  RichText whole = RichTextDocument::fromDocument(document);
  whole.setTabInterval(28); // the stops a pad writes
  return RtfWriter::write(whole);
}

// The sheet at `sheet` holds the text of `expected`, then goes. A sheet
// written while it was encoded names every font and colour its document held,
// used or not, in its tables: read and written again, it is the same.
void expectSavedAndRemove(const QString& sheet, const QByteArray& expected) {
  QFile written(sheet + QStringLiteral("/TXT.rtf"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(RtfWriter::write(RtfReader::read(written.readAll()).text) == expected);
  ASSERT_TRUE(QDir(sheet).removeRecursively());
}

// Ends the program by a signal from inside its loop. With a long sheet whose
// steps had not yet encoded it all, what is left is encoded, shared among
// helper threads, while what was encoded is written.
void quitBySignal(StartedProgram& p) {
  EXPECT_EQ(runLoopWith(
                p, [] { std::raise(SIGTERM); }, kLongSheetGuardMs),
            0);
}

void fireAutosave(StartedProgram& p) {
  p.clock.advance(FastTypeTextViewDelegate::kAutosaveDelay +
                  FastTypeTextViewDelegate::kAutosaveTolerance + 1);
}

} // namespace

// (How long each quit takes, bench/budgets measures.)
TEST(PadsProgram, AnEditedFiftyMegabyteSheetIsSavedByEveryQuit) {
  const QString big = fiftyMegabyteSheet();
  for (const bool bySignal : {true, false}) {
    StartedProgram p(nowPadShown());
    NowAndLaterBoardTextView* view = showSheet(p, big);
    ASSERT_GT(view->document()->characterCount(), 40 << 20);
    typeAtStart(view, bySignal ? QStringLiteral("signal ") : QStringLiteral("menu "));
    // Until the program is through with its event loop and its saves.
    const int result = runLoopWith(
        p,
        [&] {
          if (bySignal)
            std::raise(SIGTERM);
          else
            mainController(p).tryToPerform(QStringLiteral("terminate"));
        },
        kLongSheetGuardMs);
    EXPECT_EQ(result, 0) << (bySignal ? "by a signal" : "by the menu");
  }
  EXPECT_TRUE(savedStart(big).startsWith(QStringLiteral("menu signal 0: a line of notes")))
      << qPrintable(savedStart(big));
  ASSERT_TRUE(QDir(big).removeRecursively());
}

TEST(PadsProgram, AFiftyMegabyteSheetIsAutosavedAwayFromTheWindowAndEndsWithTheLatestText) {
  const QString big = fiftyMegabyteSheet();
  {
    StartedProgram p(nowPadShown());
    NowAndLaterBoardTextView* view = showSheet(p, big);
    typeAtStart(view, QStringLiteral("first "));
    FastTypeTextViewDelegate* delegate = view->delegate();
    ASSERT_TRUE(delegate->isWritePending());
    {
      // The disk does not take the sheet: its write waits for good.
      HeldWrite write;
      EncodedOnTheWindow encoded;
      QElapsedTimer saving;
      saving.start();
      fireAutosave(p);
      EXPECT_LT(saving.elapsed(), test::kHangGuardMs);
      EXPECT_FALSE(delegate->isWritePending());
      // The window encoded the paragraphs typed in, no more.
      EXPECT_LE(encoded.chunks(), 1) << "the autosave encoded the sheet on the window's thread";
      ASSERT_TRUE(QTest::qWaitFor([&] { return write.hold->reached(); }, test::kHangGuardMs));
      EXPECT_EQ(write.hold->reachedByArmer(), 0) << "the sheet was written on the window's thread";
      // Keys go on into the text while it is written.
      QTest::keyClicks(view, QStringLiteral("second "));
      settle();
      EXPECT_TRUE(delegate->hasUnsavedChanges());
      EXPECT_TRUE(write.hold->holding()) << "the window waited for the autosave's write";
    }
    // The autosave wrote the text as it stood; the keys after it wait for
    // the next save, which comes with them.
    PadSheetWriter::shared().drain();
    EXPECT_TRUE(savedStart(big).startsWith(QStringLiteral("first 0: a line")))
        << qPrintable(savedStart(big));
    EXPECT_TRUE(delegate->isWritePending());
    // A second autosave under way when the program quits: the text as it
    // stands at the quit is what stays.
    fireAutosave(p);
    QTest::keyClicks(view, QStringLiteral("third "));
    quitBySignal(p);
  }
  EXPECT_TRUE(savedStart(big).startsWith(QStringLiteral("first second third 0: a line")))
      << qPrintable(savedStart(big));
  ASSERT_TRUE(QDir(big).removeRecursively());
}

TEST(PadsProgram, AFiftyMegabyteSheetEditedAsItAppearsIsSavedWholeWithoutHoldingTheWindow) {
  const QString big = fiftyMegabyteSheet();
  QByteArray expected;
  {
    StartedProgram p(nowPadShown());
    // Edited as soon as it is shown, long before its encoding in steps is
    // over.
    NowAndLaterBoardTextView* view = showSheet(p, big, false);
    typeAtStart(view, QStringLiteral("early "));
    ASSERT_TRUE(view->isEncodingInSteps());
    FastTypeTextViewDelegate* delegate = view->delegate();
    // The autosave leaves the encoding to the steps and waits for them.
    {
      EncodedOnTheWindow encoded;
      fireAutosave(p);
      EXPECT_EQ(encoded.chunks(), 0) << "the autosave encoded the sheet on the window's thread";
    }
    EXPECT_TRUE(delegate->isWritePending());
    EXPECT_TRUE(view->isEncodingInSteps());
    QTest::keyClicks(view, QStringLiteral("more "));
    settle();
    expected = writtenAsAPad(*view->document());
    // The program quits before the steps are over: what is left is encoded
    // by helper threads while what was encoded is written.
    ASSERT_TRUE(view->isEncodingInSteps());
    quitBySignal(p);
  }
  expectSavedAndRemove(big, expected);
}

TEST(PadsProgram, AFailedAutosaveOfAFiftyMegabyteSheetKeepsTheOldFileAndTellsTheUser) {
  const QString big = fiftyMegabyteSheet();
  const QString textFile = big + QStringLiteral("/TXT.rtf");
  QFile file(textFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  {
    StartedProgram p(nowPadShown());
    NowAndLaterBoardTextView* view = showSheet(p, big);
    typeAtStart(view, QStringLiteral("kept "));
    FastTypeTextViewDelegate* delegate = view->delegate();
    {
      test::ExpectWarnings expected({QStringLiteral("could not write")});
      AlertAnswerer ok(QStringLiteral("OK"));
      const FileSizeLimit full(1 << 20);
      fireAutosave(p);
      PadSheetWriter::shared().drain();
      settle();
      ASSERT_EQ(ok.seen.size(), 1);
      EXPECT_TRUE(ok.seen[0].startsWith(QStringLiteral("The sheet could not be saved")));
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == before);
    file.close();
    EXPECT_TRUE(delegate->hasUnsavedChanges());
    EXPECT_EQ(view->document()->firstBlock().text().left(5), QStringLiteral("kept "));
    // The next way out writes it.
    quitBySignal(p);
  }
  EXPECT_TRUE(savedStart(big).startsWith(QStringLiteral("kept 0: a line")));
  ASSERT_TRUE(QDir(big).removeRecursively());
}

TEST(PadsProgram, APageTurnFromAnUneditedFiftyMegabyteSheetDeletesItAwayFromTheWindow) {
  const QString big = fiftyMegabyteSheet();
  {
    StartedProgram p(nowPadShown());
    NowAndLaterBoardTextView* view = showSheet(p, big, false);
    const QPointer<QTextDocument> shown = view->document();
    const auto deletedOn = deletingThreadOf(shown);
    ASSERT_TRUE(controller(p).nowPadController()->newSheet());
    // Nothing to write; the document goes all the same.
    EXPECT_FALSE(PadSheetWriter::shared().isInFlight(big));
    PadSheetWriter::shared().drain();
    EXPECT_TRUE(shown.isNull());
    EXPECT_NE(deletedOn->load(), nullptr);
    EXPECT_NE(deletedOn->load(), qApp->thread()) << "deleted on the window's thread";
  }
  ASSERT_TRUE(QDir(big).removeRecursively());
}

TEST(PadsProgram, APageTurnFromAnEditedFiftyMegabyteSheetWritesItAwayFromTheWindow) {
  const QString big = fiftyMegabyteSheet();
  QByteArray expected;
  {
    StartedProgram p(nowPadShown());
    // Turned away from as soon as it is shown and edited: most of its text
    // is still to be encoded for its file.
    NowAndLaterBoardTextView* view = showSheet(p, big, false);
    typeAtStart(view, QStringLiteral("turned "));
    ASSERT_TRUE(view->isEncodingInSteps());
    expected = writtenAsAPad(*view->document());
    PadViewController* pad = controller(p).nowPadController();
    const auto deletedOn = deletingThreadOf(view->document());
    // The document goes to the sheet writer with what is left to encode: the
    // window neither encodes nor deletes it.
    {
      EncodedOnTheWindow encoded;
      ASSERT_TRUE(pad->newSheet());
      EXPECT_EQ(encoded.chunks(), 0) << "the page turn encoded the sheet on the window's thread";
    }
    EXPECT_FALSE(pad->isLoadingSheet());
    EXPECT_LT(view->document()->characterCount(), 1000);
    // A quit at once, with nothing else to save, still has the sheet left
    // written before the program ends (which waits for no thread of its own).
    ASSERT_FALSE(view->delegate()->hasUnsavedChanges());
    ASSERT_TRUE(PadSheetWriter::shared().isInFlight(big));
    quitBySignal(p);
    EXPECT_FALSE(PadSheetWriter::shared().isInFlight(big));
    EXPECT_NE(deletedOn->load(), nullptr);
    EXPECT_NE(deletedOn->load(), qApp->thread()) << "deleted on the window's thread";
  }
  expectSavedAndRemove(big, expected);
}

// After every key in a sheet still laid out in steps (1.46 MB in 4,000
// paragraphs), the caret and what was typed are in view, and stay there once
// the layout has reached the end: with a link that the pad draws as one as
// soon as it shows, or a key typed at the sheet's start before the layout's
// last step.
TEST(PadsProgram, TheCaretIsInViewAfterEveryKeyInASheetLaidOutInSteps) {
  struct Case {
    const char* name;
    bool link;
    bool typedAtStart;
  };
  const Case cases[] = {{"a link on screen", true, false}, {"a key at the start", false, true}};
  const QString sheet =
      SupportPaths::supportFolder() + QStringLiteral("/Pads/Now Pad/Now Pads 000901.rtfd");
  for (const Case& c : cases) {
    RichText text;
    CharFormat link;
    link.link = QStringLiteral("https://korvaner.io/");
    text.append(QStringLiteral("korvaner.io"), c.link ? link : CharFormat());
    const QString words = QStringLiteral("notes about the work of the day, with words to read ");
    for (int i = 0; i < 4000; ++i)
      text.append((u' ' + QString::number(i) + QStringLiteral(": ") + words.repeated(7)).left(365) +
                  u'\n');
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sheet).path()));
    ASSERT_TRUE(RtfdPackage::write(sheet, text));
    StartedProgram p(nowPadShown());
    NowAndLaterBoardTextView* view = turnToSheet(p, sheet);
    QTextDocument* document = view->document();
    ASSERT_EQ(document->lastBlock().layout()->lineCount(), 0) << c.name << ": laid out at once";
    view->setFocus();
    const auto caretShown = [&] { return view->viewport()->rect().contains(view->cursorRect()); };
    if (c.typedAtStart)
      QTest::keyClick(view, Qt::Key_X);
    EXPECT_TRUE(caretShown()) << c.name;
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(caretShown()) << c.name << ": after Ctrl+End";
    QTest::keyClick(view, Qt::Key_Z);
    EXPECT_TRUE(caretShown()) << c.name << ": after a key at the end";
    EXPECT_TRUE(QTest::qWaitFor([&] { return document->lastBlock().layout()->lineCount() > 0; },
                                test::kHangGuardMs));
    settle();
    // The whole text fills the scroll range, at least a line a paragraph.
    const double height = document->documentLayout()->documentSize().height();
    EXPECT_GT(height, 4000 * QFontMetricsF(document->defaultFont()).height()) << c.name;
    EXPECT_NEAR(view->verticalScrollBar()->maximum() + view->viewport()->height(), height, 2)
        << c.name;
    EXPECT_TRUE(caretShown()) << c.name << ": once laid out";
    EXPECT_TRUE(document->lastBlock().text().endsWith(u'z')) << c.name;
  }
  ASSERT_TRUE(QDir(sheet).removeRecursively());
}

// A sheet of the Now pad holding just over `characters` characters of notes.
QString nowSheetOver(const QString& name, qsizetype characters) {
  const QString path = SupportPaths::supportFolder() + QStringLiteral("/Pads/Now Pad/") + name;
  QString text;
  for (int line = 0; text.size() <= characters; ++line)
    text += QStringLiteral("%1: a line of notes about the work of the day.\n").arg(line);
  EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()) && RtfdPackage::write(path, RichText(text)));
  return path;
}

// Keys typed while a sheet is read or just after it is shown go in whole
// (Tab and a first Backspace too, through a minimise) where the pad puts the
// caret in that sheet, whatever came first; the notice names what did not.
TEST(PadsProgram, KeysTypedAsALongSheetIsReadOrShownAllGoWhereItsCaretIs) {
  const qsizetype kLong = PadViewController::kLongSheetBytes;
  // A text this long leaves the editor to be written as the page turns.
  const qsizetype kTakenAway = NowAndLaterBoardTextView::kOwnLayoutFrom;
  struct Case {
    const char* name;
    qsizetype characters;
    bool visited, minimise, pasteUndoDelete;
    QString keys; // sent to whatever has the keyboard: \t Tab, \b Backspace
    int deleted;  // before the caret
    QString inserted, notice;
  };
  const Case cases[] = {
      {"Tab", kLong, false, false, false, "ab\tcd ", 0, "ab\tcd ", {}},
      {"a minimise", kLong, false, true, false, "ab", 0, "ab", {}},
      {"Backspace first", kLong, false, false, false, "\bxy\b", 1, "x", {}},
      {"paste, undo", kLong, false, false, true, "a", 0, "a",
       "1 typed character, 1 paste and 1 editing command were not kept: the sheet was not shown "
       "yet."},
      {"visited, short", 110 << 10, true, false, false, "mid", 0, "mid", {}},
      {"visited, taken away", kTakenAway, true, false, false, "mid", 0, "mid", {}},
  };
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString sheet = nowSheetOver(QStringLiteral("Now Pads 000902.rtfd"), c.characters);
    const QString other = nowSheetOver(QStringLiteral("Now Pads 000903.rtfd"), 10);
    QString text = RtfdPackage::read(sheet).text.plainText();
    StartedProgram p(nowPadShown());
    // A program that quit before in this process left the pads quitting.
    PadViewController::setQuitting(false);
    window(p).show();
    window(p).activateWindow();
    PadViewController* pad = controller(p).nowPadController();
    NowAndLaterBoardTextView* view = turnToSheet(p, other);
    pad->focus();
    int caret = int(text.size());
    if (c.visited) {
      // Typed at 10, then the pad turns away (writing it) and back.
      ASSERT_TRUE(pad->previousSheet());
      turnToSheet(p, sheet);
      QTextCursor at(view->document());
      at.setPosition(caret = 10);
      view->setTextCursor(at);
      QTest::keyClicks(nullptr, QStringLiteral("("));
      text.insert(caret++, u'(');
      ASSERT_TRUE(pad->nextSheet());
    }
    ASSERT_TRUE(pad->previousSheet());
    ASSERT_EQ(pad->isLoadingSheet(), c.characters >= kLong);
    // Held for a long sheet not yet visited, typed once it is shown otherwise.
    if (c.visited)
      turnToSheet(p, sheet);
    ASSERT_EQ(QApplication::focusWidget(), view);
    QTest::keyClicks(nullptr, c.keys);
    for (const QKeyCombination key :
         {Qt::CTRL | Qt::Key_V, Qt::CTRL | Qt::Key_Z, QKeyCombination(Qt::Key_Delete)}) {
      if (c.pasteUndoDelete)
        QTest::keyClick(static_cast<QWidget*>(nullptr), key.key(), key.keyboardModifiers());
    }
    if (c.minimise)
      window(p).showMinimized();
    turnToSheet(p, sheet);
    window(p).showNormal();
    text.replace(caret - c.deleted, c.deleted, c.inserted);
    caret += int(c.inserted.size()) - c.deleted;
    EXPECT_EQ(view->textCursor().position(), caret);
    EXPECT_TRUE(view->viewport()->rect().contains(view->cursorRect()));
    EXPECT_EQ(view->toPlainText().mid(caret - 20, 40).toStdString(),
              text.mid(caret - 20, 40).toStdString());
    EXPECT_EQ(view->toPlainText().size(), text.size());
    EXPECT_EQ(pad->noticeLabel()->isVisible() ? pad->noticeLabel()->text() : QString(), c.notice);
    ASSERT_TRUE(QDir(sheet).removeRecursively() && QDir(other).removeRecursively());
  }
}

// Undo takes a word typed one key at a time back whole and leaves the caret
// and the view there, in a sheet whose keys are typed ahead as in a shorter one.
TEST(PadsProgram, UndoTakesATypedWordBackWholeInASheetTypedAhead) {
  for (const qsizetype characters :
       {qsizetype(1) << 20, qsizetype(1) + NowAndLaterBoardTextView::kTypeAheadFrom}) {
    SCOPED_TRACE(characters);
    const QString sheet = nowSheetOver(QStringLiteral("Now Pads 000904.rtfd"), characters);
    StartedProgram p(nowPadShown());
    NowAndLaterBoardTextView* view = turnToSheet(p, sheet);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    const int end = view->textCursor().position();
    for (int typed = 1; typed <= 7; ++typed) {
      // Each laid out before the next comes.
      queueKeys(view, QStringLiteral("ENDWORD").mid(typed - 1, 1));
      ASSERT_TRUE(
          QTest::qWaitFor([&] { return view->document()->characterCount() == end + 1 + typed; },
                          test::kHangGuardMs));
    }
    const int scrolled = view->verticalScrollBar()->value();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(view->document()->characterCount(), end + 1);
    EXPECT_TRUE(view->toPlainText().endsWith(QStringLiteral("notes about the work of the day.\n")));
    EXPECT_EQ(view->textCursor().position(), end);
    EXPECT_NEAR(view->verticalScrollBar()->value(), scrolled, view->viewport()->height());
    ASSERT_TRUE(QDir(sheet).removeRecursively());
  }
}
