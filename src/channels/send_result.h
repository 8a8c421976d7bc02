// What became of a message handed to a channel.
#pragma once

namespace orvanta {

enum class SendResult {
  Sent,       // handed to the socket
  NoChannel,  // no channel of that key and kind: nothing sent, nothing to report
  Failed,     // the channel exists but could not send (host unresolved, not connected, socket error)
};

}  // namespace orvanta
