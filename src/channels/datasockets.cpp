/*
 * Runs the TCP, UDP and loopback channels and an optional gpsd receiver, and moves records between
 * them and the RecordBatchHandler. Bytes from a socket go to the channel's RecordFeed, whose
 * batches reach Deliver; that passes them to the handler with a reply sink, which queues answers
 * until Flush. The Configure methods create a channel at first use and adjust the existing one
 * afterwards. Socket and feed callbacks hold raw pointers to the module and the channel, so
 * channels stay in the registry until the destructor takes them down in a set order.
 */
#include "channels/datasockets.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/cp1252.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "channels/record_feed.h"
#include "channels/udp_endpoint.h"
#include "tracking/channel_table.h"
#include "tracking/wire_records.h"

namespace orvanta {

namespace {
// An empty text counts as blank too, since all_of holds for an empty range.
bool isBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}
}  // namespace

// One channel component: a UDP endpoint or a TCP connection, and the feed
// that cuts what it reads. The registry of Tdatasockets owns them.
struct Tdatasockets::Channel {
  std::string name;
  ChannelRef::Kind kind = ChannelRef::Kind::Udp;
  // The part of the name after the prefix, or LOCAL1 and LOCAL2 for the loopback pair. It
  // identifies the channel to the handler and goes into the map announcement.
  std::string key;
  // Declared before the sockets and so destroyed after them: their callbacks call into this feed.
  std::unique_ptr<RecordFeed> feed;
  // Exactly one of `udp` and `tcp` is set. The methods below test `udp` and otherwise use `tcp`
  // unchecked, so a new kind of channel must fill one of them before it is added.
  std::unique_ptr<UdpEndpoint> udp;    // UDP and loopback channels
  std::unique_ptr<TcpConnection> tcp;  // TCP channels

  const std::string& componentName() const { return name; }
  void setComponentName(std::string n) { name = std::move(n); }
  // Loopback channels are left out of replies, alerts, map announcements and the status list; the
  // loops over the registry use this test for it.
  bool server() const { return kind != ChannelRef::Kind::Loopback; }
  // For log entries: UDP the configured remote host, TCP the peer address.
  const std::string& host() const { return udp ? udp->RemoteHost() : tcp->PeerHost(); }

  // Whether a reply queued now could be sent at the end of the batch.
  bool CanSend() const { return udp ? udp->CanSend() : tcp->CanSend(); }
  SendResult Send(std::span<const std::uint8_t> bytes) { return udp ? udp->Send(bytes) : tcp->Send(bytes); }
  // The queued messages of a batch, in order: datagrams as few system calls
  // as the socket takes, a stream in one write.
  void SendQueued(const MessageQueue& queue) {
    if (queue.empty()) return;
    if (udp)
      udp->SendQueued(queue);
    else
      tcp->Send(queue.all());
  }
  // Last words before the module closes; true when they went out.
  bool SendCloseNotice() {
    std::array<std::uint8_t, kCodeSize> notice{};
    encodeCodeOnly(MessageCode::CloseNotice, notice);
    if (udp) return udp->Send(notice) == SendResult::Sent;
    return tcp->SendAndClose(notice);
  }

  ChannelStatus Status() const {
    ChannelStatus s;
    s.name = name;
    s.kind = kind;
    s.records = feed->Records();
    s.lastRecordMs = feed->LastRecordMs();
    if (udp) {
      // A channel whose port was taken stays busy.
      s.host = udp->RemoteHost();
      // A busy channel has no bound port to show, so the one it asked for is given.
      s.port = udp->PortBusy() ? udp->WantedPort() : udp->LocalPort();
      s.remotePort = udp->RemotePort();
      s.state = udp->PortBusy() ? ChannelStatus::State::PortBusy : ChannelStatus::State::Listening;
    } else {
      s.host = tcp->Host();
      s.port = tcp->Port();
      // Tested in this order, with Connecting for whatever is neither up nor waiting. retrySeconds
      // keeps its 0 outside Reconnecting.
      if (tcp->Connected()) {
        s.state = ChannelStatus::State::Connected;
      } else if (tcp->Reconnecting()) {
        s.state = ChannelStatus::State::Reconnecting;
        s.retrySeconds = tcp->RetrySeconds();
      } else {
        s.state = ChannelStatus::State::Connecting;
      }
    }
    return s;
  }
};

// The replies of one batch from one channel. Replies and alerts for that
// channel keep their order; alerts for the other server channels follow
// them. Everything leaves at Flush, once the engine has logged the batch.
class Tdatasockets::BatchReplies final : public ReplySink {
 public:
  // Made on the stack for one Process call, so the two references need to hold only that long.
  BatchReplies(Tdatasockets& module, Channel& channel) : module_(module), channel_(channel) {}

  // True means queued, not sent. A channel that cannot send is reported here, while the handler
  // can still react, rather than at Flush.
  bool Reply(std::span<const std::uint8_t> bytes) override {
    if (!channel_.CanSend()) return false;
    own_.add(bytes);
    return true;
  }
  // The originating channel gets the alert in own_, in order with its replies, and Flush skips it
  // when sending others_, so it does not receive the alert twice.
  void SendToAllServers(std::span<const std::uint8_t> bytes) override {
    if (channel_.server()) own_.add(bytes);
    others_.add(bytes);
  }
  // The queues are not emptied by sending; a second call would send the batch again.
  void Flush() override {
    channel_.SendQueued(own_);
    if (others_.empty()) return;
    for (const auto& channel : module_.channels_)
      if (channel.get() != &channel_ && channel->server()) channel->SendQueued(others_);
  }

 private:
  Tdatasockets& module_;
  Channel& channel_;
  MessageQueue own_, others_;
};

// Landmark alerts raised outside any batch go out at once.
class Tdatasockets::DirectSink final : public ReplySink {
 public:
  explicit DirectSink(Tdatasockets& module) : module_(module) {}
  // There is no channel to answer outside a batch. The bytes are dropped and the caller is told
  // true, so it does not treat this as a failed send.
  bool Reply(std::span<const std::uint8_t>) override { return true; }
  void SendToAllServers(std::span<const std::uint8_t> bytes) override { module_.SendToAllServers(bytes); }
  void Flush() override {}

 private:
  Tdatasockets& module_;
};

// A receiver's records are answered by no one; landmark alerts they raise
// go to every server once the batch is logged.
class Tdatasockets::ReceiverReplies final : public ReplySink {
 public:
  explicit ReceiverReplies(Tdatasockets& module) : module_(module) {}
  // Dropped but reported as taken, as in DirectSink.
  bool Reply(std::span<const std::uint8_t>) override { return true; }
  void SendToAllServers(std::span<const std::uint8_t> bytes) override { alerts_.add(bytes); }
  // Unlike BatchReplies there is no originating channel to leave out, as the receiver is not in
  // the registry. Here too a second call would repeat the alerts.
  void Flush() override {
    if (alerts_.empty()) return;
    for (const auto& channel : module_.channels_)
      if (channel->server()) channel->SendQueued(alerts_);
  }

 private:
  Tdatasockets& module_;
  MessageQueue alerts_;
};

Tdatasockets::Tdatasockets(RecordBatchHandler& handler, QObject* parent)
    : Tdatasockets(handler, LoopbackPorts{}, ReconnectDelays{}, parent) {}

// DirectSink only stores the reference, so nothing of the half-built module is used when it
// receives *this here.
Tdatasockets::Tdatasockets(RecordBatchHandler& handler, LoopbackPorts loopback, ReconnectDelays reconnect,
                           QObject* parent)
    : QObject(parent),
      handler_(handler),
      loopbackPorts_(loopback),
      reconnect_(reconnect),
      directReplies_(std::make_unique<DirectSink>(*this)) {
  setObjectName("datasockets");
}

Tdatasockets::~Tdatasockets() {
  // DataModuleDestroy: a CloseNotice on every channel in component order. A
  // channel that cannot send does not keep the others from theirs.
  for (const auto& channel : channels_)
    if (channel->tcp) channel->tcp->Deactivate();
  if (gpsd_) gpsd_->Deactivate();
  for (const auto& channel : channels_) {
    // Besides keeping the loop going, the catch keeps an exception from leaving the destructor,
    // which would end the program.
    try {
      channel->SendCloseNotice();
    } catch (...) {
    }
  }
  // Done explicitly while the other members still exist, because the callbacks of sockets and
  // feeds capture `this`.
  channels_.clear();
}

ReplySink& Tdatasockets::DirectReplies() { return *directReplies_; }

Tdatasockets::Channel* Tdatasockets::findChannel(const std::string& name) const { return channels_.find(name); }

// Lines raised before a handler was set are replayed to it in their order of arrival. An empty
// function takes the handler away, and notices are collected again.
void Tdatasockets::SetNoticeHandler(std::function<void(const std::string&)> handler) {
  noticeHandler_ = std::move(handler);
  if (!noticeHandler_) return;
  // The list is emptied before the loop. A notice raised from within the handler goes straight to
  // it and does not touch the lines being walked.
  for (const std::string& line : std::exchange(pendingNotices_, {})) noticeHandler_(line);
}

// Without a handler the first 100 lines are kept and later ones dropped, so the list cannot grow
// without end.
void Tdatasockets::notice(const std::string& line) {
  if (noticeHandler_)
    noticeHandler_(line);
  else if (pendingNotices_.size() < 100)
    pendingNotices_.push_back(line);
}

// The channel kind decides how the handler sees the batch: loopback records count as a replay and
// get a sink without replies, the others come from a server and may be answered. Flush is not
// called here, so the handler has to do it within Process; whatever is still queued when the sink
// goes out of scope is lost.
void Tdatasockets::Deliver(Channel& channel, std::span<const ReceivedRecord> records) {
  const ChannelRef ref{channel.kind, channel.key, channel.host()};
  if (!channel.server()) {
    NoReplies none;
    handler_.Process({RecordOrigin::Source::Replay, ref}, records, none);
    return;
  }
  BatchReplies replies(*this, channel);
  handler_.Process({RecordOrigin::Source::Server, ref}, records, replies);
}

namespace {
// The table's lines; a missing table is created with its default line first.
std::vector<std::string> channelTableLines(const std::string& path, const char* defaultLine) {
  std::vector<std::string> lines;
  if (!fileExists(path)) writeTextLines(path, {defaultLine});
  readTextLines(path, lines);
  return lines;
}
}  // namespace

// Both tables are read, and created if missing, even when their transport is disabled; the flags
// only decide whether channels are made from them. The loopback pair is made in either case,
// between the TCP and the UDP channels.
void Tdatasockets::CreateChannels(const FilePaths& paths, bool tcpEnabled, bool udpEnabled) {
  const std::vector<std::string> tcpLines = channelTableLines(paths.TcpChannelsFile, kDefaultTcpLine);
  if (tcpEnabled)
    for (const ChannelConfig& c : ChannelConfigsFrom(tcpLines, ChannelKind::Tcp))
      ConfigureTcpChannel(c.key, c.host, c.port);
  EnsureLoopbackChannels();
  const std::vector<std::string> udpLines = channelTableLines(paths.UdpChannelsFile, kDefaultUdpLine);
  if (udpEnabled)
    for (const ChannelConfig& c : ChannelConfigsFrom(udpLines, ChannelKind::Udp))
      ConfigureUdpChannel(c.key, c.host, c.port, c.remotePort);
}

void Tdatasockets::ConfigureGpsd(const GpsdSettings& settings) {
  if (!settings.enabled) {
    gpsd_.reset();
    gpsdSettings_ = settings;
    return;
  }
  AisTypeTable::WriteDefaultIfMissing(settings.aisTypesFile);
  // Unchanged settings leave the running channel alone. Only the name of the types file is
  // compared, so new contents under the same name are not read by this call.
  if (gpsd_ && settings.address == gpsdSettings_.address && settings.gpsType == gpsdSettings_.gpsType &&
      settings.aisTypesFile == gpsdSettings_.aisTypesFile)
    return;
  gpsdSettings_ = settings;
  GpsdChannel::Config config;
  // A bad address also drops a channel that was running. With gpsd_ null the comparison above
  // cannot hold, so a later call with the same settings parses the address and raises the notice
  // again.
  if (!GpsdChannel::ParseAddress(settings.address, config.host, config.port)) {
    notice("The gpsd address " + settings.address + " is not host:port; gpsd is not read");
    gpsd_.reset();
    return;
  }
  config.gpsType = settings.gpsType;
  // Failing to read the types does not stop the channel; it is configured all the same.
  if (!config.aisTypes.Read(settings.aisTypesFile))
    notice("The AIS ship types can\xB4t be read from " + cp1252::shownName(settings.aisTypesFile) +
           "; every vessel shows as a ship");
  // Created once with its callbacks; later changes of the settings reach the same object through
  // Configure.
  if (!gpsd_) {
    gpsd_ = std::make_unique<GpsdChannel>(
        GpsdChannel::Handlers{[this](std::span<const ReceivedRecord> records) {
                                // The receiver has no table key or host, so its fixed name serves
                                // as both. Its batches count as coming from a server, not from a
                                // replay, and only the Receiver kind tells them apart.
                                const ChannelRef ref{ChannelRef::Kind::Receiver, GpsdChannel::kName,
                                                     GpsdChannel::kName};
                                ReceiverReplies alerts(*this);
                                handler_.Process({RecordOrigin::Source::Server, ref}, records, alerts);
                              },
                              [this](const std::string& line) { notice(line); }},
        reconnect_);
  }
  gpsd_->Configure(std::move(config));
}

// The name is built in a member string, so repeated lookups can reuse its storage. The method is
// const but writes that member, so two threads must not look up at the same time.
Tdatasockets::Channel* Tdatasockets::findByKey(const char* prefix, std::string_view key) const {
  lookupName_.assign(prefix);
  lookupName_.append(key);
  return channels_.find(lookupName_);
}

void Tdatasockets::ConfigureTcpChannel(const std::string& key, const std::string& host, std::uint16_t remotePort) {
  // Port 0 means nothing to connect to: no channel is made, and an existing one keeps its
  // settings.
  if (remotePort == 0) return;
  const std::string name = kTcpPrefix + key;
  Channel* channel = findChannel(name);
  if (!channel) {
    auto made = std::make_unique<Channel>();
    made->name = name;
    made->kind = ChannelRef::Kind::Tcp;
    made->key = key;
    // The callbacks keep this raw pointer. It stays valid when `made` is moved into the registry,
    // because only the unique_ptr moves and not the Channel.
    Channel* self = made.get();
    made->feed = std::make_unique<RecordFeed>([this, self](auto records) { Deliver(*self, records); },
                                              [this](const std::string& line) { notice(line); }, isBlank(key));
    // The feed takes the wait set so far, so a call of setTornRecordWait made before the channel
    // existed counts for it too.
    made->feed->SetTornRecordWait(tornRecordWaitMs_);
    TcpConnection::Handlers handlers;
    handlers.connected = [this, self](const std::string& peer) {
      // A new connection is a new stream, so the feed is reset before the peer is set. The
      // announcement that follows goes to every server channel, not only to the one that has just
      // connected.
      self->feed->Reset();
      self->feed->SetPeer(peer, self->name);
      AnnounceMap(handler_.CurrentMapForAnnounce());
    };
    handlers.received = [self](std::span<const std::uint8_t> bytes) { self->feed->TakeStream(bytes); };
    made->tcp = std::make_unique<TcpConnection>(std::move(handlers), reconnect_);
    channel = &channels_.add(std::move(made));
  }
  if (!channel->tcp) return;
  // This runs for a new channel and for an existing one: what the feed held belongs to the earlier
  // stream, so it is reset before the connection is pointed at the new host.
  channel->feed->Reset();
  channel->tcp->Configure(host, remotePort);
}

// Makes the channel without binding it; the caller must follow with Bind and SetRemote. It does
// not look for an existing channel of that name either, so callers search first.
Tdatasockets::Channel& Tdatasockets::AddUdpChannel(const std::string& name, ChannelRef::Kind kind,
                                                   const std::string& key) {
  auto made = std::make_unique<Channel>();
  made->name = name;
  made->kind = kind;
  made->key = key;
  Channel* self = made.get();
  made->feed = std::make_unique<RecordFeed>([this, self](auto records) { Deliver(*self, records); },
                                            [this](const std::string& line) { notice(line); }, isBlank(key));
  // Only loopback datagrams carry several records, as SendLoopbackRecords packs them.
  made->feed->SetPacked(kind == ChannelRef::Kind::Loopback);
  made->udp = std::make_unique<UdpEndpoint>(
      [self](std::span<const UdpEndpoint::Datagram> datagrams) { self->feed->TakeDatagrams(datagrams); },
      kind == ChannelRef::Kind::Loopback);
  return channels_.add(std::move(made));
}

void Tdatasockets::ConfigureUdpChannel(const std::string& key, const std::string& host, std::uint16_t localPort,
                                       std::uint16_t remotePort) {
  // Only the remote port is tested; a local port of 0 is passed on to Bind.
  if (remotePort == 0) return;
  const std::string name = kUdpPrefix + key;
  Channel* channel = findChannel(name);
  if (!channel) channel = &AddUdpChannel(name, ChannelRef::Kind::Udp, key);
  if (!channel->udp) return;
  // Exclusive: a port taken by another program leaves the channel unbound,
  // and the operator is told which.
  if (const std::string failure = channel->udp->Bind(localPort, false); !failure.empty())
    notice("UDP port " + std::to_string(localPort) + " could not be bound for " + name + ": " + failure);
  // Set even when the bind failed, so the status of a busy channel still names its remote host and
  // port.
  channel->udp->SetRemote(host, remotePort);
}

void Tdatasockets::EnsureLoopbackChannels() {
  // The pair is made once and together, so finding either one is enough to stop.
  if (findChannel(kLoopback1) || findChannel(kLoopback2)) return;
  // Internal to the control: bound to the loopback interface only, each
  // sending to the other's port (the system's pick when the port is 0).
  Channel& first = AddUdpChannel(kLoopback1, ChannelRef::Kind::Loopback, "LOCAL1");
  Channel& second = AddUdpChannel(kLoopback2, ChannelRef::Kind::Loopback, "LOCAL2");
  for (Channel* c : {&first, &second}) {
    const std::uint16_t port = c == &first ? loopbackPorts_.first : loopbackPorts_.second;
    if (const std::string failure = c->udp->Bind(port, true); !failure.empty())
      notice("UDP port " + std::to_string(port) + " could not be bound for " + c->name + ": " + failure);
  }
  // A port of 0 gets its real number only from Bind, so the numbers are stored back before the
  // remotes are set, and loopbackPorts() then reports them too.
  if (loopbackPorts_.first == 0 || loopbackPorts_.second == 0)
    loopbackPorts_ = {first.udp->LocalPort(), second.udp->LocalPort()};
  // Crossed over: with ports 50001 and 50002 the first channel sends to 50002 and the second to
  // 50001.
  first.udp->SetRemote("127.0.0.1", loopbackPorts_.second);
  second.udp->SetRemote("127.0.0.1", loopbackPorts_.first);
}

Tdatasockets::LoopbackPorts Tdatasockets::loopbackPorts() const { return loopbackPorts_; }

// Loopback channels are left out, and the gpsd receiver, if there is one, comes last.
std::vector<ChannelStatus> Tdatasockets::ChannelStatuses() const {
  std::vector<ChannelStatus> statuses;
  for (const auto& channel : channels_)
    if (channel->server()) statuses.push_back(channel->Status());
  if (gpsd_) statuses.push_back(gpsd_->Status());
  return statuses;
}

// 0 is the answer for an unknown key as well as for a channel without attempts.
int Tdatasockets::tcpConnectionAttempts(std::string_view key) const {
  const Channel* channel = findByKey(kTcpPrefix, key);
  return channel && channel->tcp ? channel->tcp->Attempts() : 0;
}

std::int64_t Tdatasockets::tcpBacklogBytes(std::string_view key) const {
  const Channel* channel = findByKey(kTcpPrefix, key);
  return channel && channel->tcp ? channel->tcp->Backlog() : 0;
}

// Kept for TCP channels made later and applied at once to the feeds that exist, those of UDP and
// loopback channels included.
void Tdatasockets::setTornRecordWait(int ms) {
  tornRecordWaitMs_ = ms;
  for (const auto& channel : channels_) channel->feed->SetTornRecordWait(ms);
}

// The loopback pair has its own component names, so its two keys are matched before the UDP prefix
// is tried. Null covers both an unknown name and a channel without a UDP endpoint, and SendUdp
// turns it into NoChannel.
Tdatasockets::Channel* Tdatasockets::findUdp(std::string_view key) const {
  Channel* channel = nullptr;
  if (key == "LOCAL1")
    channel = findChannel(kLoopback1);
  else if (key == "LOCAL2")
    channel = findChannel(kLoopback2);
  else
    channel = findByKey(kUdpPrefix, key);
  return channel && channel->udp ? channel : nullptr;
}

SendResult Tdatasockets::SendUdp(std::string_view key, std::span<const std::uint8_t> bytes) {
  Channel* channel = findUdp(key);
  return channel ? channel->Send(bytes) : SendResult::NoChannel;
}

// Records leave by the first loopback channel and arrive at the second, whose feed hands them to
// Deliver as a replay.
SendResult Tdatasockets::SendLoopbackRecords(std::span<const std::span<const std::uint8_t>> records) {
  Channel* channel = findChannel(kLoopback1);
  if (!channel || !channel->udp) return SendResult::NoChannel;
  if (!channel->CanSend()) return SendResult::Failed;
  // As many whole records to a datagram as a receiving slot holds.
  MessageQueue queue;
  // A member buffer, cleared but not released, so repeated calls can reuse its storage.
  std::vector<std::uint8_t>& packed = packedDatagram_;
  packed.clear();
  for (const auto& record : records) {
    // Records are not split. If a slot held 100 bytes, three records of 40 would leave as
    // datagrams of 80 and 40. The test for an empty buffer keeps an oversized first record from
    // queueing an empty datagram; such a record goes out alone.
    if (!packed.empty() && packed.size() + record.size() > kRecordBufferSize) {
      queue.add(packed);
      packed.clear();
    }
    packed.insert(packed.end(), record.begin(), record.end());
  }
  if (!packed.empty()) queue.add(packed);
  channel->SendQueued(queue);
  // Means the records were handed to the socket. SendQueued reports nothing back, and an empty
  // list ends here as well.
  return SendResult::Sent;
}

SendResult Tdatasockets::SendTcp(std::string_view key, std::span<const std::uint8_t> bytes) {
  Channel* channel = findByKey(kTcpPrefix, key);
  if (!channel || !channel->tcp) return SendResult::NoChannel;
  return channel->Send(bytes);
}

void Tdatasockets::AnnounceMap(const std::string& mapName) {
  RecordBuffer buffer{};
  for (const auto& channel : channels_) {
    if (!channel->server()) continue;
    // Encoded anew for each channel, because the record carries that channel's own key.
    const std::size_t n = encodeRecord(makeIdentifyReply(channel->key, mapName), buffer);
    // A channel that cannot take it (not connected yet) is skipped; the
    // others still hear of the map.
    channel->Send(std::span<const std::uint8_t>(buffer.data(), n));
  }
}

// Sends at once and drops the results, so one failing channel does not stop the loop. The gpsd
// receiver is not in the registry and gets nothing.
void Tdatasockets::SendToAllServers(std::span<const std::uint8_t> bytes) {
  for (const auto& channel : channels_)
    if (channel->server()) channel->Send(bytes);
}

// An index past the end gives an empty name instead of reaching into the registry.
std::string Tdatasockets::channelName(std::size_t index) const {
  return index < channels_.size() ? channels_.at(index).componentName() : std::string();
}

bool Tdatasockets::isTcpConnected(std::string_view key) const {
  const Channel* channel = findByKey(kTcpPrefix, key);
  return channel && channel->tcp && channel->tcp->Connected();
}

// Takes the full component name, not the key, so the loopback channels can be asked too. 0 means
// there is no such UDP channel.
std::uint16_t Tdatasockets::udpLocalPort(const std::string& componentName) const {
  const Channel* channel = findChannel(componentName);
  return channel && channel->udp ? channel->udp->LocalPort() : 0;
}

std::string Tdatasockets::udpLocalAddress(const std::string& componentName) const {
  const Channel* channel = findChannel(componentName);
  return channel && channel->udp ? channel->udp->LocalAddress() : std::string();
}

int Tdatasockets::udpReceiveBufferBytes(const std::string& componentName) const {
  const Channel* channel = findChannel(componentName);
  return channel && channel->udp ? channel->udp->ReceiveBufferBytes() : 0;
}

// Summed over the feeds of all channels, TCP and loopback included.
std::uint64_t Tdatasockets::ignoredDatagrams() const {
  std::uint64_t n = 0;
  for (const auto& channel : channels_) n += channel->feed->Ignored();
  return n;
}

// TCP channels only; UDP traffic is counted in datagrams by receivedDatagrams.
std::uint64_t Tdatasockets::receivedBytes() const {
  std::uint64_t n = 0;
  for (const auto& channel : channels_)
    if (channel->tcp) n += channel->tcp->Received();
  return n;
}

// Loopback channels have a UDP endpoint as well, so replayed datagrams are part of the sum.
std::uint64_t Tdatasockets::receivedDatagrams() const {
  std::uint64_t n = 0;
  for (const auto& channel : channels_)
    if (channel->udp) n += channel->udp->Received();
  return n;
}

}  // namespace orvanta
