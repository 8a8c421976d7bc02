// The map on show and everything drawn over it. The scene is the one owner
// of the map: its kind, its file, the drawing or the image, its extents and
// the view, with the one projection chosen for the map's kind. Objects come
// in world coordinates, as the engine's snapshot; the scene projects them
// when it paints and when it hit-tests, so a view change only repaints.
//
// Painting is a short list of steps: background and map into the map
// picture, kept between view changes; then, each frame, the objects (trails,
// pictures, headings, labels) and the overlays (the path being traced). It
// needs no widget: the headless renderer and the benchmarks paint a scene
// into an image of their own.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dxf/dxf_object.h"
#include "georeference/geo_file.h"
#include "georeference/geo_raster.h"
#include "georeference/map_crs.h"
#include "georeference/vector_overlay.h"
#include "scene/object_painter.h"
#include "scene/object_pictures.h"
#include "settings/view_options.h"
#include "tracking/scene_snapshot.h"
#include "view/projection.h"
#include "view/view_transform.h"

class QPainter;

namespace orvanta {

class DrawingPainter;

class MapScene {
 public:
  // `dataDir`: where the objects' pictures are looked for. The view is
  // width x height with the toolbar's strip at the bottom.
  MapScene(std::string dataDir, int width, int height, int toolbarHeight);
  ~MapScene();
  MapScene(const MapScene&) = delete;
  MapScene& operator=(const MapScene&) = delete;

  // --- the map on show ---
  // What leaves the scene when another map comes: freed by the caller, off
  // the thread that paints when it is large.
  struct Retired {
    std::unique_ptr<dxf::DXF_Object> drawing;
    QImage image;
    std::unique_ptr<GeoRaster> raster;
  };
  // A drawing, its paint tree built, fitted to the view. A drawing that
  // failed to read leaves no map on show.
  Retired ShowDrawing(const std::string& path, std::int32_t value, std::unique_ptr<dxf::DXF_Object> drawing,
                      std::vector<dxf::TreeLine> tree);
  // An image and the world rectangle it is stretched over; not yet fitted
  // (FitAll does that).
  Retired ShowImage(const std::string& path, std::int32_t value, QImage image, const GeoRect& extent);
  // A raster that places itself (GeoTIFF, world file, MBTiles), read
  // window by window as the view asks; not yet fitted.
  Retired ShowGeoRaster(const std::string& path, std::int32_t value, std::unique_ptr<GeoRaster> raster);
  // No map.
  Retired Clear();
  // The map's coordinate system; none: map units.
  void SetCrs(std::unique_ptr<MapCrs> crs) { crs_ = std::move(crs); }
  const MapCrs* Crs() const { return crs_.get(); }
  // What could not be drawn of the map since the last call, each line
  // once per map.
  std::vector<std::string> TakeMapProblems();

  MapKind Kind() const { return kind_; }
  bool Loaded() const { return kind_ != MapKind::None; }
  const std::string& File() const { return file_; }
  std::int32_t Value() const { return value_; }
  const dxf::DXF_Object* Drawing() const { return drawing_.get(); }
  const std::vector<dxf::TreeLine>& DrawingTree() const { return tree_; }
  const QImage& Image() const { return image_; }
  const GeoRaster* Raster() const { return raster_.get(); }

  // --- the view ---
  ViewTransform& View() { return view_; }
  const ViewTransform& View() const { return view_; }
  const Projection& Project() const { return projection_; }
  // Back to the whole map.
  void FitAll();
  // A new size of the picture: the centre and the scale stay.
  void Resize(int width, int height);

  // --- what is painted ---
  void SetBackground(std::uint32_t colour) { background_ = colour; }
  std::uint32_t Background() const { return background_; }
  void SetFillClosed(bool fill) { fillClosed_ = fill; }
  bool FillClosed() const { return fillClosed_; }
  void SetViewOptions(const ViewOptions& options) { options_ = options; }
  const ViewOptions& Options() const { return options_; }
  // The objects as the engine last copied them; the engine brings it up to
  // date before each frame.
  SceneSnapshot& Objects() { return objects_; }
  const SceneSnapshot& Objects() const { return objects_; }
  ObjectPictures& Pictures() { return pictures_; }
  // The path being traced, as x, y pairs of world coordinates.
  void SetPath(std::span<const double> coordinates) { path_.assign(coordinates.begin(), coordinates.end()); }
  // The overlays shown, in drawing order, placed in map coordinates. Drawn
  // into the map picture: the caller renders it again after a change.
  void SetOverlays(std::vector<std::shared_ptr<const Overlay>> overlays) { overlays_ = std::move(overlays); }
  const std::vector<std::shared_ptr<const Overlay>>& Overlays() const { return overlays_; }
  // A geofence being drawn: its outline in world coordinates (none: empty).
  void SetFenceDraft(FenceRing outline) { fenceDraft_ = std::move(outline); }

  // The map picture: background, then the map as the view shows it, then
  // the overlays.
  void RenderMap(QImage& picture);
  // One frame over the map picture, within `area`: the geofences, then the
  // objects.
  void PaintObjects(QPainter& painter, const QRect& area, std::int64_t nowMs);
  // The geofences of the snapshot: translucent, with their names.
  void PaintFences(QPainter& painter) const;
  void PaintOverlays(QPainter& painter) const;
  // The scale bar in the map picture's bottom-left corner: a round number
  // of metres or kilometres, when the map has a coordinate system.
  void PaintScaleBar(QPainter& painter) const;

  // The object the view follows: never merged into a crowd.
  void SetFollowed(std::string name) { followed_ = std::move(name); }

  // --- hit tests ---
  // The topmost object whose picture holds the point, found through a grid
  // of the pictures' places (made again when the objects or the view
  // change). Objects merged into a crowd are the crowd's.
  const ObjectView* ObjectAt(QPoint point);
  // The crowd whose mark holds the point, as last painted.
  const ObjectPainter::Cluster* ClusterAt(QPoint point) const;
  // Where an object's picture is; none when it is not on the picture.
  std::optional<QRect> ObjectRect(const ObjectView& object);
  const ObjectView* FindObject(const std::string& name) const;

 private:
  void PaintRaster(QImage& picture);
  // The hit grid for the objects and the view as they are now.
  void UpdateHitGrid();
  void PaintVectorOverlays(QImage& picture) const;
  void NoteProblem(const std::string& text);

  std::string dataDir_;
  MapKind kind_ = MapKind::None;
  std::string file_;
  std::int32_t value_ = -1;
  std::unique_ptr<dxf::DXF_Object> drawing_;
  std::vector<dxf::TreeLine> tree_;
  QImage image_;
  std::unique_ptr<GeoRaster> raster_;
  std::unique_ptr<MapCrs> crs_;
  std::vector<std::string> problemsTold_, problemsNew_;
  ViewTransform view_;
  Projection projection_;

  std::uint32_t background_ = 0xFFFFFF;  // 0x00BBGGRR
  bool fillClosed_ = true;
  ViewOptions options_;
  SceneSnapshot objects_;
  ObjectPictures pictures_;
  std::vector<double> path_;
  FenceRing fenceDraft_;
  std::vector<std::shared_ptr<const Overlay>> overlays_;
  std::unique_ptr<DrawingPainter> drawingPainter_;
  ObjectPainter objectPainter_;
  std::string followed_;
  mutable std::size_t lastFound_ = 0;  // FindObject's last answer
  // The hit grid: for each cell of kHitCell pixels, the objects (by their
  // place in the snapshot) whose pictures meet it, in creation order.
  static constexpr int kHitCell = 64;
  struct HitGrid {
    std::uint64_t version = ~0ull;
    double key[4] = {};  // where two world points showed: the view it was made for
    int columns = 0, rows = 0;
    std::vector<std::vector<std::uint32_t>> cells;
    std::vector<QRect> rects;  // by place in the snapshot; empty where not on the picture
  } hits_;
};

}  // namespace orvanta
