// The socket data module: every network channel of the control, found by
// component name. Server channels are TCP clients ("TCP_ZEL_" + key) and UDP
// endpoints ("UDP_ZEL_" + key); two loopback UDP endpoints ("UDP_LOCAL_ZEL1"
// and "UDP_LOCAL_ZEL2") carry a session replay from the control to itself.
// Everything runs on the user-interface thread; received bytes are cut into
// records and handed to a ChannelRecordHandler one record at a time.
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/component_registry.h"

namespace orvanta {

struct FilePaths;

// Which channel a record came in on. The views point into the channel and
// stay valid for the duration of the handler call.
struct ChannelRef {
  enum class Kind { Tcp, Udp, Loopback };
  Kind kind = Kind::Udp;
  std::string_view key;   // "LOCAL1"/"LOCAL2" for the loopback channels
  std::string_view host;  // for log entries: UDP the configured remote host, TCP the peer address
};

// What the control does with the records (implemented by the map control).
class ChannelRecordHandler {
 public:
  // A record from a server channel: code 700 or 702 to 705 and its complete
  // payload. Returning false means the record failed to process; on TCP the
  // record alone is dropped and the stream goes on with the next one.
  virtual bool ProcessLiveRecord(const ChannelRef& channel, std::int32_t code,
                                 std::span<const std::uint8_t> payload) = 0;
  // A record that came back in on a loopback channel during a replay.
  virtual void ProcessReplayRecord(std::int32_t code, std::span<const std::uint8_t> payload) = 0;
  // The map named in the IdentifyReply sent when a TCP channel (re)connects.
  virtual std::string CurrentMapForAnnounce() = 0;
  // Bracket records handed over one after another (a batch of datagrams, a
  // read from a stream). The handler may hold work back until the batch
  // ends (the session log's writes); replies made within the batch reach
  // the network only after RecordsDelivered returns.
  virtual void RecordsFollow() {}
  virtual void RecordsDelivered() {}

 protected:
  ~ChannelRecordHandler() = default;
};

enum class SendResult {
  Sent,       // handed to the socket
  NoChannel,  // no channel of that key and kind: nothing sent, nothing to report
  Failed,     // the channel exists but could not send (host unresolved, not connected, socket error)
};

class DataChannel;

class Tdatasockets : public QObject {
  Q_OBJECT
 public:
  // Fixed ports of the loopback pair; tests may pick free ones.
  struct LoopbackPorts {
    std::uint16_t first = 20099;   // UDP_LOCAL_ZEL1 listens here
    std::uint16_t second = 30099;  // UDP_LOCAL_ZEL2 listens here
  };
  // TCP reconnection: first wait, doubled after every failure up to the last.
  struct ReconnectDelays {
    int firstMs = 1000;
    int maxMs = 30000;
  };

  explicit Tdatasockets(ChannelRecordHandler& handler, QObject* parent = nullptr);
  Tdatasockets(ChannelRecordHandler& handler, LoopbackPorts loopback, ReconnectDelays reconnect,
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

  // One datagram to the channel's configured remote host and port; "LOCAL1"
  // and "LOCAL2" select the loopback channels, any other key "UDP_ZEL_" + key.
  SendResult SendUdp(std::string_view key, std::span<const std::uint8_t> bytes);
  // Bytes written on the connection of "TCP_ZEL_" + key.
  SendResult SendTcp(std::string_view key, std::span<const std::uint8_t> bytes);
  // IdentifyReply with each channel's own key and `mapName` ("NINGUNO" when
  // empty) on every server channel, in component order; never the loopback.
  void AnnounceMap(const std::string& mapName);
  // The same bytes on every server channel, in component order (LandmarkAlert).
  void SendToAllServers(std::span<const std::uint8_t> bytes);

  // Introspection for the control, tests and tools.
  bool hasChannel(const std::string& componentName) const { return channels_.contains(componentName); }
  std::size_t channelCount() const { return channels_.size(); }
  std::string channelName(std::size_t index) const;
  bool isTcpConnected(std::string_view key) const;
  // Local port a UDP channel is bound to (0 when unbound or missing).
  std::uint16_t udpLocalPort(const std::string& componentName) const;
  // Local address a UDP channel is bound to ("" when unbound or missing).
  std::string udpLocalAddress(const std::string& componentName) const;
  // Receive buffer the kernel granted a UDP channel, in bytes (0 when unknown).
  int udpReceiveBufferBytes(const std::string& componentName) const;
  // Datagrams and records ignored so far (wrong source, blank key, bad code).
  std::uint64_t ignoredDatagrams() const { return ignoredDatagrams_; }

  static constexpr const char* kTcpPrefix = "TCP_ZEL_";
  static constexpr const char* kUdpPrefix = "UDP_ZEL_";
  static constexpr const char* kLoopback1 = "UDP_LOCAL_ZEL1";
  static constexpr const char* kLoopback2 = "UDP_LOCAL_ZEL2";

 private:
  friend class DataChannel;
  friend class TcpChannel;
  friend class UdpChannel;

  DataChannel* findChannel(const std::string& name) const { return channels_.find(name); }
  DataChannel* findByKey(const char* prefix, std::string_view key) const;

  ChannelRecordHandler& handler_;
  LoopbackPorts loopbackPorts_;
  ReconnectDelays reconnect_;
  ComponentRegistry<DataChannel> channels_;
  std::uint64_t ignoredDatagrams_ = 0;
  bool closing_ = false;
  mutable std::string lookupName_;  // reused so a send by key does not allocate
};

}  // namespace orvanta
