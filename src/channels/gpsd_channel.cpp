/*
 * Bytes from the TCP connection pass through a line cutter into the report parser, which adds the
 * records it makes to a reused batch; what one read yields goes to the handler in one call.
 * Configure must come first, as it makes the parser. Notices and records leave on separate
 * handlers, and Status turns the connection's state into the one shown for the channel.
 */
#include "channels/gpsd_channel.h"

#include <QDateTime>

#include <charconv>

namespace orvanta {

GpsdChannel::GpsdChannel(Handlers handlers, TcpConnection::ReconnectDelays delays)
    : handlers_(std::move(handlers)),
      tcp_({[this](const std::string&) {
              // A fresh connection starts a fresh stream of lines.
              lines_.TakeRest();
              tcp_.Send(std::span(reinterpret_cast<const std::uint8_t*>(GpsdReports::kWatchCommand.data()),
                                  GpsdReports::kWatchCommand.size()));
            },
            [this](std::span<const std::uint8_t> bytes) { Received(bytes); }},
           delays) {}

void GpsdChannel::Configure(Config config) {
  // Made before the connection is configured, so the reads that follow find a parser with the new
  // settings.
  reports_ = std::make_unique<GpsdReports>(config.gpsType, std::move(config.aisTypes));
  tcp_.Configure(config.host, config.port);
}

bool GpsdChannel::ParseAddress(const std::string& text, std::string& host, std::uint16_t& port) {
  std::string_view rest = text;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  port = 2947;
  std::string_view portText;
  // Only a lone colon marks a port: "a::b" is all host and keeps 2947, while "[a::b]:3000" gives
  // host "a::b" and port 3000.
  if (rest.starts_with('[')) {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return false;
    host = rest.substr(1, close - 1);
    if (rest.size() > close + 1) {
      if (rest[close + 1] != ':') return false;
      portText = rest.substr(close + 2);
    }
  } else if (const auto colon = rest.rfind(':'); colon != std::string_view::npos && rest.find(':') == colon) {
    host = rest.substr(0, colon);
    portText = rest.substr(colon + 1);
  } else {
    host = rest;
  }
  if (host.empty()) host = "localhost";
  if (portText.empty()) return true;
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
  // The whole text must be a number from 1 to 65535, so "0", "70000" and "29x" are refused; host
  // may have changed by then.
  if (ec != std::errc() || end != portText.data() + portText.size() || value == 0 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

void GpsdChannel::Received(std::span<const std::uint8_t> bytes) {
  built_.Clear();
  lines_.Feed(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), [this](std::string&& line) {
    reports_->TakeLine(line, built_);
    return true;
  });
  // Said even when the read made no record, and ahead of the records otherwise.
  for (const std::string& line : reports_->TakeNotices()) handlers_.notice(line);
  if (built_.Count() == 0) return;
  records_ += built_.Count();
  lastRecordMs_ = QDateTime::currentMSecsSinceEpoch();
  handlers_.records(built_.Records());
}

ChannelStatus GpsdChannel::Status() const {
  ChannelStatus s;
  s.name = kName;
  s.kind = ChannelRef::Kind::Receiver;
  s.host = tcp_.Host();
  s.port = tcp_.Port();
  s.records = records_;
  s.lastRecordMs = lastRecordMs_;
  if (tcp_.Connected()) {
    s.state = ChannelStatus::State::Connected;
  } else if (tcp_.Reconnecting()) {
    s.state = ChannelStatus::State::Reconnecting;
    s.retrySeconds = tcp_.RetrySeconds();
  } else {
    s.state = ChannelStatus::State::Connecting;
  }
  return s;
}

}  // namespace orvanta
