/*
 * Starts the program the way main() does, but on a test clock and with settings written before
 * start-up, then finds and clicks main-window buttons by title. The constructor writes defaults
 * first and only then builds and launches Program, so start-up sees them. AlertAnswerer polls from
 * a timer so it can answer a message box while the box runs its own event loop. writeLongNowSheet
 * puts a large rich-text sheet into the Now pad's support folder for tests that load it.
 */
#include "StartedProgram.h"

#include "platform/files/SupportPaths.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/RtfdPackage.h"
#include "platform/services/TestHtmlView.h"

#include "platform/settings/UserDefaults.h"

#include "shell/AppDelegate.h"
#include "shell/ApplicationShell.h"
#include "window/MainWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

namespace kr::test {

StartedProgram::StartedProgram(const QVariantMap& settings) {
  // On a virtual desktop with a tray host (scripts/desktop-session) the host
  // may still be taking its place.
  if (QGuiApplication::platformName() == QLatin1String("xcb") && qgetenv("KR_TRAY") == "trayer") {
    EXPECT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 30000))
        << "no tray host took its place";
  }
  // The date provider takes the test clock's time before Program gets a pointer to it in options.
  date.testCurrentTimeIntervalFromReferenceDate = clock.now();
  UserDefaults& defaults = UserDefaults::standard();
  defaults.setValue(QStringLiteral("firstLaunch"), false);
  defaults.setValue(QStringLiteral("launchManagerLaunchCounter"), 5);
  // Far from the mailing-list offer's sixth launch.
  defaults.setValue(QStringLiteral("mailing_list_launchCounter"), 0);
  // Caller settings are written after the fixed ones, so they override them; passing firstLaunch
  // true, for instance, undoes the line above.
  for (auto it = settings.begin(); it != settings.end(); ++it)
    defaults.setValue(it.key(), it.value());
  Program::Options options;
  options.dateProvider = &date;
  // Qt WebEngine cannot draw on the offscreen platform; the web views of the
  // statistics and the help are tested on a virtual display (label "web").
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    options.htmlViews = [](QWidget* parent) { return new TestHtmlView(parent); };
  program = std::make_unique<Program>(options);
  program->launch({});
}

// Program holds a pointer to date, so it is destroyed first.
StartedProgram::~StartedProgram() { program.reset(); }

QAbstractButton* StartedProgram::button(const QString& title) const {
  MainWindow* window = program->shell().appDelegate().mainWindow();
  // The first visible match in findChildren order wins; hidden buttons with the same title are
  // skipped.
  for (QAbstractButton* candidate : window->findChildren<QAbstractButton*>()) {
    if (candidate->text() == title && candidate->isVisible())
      return candidate;
  }
  // A non-fatal failure: the test goes on, and click() checks for the null.
  ADD_FAILURE() << "no visible button " << title.toStdString();
  return nullptr;
}

void StartedProgram::click(const QString& title) const {
  if (QAbstractButton* target = button(title)) {
    EXPECT_TRUE(target->isEnabled()) << title.toStdString();
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
  }
}

// A 5 ms timer keeps firing inside nested event loops such as a message box's exec(), which is how
// poll() gets to run.
AlertAnswerer::AlertAnswerer(QString button) : button_(std::move(button)), timer_(new QTimer) {
  timer_->setInterval(5);
  // Using the timer as context ties the connection's life to the timer deleted in the destructor.
  QObject::connect(timer_, &QTimer::timeout, timer_, [this] { poll(); });
  timer_->start();
}

AlertAnswerer::~AlertAnswerer() { delete timer_; }

void AlertAnswerer::poll() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !box->isVisible())
    return;
  // The text is kept before looking for the button, so a box that cannot be answered still shows
  // up in seen.
  seen << box->text() + QStringLiteral(" | ") + box->informativeText();
  for (QAbstractButton* candidate : box->buttons()) {
    if (candidate->text() == button_) {
      // Stopping before the click means only one box is ever answered.
      timer_->stop();
      QTest::mouseClick(candidate, Qt::LeftButton);
      return;
    }
  }
  ADD_FAILURE() << "the alert \"" << box->text().toStdString() << "\" has no button "
                << button_.toStdString();
  timer_->stop();
  // Rejecting closes the box so its event loop returns instead of hanging the test.
  box->reject();
}

QString writeLongNowSheet(int megabytes) {
  const QString folder = SupportPaths::supportFolder() + QStringLiteral("/Pads/Now Pad");
  QDir().mkpath(folder);
  const QString path = folder + QStringLiteral("/Now Pads 000900.rtfd");
  QString text;
  // The size counts QString UTF-16 units: 2 gives 2,097,152. The loop stops at the first line that
  // reaches it, so the text runs slightly over.
  text.reserve(megabytes << 20);
  for (int line = 0; text.size() < (megabytes << 20); ++line)
    text +=
        QStringLiteral("%1: a line of notes about the work of the day, with words.\n").arg(line);
  EXPECT_TRUE(RtfdPackage::write(path, RichText(text)));
  return path;
}

} // namespace kr::test
