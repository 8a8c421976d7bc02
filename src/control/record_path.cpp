#include "control/record_path.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace orvanta {

RecordPath::RecordPath(Screen& screen, const std::string& dataDir, Tdatasockets::LoopbackPorts loopback,
                       Tdatasockets::ReconnectDelays reconnect)
    : screen_(screen),
      screenThread_(std::this_thread::get_id()),
      wakeScreen_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      engine_(static_cast<TrackingHost&>(*this), dataDir),
      replay_(std::make_unique<ReplayDriver>(engine_, static_cast<ReplayLink&>(*this))) {
  // The channels and the replay's timer belong to the record thread.
  thread_.Call([&] {
    channels_ = std::make_unique<Tdatasockets>(static_cast<RecordBatchHandler&>(*this), loopback, reconnect);
    replayTimer_ = std::make_unique<QTimer>();
    QObject::connect(replayTimer_.get(), &QTimer::timeout, [this] { ReplayTick(); });
    wakeTimer_ = std::make_unique<QTimer>();
    wakeTimer_->setSingleShot(true);
    QObject::connect(wakeTimer_.get(), &QTimer::timeout, [this] { WakeScreen(); });
    channels_->SetNoticeHandler([this](const std::string& line) { Queue(Message{line, true}); });
  });
  engine_.SetIdleReplies(&channels_->DirectReplies());
  screenNotifier_ = std::make_unique<QSocketNotifier>(wakeScreen_, QSocketNotifier::Read);
  QObject::connect(screenNotifier_.get(), &QSocketNotifier::activated, [this] {
    std::uint64_t posted = 0;
    (void)!::read(wakeScreen_, &posted, sizeof posted);
    DeliverEvents();
  });
}

RecordPath::~RecordPath() {
  {
    std::lock_guard lock(engineMutex_);
    engine_.SetIdleReplies(nullptr);
  }
  thread_.Call([&] {
    replayTimer_.reset();
    wakeTimer_.reset();
    channels_.reset();  // closing notices go out
  });
  screenNotifier_.reset();
  ::close(wakeScreen_);
}

// ------------------------------------------------------------------ Locked

RecordPath::Locked::Locked(RecordPath& path) : path_(path), lock_(path.engineMutex_) {}

RecordPath::Locked::~Locked() {
  lock_.unlock();
  // What the engine said under the lock reaches the screen now, when this
  // is the screen's thread.
  path_.DeliverIfOnScreenThread();
}

void RecordPath::DeliverIfOnScreenThread() {
  if (std::this_thread::get_id() == screenThread_) DeliverEvents();
}

// ----------------------------------------------------------- the record side

void RecordPath::Process(const RecordOrigin& origin, std::span<const ReceivedRecord> records, ReplySink& replies) {
  std::lock_guard lock(engineMutex_);
  engine_.Process(origin, records, replies);
}

std::string RecordPath::CurrentMapForAnnounce() {
  std::lock_guard lock(engineMutex_);
  return engine_.CurrentMapForAnnounce();
}

void RecordPath::PostToChannels(std::function<void(Tdatasockets&)> f) {
  thread_.Post([this, f = std::move(f)] { f(*channels_); });
}

void RecordPath::StartReplayClock(int intervalMs) {
  thread_.Post([this, intervalMs] { replayTimer_->start(intervalMs); });
}

void RecordPath::StopReplayClock() {
  thread_.Call([this] { replayTimer_->stop(); });
}

void RecordPath::TickReplay() {
  thread_.Call([this] { ReplayTick(); });
}

void RecordPath::ReplayTick() {
  bool backlog = false;
  {
    std::lock_guard lock(engineMutex_);
    replay_->Tick();
    backlog = replay_->Backlog();
  }
  // The screen shows the clock where it now is.
  SceneChanged();
  // Still sending the last step's records: more as the earlier come back.
  if (backlog)
    QTimer::singleShot(0, thread_.Context(), [this] {
      std::lock_guard lock(engineMutex_);
      if (replay_->Backlog() && replay_->Running()) replay_->SendDue();
    });
}

bool RecordPath::SendReplayBatch(std::span<const std::span<const std::uint8_t>> records) {
  return channels_ && channels_->SendLoopbackRecords(records) == SendResult::Sent;
}

std::size_t RecordPath::ReplayWindow() const {
  // A packed datagram takes some 8 kB of the receive buffer as the system
  // counts it, and holds five records at the least (object records).
  const int buffer = channels_ ? channels_->udpReceiveBufferBytes(Tdatasockets::kLoopback2) : 0;
  return static_cast<std::size_t>(std::clamp(buffer / 8192 * 5, 64, 65536));
}

// ------------------------------------------------------ towards the screen

void RecordPath::PostMessage(const std::string& text, bool noRepeat) { Queue(Message{text, noRepeat}); }
void RecordPath::MapRequested(const MapRequest& request) { Queue(request); }
void RecordPath::GeofenceCrossed(const GeofenceCrossing& crossing) { Queue(crossing); }
void RecordPath::OpenReplayMap(const std::string& name, std::int32_t type) { Queue(ReplayMap{name, type}); }

void RecordPath::SceneChanged() {
  // Called with the engine held. However many records change objects, the
  // screen hears of it once until it takes its next snapshot.
  if (sceneQueued_.load(std::memory_order_relaxed) || sceneQueued_.exchange(true)) return;
  Queue(SceneMoved{});
}

void RecordPath::TakeSnapshot(SceneSnapshot& snapshot) {
  std::lock_guard lock(engineMutex_);
  engine_.UpdateSnapshot(snapshot);
  sceneQueued_ = false;
}

void RecordPath::Queue(Event event) {
  bool wake = false;
  {
    std::lock_guard lock(eventsMutex_);
    wake = events_.empty();
    events_.push_back(std::move(event));
  }
  if (wake) WakeScreen();
}

void RecordPath::WakeScreen() {
  if (thread_.OnThread()) {
    const auto now = std::chrono::steady_clock::now();
    if (now < nextWake_) {
      if (!wakeTimer_->isActive())
        wakeTimer_->start(std::chrono::ceil<std::chrono::milliseconds>(nextWake_ - now));
      return;
    }
    nextWake_ = now + kWakeGap;
  }
  const std::uint64_t one = 1;
  (void)!::write(wakeScreen_, &one, sizeof one);
}

void RecordPath::DeliverEvents() {
  // A handler that takes the engine again, or runs a nested event loop that
  // reads the wake-up, comes back here: what it adds waits for the loop
  // below, so the order holds and nothing is left without a wake-up.
  if (delivering_) return;
  delivering_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{delivering_};
  std::vector<Event> events;
  for (;;) {
    {
      std::lock_guard lock(eventsMutex_);
      events.clear();
      events.swap(events_);
    }
    if (events.empty()) return;
    for (Event& event : events) Deliver(event);
  }
}

void RecordPath::Deliver(Event& event) {
  if (auto* m = std::get_if<Message>(&event)) {
    screen_.PostMessage(m->text, m->noRepeat);
  } else if (auto* request = std::get_if<MapRequest>(&event)) {
    screen_.MapRequested(*request);
  } else if (auto* replay = std::get_if<ReplayMap>(&event)) {
    screen_.OpenReplayMap(replay->name, replay->type);
  } else if (auto* crossing = std::get_if<GeofenceCrossing>(&event)) {
    screen_.GeofenceCrossed(*crossing);
  } else {
    screen_.SceneChanged();
  }
}

}  // namespace orvanta
