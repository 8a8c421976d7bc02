// The path of the records, beside the screen: the channels, the tracking
// engine and the replay run on a thread of their own, so that receiving,
// cutting, logging, answering and applying records never wait for painting,
// a map being swapped in or a dialog.
//
// The engine is shared with the screen under one lock: the record thread
// holds it for a batch, the screen for a command or to copy the objects at
// a frame. What the engine tells the control (messages-center lines, map
// requests, "the objects changed") is queued in record order and reaches
// the screen on its own thread.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "channels/datasockets.h"
#include "channels/record_thread.h"
#include "tracking/replay_driver.h"
#include "tracking/tracking_session.h"

namespace orvanta {

class RecordPath final : private TrackingHost, private ReplayLink, private RecordBatchHandler {
 public:
  // What the screen hears of the records, on its own thread, in order.
  class Screen {
   public:
    virtual void PostMessage(const std::string& text, bool noRepeat) = 0;
    virtual void MapRequested(const MapRequest& request) = 0;
    virtual void OpenReplayMap(const std::string& name, std::int32_t type) = 0;
    virtual void SceneChanged() = 0;
    virtual void GeofenceCrossed(const GeofenceCrossing& crossing) = 0;

   protected:
    ~Screen() = default;
  };

  // Made on the screen's thread, where its events go.
  RecordPath(Screen& screen, const std::string& dataDir, Tdatasockets::LoopbackPorts loopback,
             Tdatasockets::ReconnectDelays reconnect);
  // Stops the replay's clock and closes the channels (their closing notices
  // go out) on the record thread, then ends it.
  ~RecordPath();
  RecordPath(const RecordPath&) = delete;
  RecordPath& operator=(const RecordPath&) = delete;

  // The engine and the replay, held for as long as the handle lives. What
  // they tell the screen meanwhile reaches it when the handle goes (at
  // once on the screen's thread).
  class Locked {
   public:
    Locked(RecordPath& path);
    ~Locked();
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    TrackingSession* operator->() const { return &path_.engine_; }
    TrackingSession& operator*() const { return path_.engine_; }
    ReplayDriver& Replay() const { return *path_.replay_; }

   private:
    RecordPath& path_;
    std::unique_lock<std::mutex> lock_;
  };
  Locked Lock() { return Locked(*this); }

  // Runs `f` with the channels on the record thread and waits for its
  // answer; what the channels said meanwhile reaches the screen as it
  // returns. Never from under Lock().
  template <class F>
  auto WithChannels(F&& f) {
    struct Deliver {
      RecordPath& path;
      ~Deliver() { path.DeliverIfOnScreenThread(); }
    } deliver{*this};
    return thread_.Call([&] { return f(*channels_); });
  }
  // The same without waiting.
  void PostToChannels(std::function<void(Tdatasockets&)> f);

  // The replay's clock ticks on the record thread every `intervalMs`.
  void StartReplayClock(int intervalMs);
  void StopReplayClock();
  // One tick now, on the record thread (tests tick by hand).
  void TickReplay();

  // Copies what changed into the screen's snapshot, under the lock. The
  // screen hears "the objects changed" once between two snapshots, however
  // many records come in between.
  void TakeSnapshot(SceneSnapshot& snapshot);

  // What waits for the screen, handed over now (its thread only).
  void DeliverEvents();
  void DeliverIfOnScreenThread();

 private:
  // TrackingHost: on whichever thread holds the engine.
  void PostMessage(const std::string& text, bool noRepeat) override;
  void SceneChanged() override;
  void MapRequested(const MapRequest& request) override;
  void GeofenceCrossed(const GeofenceCrossing& crossing) override;
  // ReplayLink: the loopback pair, on the record thread.
  bool SendReplayBatch(std::span<const std::span<const std::uint8_t>> records) override;
  std::size_t ReplayWindow() const override;
  void OpenReplayMap(const std::string& name, std::int32_t type) override;
  // RecordBatchHandler: the channels' batches, on the record thread.
  void Process(const RecordOrigin& origin, std::span<const ReceivedRecord> records, ReplySink& replies) override;
  std::string CurrentMapForAnnounce() override;

  void ReplayTick();

  struct Message {
    std::string text;
    bool noRepeat;
  };
  struct ReplayMap {
    std::string name;
    std::int32_t type;
  };
  struct SceneMoved {};
  using Event = std::variant<Message, MapRequest, ReplayMap, SceneMoved, GeofenceCrossing>;
  void Queue(Event event);
  // The record thread wakes the screen at most once every kWakeGap; under a
  // flood of alerts a wake-up per batch cost both threads more than the
  // lines themselves. Other threads wake it at once.
  static constexpr std::chrono::milliseconds kWakeGap{8};
  void WakeScreen();
  void Deliver(Event& event);

  Screen& screen_;
  std::thread::id screenThread_;
  // Wakes the screen's thread for its events: an eventfd it watches.
  int wakeScreen_;
  std::unique_ptr<QSocketNotifier> screenNotifier_;
  std::mutex engineMutex_;
  TrackingSession engine_;
  std::unique_ptr<ReplayDriver> replay_;
  std::mutex eventsMutex_;
  std::vector<Event> events_;
  // A "the objects changed" on its way or waiting for the next snapshot;
  // set and cleared under engineMutex_, read without it.
  std::atomic<bool> sceneQueued_{false};
  bool delivering_ = false;  // the screen's thread only
  RecordThread thread_;
  // On the record thread, made and freed there.
  std::unique_ptr<Tdatasockets> channels_;
  std::unique_ptr<QTimer> replayTimer_;
  std::unique_ptr<QTimer> wakeTimer_;
  std::chrono::steady_clock::time_point nextWake_;  // the record thread's
};

}  // namespace orvanta
