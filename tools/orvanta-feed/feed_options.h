// Command-line options of orvanta-feed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "feed_routes.h"

namespace orvanta::feed {

struct MapChange {
  std::string name;
  std::int32_t type = 1;  // 1 vector drawing, 2 raster image
};

struct Options {
  enum class Transport { Udp, Tcp } transport = Transport::Udp;
  // UDP: the control's channel (its local port) and our port (the channel's
  // remote port). TCP: the port we listen on for the control.
  std::string controlHost = "127.0.0.1";
  std::uint16_t controlPort = 4444;
  std::string bindHost = "0.0.0.0";
  std::uint16_t localPort = 5555;

  int objects = 100;
  std::vector<std::int32_t> types = {101};
  int landmarks = 0;
  std::int32_t distance = 50;
  std::int32_t firstId = 1;
  std::string objectMap;  // map field of the DataRecords; empty = every map
  double rate = 1000;     // positions per second
  double seconds = 10;
  int window = 0;  // > 0: at most this many records waiting for their ack
  Extent extent;
  double step = 5;
  // Driving in time at street speeds instead of a step per update.
  bool drive = false;
  Driving driving;
  std::string dxf;
  std::string dxfLayer;  // follow only this layer's lines
  // Positions are sent in `crs` (EPSG:4326: GPS latitude and longitude),
  // transformed from the map's system: `mapCrs`, else the .prj beside
  // the --dxf drawing. Empty: map units, as the routes run.
  std::string crs;
  std::string mapCrs;
  std::vector<std::string> messages;
  std::vector<MapChange> maps;
  double mapEvery = 0;  // > 0: the maps again in turn, every this many seconds while moving
  double drainSeconds = 2;  // waiting for late acknowledgements
  double connectSeconds = 60;
  bool expectAcks = true;  // false when the control runs with SILENT on
  bool verbose = false;
  std::uint32_t seed = 1;
};

// Fills `out`; false with `error` on a bad option. `help` is set for --help.
bool parseOptions(int argc, char** argv, Options& out, bool& help, std::string& error);
const char* usageText();

}  // namespace orvanta::feed
