// Building wire records for tests: encoded bytes and small records with the
// fields most tests care about.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tracking/wire_records.h"

namespace orvanta::test {

using Bytes = std::vector<std::uint8_t>;

// The record as it travels: code and payload.
template <class Record>
Bytes encoded(const Record& r) {
  RecordBuffer buffer{};
  const std::size_t n = encodeRecord(r, buffer);
  return Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
}

// A record that is only its code (with the 4 request bytes for TCP's 700).
inline Bytes codeOnly(std::int32_t code, bool withRequestPayload = false) {
  RecordBuffer buffer{};
  const std::size_t n = encodeCodeOnly(code, buffer, withRequestPayload);
  return Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline std::span<const std::uint8_t> payloadOf(std::span<const std::uint8_t> record) {
  return record.size() > kCodeSize ? record.subspan(kCodeSize) : std::span<const std::uint8_t>();
}

inline DataRecord dataRecord(int id, int type = 101, std::string_view x = "100", std::string_view y = "200",
                             std::string_view description = "") {
  DataRecord r;
  r.id = id;
  r.type = type;
  r.status = 5;
  r.description = description;
  r.x = x;
  r.y = y;
  r.z = "0";
  r.velocity = "30";
  return r;
}

inline PositionRecord positionRecord(int id, int type = 101, std::string_view x = "10", std::string_view y = "20") {
  PositionRecord p;
  p.id = id;
  p.type = type;
  p.status = 3;
  p.x = x;
  p.y = y;
  p.z = "0";
  p.velocity = "12 km/h";
  return p;
}

}  // namespace orvanta::test
