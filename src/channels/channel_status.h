// How one server channel stands, as the socket module sees it now: a plain
// value the channel strip of the messages center shows.
#pragma once

#include <cstdint>
#include <string>

#include "tracking/channel_records.h"

namespace orvanta {

struct ChannelStatus {
  enum class State {
    Connected,     // TCP: the connection to the server is up
    Connecting,    // TCP: an attempt is under way
    Reconnecting,  // TCP: waiting retrySeconds before the next attempt
    Listening,     // UDP: the local port is bound
    PortBusy,      // UDP: the local port could not be bound
  };

  std::string name;  // component name, "TCP_ZEL_" or "UDP_ZEL_" + key
  ChannelRef::Kind kind = ChannelRef::Kind::Tcp;
  std::string host;              // the server's host, as the table gives it
  std::uint16_t port = 0;        // TCP: the server's port; UDP: the local port
  std::uint16_t remotePort = 0;  // UDP: where replies go
  State state = State::Connecting;
  int retrySeconds = 0;          // Reconnecting: whole seconds left, at least 1
  std::uint64_t records = 0;     // records taken since the channel was made
  std::int64_t lastRecordMs = 0;  // wall clock of the last one, ms since the epoch; 0 none

  friend bool operator==(const ChannelStatus&, const ChannelStatus&) = default;
};

}  // namespace orvanta
