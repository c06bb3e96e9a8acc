/*
 * Runs the application's launch, error and quit handling. initializeClass prepares transformers,
 * defaults and first-launch work before any instance exists. The constructor then builds the
 * task-manager bridge, the URL handler and the action sets. awakeFromNib makes the instance the
 * shared one and routes presented errors to it. The two launch callbacks run the context's hooks
 * in a fixed order, recording each step in the context, and end by starting the state machine.
 * Quitting goes through applicationShouldTerminate, which asks the current state, then saves the
 * pads, before endEventLoop calls the context's quit function.
 */
#include "shell/MainController.h"

#include "shell/AppDelegate.h"
#include "shell/RegisteredDefaults.h"
#include "shell/SandboxHelper.h"
#include "shell/ShellContext.h"
#include "shell/UrlHandler.h"

#include "engine/StateMachine.h"
#include "platform/BundleInfo.h"
#include "platform/FatalError.h"
#include "platform/QnLog.h"
#include "platform/services/AlertPresenterAPI.h"
#include "platform/services/TaskManagerBridge.h"
#include "platform/settings/UserDefaults.h"
#include "platform/settings/ValueTransformer.h"
#include "states/BaseState.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QMetaObject>

namespace kr {

namespace {
// Set by awakeFromNib and cleared only by the destructor of the instance it points to;
// sharedInstance asserts it is set.
MainController* sharedController = nullptr;
}

const QString MainController::kQuitMessage =
    QStringLiteral("Are you sure you want to quit Korvane-R?");
const QString MainController::kQuitInformativeText =
    QStringLiteral("Your timeslice will not be logged.");

// Fails the assertion when called before awakeFromNib or after the shared controller is destroyed;
// use hasSharedInstance to ask first.
MainController& MainController::sharedInstance() {
  KR_ASSERT(sharedController != nullptr, QStringLiteral("no main controller"));
  return *sharedController;
}

bool MainController::hasSharedInstance() { return sharedController != nullptr; }

void MainController::setSharedInstance(MainController* controller) {
  sharedController = controller;
}

// Runs once, before any controller exists, so the transformers and registered defaults are in
// place before any instance or state reads them.
void MainController::initializeClass(ShellContext& context) {
  qn_log(QStringLiteral("Korvane-R Launching"));
  qn_log(QStringLiteral("*******************"));
  context.record(QStringLiteral("MainController class: launch banner"));
  transformers::registerNamedTransformers();
  context.record(QStringLiteral("MainController class: value transformers"));
  prepareDefaults();
  context.record(QStringLiteral("MainController class: defaults"));
  UserDefaults& defaults = *context.defaults;
  // The flag is cleared and synchronized before the first-launch work, so a crash during it does
  // not repeat that work on the next launch.
  if (defaults.boolValue(QStringLiteral("firstLaunch"))) {
    defaults.setValue(QStringLiteral("firstLaunch"), false);
    defaults.synchronize();
    syncOldPreferences();
    // The login item is added when the isLoginItem hook is absent or reports false, so an existing
    // login item is not added twice.
    if (!(context.hooks.isLoginItem && context.hooks.isLoginItem()))
      ShellHooks::call(context.hooks.addLoginItem);
    context.record(QStringLiteral("MainController class: first launch"));
  }
}

void MainController::prepareDefaults() { RegisteredDefaults::registerAll(); }

MainController::MainController(ShellContext& context, StateMachine& stateMachine)
    : context_(context), stateMachine_(stateMachine) {
  context_.record(QStringLiteral("MainController init"));
  // The URL handler keeps a reference to the bridge, so the bridge is created first and must
  // outlive the handler.
  taskManagerBridge_ = TaskManagerBridge::create();
  urlHandler_ = std::make_unique<UrlHandler>(*taskManagerBridge_);
  addApplicationActions();
  addWorkCycleActions();
  addHelpActions();
  addPadActions();
}

// Only the shared instance uninstalls the error presenter, whose lambda captures this; another
// instance leaves the shared state alone.
MainController::~MainController() {
  if (sharedController == this) {
    sharedController = nullptr;
    ErrorPresentation::install(nullptr);
  }
}

void MainController::awakeFromNib() {
  setSharedInstance(this);
  // From here on, presented errors go to willPresentError on this instance until the destructor
  // uninstalls it.
  ErrorPresentation::install([this](const PresentedError& error) { willPresentError(error); });
  ShellHooks::call(context_.hooks.createStatusItem);
  context_.record(QStringLiteral("MainController awakeFromNib: shared instance, status item"));
}

void MainController::applicationWillFinishLaunching() {
  context_.record(QStringLiteral("MainController will finish: link handler"));
  ShellHooks::call(context_.hooks.upgradeEverything);
  context_.record(QStringLiteral("MainController will finish: upgrade log files"));
  qn_log(
      QStringLiteral("reading time slice data to guarantee that tags are initialized properly."));
  ShellHooks::call(context_.hooks.prepareStatisticsDataSet);
  context_.record(QStringLiteral("MainController will finish: statistics data set"));
}

void MainController::applicationDidFinishLaunching() {
  SandboxHelper::dealWithLaunchFromDiskImage();
  context_.record(QStringLiteral("MainController did finish: launch path"));
  context_.defaults->setValue(QStringLiteral("version"), BundleInfo::buildNumber());
  context_.record(QStringLiteral("MainController did finish: version"));
  ShellHooks::call(context_.hooks.registerAllHotKeys);
  context_.record(QStringLiteral("MainController did finish: hot keys"));
  // The state machine becomes the next responder before it starts, so commands this controller
  // does not handle reach the states.
  setNextResponder(&stateMachine_);
  context_.record(QStringLiteral("MainController did finish: responder chain"));
  ShellHooks::call(context_.hooks.mailingListDoIt);
  context_.record(QStringLiteral("MainController did finish: mailing list"));
  // Started last, after hot keys and the responder chain are set, so the first state activates
  // into a ready shell.
  stateMachine_.start();
  context_.record(QStringLiteral("MainController did finish: state machine started"));
}

std::optional<PresentedError> MainController::willPresentError(const PresentedError& error) {
  // With no recovery attempter the error counts as recovered; otherwise the attempter runs with
  // option index 0. An unrecovered error is not shown. The error is never passed on, since nullopt
  // is always returned.
  const bool recovered = !error.recoveryAttempter || error.recoveryAttempter(0);
  if (recovered) {
    Alert alert = error.alert;
    // An alert without buttons gets a single OK, so the modal run always has a way out.
    if (alert.buttons.isEmpty())
      alert.buttons = {QStringLiteral("OK")};
    AlertPresenterAPI::shared().runModal(alert);
    didPresentErrorWithRecovery(recovered);
  }
  return std::nullopt;
}

void MainController::didPresentErrorWithRecovery(bool) {
  qn_log(QStringLiteral("didPresentErrorWithRecovery called!"));
}

void MainController::applicationDidBecomeActive() {
  qn_log(QStringLiteral("applicationDidBecomeActive"));
  ShellHooks::call(context_.hooks.removeDeliveredNotifications);
  context_.record(QStringLiteral("MainController did become active"));
}

MainController::TerminateReply MainController::applicationShouldTerminate() {
  // States not derived from BaseState, or no current state, skip the confirmation.
  auto* state = dynamic_cast<BaseState*>(stateMachine_.currentState());
  if (state && state->shouldConfirmTerminationWithUser()) {
    const Alert alert{
        kQuitMessage, kQuitInformativeText, {QStringLiteral("OK"), QStringLiteral("Cancel")}};
    // Asked about the slice underway, whichever of its pages shows by the
    // answer (the soft break may end behind the question); once it has been
    // logged or given up, nothing is left that was asked about.
    if (AlertPresenterAPI::shared().runModal(alert, StateMachine::currentSlice()) != 0) {
      context_.record(QStringLiteral("quit cancelled"));
      return TerminateReply::cancel;
    }
  }
  // The pads learn a quit is being asked before saving, so they can save with that in mind.
  setPadsQuitting(ShellHooks::Quitting::asking);
  const QStringList failures = saveBeforeQuitting();
  // Each entry of failures is one message for a pad that could not be saved; they are listed one
  // per line in the alert text.
  if (!failures.isEmpty()) {
    // The pads show their text while the user decides.
    setPadsQuitting(ShellHooks::Quitting::cancelled);
    const Alert alert{kPadsNotSavedMessage,
                      QStringLiteral("%1\n\nIf you quit now, what was typed since the last "
                                     "save is lost.")
                          .arg(failures.join(QLatin1Char('\n'))),
                      {QStringLiteral("Quit Anyway"), QStringLiteral("Cancel")}};
    // Index 0 is Quit Anyway, so any other answer cancels the quit and the unsaved pads remain.
    if (AlertPresenterAPI::shared().runModal(alert) != 0) {
      context_.record(QStringLiteral("quit cancelled: pads not saved"));
      return TerminateReply::cancel;
    }
  }
  return TerminateReply::now;
}

const QString MainController::kPadsNotSavedMessage = QStringLiteral("Some pads could not be saved");

// Without a saveAllPads hook nothing is saved and the list stays empty, which counts as success.
QStringList MainController::saveBeforeQuitting() {
  QStringList failures;
  if (context_.hooks.saveAllPads)
    failures = context_.hooks.saveAllPads();
  context_.record(failures.isEmpty() ? QStringLiteral("pads saved")
                                     : QStringLiteral("pads not saved"));
  return failures;
}

// Used where no user is asked: each failure goes to the platform log, and the result is true only
// when every pad saved.
bool MainController::saveAllPadsWithoutAsking() {
  const QStringList failures = saveBeforeQuitting();
  for (const QString& failure : failures)
    platformLog(QStringLiteral("A pad could not be saved before quitting: %1").arg(failure));
  return failures.isEmpty();
}

// Returns false when the state or the pad alert cancelled the quit; true once the event loop has
// been asked to end.
bool MainController::terminate() {
  if (applicationShouldTerminate() != TerminateReply::now)
    return false;
  qn_log(QStringLiteral("Korvane-R quits on the user's request"));
  endEventLoop();
  return true;
}

void MainController::setPadsQuitting(ShellHooks::Quitting quitting) {
  if (context_.hooks.padsQuitting)
    context_.hooks.padsQuitting(quitting);
}

// Saves without any confirmation and quits regardless of failures, which are only logged.
void MainController::terminateWithoutAsking() {
  setPadsQuitting(ShellHooks::Quitting::withoutAsking);
  saveAllPadsWithoutAsking();
  endEventLoop();
}

void MainController::endEventLoop() {
  context_.record(QStringLiteral("quit"));
  // Without a quitApplication function in the context, only the quit is recorded and the event
  // loop keeps running.
  if (context_.quitApplication)
    context_.quitApplication();
}

void MainController::activateView(BaseState& state) {
  // pseudoAppDelegate_ must be set before any state asks for its page to be shown.
  KR_ASSERT(pseudoAppDelegate_ != nullptr,
            QStringLiteral("the main controller has no application delegate"));
  pseudoAppDelegate_->showState(state);
}

void MainController::getUrl(const QString& url) { urlHandler_->getUrl(url); }

QWidget* MainController::editingFocusWidget() {
  QWidget* focus = QApplication::focusWidget();
  // A focus widget inside a popup (an open menu or completer) is not the editor a command is meant
  // for, so the active window's own focus widget is used instead; with no active window the result
  // is null.
  if (!focus || focus->window()->windowType() != Qt::Popup)
    return focus;
  QWidget* active = QApplication::activeWindow();
  return active ? active->focusWidget() : nullptr;
}

void MainController::sendToFocusWidget(const char* slot) {
  QWidget* focus = editingFocusWidget();
  if (!focus)
    return;
  // A read-only control (such as the rating page's objective while it is
  // locked) takes no command that changes its text. Qt's text editors run
  // undo and redo whatever their read-only flag says.
  const bool changesText = qstrcmp(slot, "copy") != 0 && qstrcmp(slot, "selectAll") != 0;
  if (changesText && focus->property("readOnly").toBool())
    return;
  // The slot is invoked only when the widget declares a matching no-argument method, so widgets
  // lacking it ignore the command. For example, "paste" is looked up as "paste()".
  const QByteArray signature = QByteArray(slot) + "()";
  if (focus->metaObject()->indexOfMethod(signature.constData()) >= 0)
    QMetaObject::invokeMethod(focus, slot);
}

} // namespace kr
