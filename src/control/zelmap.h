// Tzelmap, the map control: the map picture, the bottom toolbar with its
// fifteen buttons, the coordinate and scale labels, the legend and the
// highlight circle, and the state of the map on show. One control per process.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <deque>
#include <optional>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/progress_form.h"
#include "base/data_folder.h"
#include "settings/config_data.h"
#include "settings/view_options.h"
#include "scene/map_loader.h"
#include "view/view_transform.h"
#include "dxf/dxf_object.h"
#include "base/component_registry.h"
#include "channels/datasockets.h"
#include "tracking/session_replay.h"
#include "tracking/tracking_session.h"

class QLabel;
class QTimer;
class QToolButton;

namespace orvanta {

class DrawingPainter;
class ScenePainter;
class TZELSlider;

class TfrmComunicarse;
class TfrmMsgsBox;
class Tzelmap;

// mapImage: the picture into which the map, the path and the rubber bands are
// drawn. It forwards its mouse events to the control.
class MapImage : public QWidget {
  Q_OBJECT
 public:
  explicit MapImage(Tzelmap* owner);
  QImage& canvas() { return picture_; }
  void resizePicture(QSize size);
  void fill(QColor colour);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  Tzelmap* map_;
  QImage picture_;
  TObjetoEscena* pressedObject_ = nullptr;
  // A click on an object opens its data dialog once it is clear that no
  // double click (follow) is coming.
  QTimer* clickTimer_ = nullptr;
  std::string clickedObject_;
  bool releaseTaken_ = false;  // the release that ends a double click on an object
};

// highlightShape: the circle drawn round a found object.
class HighlightShape : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  QColor brushColour, penColour;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class Tzelmap : public QWidget, public TrackingHost, public ReplayHost {
  Q_OBJECT
 public:
  // `designing`: placed in a form designer; no file, network or window work.
  explicit Tzelmap(QWidget* owner, bool designing = false);
  ~Tzelmap() override;

  bool designing() const { return designing_; }
  // The data folder's files, the settings and the view options in use.
  const FilePaths& Paths() const { return paths_; }
  const struct_CONFIG_DATA& Settings() const { return settings_; }
  const ViewOptions& ViewSettings() const { return viewOptions_; }
  // The map on show and its kind, as the engine knows them too.
  void SetMapOnShow(const std::string& path, int32_t kind);
  const std::string& MapOnShow() const { return mapOnShow_; }

  // The tracking engine: records, scene objects, landmarks, session log.
  // The names below that the control has always had refer into it.
  TrackingSession Engine{*this};
  ComponentRegistry<TObjetoEscena>& Objects = Engine.Objects;
  const std::set<std::string>& PlacedObjects = Engine.PlacedObjects();  // sorted, no duplicates
  bool& ReplayActive = Engine.ReplayActive;
  bool& SliderDragging = Engine.SliderDragging;
  bool& SessionLogActive = Engine.SessionLogActive;

  // --- toolbar and children (created in this order) ---
  MapImage* mapImage = nullptr;
  HighlightShape* highlightShape = nullptr;
  QWidget* toolPanel = nullptr;
  QToolButton* fitAllBtn = nullptr;
  QToolButton* lastViewBtn = nullptr;
  QToolButton* zoomInBtn = nullptr;
  QToolButton* zoomOutBtn = nullptr;
  QToolButton* configBtn = nullptr;
  QToolButton* pathBtn = nullptr;
  QToolButton* bkColorBtn = nullptr;
  QToolButton* legendBtn = nullptr;
  QToolButton* landmarkBtn = nullptr;
  QToolButton* findBtn = nullptr;
  QToolButton* cutSessionBtn = nullptr;
  QToolButton* playBtn = nullptr;
  QToolButton* printBtn = nullptr;
  QToolButton* msgCenterBtn = nullptr;
  QToolButton* communicateBtn = nullptr;
  QWidget* sliderPanel = nullptr;
  QLabel* coordLabel = nullptr;
  QLabel* scaleLabel = nullptr;
  QLabel* legendImage = nullptr;

  // The fifteen buttons in creation order.
  std::array<QToolButton*, 15> toolbarButtons() const;
  // Button tags: pathBtn 0 idle / 1 tracing; playBtn 1 idle / 0 replaying.
  int pathBtnTag = 0;
  int playBtnTag = 1;

  static constexpr int kToolbarHeight = 34;
  static constexpr int kButtonSize = 32;
  static constexpr int kDesignMinWidth = 600;
  static constexpr int kDesignMinHeight = 480;

  // --- state of the map on show ---
  int32_t MapType = 0;  // 0 none, 1 vector, 2 raster
  std::string MapFile;
  int32_t MapValue = -1;
  int32_t PrevMapType = 0;
  std::string PrevMapFile;
  int32_t PrevMapValue = -1;
  bool DxfLoaded = false;
  int32_t DownX = 0, DownY = 0;
  int32_t PathLastX = -1, PathLastY = -1, PathRubberX = -1, PathRubberY = -1;
  int32_t PathCount = 0;
  std::array<double, 2048> PathCoords{};
  bool ZoomInRepeat = false, ZoomOutRepeat = false;
  QTimer* zoomRepeatTimer = nullptr;
  bool VectorDragging = false;
  bool LandmarkArmed = false;
  bool PathActive = false;
  uint32_t OperationMode = 0;
  uint32_t BackColor = 0xFFFFFF;  // 0x00BBGGRR
  std::unique_ptr<dxf::DXF_Object> Drawing;
  std::vector<dxf::TreeLine> DrawingTree;
  std::vector<std::string> ReaderMessages;
  QImage SourceBitmap;  // the raster map as loaded
  QTimer* replayTimer = nullptr;

  // Published events; each fires only when assigned.
  std::function<void(Tzelmap*)> OnZoomin, OnZoomout, OnZoomreset;
  std::function<void(QObject* sender, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseDown,
      OnMouseUp;
  std::function<void(QObject* sender, Qt::KeyboardModifiers, int x, int y)> OnMouseMove;

  // The image's mouse handlers.
  void ImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void ImageMouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void ImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

  // Lays out the children for the current size (the resize handler).
  void LayoutChildren();

  // --- the view (transforms, zooms, scale text) ---
  ViewTransform View;

  // --- scene objects (scene_objects.cpp) ---
  TObjetoEscena& CreateSceneObject(bool userObject, const DataRecord& record) {
    return Engine.CreateSceneObject(userObject, record);
  }
  TObjetoEscena* FindObject(std::string_view name) const { return Engine.FindObject(name); }
  void HideObjects(const std::string& mapName) { Engine.HideObjects(mapName); }
  void ShowObjects(const std::string& mapName) { Engine.ShowObjects(mapName); }
  // The topmost visible object under a point of the map picture.
  TObjetoEscena* ObjectAt(QPoint point) const;
  // The object data dialog; deletes a user object when asked to.
  void ShowDataDialog(TObjetoEscena& object);
  void ReadObjectFile(const std::string& mapPath);
  void WriteObjectFile(const std::string& mapPath);
  void SaveMapObjects();
  // Paints the visible objects over the map picture, in creation order.
  void PaintSceneObjects(QPainter& painter, const QRect& area) const;
  // Something on the map changed: one repaint follows, however many records
  // arrive before it.
  void SceneChanged() override;
  const QPixmap& Picture(int32_t id) const { return pictures_[static_cast<size_t>(id)]; }
  // A picture file was replaced: objects made from now on read it again.
  void ForgetPictureFile(const std::string& file) { pictureIndex_.erase(file); }
  int32_t PictureCount() const { return static_cast<int32_t>(pictures_.size()); }

  // --- view options (view_settings.cpp) ---
  // Takes the options at once: engine, painting, messages center, size.
  void ApplyViewOptions(const ViewOptions& options);

  // --- the view by mouse, follow, and a control that fills its host (view_moves.cpp) ---
  // A wheel turn (120 a notch; a touchpad's small turns add up) zooms by the
  // zoom step around the point under the pointer, which stays under it.
  void WheelZoom(int angleDelta, int x, int y);
  // A drag with the middle button: the map follows the pointer.
  void BeginPanDrag(int x, int y);
  void PanDragTo(int x, int y);
  void EndPanDrag();
  bool PanDragging() const { return panDragging_; }
  // Keeps the view centred on the object as it moves, until a pan, a zoom,
  // Escape, a map switch or the object's deletion ends it.
  void FollowObject(const TObjetoEscena& object);
  void StopFollowing();
  const std::string& FollowedObject() const { return followName_; }
  QLabel* followLabel = nullptr;
  // The map area follows its host's size (a view option); otherwise the
  // configured width and height hold.
  bool FillsHost() const { return viewOptions_.fillWindow && !designing_; }
  void ApplyControlSize();
  static constexpr int kFillMinWidth = 520;
  static constexpr int kFillMinHeight = 240;

  // --- map loading (map_loading.cpp) ---
  // Loads a map by file name or path; type 1 vector, 2 raster. noSave: the
  // objects of the map on show are not written first (the start-up map).
  // The file is copied and read on a worker thread; the map shows when it
  // is ready. A later request abandons a load still running.
  void OpenMap(const std::string& name, int32_t type, int32_t value, bool noSave);
  bool MapLoading() const { return mapJob_ != nullptr; }
  // Blocks until a running load has finished and its map is shown (tools
  // and tests).
  void WaitForMapLoad();
  void ResetMap();
  // The steps after a read: take the drawing or the image, the extents, the
  // georeference, and what the map on show now is.
  void LoadVectorMap(const std::string& path, std::unique_ptr<dxf::DXF_Object> drawing,
                     std::vector<std::string> readerMessages);
  void BuildDrawingTree();
  void LoadRasterMap(const std::string& path, QImage image);
  void LoadLegend(const std::string& fileName);

  // --- rendering (rendering.cpp) ---
  void RedrawScene();
  void DrawPath();
  // The zoom-window rubber band, drawn over the map until the drag ends.
  QRect FocusRect;
  void PaintOverlays(QPainter& painter) const;

  // --- view actions and mouse tools (view_actions.cpp) ---
  void FitAllAction();
  void LastViewAction();
  void ZoomStepAction(QToolButton* button);
  void ZoomBtnMouseDown(QToolButton* button, Qt::MouseButton mouseButton);
  void ZoomBtnMouseUp();
  void ZoomRepeatTick();
  // A right click while tracing a path: one more vertex, drawn at once.
  void AddPathVertex(int x, int y, double wx, double wy);
  // The coordinate text for a point of the map picture.
  void ShowCoordinates(int x, int y);
  int32_t DragStartX = 0, DragStartY = 0;
  int32_t VectorDragStartX = 0, VectorDragStartY = 0, VectorDragX = 0, VectorDragY = 0;
  bool RasterDragging = false;
  // Called for the next left click inside the map while LandmarkArmed.
  std::function<void(int x, int y)> OnPlaceLandmark;

  // --- path tool (path_tool.cpp) ---
  // The path button: begins a path, or ends it and offers to save it.
  void PathAction();
  // Writes the path file; a failure is shown with the file and the reason
  // and gives false.
  bool WritePath(const std::string& fileName);
  // Back to idle: no path, the button shows "Path".
  void DropPath();

  // --- landmarks and find (landmarks.cpp, find.cpp) ---
  void LandmarkAction();
  // The armed click: the landmark dialog, then the landmark at (x, y).
  void PlaceLandmark(int x, int y);
  void FindAction();
  // Rings an object at screen point (sx, sy) until the next repaint.
  void HighlightObject(const TObjetoEscena& object, int sx, int sy);

  // --- tracking (record_processing.cpp) ---
  // The socket module with every channel; created with the control.
  std::unique_ptr<Tdatasockets> DataSockets;
  // The messages center window (none while designing).
  TfrmMsgsBox* MessagesCenter = nullptr;
  const std::string& SessionFileName() const { return Engine.SessionLog.FileName(); }
  bool BeginSessionLog();
  void EndSessionLog();
  // "Cut active session": closes the running log and opens the next one.
  void CutSession();
  // Ends a short path silently or asks before dropping a longer one; true
  // when the caller may go on.
  bool CancelPathIfAny();
  // Sets up the channels from the channel tables.
  void CreateChannels();
  void CheckLandmarks(TObjetoEscena& object) { Engine.CheckLandmarks(object); }
  // Adds a line to the messages center and shows it.
  void PostMessage(const std::string& text, bool noRepeat) override;
  void ShowMessagesCenter();
  // The communicate window (none while designing), shown by communicateBtn.
  TfrmComunicarse* CommunicateWindow = nullptr;
  void CommunicateAction();

  // --- settings commands (settings_commands.cpp) and print (print_view.cpp) ---
  void ConfigAction();
  void BackColorAction();
  void LegendAction();
  // Begins a path on the map on show (the configuration dialog's "Path").
  void StartPathTool();
  // OpenMap reads the map on show again instead of keeping it (a new size).
  bool ReloadingMap = false;
  void PrintView();
  // The map area as shown, without the bottom strip, rendered off screen:
  // nothing lying over the control is taken, and a hidden control prints.
  QImage CaptureView();

  // --- session replay (replay.cpp) ---
  TZELSlider* replaySlider = nullptr;
  std::unique_ptr<SessionReplay> Replay;
  const std::string& ReplayFileName() const { return Replay->FileName(); }
  // The play button: stops a replay, or asks for a session log and plays it.
  void PlayAction();
  // "STOP" (or any name) stops a running replay; otherwise the file is
  // checked, confirmed and played.
  void PlaySession(const std::string& fileName);
  void ReplayTick();
  void SliderMouseDown();
  void SliderMouseUp();
  // Replay speed: the clock runs this many times faster; paused, it stands.
  static constexpr int kReplaySpeeds[] = {1, 2, 5, 10, 60};
  int ReplaySpeed = 1;
  bool ReplayPaused = false;
  // Records the replay has sent on the loopback pair so far.
  std::uint64_t ReplayRecordsSent = 0;
  void SetReplaySpeed(int speed);
  // ReplayHost
  void SendReplayRecord(std::span<const uint8_t> record) override;
  void OpenReplayMap(const std::string& name, int32_t type) override;

  // TrackingHost
  void MapRequested(const std::string& name, int32_t type) override;
  ObjectPicture PictureFor(int32_t type, int32_t id) override;
  bool ViewBusy() const override { return View.ViewBusy; }

  // SceneContext
  const std::string& CurrentMapName() const override;
  int32_t CurrentMapKind() const override;
  bool WorldToScreen(double wx, double wy, int32_t& sx, int32_t& sy) override;
  bool ReplayRunning() const override { return Engine.ReplayActive; }
  const std::string& DataFolder() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTimer* frameTimer_ = nullptr;
  std::unique_ptr<DrawingPainter> drawingPainter_;
  std::unique_ptr<ScenePainter> scenePainter_;
  QTimer* staleTimer_ = nullptr;  // repaints while objects may go quiet
  std::vector<QPixmap> pictures_;
  std::unordered_map<std::string, int32_t> pictureIndex_;
  // Lines posted before the messages center exists (start-up).
  std::vector<std::pair<std::string, bool>> earlyMessages_;

  // Map loading (map_loading.cpp).
  struct MapRequest {
    std::string name;
    int32_t type;
  };
  bool AbandonMapLoad();  // true when a load was running
  void PollMapLoad();
  void ShowLoadProgress(const MapLoadJob::Progress& progress);
  void CloseProgressForm();
  void FinishMapLoad(MapLoadJob::Result result);
  std::unique_ptr<MapLoadJob> mapJob_;
  std::optional<MapRequest> pendingRequest_;  // a server's, waiting for its batch to end
  int32_t loadValue_ = -1;
  bool loadFromServer_ = false;  // the request at hand came from a record
  bool loadQuietly_ = false;     // failures go to the messages center, not a box
  bool loadCopyReported_ = false;
  QTimer* loadPoll_ = nullptr;
  std::unique_ptr<TfrmProBar> progressForm_;
  std::deque<ProgressLine> progressQueue_;
  qint64 progressUntil_ = 0;  // the line on the form stays until then
  int64_t progressShownSteps_ = 0;

  void CreateChildControls();
  void CatchUpReplay(int clock);
  // Sends what is due, no more than the loopback pair can hold at once; the
  // rest follows as the records come back, and the clock waits meanwhile.
  void SendReplayDue();
  bool replayBacklog_ = false;
  std::vector<std::vector<uint8_t>> replayOut_;  // records of the step at hand, sent together
  void ShowReplayClock();
  QToolButton* MakeButton(const char* name, const char* glyph, const char* hint);

  // The view by mouse and follow (view_moves.cpp).
  void PanView(double dx, double dy);
  void KeepFollowedInView();
  bool eventFilter(QObject* watched, QEvent* event) override;
  int wheelRest_ = 0;
  bool panDragging_ = false;
  QPoint panLast_;
  std::string followName_;
  QWidget* filledHost_ = nullptr;

  std::string mapOnShow_;
  int32_t mapOnShowType_ = 0;

  FilePaths paths_;
  struct_CONFIG_DATA settings_;
  ViewOptions viewOptions_;
  bool designing_;
  QSize laidOutSize_;
};

}  // namespace orvanta
