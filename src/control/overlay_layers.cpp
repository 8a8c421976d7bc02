/*
 * Keeps a list of the overlay files in one folder and gets the shown ones drawn over the current
 * map. Scan rebuilds the list from the folder and the hidden list; Read parses a file on a pool
 * thread and posts the result back to the control's thread, where ShowOnMap hands the finished
 * overlays to the scene. Each read carries the map count, so a result for an earlier map is
 * dropped.
 */
#include "control/overlay_layers.h"

#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <filesystem>

#include "base/files.h"
#include "control/zelmap.h"
#include "platform/message_box.h"

namespace orvanta {

namespace {
constexpr const char* kHiddenList = "hidden.lst";
}

OverlayLayers::OverlayLayers(Tzelmap& map) : map_(map), folder_(OverlayFolder(map.Paths().DataDir)) {}

// Queued results share this flag, so one that runs after this object is gone returns before
// touching a member.
OverlayLayers::~OverlayLayers() { *alive_ = false; }

void OverlayLayers::Scan() {
  std::vector<std::string> hidden;
  readTextLines(folder_ + kHiddenList, hidden);
  std::vector<Entry> found;
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(folder_, ec)) {
    const std::string name = item.path().filename().string();
    if (!item.is_regular_file(ec) || !IsOverlayFile(name)) continue;
    // What was read already stays.
    const auto known = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.file == name; });
    // A new file starts with readFor 0; the map count starts at 1, so Read can't take it for
    // already read.
    Entry entry = known != entries_.end() ? *known : Entry{name, true, nullptr, 0};
    entry.shown = std::find(hidden.begin(), hidden.end(), name) == hidden.end();
    found.push_back(std::move(entry));
  }
  std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.file < b.file; });
  entries_ = std::move(found);
}

void OverlayLayers::MapChanged(const std::string& mapCrs) {
  mapCrs_ = mapCrs;
  ++mapCount_;
  Scan();
  for (Entry& e : entries_) e.overlay.reset();
  for (Entry& e : entries_)
    if (e.shown) Read(e);
  // The overlays were just reset and reads answer through the event queue, so this clears the
  // earlier map's overlays; the new ones appear as their reads end.
  ShowOnMap();
}

void OverlayLayers::Read(Entry& entry) {
  if (entry.readFor == mapCount_ || !map_.Scene().Loaded()) return;
  entry.readFor = mapCount_;
  ++reading_;
  // Read off the screen's thread: a large GPX takes a while.
  QPointer<Tzelmap> map(&map_);
  QThreadPool::globalInstance()->start(
      [this, map, alive = alive_, path = folder_ + entry.file, file = entry.file, crs = mapCrs_, count = mapCount_] {
        auto overlay = std::make_shared<const Overlay>(ReadOverlay(path, crs));
        if (!map) return;
        QMetaObject::invokeMethod(
            map.data(),
            [this, alive, overlay, file, count] {
              if (!*alive) return;
              --reading_;
              for (const std::string& problem : overlay->problems) map_.PostMessage(problem, false);
              // Looked up again by name, since a Scan may have rebuilt the list during the read. A
              // read begun at count 2 that ends at count 3 is dropped here.
              const auto e = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.file == file; });
              if (count != mapCount_ || e == entries_.end()) return;  // another map came meanwhile
              e->overlay = overlay;
              ShowOnMap();
            },
            Qt::QueuedConnection);
      });
}

void OverlayLayers::ShowOnMap() {
  std::vector<std::shared_ptr<const Overlay>> shown;
  for (const Entry& e : entries_)
    if (e.shown && e.overlay) shown.push_back(e.overlay);
  if (shown.empty() && map_.Scene().Overlays().empty()) return;
  map_.Scene().SetOverlays(std::move(shown));
  map_.RedrawScene();
}

void OverlayLayers::SetShown(const std::string& file, bool shown) {
  // Scan comes first because it takes the shown flags from the hidden list on disk; run after the
  // change, it would undo it.
  Scan();
  const auto e = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.file == file; });
  if (e == entries_.end()) return;
  e->shown = shown;
  SaveHidden();
  if (shown) Read(*e);
  ShowOnMap();
}

// Writes only names found by the last Scan, so a hidden file that has left the folder is forgotten
// and shows if it returns.
void OverlayLayers::SaveHidden() const {
  std::vector<std::string> hidden;
  for (const Entry& e : entries_)
    if (!e.shown) hidden.push_back(e.file);
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  writeTextLines(folder_ + kHiddenList, hidden);
}

bool OverlayLayers::Add(const std::string& path) {
  std::string error;
  if (!AddOverlayFile(map_.Paths().DataDir, path, error)) {
    ShowMessageBox(error, mkWarning);
    return false;
  }
  SetShown(std::filesystem::path(path).filename().string(), true);
  return true;
}

void OverlayLayers::Refresh() {
  Scan();
  for (Entry& e : entries_)
    if (e.shown) Read(e);
}

}  // namespace orvanta
