/*
 * Translates channel table lines into channels to set up and into grid rows, and grid rows back
 * into lines. ParseChannelLine does the splitting for both reading paths. They differ in
 * strictness: ChannelConfigsFrom drops lines with unusable ports, while ChannelRowsFrom keeps the
 * port text so that it can still be edited.
 */
#include "tracking/channel_table.h"

#include "base/number_format.h"

namespace orvanta {
namespace {

bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

bool toPort(std::string_view text, std::uint16_t& out) {
  std::int32_t v = 0;
  // The range is checked before narrowing; 65536 would otherwise turn into port 0.
  if (!parseInt32(text, v) || v < 1 || v > 65535) return false;
  out = static_cast<std::uint16_t>(v);
  return true;
}

bool reserved(std::uint16_t port) { return port == kLoopbackPort1 || port == kLoopbackPort2; }

}  // namespace

std::optional<ChannelLine> ParseChannelLine(std::string_view line) {
  const std::size_t hash = line.find('#');
  if (hash == std::string_view::npos) return std::nullopt;
  ChannelLine c;
  c.host = std::string(line.substr(0, hash));
  for (char ch : c.host) {
    if (ch != '.') c.key += ch;
  }
  const std::size_t at = line.find('@');
  if (at != std::string_view::npos) {
    // An "@" before the "#" leaves the port empty.
    if (at > hash) c.port = std::string(line.substr(hash + 1, at - hash - 1));
    c.second = std::string(line.substr(at + 1, 16));
  }
  // An empty port passes here; it is toPort that rejects it later.
  if (c.key.empty() || c.second.empty()) return std::nullopt;
  return c;
}

std::vector<ChannelConfig> ChannelConfigsFrom(const std::vector<std::string>& lines, ChannelKind kind) {
  std::vector<ChannelConfig> out;
  for (const std::string& text : lines) {
    const auto line = ParseChannelLine(text);
    if (!line) continue;
    ChannelConfig c{line->host, line->key, 0, 0};
    if (!toPort(line->port, c.port)) continue;
    // For TCP the second part is not converted, so `remotePort` stays 0 whatever the line holds.
    if (kind == ChannelKind::Udp && (!toPort(line->second, c.remotePort) || reserved(c.port))) continue;
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<ChannelRow> ChannelRowsFrom(const std::vector<std::string>& lines, ChannelKind kind) {
  std::vector<ChannelRow> rows;
  for (const std::string& text : lines) {
    // Counts accepted rows, so lines that fail to parse do not use up the limit.
    if (rows.size() >= static_cast<std::size_t>(kChannelGridRows)) break;
    const auto line = ParseChannelLine(text);
    if (!line) continue;
    rows.push_back({line->host, line->port, kind == ChannelKind::Tcp ? std::string("0") : line->second});
  }
  return rows;
}

ChannelRow ChannelPlaceholderRow(ChannelKind kind) {
  if (kind == ChannelKind::Tcp) return {"Host IP", "6666", ""};
  return {"IP", "4444", "5555"};
}

ChannelSave ChannelLinesFromRows(const std::vector<ChannelRow>& rows, ChannelKind kind) {
  ChannelSave save;
  // A row with too few cells reads as having empty ones, which the blank checks below then skip.
  auto cell = [](const ChannelRow& row, std::size_t i) -> std::string_view {
    return i < row.size() ? std::string_view(row[i]) : std::string_view();
  };
  if (kind == ChannelKind::Udp) {
    // All rows are searched before a line is built, so a refusal returns with `lines` empty.
    for (const ChannelRow& row : rows) {
      for (std::size_t i : {std::size_t{1}, std::size_t{2}}) {
        if (cell(row, i) == "20099" || cell(row, i) == "30099") {
          save.reservedPort = true;
          return save;
        }
      }
    }
  }
  for (const ChannelRow& row : rows) {
    if (blank(cell(row, 0)) || blank(cell(row, 1))) continue;
    if (kind == ChannelKind::Udp) {
      if (blank(cell(row, 2))) continue;
      save.lines.push_back(std::string(cell(row, 0)) + "#" + std::string(cell(row, 1)) + "@" +
                           std::string(cell(row, 2)));
    } else {
      // The "0" is needed although TCP ignores it: ParseChannelLine rejects a line with nothing
      // after the "@".
      save.lines.push_back(std::string(cell(row, 0)) + "#" + std::string(cell(row, 1)) + "@0");
    }
  }
  return save;
}

}  // namespace orvanta
