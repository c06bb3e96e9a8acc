// Opening addresses and asking for files, with and without a desktop behind.
#include "platform/services/DesktopUrlOpener.h"
#include "platform/services/FilePanelPresenter.h"
#include "platform/services/TestUrlOpener.h"
#include "platform/services/UrlOpenerAPI.h"

#include "platform/linux/desktop/DesktopFileBrowser.h"
#include "platform/services/TestAlertPresenter.h"
#include "support/HangGuard.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace kr;

namespace {

// A PATH whose first folder holds an "xdg-open" that writes down what it was
// given and ends with `status`.
class FakeOpener {
public:
  // Keeps the caller's PATH so the destructor can put it back exactly; the temporary folder is
  // created with the object and removed with it.
  explicit FakeOpener(int status) : oldPath_(qgetenv("PATH")) {
    QFile script(dir_.path() + QStringLiteral("/xdg-open"));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its first argument into the file named by given() and exits with the
    // chosen status, so a test can check both what was passed and how a failing exit is handled.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                     .arg(given(), QString::number(status))
                     .toUtf8());
    script.close();
    // Without the owner-execute bit the script could not be run from PATH, and a real xdg-open
    // further along PATH would be found instead.
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    // Putting this folder first means a PATH lookup of "xdg-open" finds the script ahead of every
    // other entry.
    qputenv("PATH", dir_.path().toUtf8() + ':' + oldPath_);
  }
  // PATH is restored even when an expectation failed; the folder with the script goes after the
  // destructor body, when dir_ is destroyed.
  ~FakeOpener() { qputenv("PATH", oldPath_); }
  QString given() const { return dir_.path() + QStringLiteral("/given"); }

private:
  QTemporaryDir dir_;
  QByteArray oldPath_;
};

} // namespace

// With no opener installed, the shared opener answers false and logs one "No application opened"
// line naming the address; once a TestUrlOpener is installed, the same call succeeds and is
// recorded.
TEST(UrlOpener, WithoutADesktopOpenerAnAddressIsOnlyNamedOnTheConsole) {
  test::ConsoleCapture console;
  EXPECT_FALSE(UrlOpenerAPI::shared().open(QUrl(QStringLiteral("https://example.org/a"))));
  EXPECT_EQ(console.lines().filter(QStringLiteral("No application opened")).size(), 1);
  EXPECT_TRUE(console.contains(QStringLiteral("https://example.org/a")));

  TestUrlOpener opener;
  UrlOpenerAPI::install(&opener);
  EXPECT_TRUE(UrlOpenerAPI::shared().open(QUrl(QStringLiteral("omnifocus:///task/x"))));
  // Uninstalling before the local opener goes out of scope keeps the shared opener from pointing
  // at a destroyed object.
  UrlOpenerAPI::install(nullptr);
  EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(QStringLiteral("omnifocus:///task/x"))});
}

TEST(UrlOpener, OurOwnLinksGoToTheirHandlerAndAnInvalidAddressToNoOne) {
  DesktopUrlOpener opener;
  QList<QUrl> handled;
  opener.routeScheme(QStringLiteral("korvaner2things"),
                     [&](const QUrl& url) { handled.append(url); });
  // The route is registered in lower case and the link arrives in upper case, so the scheme is
  // matched without regard to case; the handler gets the whole URL, query included.
  EXPECT_TRUE(opener.open(QUrl(QStringLiteral("KORVANER2THINGS://show?id=7"))));
  ASSERT_EQ(handled.size(), 1);
  EXPECT_EQ(handled.first().query(), QStringLiteral("id=7"));

  test::ConsoleCapture console;
  // An empty URL reaches no handler and is logged once as not opened.
  EXPECT_FALSE(opener.open(QUrl()));
  EXPECT_EQ(console.lines().filter(QStringLiteral("No application opened")).size(), 1);
  // Without the route the link is the desktop's, like any other.
  opener.routeScheme({}, {});
  // An address with an unclosed bracket is invalid, so with the route removed by the empty scheme
  // and handler, it goes nowhere and the handled count stays at one.
  EXPECT_FALSE(opener.open(QUrl(QStringLiteral("http://[::1"))));
  EXPECT_EQ(handled.size(), 1);
}

TEST(UrlOpener, AnAddressNoProgramOpensIsToldInOneAlertWithTheAddressToCopy) {
  TestAlertPresenter alerts;
  ScopedAlertPresenter scopedAlerts(alerts);
  FakeOpener fake(3);
  DesktopUrlOpener opener;
  ScopedUrlOpener installed(opener);
  const QString address = QStringLiteral("https://example.org/a?b=1&c=2");
  // open() answers true even though the fake exits with 3; the failure arrives later, as an alert,
  // which is why the test waits for it under the hang guard.
  EXPECT_TRUE(opener.open(QUrl(address)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.shown.isEmpty(); }, test::kHangGuardMs));
  EXPECT_EQ(alerts.shown.first().messageText, QStringLiteral("Could not open the web page."));
  // The address follows a blank line at the end of the informative text, and the text is
  // selectable so it can be copied.
  EXPECT_TRUE(alerts.shown.first().informativeText.contains(QStringLiteral("\n\n") + address));
  EXPECT_TRUE(alerts.shown.first().informativeText.contains(
      QStringLiteral("No program is set up to open it. You can copy its address")));
  EXPECT_TRUE(alerts.shown.first().selectableText);
  // The file written by the script shows the whole address, ampersands included, reached xdg-open
  // as a single argument.
  QFile given(fake.given());
  ASSERT_TRUE(given.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(given.readAll()), address);

  // A folder that nothing opens, as the file browser shows it.
  QTemporaryDir folder;
  DesktopFileBrowser browser;
  // The folder is also handed to the failing fake, so a second alert arrives later and ends with
  // the folder's path.
  EXPECT_TRUE(browser.openFolder(folder.path()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.shown.size() == 2; }, test::kHangGuardMs));
  EXPECT_EQ(alerts.shown.last().messageText, QStringLiteral("Could not open the folder."));
  EXPECT_TRUE(alerts.shown.last().informativeText.endsWith(QStringLiteral("\n\n") + folder.path()));
  // A folder that is gone is told at once.
  EXPECT_FALSE(browser.openFolder(folder.path() + QStringLiteral("/gone")));
  // A missing folder makes openFolder answer false and its alert is shown before the call returns,
  // so the count is checked without waiting.
  ASSERT_EQ(alerts.shown.size(), 3);
  EXPECT_EQ(alerts.shown.last().messageText, QStringLiteral("Could not open the folder."));

  // A task link's failure goes to the console only.
  test::ConsoleCapture console;
  EXPECT_TRUE(opener.openQuietly(QUrl(QStringLiteral("omnifocus:///task/x"))));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return console.contains(QStringLiteral("No application opened omnifocus")); },
      test::kHangGuardMs));
  // Letting pending events run gives any alert that might follow the console line a chance to
  // arrive, so a stray fourth alert would be caught.
  QCoreApplication::processEvents();
  EXPECT_EQ(alerts.shown.size(), 3);
}

// Without an installed presenter, both panels answer no path and each logs the quoted title with
// "cancelled", two lines in all; an installed TestFilePanelPresenter answers its preset path and
// records the request.
TEST(FilePanelPresenter, WithoutPanelsEveryRequestIsCancelledAndNamed) {
  test::ConsoleCapture console;
  FilePanelRequest request;
  request.title = QStringLiteral("Export Logs in CSV format");
  EXPECT_FALSE(FilePanelPresenter::shared().savePanel(request));
  EXPECT_FALSE(FilePanelPresenter::shared().openPanel(request));
  EXPECT_EQ(
      console.lines().filter(QStringLiteral("\"Export Logs in CSV format\" cancelled")).size(), 2);

  TestFilePanelPresenter panels;
  panels.answer = QStringLiteral("/tmp/x.csv");
  FilePanelPresenter::install(&panels);
  EXPECT_EQ(FilePanelPresenter::shared().savePanel(request), QStringLiteral("/tmp/x.csv"));
  // Uninstalled before panels goes out of scope.
  FilePanelPresenter::install(nullptr);
  EXPECT_EQ(panels.saveRequests.size(), 1);
}

namespace {

// Runs `act` on the folder panel once it shows; a panel still open after a
// hang guard is cancelled.
std::optional<QString> chooseFolder(const QString& startFolder,
                                    const std::function<void(QFileDialog&)>& act) {
  // The poll timer runs inside the event loop of the modal dialog, so it can find the dialog while
  // openPanel is still blocked.
  QTimer poll;
  QElapsedTimer waited;
  waited.start();
  bool acted = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    // act runs on the first tick that finds a dialog; later ticks only watch the time and reject a
    // panel still open after the hang guard, so a test whose act left the dialog open returns
    // instead of hanging.
    if (!acted) {
      acted = true;
      act(*dialog);
    } else if (waited.elapsed() > test::kHangGuardMs) {
      dialog->reject();
    }
  });
  poll.start(10);
  FilePanelRequest request;
  request.title = QStringLiteral("Locate Dropbox Folder");
  request.choosesFolders = true;
  request.startFolder = startFolder;
  // Blocks until the dialog closes; the answer is the chosen folder, or empty when the dialog was
  // rejected.
  return QFileDialogPanelPresenter().openPanel(request);
}

// Clicking the accept-role buttons with the mouse runs the same path as a user's click, not a
// direct accept().
void clickAccept(QFileDialog& dialog) {
  for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
    if (dialog.findChild<QDialogButtonBox*>()->buttonRole(button) == QDialogButtonBox::AcceptRole)
      QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// A space in "a b" and a sibling folder sharing the "My " prefix give the dialog's completion more
// than one candidate while the path is typed.
TEST(FilePanelPresenter, AFolderPanelAnswersTheFolderTypedOrPicked) {
  QTemporaryDir root;
  const QString parent = root.path() + QStringLiteral("/a b");
  const QString folder = parent + QStringLiteral("/My Dropbox");
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QDir().mkpath(parent + QStringLiteral("/My Other")));

  // Typed into the field (the dialog's completion selects folders on the way),
  // then Return or the accepting button.
  const struct {
    QString typed;
    bool byReturn;
  } cases[] = {{folder, true}, {folder, false}, {QStringLiteral("a b/My Dropbox"), true}};
  for (const auto& typed : cases) {
    SCOPED_TRACE(
        (typed.typed + QString::fromLatin1(typed.byReturn ? " Return" : " OK")).toStdString());
    EXPECT_EQ(chooseFolder(root.path(),
                           [&](QFileDialog& dialog) {
                             auto* edit =
                                 dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                             QTest::keyClicks(edit, typed.typed);
                             if (typed.byReturn)
                               QTest::keyClick(edit, Qt::Key_Return);
                             else
                               clickAccept(dialog);
                           }),
              folder)
        << "typed";
  }

  // Typed, then picked with the mouse: the pick.
  EXPECT_EQ(
      chooseFolder(
          parent,
          [&](QFileDialog& dialog) {
            // The text typed first is left in the field; the row picked afterwards must decide the
            // answer.
            QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), parent);
            auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
            QModelIndex row;
            // The list fills after the dialog shows, so the row is searched for until the model
            // holds it.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                  const QModelIndexList found =
                      list->model()->match(list->model()->index(0, 0, list->rootIndex()),
                                           Qt::DisplayRole, QStringLiteral("My Dropbox"));
                  row = found.value(0);
                  return row.isValid();
                },
                test::kHangGuardMs));
            // Clicking the centre of the row selects it before the accept button is clicked.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
            clickAccept(dialog);
          }),
      folder);
}

// A file's path typed into a folder panel and Return: the panel stays, and a
// line under the field says that it is a file, until the field changes.
TEST(FilePanelPresenter, AFolderPanelSaysThatAFileTypedIsNoFolder) {
  QTemporaryDir root;
  ASSERT_TRUE(QFile(root.filePath(QStringLiteral("work.ics"))).open(QIODevice::WriteOnly));
  EXPECT_FALSE(chooseFolder(root.path(), [&](QFileDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* note = dialog.findChild<QLabel*>(QStringLiteral("notAFolderNote"));
    // The note already exists but is hidden until a file is submitted.
    ASSERT_TRUE(note && !note->isVisibleTo(&dialog));
    QApplication::setActiveWindow(&dialog); // typed as a user types: the field has the focus
    edit->setFocus();
    QTest::keyClicks(edit, root.filePath(QStringLiteral("work.ics")));
    QTest::keyClick(edit, Qt::Key_Return);
    // A hidden note compares as empty text, so a failure shows the note's text only if it was
    // visible.
    EXPECT_EQ(note->isVisibleTo(&dialog) ? note->text() : QString(),
              QStringLiteral("\u201Cwork.ics\u201D is a file, not a folder."));
    QTest::keyClick(edit, Qt::Key_Backspace); // the field changed: the line goes
    EXPECT_FALSE(note->isVisibleTo(&dialog));
    // Return on a file left the panel open; rejecting it makes chooseFolder answer nothing, which
    // the outer check expects.
    dialog.reject();
  }));
}
