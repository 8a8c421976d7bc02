/*
 * Turns lines of gpsd's JSON into encoded data and position records. TakeLine picks out the useful
 * classes, lets gps_unpack fill the one structure kept in data_, and calls TakeFix or TakeAis,
 * which read that structure. Both end in SendPosition, where the `created` flag of the device or
 * vessel decides between a full data record and a shorter position. BuiltRecords collects the
 * bytes and hands them out as views. Troubles met on the way go through Note, to be fetched with
 * TakeNotices.
 */
#include "tracking/gpsd_reports.h"

#include <gps.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/cp1252.h"
#include "tracking/scene_object.h"
#include "tracking/wire_records.h"

namespace orvanta {

// ------------------------------------------------------------ BuiltRecords

void BuiltRecords::Clear() {
  bytes_.clear();
  ends_.clear();
}

void BuiltRecords::Add(std::span<const std::uint8_t> record) {
  bytes_.insert(bytes_.end(), record.begin(), record.end());
  // Ends are kept as offsets, since a growing bytes_ may move its storage. Records of 30 and 20
  // bytes leave 30 and 50.
  ends_.push_back(bytes_.size());
}

// Rebuilds the views from the offsets at each call; the payloads point into bytes_ and are not
// copied. A record must be at least kCodeSize long, because subspan does not check.
const std::vector<ReceivedRecord>& BuiltRecords::Records() {
  records_.clear();
  std::size_t begin = 0;
  for (const std::size_t end : ends_) {
    const std::span<const std::uint8_t> record(bytes_.data() + begin, end - begin);
    records_.push_back({readRecordCode(record), record.subspan(kCodeSize)});
    begin = end;
  }
  return records_;
}

// ------------------------------------------------------------- GpsdReports

struct GpsdReports::Data {
  gps_data_t gps;
};

namespace {

// gpsd writes every report as {"class":"NAME",...}.
std::string_view ClassOf(std::string_view line) {
  // A plain text search, not a JSON parse: the first match in the line counts, and spaces around
  // the colon would defeat it. The result points into the line and is empty when there is no
  // class.
  constexpr std::string_view key = "\"class\":\"";
  const auto at = line.find(key);
  if (at == std::string_view::npos) return {};
  const auto begin = at + key.size();
  const auto end = line.find('"', begin);
  return end == std::string_view::npos ? std::string_view{} : line.substr(begin, end - begin);
}

std::string Degrees(double value) {
  // Seven decimals of a degree are about a centimetre on the ground. Longer text than the buffer
  // holds is cut off, still terminated.
  char text[32];
  std::snprintf(text, sizeof text, "%.7f", value);
  return text;
}

std::string Number(double value, const char* format) {
  // NaN stands for a value not known in gpsd's structure; the record gets 0 instead.
  if (!std::isfinite(value)) value = 0;
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A vessel's name as AIS pads it ('@' and spaces).
std::string VesselName(const char* text) {
  // A name made of padding alone comes out empty, which TakeAis takes as no name given.
  std::string name(text);
  while (!name.empty() && (name.back() == '@' || name.back() == ' ')) name.pop_back();
  return name;
}

}  // namespace

GpsdReports::GpsdReports(std::int32_t gpsType, AisTypeTable aisTypes)
    : data_(std::make_unique<Data>()), gpsType_(gpsType), aisTypes_(std::move(aisTypes)) {}

// Defined here because unique_ptr needs the complete Data to destroy it.
GpsdReports::~GpsdReports() = default;

void GpsdReports::Note(const std::string& kind, const std::string& line) {
  // The count goes on rising, but only the first line of a kind is kept, even if later ones would
  // read differently.
  if (troubles_[kind]++ == 0) notices_.push_back(line);
}

// Empties the list and leaves the counts, so a kind already told is not announced again.
std::vector<std::string> GpsdReports::TakeNotices() { return std::exchange(notices_, {}); }

std::uint64_t GpsdReports::Troubles(const std::string& kind) const {
  const auto it = troubles_.find(kind);
  return it == troubles_.end() ? 0 : it->second;
}

void GpsdReports::TakeLine(std::string_view line, BuiltRecords& out) {
  if (line.size() > kMaxLine) {
    Note("long", "gpsd sent a line of " + std::to_string(line.size()) + " bytes; lines that long are passed over");
    return;
  }
  // A class found also means that the line is not empty, which front() and back() below rely on.
  const std::string_view kind = ClassOf(line);
  // SKY, DEVICES, WATCH and the rest say nothing about where things are.
  if (kind != "TPV" && kind != "AIS" && kind != "VERSION" && kind != "ERROR") return;
  // The library reads what it can of a report and says nothing of the
  // rest: a line that is not one whole object is told here.
  if (line.front() != '{' || line.back() != '}') {
    Note("unreadable", "gpsd sent a report that can't be read: " + std::string(line.substr(0, 80)));
    return;
  }
  std::string text(line);  // the library reads from a writable buffer
  // Clears what the previous report left behind. Zero is a real latitude and longitude, so these
  // two are set to NaN, which TakeFix recognises as missing.
  std::memset(&data_->gps, 0, sizeof data_->gps);
  data_->gps.fix.latitude = data_->gps.fix.longitude = NAN;
  gps_unpack(text.data(), &data_->gps);
  if (kind == "VERSION") {
    const version_t& v = data_->gps.version;
    if (v.proto_major != kProtocolMajor)
      Note("version", "gpsd " + std::string(v.release) + " speaks protocol " + std::to_string(v.proto_major) + "." +
                          std::to_string(v.proto_minor) + "; its reports are read as protocol " +
                          std::to_string(kProtocolMajor));
  } else if (kind == "ERROR") {
    Note("error", "gpsd: " + std::string(data_->gps.error));
  } else if (kind == "TPV") {
    TakeFix(out);
  } else {
    TakeAis(out);
  }
}

// Sets `created` once the data record is built. A position record carries no description, so a
// caller that has a new name to show puts the flag back to false first.
void GpsdReports::SendPosition(std::int32_t type, std::int32_t id, const std::string& description, bool& created,
                               double lon, double lat, double alt, double kmh, BuiltRecords& out) {
  RecordBuffer buffer{};
  std::size_t length = 0;
  if (!created) {
    DataRecord r;
    r.id = id;
    r.type = type;
    r.description = description;
    r.map = TObjetoEscena::kAllMaps;
    r.x = Degrees(lon);
    r.y = Degrees(lat);
    r.z = Number(alt, "%.1f");
    r.velocity = Number(kmh, "%.1f");
    length = encodeRecord(r, buffer);
    created = true;
  } else {
    PositionRecord p;
    p.id = id;
    p.type = type;
    p.x = Degrees(lon);
    p.y = Degrees(lat);
    p.z = Number(alt, "%.1f");
    p.velocity = Number(kmh, "%.1f");
    length = encodeRecord(p, buffer);
  }
  out.Add(std::span<const std::uint8_t>(buffer.data(), length));
}

void GpsdReports::TakeFix(BuiltRecords& out) {
  const gps_fix_t& fix = data_->gps.fix;
  // No fix yet (mode 0 or 1) is the receiver still looking: nothing to show.
  if (fix.mode < MODE_2D || !std::isfinite(fix.latitude) || !std::isfinite(fix.longitude)) return;
  if (std::fabs(fix.latitude) > 90 || std::fabs(fix.longitude) > 180) {
    Note("fix", "gpsd reported a fix outside the earth's range: " + Degrees(fix.latitude) + ", " +
                    Degrees(fix.longitude));
    return;
  }
  const std::string path = data_->gps.dev.path;
  auto [at, added] = devices_.try_emplace(path);
  Device& device = at->second;
  // Numbers run 1, 2, 3 in order of first fix: the size already includes the new entry, and
  // devices are not removed.
  if (added) device.id = static_cast<std::int32_t>(devices_.size());
  std::string description;
  if (!cp1252::fromUtf8(path.empty() ? "GPS" : "GPS " + path, description)) description = "GPS";
  // Keeps the tail, where device paths tend to differ: 7 characters of prefix and the last 57 make
  // 64.
  if (description.size() > 64) description = "GPS ..." + description.substr(description.size() - 57);
  // Without a height above sea level the one above the ellipsoid serves; if that is NaN too,
  // Number writes 0.
  const double alt = std::isfinite(fix.altMSL) ? fix.altMSL : fix.altHAE;
  // Metres per second to km/h: 10 becomes 36.
  SendPosition(gpsType_, device.id, description, device.created, fix.longitude, fix.latitude, alt, fix.speed * 3.6,
               out);
}

GpsdReports::Vessel* GpsdReports::VesselFor(std::uint32_t mmsi, int shipType) {
  auto it = vessels_.find(mmsi);
  if (it != vessels_.end()) return &it->second;
  // Checked after the lookup, so vessels already followed go on being updated when the table is
  // full.
  if (vessels_.size() >= kMaxVessels) {
    Note("vessels", "More than " + std::to_string(kMaxVessels) + " AIS vessels: the others are passed over");
    return nullptr;
  }
  // The pointer returned stays good while the map grows, since unordered_map does not move its
  // elements.
  Vessel& v = vessels_[mmsi];
  v.type = aisTypes_.TypeFor(shipType);
  return &v;
}

void GpsdReports::TakeAis(BuiltRecords& out) {
  const ais_t& ais = data_->gps.ais;
  if (ais.mmsi == 0) {
    Note("mmsi", "An AIS report with MMSI 0 was passed over");
    return;
  }
  // Positions: 1/10000 minute, but the long-range broadcast's 1/10 minute.
  int lon = 0, lat = 0, knotTenths = 0, unit = 600'000;
  int noLon = AIS_LON_NOT_AVAILABLE, noLat = AIS_LAT_NOT_AVAILABLE;
  std::string name;
  // -1 means that the report gives no ship type; 0 is a value AIS can send.
  int shipType = -1;
  bool position = true;
  switch (ais.type) {
    case 1:
    case 2:
    case 3:
      lon = ais.type1.lon, lat = ais.type1.lat, knotTenths = static_cast<int>(ais.type1.speed);
      break;
    case 18:
      lon = ais.type18.lon, lat = ais.type18.lat, knotTenths = static_cast<int>(ais.type18.speed);
      break;
    case 19:
      lon = ais.type19.lon, lat = ais.type19.lat, knotTenths = static_cast<int>(ais.type19.speed);
      name = VesselName(ais.type19.shipname);
      shipType = static_cast<int>(ais.type19.shiptype);
      break;
    case 27:
      lon = ais.type27.lon, lat = ais.type27.lat, knotTenths = static_cast<int>(ais.type27.speed) * 10;
      // A degree is 60 * 10 = 600 units here against 60 * 10,000 = 600,000 elsewhere: 4.5 degrees
      // is 2,700 or 2,700,000.
      unit = 600, noLon = AIS_LONGRANGE_LON_NOT_AVAILABLE, noLat = AIS_LONGRANGE_LAT_NOT_AVAILABLE;
      break;
    case 5:
      position = false;
      name = VesselName(ais.type5.shipname);
      shipType = static_cast<int>(ais.type5.shiptype);
      break;
    case 24:
      position = false;
      // Part A names the vessel, part B gives its type; gpsd may join them.
      using Part = decltype(ais.type24.part);
      // Each test excludes the other part, so a joined report passes both and gives name and type.
      if (ais.type24.part != Part::part_b) name = VesselName(ais.type24.shipname);
      if (ais.type24.part != Part::part_a) shipType = static_cast<int>(ais.type24.shiptype);
      break;
    default:
      return;  // base stations, safety messages, binary data
  }
  // Compared in raw units: 180 * 600,000 = 108,000,000 still fits an int.
  if (position && (lon == noLon || lat == noLat || std::abs(lon) > 180 * unit || std::abs(lat) > 90 * unit)) {
    Note("position", "AIS vessels without a position (181, 91) are passed over until they report one; the first: " +
                         std::to_string(ais.mmsi));
    // Leaves before VesselFor, so a report with nothing to tell takes no place in the table.
    if (name.empty() && shipType < 0) return;
    position = false;  // what else it says still counts
  }
  // A vessel known by static data alone is stored without a record; its name and type wait for the
  // first position.
  Vessel* vessel = VesselFor(ais.mmsi, shipType);
  if (!vessel) return;
  // Repeated static reports with the same name leave nameSent alone and so cause no new data
  // record.
  if (!name.empty() && name != vessel->name) {
    vessel->name = name;
    vessel->nameSent = false;
  }
  // A ship type before the vessel shows decides its type; after, it keeps
  // the one it has (an object is known by its type and number).
  if (shipType >= 0 && !vessel->created) vessel->type = aisTypes_.TypeFor(shipType);
  const auto id = static_cast<std::int32_t>(ais.mmsi);
  const std::string description = vessel->name.empty() ? "MMSI " + std::to_string(ais.mmsi) : vessel->name;
  if (position) {
    // The cast comes first because an integer division would drop the fraction: 2,700,000 /
    // 600,000 would give 4, not 4.5.
    vessel->lon = static_cast<double>(lon) / unit;
    vessel->lat = static_cast<double>(lat) / unit;
    vessel->hasPosition = true;
    // Tenths of a knot to km/h: 123 is 12.3 knots, about 22.8 km/h.
    const double kmh = knotTenths >= 1023 ? 0 : knotTenths * 0.1852;  // 1023: not available
    // A new name goes out with the vessel's first position after it.
    if (!vessel->nameSent) vessel->created = false;
    SendPosition(vessel->type, id, description, vessel->created, vessel->lon, vessel->lat, 0, kmh, out);
    vessel->nameSent = true;
    return;
  }
  // Static data of a vessel that shows: its new name goes out at once.
  if (vessel->created && !vessel->nameSent && vessel->hasPosition) {
    vessel->created = false;
    // Static data has no position, so the last one known is sent again, with speed 0.
    SendPosition(vessel->type, id, description, vessel->created, vessel->lon, vessel->lat, 0, 0, out);
    vessel->nameSent = true;
  }
}

}  // namespace orvanta
