/*
 * Connects the states to the shell while it lives: its constructor installs it as both the state
 * host and the event poster, and its destructor uninstalls both. Page display and hiding go
 * through the main controller, status-item title and menu changes through the shell hooks, and
 * state events through the notification centre.
 */
#include "shell/ShellStateHost.h"

#include "shell/MainController.h"
#include "shell/ShellHooks.h"

#include "effects/QNNotificationCenter.h"
#include "window/StatusItemMenuManager.h"

#include <QAction>

namespace kr {

ShellStateHost::ShellStateHost(MainController& mainController, const ShellHooks& hooks)
    : mainController_(mainController), hooks_(hooks) {
  StateHost::install(this);
  StateEventPoster::install(this);
}

// Both are cleared so no state reaches a destroyed host or poster.
ShellStateHost::~ShellStateHost() {
  StateHost::install(nullptr);
  StateEventPoster::install(nullptr);
}

void ShellStateHost::activateView(BaseState& state) { mainController_.activateView(state); }

// Through the main controller, so a state hides the application only while it
// is active, like the menus do.
void ShellStateHost::hide(BaseState&) { mainController_.hideApplication(); }

void ShellStateHost::setStatusItem(const QString& title, int state) {
  // Without a status item (no tray) nothing is set.
  if (hooks_.setStatusItem)
    hooks_.setStatusItem(title, state);
}

void ShellStateHost::removeAllStatusMenuItems() {
  ShellHooks::call(hooks_.removeAllStatusMenuItems);
}

void ShellStateHost::addStatusMenuItem(const QString& title, std::function<void()> action) {
  // The action is the context object of the connection, so the callback goes away with the action.
  // The menu manager takes ownership of it.
  auto item = std::make_unique<QAction>(title);
  QObject::connect(item.get(), &QAction::triggered, item.get(), std::move(action));
  StatusItemMenuManager::instance().addItem(std::move(item));
}

// Value and maxValue are passed through unchanged to the notification centre.
void ShellStateHost::triggerNotificationForEvent(const QString& event, int value, int maxValue) {
  QNNotificationCenter::sharedNotificationCenter().triggerNotificationForEvent(event, value,
                                                                               maxValue);
}

} // namespace kr
