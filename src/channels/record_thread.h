// A thread of its own with an event loop, where the channels read, the
// engine handles the records and the replies leave, so that nothing the
// screen does (painting, a map being swapped in, a dialog) delays a reply.
// Work is handed to it as closures; objects made inside such a closure
// (sockets, timers) belong to the thread.
#pragma once

#include <QObject>
#include <QThread>

#include <functional>
#include <optional>
#include <type_traits>

namespace orvanta {

class RecordThread {
 public:
  RecordThread();
  // Quits the loop and waits for the thread; whatever lives there must be
  // gone by then (Call a closure that frees it first).
  ~RecordThread();
  RecordThread(const RecordThread&) = delete;
  RecordThread& operator=(const RecordThread&) = delete;

  bool OnThread() const { return QThread::currentThread() == &thread_; }
  // An object that lives on the thread: a parent for its timers.
  QObject* Context() const { return context_; }

  // Runs `task` there, later.
  void Post(std::function<void()> task);
  // Runs `f` there and waits for its answer; at once when already there.
  // Never call it holding a lock that the thread's work takes.
  template <class F>
  auto Call(F&& f) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (OnThread()) return f();
    if constexpr (std::is_void_v<R>) {
      RunAndWait([&] { f(); });
    } else {
      std::optional<R> result;
      RunAndWait([&] { result.emplace(f()); });
      return std::move(*result);
    }
  }

 private:
  void RunAndWait(const std::function<void()>& task);

  QThread thread_;
  QObject* context_;
};

}  // namespace orvanta
