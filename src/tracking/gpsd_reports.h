// What gpsd reports, as records: the receiver's own fix (TPV) becomes the
// position of one object per device, and AIS vessels become objects keyed
// by their MMSI, named after the vessel once its static data has come. The
// records are the servers' own data and position records, so that they
// take the same path: logged, applied and checked against landmarks.
//
// gpsd's JSON is read by its own client library; nothing here parses NMEA
// or AIS. Positions are WGS84 longitude and latitude in degrees.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "settings/ais_types.h"
#include "tracking/record_cutter.h"

namespace orvanta {

// Records built in a row, kept in one buffer.
class BuiltRecords {
 public:
  void Clear();
  // Appends an encoded record (code and payload).
  void Add(std::span<const std::uint8_t> record);
  std::size_t Count() const { return ends_.size(); }
  // The records as the engine takes them; valid until the next Add or Clear.
  const std::vector<ReceivedRecord>& Records();

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> ends_;
  std::vector<ReceivedRecord> records_;
};

class GpsdReports {
 public:
  // `gpsType`: the object type of a receiver's own position.
  GpsdReports(std::int32_t gpsType, AisTypeTable aisTypes);
  ~GpsdReports();
  GpsdReports(const GpsdReports&) = delete;
  GpsdReports& operator=(const GpsdReports&) = delete;

  // One line of gpsd's JSON (without its line end). The records it makes
  // are added to `out`.
  void TakeLine(std::string_view line, BuiltRecords& out);
  // What the operator should hear since the last call: each kind of
  // trouble is named the first time only, and counted.
  std::vector<std::string> TakeNotices();
  std::uint64_t Troubles(const std::string& kind) const;

  // The command that asks gpsd for its reports as JSON, unscaled.
  static constexpr std::string_view kWatchCommand = "?WATCH={\"enable\":true,\"json\":true,\"scaled\":false};\n";
  // The protocol these reports are read as.
  static constexpr int kProtocolMajor = 3;
  // Longer lines are not gpsd's: they are dropped, and counted.
  static constexpr std::size_t kMaxLine = 8192;
  // Vessels followed at once; more are named and passed over.
  static constexpr std::size_t kMaxVessels = 200'000;

  std::size_t VesselCount() const { return vessels_.size(); }

 private:
  struct Vessel {
    std::int32_t type = 0;
    std::string name;       // from static data, code page 1252
    bool created = false;   // its data record went out
    bool nameSent = false;  // the name it shows is the one it has
    bool hasPosition = false;
    double lon = 0, lat = 0;
  };
  struct Device {
    std::int32_t id = 0;
    bool created = false;
  };

  void TakeFix(BuiltRecords& out);
  void TakeAis(BuiltRecords& out);
  // Null when too many vessels are followed already.
  Vessel* VesselFor(std::uint32_t mmsi, int shipType);
  // A data record the first time, a position after.
  void SendPosition(std::int32_t type, std::int32_t id, const std::string& description, bool& created, double lon,
                    double lat, double alt, double kmh, BuiltRecords& out);
  void Note(const std::string& kind, const std::string& line);

  struct Data;  // gpsd's client structure, unpacked into
  std::unique_ptr<Data> data_;
  std::int32_t gpsType_;
  AisTypeTable aisTypes_;
  std::unordered_map<std::string, Device> devices_;
  std::unordered_map<std::uint32_t, Vessel> vessels_;
  std::unordered_map<std::string, std::uint64_t> troubles_;  // by kind
  std::vector<std::string> notices_;
};

}  // namespace orvanta
