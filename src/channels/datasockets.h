// The socket data module: every network channel of the control, found by
// component name. Server channels are TCP connections ("TCP_ZEL_" + key) and
// UDP endpoints ("UDP_ZEL_" + key); two loopback UDP endpoints
// ("UDP_LOCAL_ZEL1" and "UDP_LOCAL_ZEL2") carry a session replay from the
// control to itself. Each channel's feed cuts what it reads into records
// and hands them to the tracking engine a batch at a time (the datagrams of
// one receive call, or one read of a stream), with a reply sink that sends
// the batch's replies when the engine has logged it. The module and its
// channels live on one thread, the one that handles the records.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/component_registry.h"
#include "channels/channel_status.h"
#include "channels/gpsd_channel.h"
#include "channels/message_queue.h"
#include "channels/send_result.h"
#include "channels/tcp_connection.h"
#include "tracking/channel_records.h"

namespace orvanta {

struct FilePaths;


class Tdatasockets : public QObject {
  Q_OBJECT
 public:
  // Fixed ports of the loopback pair; 0 lets the system pick (tests).
  struct LoopbackPorts {
    std::uint16_t first = 20099;   // UDP_LOCAL_ZEL1 listens here
    std::uint16_t second = 30099;  // UDP_LOCAL_ZEL2 listens here
  };
  using ReconnectDelays = TcpConnection::ReconnectDelays;

  explicit Tdatasockets(RecordBatchHandler& handler, QObject* parent = nullptr);
  Tdatasockets(RecordBatchHandler& handler, LoopbackPorts loopback, ReconnectDelays reconnect,
               QObject* parent = nullptr);
  // Sends a CloseNotice on every channel, then closes them (DataModuleDestroy).
  ~Tdatasockets() override;

  // Creates missing channel tables with their default line, makes sure the
  // loopback pair exists, and creates or reconfigures the channels listed in
  // the tables of the enabled kinds. Channels whose line is gone stay.
  void CreateChannels(const FilePaths& paths, bool tcpEnabled, bool udpEnabled);

  // The steps CreateChannels takes per line. A port of 0 creates nothing.
  void ConfigureTcpChannel(const std::string& key, const std::string& host, std::uint16_t remotePort);
  void ConfigureUdpChannel(const std::string& key, const std::string& host, std::uint16_t localPort,
                           std::uint16_t remotePort);
  void EnsureLoopbackChannels();
  // The gpsd channel: made, changed or closed as the settings ask ("GPSD"
  // records, logged with that host and never answered).
  struct GpsdSettings {
    bool enabled = false;
    std::string address;  // "host:port"
    std::int32_t gpsType = 101;
    std::string aisTypesFile;
  };
  void ConfigureGpsd(const GpsdSettings& settings);
  bool HasGpsd() const { return gpsd_ != nullptr; }

  // One datagram to the channel's configured remote host and port; "LOCAL1"
  // and "LOCAL2" select the loopback channels, any other key "UDP_ZEL_" + key.
  SendResult SendUdp(std::string_view key, std::span<const std::uint8_t> bytes);
  // The replay's records to the loopback pair, in order: several whole
  // records to a datagram (only the pair reads them so), the datagrams in
  // as few system calls as the socket takes.
  SendResult SendLoopbackRecords(std::span<const std::span<const std::uint8_t>> records);
  // Bytes written on the connection of "TCP_ZEL_" + key.
  SendResult SendTcp(std::string_view key, std::span<const std::uint8_t> bytes);
  // IdentifyReply with each channel's own key and `mapName` ("NINGUNO" when
  // empty) on every server channel, in component order; never the loopback.
  void AnnounceMap(const std::string& mapName);
  // The same bytes on every server channel, in component order (LandmarkAlert).
  void SendToAllServers(std::span<const std::uint8_t> bytes);

  // Sends landmark alerts raised outside a batch straight to every server.
  ReplySink& DirectReplies();

  // What the operator should hear of the channels (a port that could not
  // be bound, a torn record dropped): lines for the messages center. Lines
  // raised before a handler is set wait for it.
  void SetNoticeHandler(std::function<void(const std::string&)> handler);

  // Introspection for the control, tests and tools.
  bool hasChannel(const std::string& componentName) const { return findChannel(componentName) != nullptr; }
  std::size_t channelCount() const { return channels_.size(); }
  std::string channelName(std::size_t index) const;
  bool isTcpConnected(std::string_view key) const;
  // Local port a UDP channel is bound to (0 when unbound or missing).
  std::uint16_t udpLocalPort(const std::string& componentName) const;
  // Local address a UDP channel is bound to ("" when unbound or missing).
  std::string udpLocalAddress(const std::string& componentName) const;
  // Receive buffer the kernel granted a UDP channel, in bytes (0 when unknown).
  int udpReceiveBufferBytes(const std::string& componentName) const;
  // Datagrams and records ignored so far (wrong source, blank key, bad code,
  // too long).
  std::uint64_t ignoredDatagrams() const;
  // The ports the loopback pair is bound to.
  LoopbackPorts loopbackPorts() const;
  // Bytes read from every TCP channel, and datagrams from every UDP one.
  std::uint64_t receivedBytes() const;
  std::uint64_t receivedDatagrams() const;
  // How every server channel stands, in component order (the loopback pair,
  // internal to the control, is left out).
  std::vector<ChannelStatus> ChannelStatuses() const;
  // Replies a TCP channel holds that its server has not taken yet, in bytes.
  std::int64_t tcpBacklogBytes(std::string_view key) const;
  // Connection attempts of a TCP channel since it was configured.
  int tcpConnectionAttempts(std::string_view key) const;
  // How long a partial TCP record waits for its rest (2 s).
  void setTornRecordWait(int ms);

  static constexpr const char* kTcpPrefix = "TCP_ZEL_";
  static constexpr const char* kUdpPrefix = "UDP_ZEL_";
  static constexpr const char* kLoopback1 = "UDP_LOCAL_ZEL1";
  static constexpr const char* kLoopback2 = "UDP_LOCAL_ZEL2";

 private:
  struct Channel;
  class BatchReplies;
  class DirectSink;
  class ReceiverReplies;

  Channel* findChannel(const std::string& name) const;
  Channel* findByKey(const char* prefix, std::string_view key) const;
  // "LOCAL1"/"LOCAL2" or "UDP_ZEL_" + key; null when missing or not UDP.
  Channel* findUdp(std::string_view key) const;
  Channel& AddUdpChannel(const std::string& name, ChannelRef::Kind kind, const std::string& key);
  void Deliver(Channel& channel, std::span<const ReceivedRecord> records);
  void notice(const std::string& line);

  RecordBatchHandler& handler_;
  LoopbackPorts loopbackPorts_;
  std::vector<std::uint8_t> packedDatagram_;  // the loopback datagram being packed
  ReconnectDelays reconnect_;
  ComponentRegistry<Channel> channels_;
  int tornRecordWaitMs_ = 2000;
  mutable std::string lookupName_;  // reused so a send by key does not allocate
  std::function<void(const std::string&)> noticeHandler_;
  std::vector<std::string> pendingNotices_;
  std::unique_ptr<DirectSink> directReplies_;
  std::unique_ptr<GpsdChannel> gpsd_;
  GpsdSettings gpsdSettings_;
};

}  // namespace orvanta
