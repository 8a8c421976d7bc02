// A thread of its own with an event loop, where the channels read, the
// engine handles the records and the replies leave, so that nothing the
// screen does (painting, a map being swapped in, a dialog) delays a reply.
// Work is handed to it as closures through a queue of our own, woken by an
// eventfd, so that every hand-over is a plain mutex the thread sanitizer
// sees; objects made inside such a closure (sockets, timers) belong to the
// thread.
#pragma once

#include <QObject>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace orvanta {

class RecordThread {
 public:
  RecordThread();
  // Ends the loop and joins the thread; whatever lives there must be gone
  // by then (Call a closure that frees it first).
  ~RecordThread();
  RecordThread(const RecordThread&) = delete;
  RecordThread& operator=(const RecordThread&) = delete;

  bool OnThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  // An object that lives on the thread: a context for its timers.
  QObject* Context() const { return context_; }

  // Runs `task` there, later.
  void Post(std::function<void()> task);
  // Runs `f` there and waits for its answer; at once when already there.
  // Never call it holding a lock that the thread's work takes.
  template <class F>
  auto Call(F&& f) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (OnThread()) return f();
    std::promise<R> done;
    std::future<R> result = done.get_future();
    Post([&] {
      try {
        if constexpr (std::is_void_v<R>) {
          f();
          done.set_value();
        } else {
          done.set_value(f());
        }
      } catch (...) {
        done.set_exception(std::current_exception());
      }
    });
    return result.get();
  }

 private:
  void Run(std::promise<QObject*>& started);
  void RunTasks();

  int wake_;  // an eventfd: a count of posts not yet taken
  std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
  bool quit_ = false;  // the thread's own
  QObject* context_ = nullptr;
  std::thread thread_;
};

}  // namespace orvanta
