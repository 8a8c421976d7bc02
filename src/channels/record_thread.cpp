/*
 * Post queues a closure under the mutex and bumps the eventfd, whose notifier wakes the thread's
 * event loop to run the queue in posting order. The constructor returns only once the loop's
 * context object exists.
 */
#include "channels/record_thread.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace orvanta {

RecordThread::RecordThread() : wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  std::promise<QObject*> started;
  std::future<QObject*> context = started.get_future();
  thread_ = std::thread([this, &started] { Run(started); });
  context_ = context.get();
}

RecordThread::~RecordThread() {
  // Quitting is itself a task, so closures posted before it still run.
  Post([this] { quit_ = true; });
  thread_.join();
  ::close(wake_);
}

void RecordThread::Run(std::promise<QObject*>& started) {
  QEventLoop loop;
  QObject context;
  QSocketNotifier notifier(wake_, QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
    RunTasks();
    if (quit_) loop.quit();
  });
  started.set_value(&context);
  loop.exec();
}

void RecordThread::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  const std::uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
}

void RecordThread::RunTasks() {
  std::uint64_t posted = 0;
  (void)!::read(wake_, &posted, sizeof posted);
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so that tasks run without the lock and may post more, which wakes the loop
    // again.
    tasks.swap(tasks_);
  }
  for (auto& task : tasks) task();
}

}  // namespace orvanta
