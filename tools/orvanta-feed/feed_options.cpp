/*
 * Turns the command line of the tracking server simulator into an Options and holds the help text
 * that describes it. parseOptions walks the arguments once and checks numbers with small helpers
 * that accept a text only if the whole of it parses. Options that are not given leave their fields
 * as the caller passed them in, so the defaults named in the help text must agree with those set
 * there. Parsing stops at the first bad argument with a message in error, and what was read before
 * it is already stored. A repeated option replaces its earlier value, except --message and --map,
 * which add to a list.
 */
#include "feed_options.h"

#include <cstdlib>
#include <sstream>

namespace orvanta::feed {

const char* usageText() {
  // A raw string, printed just as it stands here, line breaks and indents included. The text may
  // hold quotes and brackets, but not a closing bracket directly followed by a quote, which would
  // end it.
  return R"(orvanta-feed: plays a tracking server against an Orvanta map control.

It creates objects with DataRecords (some of them landmarks), moves them with
PositionRecords at a chosen rate, sends messages and map changes, and prints
what it sent and what came back: IdentifyReplies, ObjectAcks, MessageAcks,
LandmarkAlerts and CloseNotices, the rate achieved and what went unanswered.

Usage: orvanta-feed [options]

Transport
  --udp HOST:PORT       send datagrams to the control's UDP channel (its local
                        port, map.udp's second field); default 127.0.0.1:4444
  --from PORT           our UDP port: the channel's remote port (default 5555)
  --tcp PORT            listen on PORT as the server the control connects to
                        (map.tcp's port, default 6666)
  --bind ADDR           local address to bind or listen on (default 0.0.0.0)
  --connect-timeout S   TCP: how long to wait for the control (default 60)

Objects
  --objects N           moving objects to create (default 100)
  --types T1,T2,...     object types, taken in turn (default 101)
  --first-id ID         id of the first object (default 1)
  --landmarks K         landmarks to create besides the objects (type 100,
                        default 0), at random places
  --distance D          landmark alert distance in map units (default 50)
  --object-map NAME     map field of the DataRecords (default empty: all maps)

Movement
  --rate R              PositionRecords per second, over all objects (default 1000)
  --seconds S           how long to move them (default 10)
  --window N            keep at most N objects and positions unanswered: with
                        a --rate beyond reach, the most a control answers
                        with nothing lost (default 0, no window)
  --extent X0,Y0,X1,Y1  random-walk rectangle (default 0,0,1000,1000)
  --step D              map units moved per update (default 5)
  --dxf FILE            walk along the polylines and lines of a DXF drawing
                        instead (its extents replace --extent); landmarks
                        then stand on its paths
  --dxf-layer NAME      only the lines of that layer (the streets)
  --crs CRS             send positions in this coordinate system (EPSG:4326 for
                        GPS latitude and longitude, a PROJ string or WKT),
                        transformed from the map's (default: map units)
  --map-crs CRS         the map's coordinate system (default: the .prj beside
                        the --dxf drawing)
  --speed LO,HI         drive in time instead of by --step: each object keeps a
                        speed between LO and HI km/h, map units being metres
                        (default 30,60 once any of these three is given)
  --stopping SHARE      that share of the objects (0 to 1) stops now and then
                        for 5 to 20 s, then drives on
  --quiet SHARE         that share of the objects now and then reports nothing
                        for 60 to 120 s, then comes back where it got to
  --seed N              random seed (default 1)

Requests
  --message TEXT        send a MessageRecord after the objects (repeatable)
  --map NAME[:TYPE]     send a MapRecord, TYPE 1 vector (default) or 2 raster,
                        after the objects (repeatable)
  --map-every S         while moving, send the next of the --map requests in
                        turn every S seconds

Output
  --silent-control      the control runs with SILENT on: no acks expected
  --drain S             seconds to wait for late replies at the end (default 2)
  --verbose             print every record received, not only the counts
  --help                this text
)";
}

namespace {

// True only if strtod used the whole text: "2.5" passes, "2.5x" and an empty text don't. out is
// written even on failure, so a caller must look at the result before using it. Ranges are left to
// the caller.
bool toNumber(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0';
}

// Parses as long long and compares with lo and hi before narrowing, so the cast can't change the
// value: port 70000 is refused instead of wrapping to 4464. A number too long for long long is
// clamped by strtoll to its limit, which lies outside the ranges used here. On failure out keeps
// its old value.
template <class Int>
bool toInt(const std::string& text, Int& out, long long lo, long long hi) {
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || !end || *end != '\0' || v < lo || v > hi) return false;
  out = static_cast<Int>(v);
  return true;
}

// Empty pieces in the middle are kept, but one after a final separator is not: "1,,2" gives three
// parts, "1,2," gives two, and an empty text gives none.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, sep);) parts.push_back(part);
  return parts;
}

bool hostPort(const std::string& text, std::string& host, std::uint16_t& port) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  host = text.substr(0, colon);
  // Port 0 is refused along with an empty host. host has been written by now even when the port
  // turns out bad.
  return !host.empty() && toInt(text.substr(colon + 1), port, 1, 65535);
}

}  // namespace

bool parseOptions(int argc, char** argv, Options& o, bool& help, std::string& error) {
  help = false;
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    // Steps i on to the value it takes, so the loop doesn't meet the value again as an option.
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v;
    bool ok = true;
    if (opt == "--help" || opt == "-h") {
      // Leaves with success at once, so arguments after --help are not checked. The caller has to
      // look at help before it uses the options.
      help = true;
      return true;
    } else if (opt == "--verbose") {
      o.verbose = true;
    } else if (opt == "--silent-control") {
      o.expectAcks = false;
    } else if (!value(v)) {
      // Options without a value must be tested above this branch, because from here on each name
      // has already used up the next argument. An unknown name at the very end also lands here,
      // hence the wording; with something after it, it reaches the last branch.
      error = "option " + opt + " needs a value (or is unknown)";
      return false;
    } else if (opt == "--udp") {
      o.transport = Options::Transport::Udp;
      ok = hostPort(v, o.controlHost, o.controlPort);
    } else if (opt == "--tcp") {
      o.transport = Options::Transport::Tcp;
      // --tcp and --from fill the same localPort, so whichever comes later on the command line
      // decides it.
      ok = toInt(v, o.localPort, 1, 65535);
    } else if (opt == "--from") {
      ok = toInt(v, o.localPort, 1, 65535);
    } else if (opt == "--bind") {
      o.bindHost = v;
    } else if (opt == "--connect-timeout") {
      ok = toNumber(v, o.connectSeconds) && o.connectSeconds >= 0;
    } else if (opt == "--objects") {
      ok = toInt(v, o.objects, 0, 10000000);
    } else if (opt == "--types") {
      // The given list replaces the default types and does not add to them.
      o.types.clear();
      for (const std::string& t : split(v, ',')) {
        std::int32_t type = 0;
        // Once one type is bad, ok stays false and the later ones are no longer parsed. The zeros
        // then pushed don't matter, since the whole option is refused below.
        ok = ok && toInt(t, type, INT32_MIN, INT32_MAX);
        o.types.push_back(type);
      }
      // An empty value splits into no parts at all, so the loop alone would not notice it.
      ok = ok && !o.types.empty();
    } else if (opt == "--first-id") {
      ok = toInt(v, o.firstId, INT32_MIN, INT32_MAX);
    } else if (opt == "--landmarks") {
      ok = toInt(v, o.landmarks, 0, 1000000);
    } else if (opt == "--distance") {
      ok = toInt(v, o.distance, 0, INT32_MAX);
    } else if (opt == "--object-map") {
      o.objectMap = v;
    } else if (opt == "--rate") {
      ok = toNumber(v, o.rate) && o.rate > 0;
    } else if (opt == "--window") {
      ok = toInt(v, o.window, 0, 1000000);
    } else if (opt == "--seconds") {
      ok = toNumber(v, o.seconds) && o.seconds >= 0;
    } else if (opt == "--extent") {
      const auto p = split(v, ',');
      // The size test comes first because the others index into p. Equal limits are allowed, so
      // the rectangle may shrink to a line or a point.
      ok = p.size() == 4 && toNumber(p[0], o.extent.minX) && toNumber(p[1], o.extent.minY) &&
           toNumber(p[2], o.extent.maxX) && toNumber(p[3], o.extent.maxY) && o.extent.minX <= o.extent.maxX &&
           o.extent.minY <= o.extent.maxY;
    } else if (opt == "--step") {
      ok = toNumber(v, o.step) && o.step >= 0;
    } else if (opt == "--speed") {
      const auto p = split(v, ',');
      // Giving --speed, --stopping or --quiet is enough to switch to driving in time; the fields
      // of driving that were not given keep their defaults.
      o.drive = true;
      ok = p.size() == 2 && toNumber(p[0], o.driving.minKmh) && toNumber(p[1], o.driving.maxKmh) &&
           o.driving.minKmh >= 0 && o.driving.minKmh <= o.driving.maxKmh;
    } else if (opt == "--stopping" || opt == "--quiet") {
      // A reference to the chosen field lets both options share one parse and one range check.
      double& share = opt == "--stopping" ? o.driving.stoppingShare : o.driving.quietShare;
      o.drive = true;
      ok = toNumber(v, share) && share >= 0 && share <= 1;
    } else if (opt == "--dxf") {
      o.dxf = v;
    } else if (opt == "--dxf-layer") {
      o.dxfLayer = v;
    } else if (opt == "--crs") {
      o.crs = v;
    } else if (opt == "--map-crs") {
      o.mapCrs = v;
    } else if (opt == "--seed") {
      ok = toInt(v, o.seed, 0, UINT32_MAX);
    } else if (opt == "--message") {
      o.messages.push_back(v);
    } else if (opt == "--map") {
      MapChange m;
      const auto colon = v.rfind(':');
      m.name = v;
      // The type is split off only when the last colon is followed by exactly one character, 1 or
      // 2. "town:2" gives the name town and type 2, while "town:25" and a path with a drive letter
      // such as "C:\maps\town.dxf" stay whole as the name, with the default type.
      if (colon != std::string::npos && colon + 2 == v.size() && (v.back() == '1' || v.back() == '2')) {
        m.name = v.substr(0, colon);
        // The digit's character code less that of '0' is its value, so '2' gives 2.
        m.type = v.back() - '0';
      }
      o.maps.push_back(m);
    } else if (opt == "--map-every") {
      // Zero is refused here, as it is for --rate, while --seconds and --drain accept it.
      ok = toNumber(v, o.mapEvery) && o.mapEvery > 0;
    } else if (opt == "--drain") {
      ok = toNumber(v, o.drainSeconds) && o.drainSeconds >= 0;
    } else {
      error = "unknown option " + opt;
      return false;
    }
    if (!ok) {
      // Parse errors and values out of range both end here, so "--rate 0" is answered with "bad
      // value for --rate: 0".
      error = "bad value for " + opt + ": " + v;
      return false;
    }
  }
  return true;
}

}  // namespace orvanta::feed
