// The overlays of the data folder's "overlays" folder: GeoJSON, GPX and
// KML files drawn over the map, each switched on or off from the layers
// menu (the ones switched off are listed in "overlays/hidden.lst"). Files
// are read off the screen's thread, placed in the map's coordinate system,
// and read again when another map comes.
#pragma once

#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "georeference/vector_overlay.h"

namespace orvanta {

class Tzelmap;

class OverlayLayers {
 public:
  explicit OverlayLayers(Tzelmap& map);
  ~OverlayLayers();

  struct Entry {
    std::string file;  // the name in the folder
    bool shown = true;
    std::shared_ptr<const Overlay> overlay;  // read for the map on show
    std::uint64_t readFor = 0;  // the map it was asked for (a count)
  };
  // The folder's overlays as last looked at (Refresh looks again), sorted
  // by name.
  const std::vector<Entry>& Entries() const { return entries_; }
  const std::string& Folder() const { return folder_; }

  // Another map (or none): every shown overlay is read again for it.
  void MapChanged(const std::string& mapCrs);
  void SetShown(const std::string& file, bool shown);
  // Copies a file into the folder and shows it; false after saying why.
  bool Add(const std::string& path);
  // Files that came into the folder meanwhile are read, when shown.
  void Refresh();
  // Whether reads are under way (tests wait for them).
  bool Reading() const { return reading_ > 0; }

 private:
  void Scan();
  void Read(Entry& entry);
  void ShowOnMap();
  void SaveHidden() const;

  Tzelmap& map_;
  std::string folder_;
  std::string mapCrs_;
  std::uint64_t mapCount_ = 1;
  std::vector<Entry> entries_;
  int reading_ = 0;
  // Reads that finish after the control is gone are dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvanta
