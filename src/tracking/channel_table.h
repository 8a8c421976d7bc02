// The channel tables map.tcp and map.udp: one channel per line,
// host "#" port "@" second. TCP: second is present but unused ("0");
// UDP: port is the local port and second the remote port.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

enum class ChannelKind { Tcp = 1, Udp = 2 };

inline constexpr const char* kDefaultTcpLine = "127.0.0.1#6666@0";
inline constexpr const char* kDefaultUdpLine = "127.0.0.1#4444@5555";
inline constexpr std::uint16_t kLoopbackPort1 = 20099;
inline constexpr std::uint16_t kLoopbackPort2 = 30099;
inline constexpr const char* kReservedPortsMessage =
    "Ports \"20099\" and \"30099\" are reserved for internal use. Give another values.";

// One line as written, before its ports are converted.
struct ChannelLine {
  std::string host;
  std::string key;     // the host without its dots
  std::string port;    // text between the first "#" and the first "@"
  std::string second;  // text after the first "@", at most 16 characters
  friend bool operator==(const ChannelLine&, const ChannelLine&) = default;
};

// Nothing when the line has no "#", no "@", an empty key or an empty second.
std::optional<ChannelLine> ParseChannelLine(std::string_view line);

// A channel ready to set up.
struct ChannelConfig {
  std::string host;
  std::string key;
  std::uint16_t port = 0;        // TCP remote port; UDP local port
  std::uint16_t remotePort = 0;  // UDP only
  friend bool operator==(const ChannelConfig&, const ChannelConfig&) = default;
};

// The channels a table sets up, in file order. A line whose ports are not
// numbers from 1 to 65535 is skipped, and so is a UDP line whose local port
// is one of the loopback channels' (it could never be bound).
std::vector<ChannelConfig> ChannelConfigsFrom(const std::vector<std::string>& lines, ChannelKind kind);

// The channel dialog's grid: rows of (host, port, second) cells.
using ChannelRow = std::vector<std::string>;
inline constexpr int kChannelGridRows = 1023;

// Loading the grid: parsed lines in order, at most kChannelGridRows; a TCP
// row's third cell is always "0".
std::vector<ChannelRow> ChannelRowsFrom(const std::vector<std::string>& lines, ChannelKind kind);
// The placeholders shown when the file does not exist.
ChannelRow ChannelPlaceholderRow(ChannelKind kind);

// Saving the grid. `reservedPort` is set, and nothing is to be saved, when a
// UDP row has "20099" or "30099" in a port cell. Otherwise the lines to
// write, cells as typed, skipping rows with a blank host or port (or, in UDP
// mode, a blank remote port).
struct ChannelSave {
  bool reservedPort = false;
  std::vector<std::string> lines;
};
ChannelSave ChannelLinesFromRows(const std::vector<ChannelRow>& rows, ChannelKind kind);

}  // namespace orvanta
