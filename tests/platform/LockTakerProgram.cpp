// Takes one lock over and over beside a test, where files cannot be locked:
//   lock_taker <lock file> <takings> <threads> <leave behind: 0 or 1>
// While a thread holds it, it makes "<lock file>.inside" exclusively and
// removes it again: a second holder meanwhile finds it there. Leaving it
// behind, a thread puts a lock file of a process that is gone in its place
// once it gave it back, as a kill would. Says "doubles <how often>".
#include "platform/files/FileLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  kr::FileLock::setLockCallForTesting([](int, int) {
    errno = ENOLCK;
    return -1;
  });
  const QByteArray lock = QFile::encodeName(arguments.value(1));
  const QByteArray inside = lock + ".inside";
  const QByteArray gone = "2147483646\nKorvane-R\n" + QSysInfo::machineHostName().toUtf8() + '\n';
  std::atomic<int> doubles{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < arguments.value(3).toInt(); ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < arguments.value(2).toInt(); ++i) {
        kr::FileLock held(QFile::decodeName(lock));
        QString why;
        if (!held.acquire(std::chrono::seconds(240), &why))
          return (void)std::printf("not had: %s\n", qPrintable(why));
        const int mark = ::open(inside.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        doubles += mark < 0 ? 1 : 0;
        for (int spin = 0; spin < 50; ++spin)
          std::this_thread::yield();
        if (mark >= 0 && ::close(mark) == 0)
          ::unlink(inside.constData());
        held.release();
        const int left =
            arguments.value(4) == QLatin1String("1")
                ? ::open(lock.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)
                : -1;
        if (left >= 0 && ::write(left, gone.constData(), size_t(gone.size())) >= 0)
          ::close(left);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  std::printf("doubles %d\n", doubles.load());
  return 0;
}
