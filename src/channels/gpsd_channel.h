// The channel to gpsd, the daemon that reads GPS receivers and AIS
// decoders: a TCP connection that asks for gpsd's JSON reports, connects
// again with a growing wait when gpsd stops or restarts, and hands the
// records the reports make to the tracking engine a read at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "channels/channel_status.h"
#include "channels/tcp_connection.h"
#include "settings/ais_types.h"
#include "tracking/channel_records.h"
#include "tracking/gpsd_reports.h"
#include "tracking/text_line_cutter.h"

namespace orvanta {

class GpsdChannel {
 public:
  struct Handlers {
    std::function<void(std::span<const ReceivedRecord>)> records;
    std::function<void(const std::string&)> notice;
  };
  struct Config {
    std::string host = "localhost";
    std::uint16_t port = 2947;
    std::int32_t gpsType = 101;
    AisTypeTable aisTypes;
  };

  GpsdChannel(Handlers handlers, TcpConnection::ReconnectDelays delays);
  void Configure(Config config);
  void Deactivate() { tcp_.Deactivate(); }
  ChannelStatus Status() const;
  std::uint64_t Records() const { return records_; }

  static constexpr const char* kName = "GPSD";

  // "host", "host:port" or "[v6 address]:port", as the settings write it;
  // false for a port that is not one.
  static bool ParseAddress(const std::string& text, std::string& host, std::uint16_t& port);

 private:
  void Received(std::span<const std::uint8_t> bytes);

  Handlers handlers_;
  TcpConnection tcp_;
  std::unique_ptr<GpsdReports> reports_;
  TextLineCutter lines_{GpsdReports::kMaxLine + 1};  // a longer line reaches the reports cut, and is named
  BuiltRecords built_;
  std::uint64_t records_ = 0;
  std::int64_t lastRecordMs_ = 0;
};

}  // namespace orvanta
