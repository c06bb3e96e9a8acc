#include "platform/files/LockHolder.h"

#include "platform/files/FileOperations.h"

#include <QCoreApplication>
#include <QList>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <unistd.h>

namespace kr {

namespace {

// The system's small files of the process table, read as any other file.
std::optional<QByteArray> readSystemFile(const QByteArray& path) {
  FileOperations::ReadOptions options;
  options.maximumSize = 1024 * 1024;
  return FileOperations::readRegularFile(path, nullptr, options);
}

} // namespace

LockHolder LockHolder::parse(const QByteArray& text) {
  const QList<QByteArray> lines = text.split('\n');
  LockHolder holder;
  bool ok = false;
  const qint64 pid = lines.value(0).toLongLong(&ok);
  if (!ok || pid <= 0)
    return holder;
  holder.pid = pid;
  holder.name = lines.value(1);
  holder.host = lines.value(2);
  const qint64 started = lines.value(3).toLongLong(&ok);
  if (ok && started > 0)
    holder.started = started;
  return holder;
}

QByteArray LockHolder::ownText() {
  static const std::optional<qint64> started = startOf(::getpid());
  QByteArray text = QByteArray::number(qint64(::getpid())) + '\n' +
                    QCoreApplication::applicationName().toUtf8() + '\n' +
                    QSysInfo::machineHostName().toUtf8() + '\n';
  if (started)
    text += QByteArray::number(*started) + '\n';
  return text;
}

QString LockHolder::described() const {
  if (pid <= 0)
    return {};
  const QString program = QString::fromUtf8(name).left(40);
  return program.isEmpty() ? QStringLiteral(" (process %1)").arg(pid)
                           : QStringLiteral(" (%1, process %2)").arg(program).arg(pid);
}

bool LockHolder::isOfThisMachine() const {
  return host.isEmpty() || host == QSysInfo::machineHostName().toUtf8();
}

bool LockHolder::isGone(time_t modified) const {
  if (pid <= 0)
    return true;
  if (const std::optional<time_t> boot = bootTime(); boot && modified < *boot)
    return true;
  if (started) {
    if (const std::optional<qint64> now = startOf(pid))
      return *now != *started;
  }
  return ::kill(pid_t(pid), 0) != 0 && errno != EPERM;
}

std::optional<time_t> LockHolder::bootTime() {
  // Counted anew each time, as the system does for /proc/stat: the clock
  // may have been set since.
  timespec sinceBoot{};
  if (::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0)
    return std::nullopt;
  return std::time(nullptr) - sinceBoot.tv_sec;
}

std::optional<qint64> LockHolder::startOf(qint64 pid) {
  const std::optional<QByteArray> stat =
      readSystemFile("/proc/" + QByteArray::number(pid) + "/stat");
  // The command's name, in parentheses, may hold spaces and parentheses of
  // its own: the fields are counted after its last one, from the third.
  const qsizetype end = stat ? stat->lastIndexOf(')') : -1;
  if (end < 0)
    return std::nullopt;
  const QList<QByteArray> fields = stat->mid(end + 1).simplified().split(' ');
  bool ok = false;
  const qint64 started = fields.value(22 - 3).toLongLong(&ok);
  return ok ? std::optional<qint64>(started) : std::nullopt;
}

} // namespace kr
