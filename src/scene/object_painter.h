// Painting the tracked objects over the map: their pictures in creation
// order and, as the view options ask, their trails, heading arrows, labels
// and the faded look of objects that have gone quiet; with the view option,
// objects crowding a screen cell merged into one mark with their count.
// Built for ten thousand objects a frame: trails go out in a few calls,
// labels and arrows are pictures made once and kept.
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

#include <optional>

#include "scene/object_pictures.h"
#include "settings/view_options.h"
#include "tracking/scene_snapshot.h"
#include "view/projection.h"

class QPainter;

namespace orvanta {

class ObjectPainter {
 public:
  ObjectPainter();

  struct Frame {
    const SceneSnapshot* objects = nullptr;
    ObjectPictures* pictures = nullptr;
    ViewOptions options;
    std::int64_t nowMs = 0;
    // World to the map picture's pixels: the projection of the map on show.
    const Projection* projection = nullptr;
    // The whole map picture (crowds are found over all of it, whatever
    // part is repainted), and the object followed, never merged.
    QRect picture;
    std::string followed;
  };
  void Paint(QPainter& painter, const QRect& area, const Frame& frame);

  // A crowd drawn as one mark: where, how many, and the box of their pictures.
  struct Cluster {
    QPoint centre;
    int count = 0;
    QRect members;
  };
  // Objects (landmarks aside) whose pictures' centres fall in one cell of
  // this many pixels become a cluster when there are at least kClusterMin.
  static constexpr int kClusterCell = 48;
  static constexpr int kClusterMin = 4;
  // The clusters of the last frame painted, and the one at a point.
  const std::vector<Cluster>& Clusters() const { return clusters_; }
  const Cluster* ClusterAt(QPoint point) const;

  // Where an object's picture lies on the map picture: centred on its
  // position. None when it is not shown, when its position has no point on
  // the picture, or when the picture would cross the left or top edge
  // (objects there are hidden; the right and bottom are not tested).
  static std::optional<QRect> PictureRect(const ObjectView& o, const QPixmap& picture, const Projection& projection);
  // An object silent for the stale time (never a landmark).
  static bool IsStale(const ObjectView& o, const ViewOptions& options, std::int64_t nowMs);
  // What an object's label says: its description, or type and id.
  static std::string LabelText(const ObjectView& o);
  // "TYPE 101  ID 7" + "\r" + description (no line break without one).
  static std::string Hint(const ObjectView& o);

 private:
  struct Placed {
    const ObjectView* object;
    QRect rect;
    const QPixmap* picture;
  };
  void MergeCrowds(const Frame& frame);
  void PaintClusters(QPainter& painter);
  void PaintTrails(QPainter& painter, const QRect& area, const Frame& frame);
  void PaintHeadings(QPainter& painter);
  void PaintLabels(QPainter& painter, const QRect& area);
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
  std::vector<Placed> shown_;  // the frame's objects on the picture; kept for its memory
  std::vector<Cluster> clusters_;
  std::vector<int> cellCount_, cellCluster_;  // per cluster cell; kept for their memory
};

}  // namespace orvanta
