// A whole move of the log files between the local support folder and the
// Dropbox folder: noted on disk before its first file moves, run beside the
// window, and all or nothing.
#include "shell/DropboxManager.h"

#include "platform/QnLog.h"
#include "platform/TaskThread.h"
#include "platform/files/FileOperations.h"
#include "platform/files/SupportPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <mutex>

namespace kr {

namespace {

// How long a quit waits for the package being moved.
constexpr auto kQuitWait = std::chrono::milliseconds(500);
// The first field of a move's note: its kind and form.
constexpr char kNoteKind[] = "korvane-r log move 1";

} // namespace

DropboxManager::~DropboxManager() {
  if (mover_)
    mover_->finish(TaskThread::Queued::Drop, std::chrono::milliseconds(0));
}

QString DropboxManager::moveNotePath() {
  return SupportPaths::supportFolder() + QStringLiteral("/.kr-dropbox-move");
}

QByteArray DropboxManager::Plan::encoded() const {
  QByteArray bytes = QByteArray(kNoteKind) + '\0' + (toDropbox ? "toDropbox" : "toLocal") + '\0' +
                     (undoing ? "undoing" : "moving") + '\0';
  const auto add = [&bytes](char tag, const QStringList& names) {
    for (const QString& name : names)
      bytes += tag + QFile::encodeName(name) + '\0';
  };
  add('S', system);
  add('U', user);
  add('F', failures);
  return bytes;
}

std::optional<DropboxManager::Plan> DropboxManager::Plan::decoded(const QByteArray& bytes) {
  const QList<QByteArray> fields = bytes.split('\0');
  if (fields.size() < 3 || fields[0] != kNoteKind ||
      (fields[1] != "toDropbox" && fields[1] != "toLocal"))
    return std::nullopt;
  Plan plan;
  plan.toDropbox = fields[1] == "toDropbox";
  plan.undoing = fields[2] == "undoing";
  for (qsizetype i = 3; i < fields.size(); ++i) {
    if (fields[i].size() < 2)
      continue;
    const QString name = QFile::decodeName(fields[i].mid(1));
    switch (fields[i][0]) {
    case 'S':
      plan.system << name;
      break;
    case 'U':
      plan.user << name;
      break;
    case 'F':
      plan.failures << name;
      break;
    default:
      break;
    }
  }
  return plan;
}

bool DropboxManager::writeNote(const FileMoves& moves, const Plan& plan, QString* error) {
  if (moves.step)
    moves.step();
  const QString path = moveNotePath();
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    *error = QStringLiteral("%1 cannot be made").arg(QFileInfo(path).absolutePath());
    return false;
  }
  RegularFileWriteOptions options;
  options.permissions = 0600;
  return FileOperations::writeRegularFile(path, plan.encoded(), error, options);
}

std::optional<DropboxManager::Plan> DropboxManager::readNote() {
  QString error;
  const std::optional<QByteArray> bytes = FileOperations::readRegularFile(moveNotePath(), &error);
  if (!bytes) {
    if (QFileInfo::exists(moveNotePath()))
      platformLog(QStringLiteral("the note of the log files' move cannot be read: %1").arg(error));
    return std::nullopt;
  }
  return Plan::decoded(*bytes);
}

void DropboxManager::removeNote(const FileMoves& moves) {
  if (moves.step)
    moves.step();
  if (!FileOperations::removePath(moveNotePath()))
    platformLog(QStringLiteral("%1 cannot be removed").arg(moveNotePath()));
}

QString DropboxManager::listed(const QStringList& lines, qsizetype most) {
  QString text = lines.mid(0, most).join(QLatin1Char('\n'));
  if (lines.size() > most)
    text += QStringLiteral("\nand %1 more").arg(lines.size() - most);
  return text;
}

bool DropboxManager::runAwayFromTheWindow(const Moving& work) {
  struct Run {
    std::mutex mutex;
    QPointer<QEventLoop> loop;
    bool done = false;
    std::atomic_bool stop{false};
  };
  auto run = std::make_shared<Run>();
  if (!mover_)
    mover_ = std::make_unique<TaskThread>("dropbox-move");
  QEventLoop loop;
  run->loop = &loop;
  moving_ = true;
  mover_->post([run, work, moves = moves_] {
    work(moves, run->stop);
    const std::lock_guard<std::mutex> lock(run->mutex);
    run->done = true;
    if (run->loop)
      QMetaObject::invokeMethod(run->loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // Without an event loop to go on with (no application, or another thread)
  // the caller simply waits.
  if (!QCoreApplication::instance() || QThread::currentThread() != qApp->thread())
    mover_->drain();
  else
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  bool done = false;
  {
    const std::lock_guard<std::mutex> lock(run->mutex);
    run->loop = nullptr;
    done = run->done;
  }
  moving_ = false;
  if (done)
    return true;
  // A quit ended the loop: the move stops after the package under way,
  // waited for a moment, and is taken up again at the next start.
  run->stop = true;
  platformLog(QStringLiteral("the log files' move was cut short by the quit; it goes on at the "
                             "next start"));
  mover_->finish(TaskThread::Queued::Drop, kQuitWait);
  mover_.reset();
  return false;
}

DropboxManager::MoveResult DropboxManager::transferAll(const FileMoves& moves,
                                                       const std::vector<Transfer>& transfers,
                                                       Plan plan, const std::atomic_bool& stop) {
  MoveResult result;
  for (const Transfer& transfer : transfers) {
    removeHiddenLeftovers(moves, transfer.from);
    removeHiddenLeftovers(moves, transfer.to);
  }
  for (std::size_t i = 0; i < transfers.size() && !plan.undoing; ++i) {
    const Transfer& transfer = transfers[i];
    qn_log(i == 0 ? QStringLiteral("moving system logs") : QStringLiteral("moving user logs"));
    for (const QString& name : transfer.names) {
      if (stop) {
        result.cutShort = true;
        return result;
      }
      const QString from = transfer.from + QLatin1Char('/') + name;
      qn_log(QStringLiteral("move %1 to %2").arg(from, transfer.to + QLatin1Char('/') + name));
      MoveOutcome outcome = moveOne(moves, from, transfer.to + QLatin1Char('/') + name, stop);
      switch (outcome.kind) {
      case MoveOutcome::Kind::Moved:
        ++result.moved;
        if (!outcome.leftover.isEmpty()) {
          result.leftovers << outcome.leftover;
          platformLog(QStringLiteral("a log file left something behind: %1").arg(outcome.error));
        }
        break;
      case MoveOutcome::Kind::CopiedSourceKept:
        // Whole on both sides. Into Dropbox it counts as moved, and what
        // stayed in the support folder is left behind once the move is
        // done; out of it, a day that cannot leave the shared folder fails.
        if (plan.toDropbox) {
          ++result.moved;
          result.keptSources << outcome.leftover;
          platformLog(QStringLiteral("a log file left something behind: %1").arg(outcome.error));
          break;
        }
        [[fallthrough]];
      case MoveOutcome::Kind::NotMoved:
        if (stop) {
          result.cutShort = true;
          return result;
        }
        if (outcome.differs) {
          result.differs = true;
          outcome.reason = QStringLiteral("a different copy is in %1").arg(transfer.toLabel);
        }
        plan.failures << name + QStringLiteral(": ") + outcome.reason;
        qn_log(QStringLiteral("failed to move file: %1").arg(from));
        platformLog(QStringLiteral("a log file was not moved: %1").arg(outcome.error));
        break;
      case MoveOutcome::Kind::Gone:
        break;
      }
    }
  }
  if (plan.failures.isEmpty())
    return result;
  if (!plan.undoing) {
    // All or nothing: what moved goes back, noted first, so that a kill
    // meanwhile goes on undoing it at the next start.
    plan.undoing = true;
    QString error;
    if (!writeNote(moves, plan, &error))
      platformLog(QStringLiteral("the log files' move could not note its undoing: %1").arg(error));
  }
  result.failed = plan.failures;
  for (const Transfer& transfer : transfers) {
    for (const QString& name : transfer.names) {
      if (stop) {
        result.cutShort = true;
        return result;
      }
      const QString moved = transfer.to + QLatin1Char('/') + name;
      const QString source = transfer.from + QLatin1Char('/') + name;
      const MoveOutcome back = moveOne(moves, moved, source, stop);
      if (!back.leftover.isEmpty())
        result.leftovers << back.leftover;
      // Only a day that is nowhere but where it went is left out of sight; a
      // different package on each side was there before the move.
      if (back.kind == MoveOutcome::Kind::NotMoved && !QFileInfo::exists(source)) {
        if (stop) {
          result.cutShort = true;
          return result;
        }
        result.stranded << moved;
        platformLog(QStringLiteral("a log file could not go back: %1").arg(back.error));
      }
    }
  }
  return result;
}

} // namespace kr
