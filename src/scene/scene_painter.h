// Painting the scene objects over the map: their pictures in creation
// order and, as the view options ask, their trails, heading arrows, labels
// and the faded look of objects that have gone quiet. Built for ten
// thousand objects a frame: trails go out in a few calls, labels and
// arrows are pictures made once and kept.
#pragma once

#include <QLine>
#include <QPixmap>
#include <QRect>
#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "settings/view_options.h"
#include "view/view_transform.h"
#include "base/component_registry.h"
#include "tracking/scene_object.h"

class QPainter;

namespace orvanta {

class ScenePainter {
 public:
  ScenePainter();

  struct Frame {
    const ComponentRegistry<TObjetoEscena>* objects = nullptr;
    const std::vector<QPixmap>* pictures = nullptr;
    ViewOptions options;
    std::int64_t nowMs = 0;
    // World to the map picture's pixels: the view of the map on show.
    const ViewTransform* view = nullptr;
    int32_t mapKind = 0;  // 1 vector, 2 raster
    bool toScreen(double wx, double wy, int32_t& sx, int32_t& sy) const {
      return mapKind == 1 ? view->VectorToScreen(wx, wy, sx, sy)
             : mapKind == 2 ? view->RasterToScreen(wx, wy, sx, sy)
                            : false;
    }
  };
  void Paint(QPainter& painter, const QRect& area, const Frame& frame);

  // An object silent for the stale time (never a landmark).
  static bool IsStale(const TObjetoEscena& o, const ViewOptions& options, std::int64_t nowMs);
  // What an object's label says: its description, or type and id.
  static std::string LabelText(const TObjetoEscena& o);

 private:
  void PaintTrails(QPainter& painter, const QRect& area, const Frame& frame);
  void PaintHeadings(QPainter& painter, const std::vector<const TObjetoEscena*>& shown);
  void PaintLabels(QPainter& painter, const QRect& area, const std::vector<const TObjetoEscena*>& shown);
  const QPixmap& Label(const std::string& text);
  int LabelWidth(const std::string& text);

  std::array<QPixmap, 24> arrows_;  // one per 15 degrees
  static constexpr int kTrailShades = 8;  // trail segments in this many shades, oldest faintest
  std::array<std::vector<QLine>, kTrailShades> shades_;
  // Labels drawn lately, by text; the least recently used go first.
  static constexpr std::size_t kLabelCache = 4096;
  std::list<std::string> labelOrder_;
  std::unordered_map<std::string, std::pair<QPixmap, std::list<std::string>::iterator>> labels_;
  // Widths of the labels measured so far (measuring a text costs more than
  // looking it up); emptied when it grows past a fleet's worth.
  std::unordered_map<std::string, int> widths_;
};

}  // namespace orvanta
