// Tzelmap, the map control: the widget that shows the map scene, its bottom
// toolbar with fifteen buttons, the coordinate and scale captions, the
// legend and the highlight circle. The map on show belongs to the scene;
// the mouse goes to small tools (zoom, pan, path, landmark, find); the
// records go to the tracking engine. One control per process.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/data_folder.h"
#include "control/record_path.h"
#include "scene/map_loader.h"
#include "scene/map_scene.h"
#include "settings/config_data.h"
#include "settings/view_options.h"

class QLabel;
class QTimer;
class QToolButton;

namespace orvanta {

class FindTool;
class GeofenceTool;
class OverlayLayers;
class LandmarkTool;
class MapDisposal;
class PanTool;
class PathTool;
class Tdatasockets;
class TfrmComunicarse;
class TfrmMsgsBox;
class TfrmProBar;
class TZELSlider;
class Tzelmap;
class ZoomTool;

// mapImage: shows the map picture, the objects over it and the tools' rubber
// bands, and hands its mouse events to the control.
class MapImage : public QWidget {
  Q_OBJECT
 public:
  explicit MapImage(Tzelmap* owner);
  // The map picture: background and map, kept between view changes.
  QImage& canvas() { return picture_; }
  // A click on an object waits to be sure no double click comes.
  bool ClickPending() const;
  void resizePicture(QSize size);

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
  std::string pressedObject_;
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
  explicit HighlightShape(Tzelmap* owner);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Tzelmap* map_;
};

// What a left click on the map does.
enum class MapTool { Zoom, Landmark };

// The control's published events; each fires only when set.
struct MapEvents {
  std::function<void(Tzelmap*)> OnZoomin, OnZoomout, OnZoomreset;
  std::function<void(QObject* sender, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseDown,
      OnMouseUp;
  std::function<void(QObject* sender, Qt::KeyboardModifiers, int x, int y)> OnMouseMove;
  // An object went into a geofence or out of one, in record order: its
  // component name, the fence's name (code page 1252) and which way.
  std::function<void(const std::string& object, const std::string& fence, bool entering)> OnGeofence;
};

class Tzelmap : public QWidget, private RecordPath::Screen {
  Q_OBJECT
 public:
  // `designing`: placed in a form designer; no file, network or window work.
  explicit Tzelmap(QWidget* owner, bool designing = false);
  ~Tzelmap() override;

  static constexpr int kToolbarHeight = 34;
  static constexpr int kButtonSize = 32;
  static constexpr int kDesignMinWidth = 600;
  static constexpr int kDesignMinHeight = 480;
  static constexpr int kFillMinWidth = 520;
  static constexpr int kFillMinHeight = 240;

  // --- what the control is made of ---
  bool designing() const { return designing_; }
  // The data folder's files, the settings and the view options in use.
  const FilePaths& Paths() const { return paths_; }
  const struct_CONFIG_DATA& Settings() const { return settings_; }
  const ViewOptions& ViewSettings() const { return viewOptions_; }
  // The map on show, its view and what is drawn over it.
  MapScene& Scene() { return *scene_; }
  const MapScene& Scene() const { return *scene_; }
  // The tracking engine (records, objects, landmarks, session log) and the
  // replay, held for as long as the handle lives: records wait meanwhile.
  RecordPath::Locked Engine() { return records_->Lock(); }
  // Runs `f` with every channel on the record thread, and waits for it.
  template <class F>
  auto WithChannels(F&& f) {
    return records_->WithChannels(std::forward<F>(f));
  }
  TfrmMsgsBox* MessagesCenter() const { return messagesCenter_; }
  TfrmComunicarse* CommunicateWindow() const { return communicateWindow_; }
  MapImage* Picture() const { return mapImage_; }
  // The fifteen buttons in creation order.
  std::array<QToolButton*, 15> toolbarButtons() const;
  QToolButton* Button(const char* name) const;
  MapEvents& Events() { return events_; }

  // The tools.
  MapTool ActiveTool() const;
  ZoomTool& Zoom() { return *zoom_; }
  PanTool& Pan() { return *pan_; }
  PathTool& Path() { return *path_; }
  LandmarkTool& Landmarks() { return *landmarks_; }
  GeofenceTool& Geofences() { return *geofences_; }
  OverlayLayers& Overlays() { return *overlays_; }
  // Asks for a GeoJSON, GPX or KML file and adds it to the overlays.
  void AddOverlayAction();

  // --- the map: loading (map_loading.cpp) ---
  // Loads a map by file name or path; type 1 vector, 2 raster. noSave: the
  // objects of the map on show are not written first (the start-up map).
  // The file is copied, read and made ready to paint on a worker thread;
  // the map shows when it is ready. A later request abandons a load still
  // running.
  void OpenMap(const std::string& name, int32_t type, int32_t value, bool noSave);
  bool MapLoading() const { return mapJob_ != nullptr; }
  // Blocks until a running load has finished and its map is shown (tools
  // and tests).
  void WaitForMapLoad();
  // Back to no map; the landmarks placed up to `placedUpTo` are set aside.
  void ResetMap(std::uint64_t placedUpTo = TrackingSession::kAllPlaced);
  // The file of the map on show ("" for none), and of the one before it
  // (where a replay's end goes back to).
  const std::string& MapOnShow() const { return scene_->File(); }
  const std::string& PreviousMap() const { return previousMap_.name; }
  void LoadLegend(const std::string& fileName);

  // --- the picture ---
  // Paints the map picture again (a new view, map or colour) and repaints.
  void RedrawScene();
  // Something moved on the map: one repaint follows within a frame,
  // however many changes come before it.
  void SceneChanged() override;
  // The frame: the objects brought up to date and the picture repainted.
  void ShowFrame();
  // How a frame is scheduled: by default a 16 ms timer; tests run frames
  // themselves.
  void SetFrameTimer(std::function<void(std::function<void()>)> start);
  // The clock of the engine's reports, the stale look and the hints, in
  // milliseconds; tests set their own.
  void SetClock(std::function<std::int64_t()> clock);
  std::int64_t Clock() const { return clock_(); }
  // "Last view" can go back, or not.
  void SetLastViewEnabled(bool enabled);
  // The map's background colour (0x00BBGGRR) and whether closed shapes of a
  // drawing are filled; the picture follows at once.
  void SetBackground(uint32_t colour);
  void SetFillClosed(bool fill);
  // The scale caption shows the view's.
  void ShowScale();
  // The coordinate caption for a point of the map picture.
  void ShowCoordinates(int x, int y);
  // The map area as shown, without the bottom strip, rendered off screen:
  // nothing lying over the control is taken, and a hidden control prints.
  QImage CaptureView();

  // --- the mouse on the map (handed to the tools) ---
  void ImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void ImageMouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void ImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void WheelZoom(int angleDelta, int x, int y);

  // --- toolbar actions ---
  void FitAllAction();
  void LastViewAction();
  void ZoomStepAction(QToolButton* button);
  void PathAction();
  void LandmarkAction();
  void FindAction();
  // The geofences and overlays menu, filled as it opens.
  void FillLayersMenu();
  void ConfigAction();
  void BackColorAction();
  void LegendAction();
  void PrintView();
  void PlayAction();
  void CutSession();
  void ShowMessagesCenter();
  void CommunicateAction();
  // Begins a path on the map on show (the configuration dialog's "Path").
  void StartPathTool();
  // Ends a short path silently or asks before dropping a longer one; true
  // when the caller may go on.
  bool CancelPathIfAny();

  // --- objects ---
  // Keeps the view centred on the object as it moves, until a pan, a zoom,
  // Escape, a map switch or the object's deletion ends it.
  void FollowObject(const std::string& name);
  void StopFollowing();
  const std::string& FollowedObject() const { return followName_; }
  // The object data dialog; deletes a user object when asked to.
  void ShowDataDialog(const std::string& name);
  // Rings an object at screen point (sx, sy) until the next repaint.
  void HighlightObject(const ObjectView& object, int sx, int sy);
  // The user objects of a map's object file, and writing them back.
  void ReadObjectFile(const std::string& mapPath);
  void WriteObjectFile(const std::string& mapPath);
  void SaveMapObjects();

  // --- tracking ---
  void CreateChannels();
  bool BeginSessionLog();
  void EndSessionLog();
  bool SessionLogActive();
  std::string SessionFileName();
  // Adds a line to the messages center and shows it.
  void PostMessage(const std::string& text, bool noRepeat) override;

  // --- view options ---
  // Takes the options at once: engine, painting, messages center, size.
  void ApplyViewOptions(const ViewOptions& options);
  // The map area follows its host's size (a view option); otherwise the
  // configured width and height hold.
  bool FillsHost() const { return viewOptions_.fillWindow && !designing_; }
  void ApplyControlSize();
  // Lays out the children for the current size (the resize handler).
  void LayoutChildren();

  // --- session replay (replay.cpp) ---
  // "STOP" (or any name while one plays) stops a running replay; otherwise
  // the file is checked, confirmed and played.
  void PlaySession(const std::string& fileName);
  bool ReplayActive();
  std::string ReplayFileName();
  // One tick of the replay's clock, which otherwise ticks on its own; tests
  // stop it and tick by hand.
  void ReplayTick();
  void StopReplayClock() { records_->StopReplayClock(); }
  void SliderMouseDown();
  void SliderMouseUp();
  // Replay speed: the clock runs this many times faster; paused, it stands.
  static constexpr int kReplaySpeeds[] = {1, 2, 5, 10, 60};
  void SetReplaySpeed(int speed);
  void SetReplayPaused(bool paused);
  // The replay's clock goes to this time of the session ("hh:mm:ss", as its
  // clock shows it); false, with nothing changed, for a time it can't take.
  bool JumpReplayTo(const QString& clock);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class MapImage;

  void CreateChildControls();
  QToolButton* MakeButton(const char* name, const char* glyph, const char* hint);
  void ZoomBtnMouseDown(QToolButton* button);
  void ZoomBtnMouseUp();
  // The engine's heading step follows the view's scale.
  void ViewChanged();
  void KeepFollowedInView();

  // RecordPath::Screen
  void MapRequested(const MapRequest& request) override;
  void OpenReplayMap(const std::string& name, std::int32_t type) override;
  void GeofenceCrossed(const GeofenceCrossing& crossing) override;

  // Map loading (map_loading.cpp).
  struct MapFile {
    std::string name;
    int32_t type;
  };
  // Who asks for a map: the operator or the host (a box says when it cannot
  // be read), or a record (a line says so, and only the landmarks placed
  // before the record are set aside).
  struct MapAsker {
    bool record = false;
    std::uint64_t placedUpTo = TrackingSession::kAllPlaced;
  };
  void OpenMap(const std::string& name, int32_t type, int32_t value, bool noSave, MapAsker asker);
  bool AbandonMapLoad();  // true when a load was running
  void PollMapLoad();
  void ShowLoadProgress(const MapLoadJob::Progress& progress);
  void CloseProgressForm();
  void FinishMapLoad(MapLoadJob::Result result);
  void Retire(MapScene::Retired retired);
  // An object's track of the running session, to a GPX, KML or GeoJSON file.
  void ExportTrack(std::int32_t type, std::int32_t id);
  // The map's coordinate system to the scene and the engine ("" for none).
  void ShowMapCrs(const std::string& definition);

  // Replay (replay.cpp).
  void ShowReplayClock();
  // The bar over the map's bottom-right corner while a replay runs: pause,
  // the speeds, and the time to jump to.
  void MakeReplayBar();
  void PlaceReplayBar();
  void SetPlayButton(bool playing);
  // The slider shows the replay's clock; the operator's moves set it.
  void SetSlider(int min, int max, int value);
  void FollowReplayClock();
  void SliderMoved();
  bool settingSlider_ = false;

  bool designing_;
  FilePaths paths_;
  struct_CONFIG_DATA settings_;
  ViewOptions viewOptions_;
  MapEvents events_;

  std::unique_ptr<MapScene> scene_;
  std::unique_ptr<RecordPath> records_;
  std::unique_ptr<MapDisposal> disposal_;

  // Children, in creation order.
  MapImage* mapImage_ = nullptr;
  HighlightShape* highlightShape_ = nullptr;
  QWidget* toolPanel_ = nullptr;
  QToolButton *fitAllBtn_ = nullptr, *lastViewBtn_ = nullptr, *zoomInBtn_ = nullptr, *zoomOutBtn_ = nullptr,
              *configBtn_ = nullptr, *pathBtn_ = nullptr, *bkColorBtn_ = nullptr, *legendBtn_ = nullptr,
              *landmarkBtn_ = nullptr, *findBtn_ = nullptr, *cutSessionBtn_ = nullptr, *playBtn_ = nullptr,
              *printBtn_ = nullptr, *msgCenterBtn_ = nullptr, *communicateBtn_ = nullptr;
  // Beside the fifteen: geofences and overlays, from a menu.
  QToolButton* layersBtn_ = nullptr;
  QMenu* layersMenu_ = nullptr;
  QWidget* sliderPanel_ = nullptr;
  TZELSlider* replaySlider_ = nullptr;
  QWidget* replayBar_ = nullptr;
  QLabel* coordLabel_ = nullptr;
  QLabel* scaleLabel_ = nullptr;
  QLabel* legendImage_ = nullptr;
  QLabel* followLabel_ = nullptr;
  TfrmMsgsBox* messagesCenter_ = nullptr;
  TfrmComunicarse* communicateWindow_ = nullptr;

  std::unique_ptr<ZoomTool> zoom_;
  std::unique_ptr<PanTool> pan_;
  std::unique_ptr<PathTool> path_;
  std::unique_ptr<LandmarkTool> landmarks_;
  std::unique_ptr<FindTool> find_;
  std::unique_ptr<GeofenceTool> geofences_;
  std::unique_ptr<OverlayLayers> overlays_;

  // Frames.
  std::function<void(std::function<void()>)> startFrame_;
  std::function<std::int64_t()> clock_;
  bool frameDue_ = false;
  QTimer* frameTimer_ = nullptr;
  QTimer* staleTimer_ = nullptr;  // repaints while objects may go quiet
  std::string followName_;
  // Lines posted before the messages center exists (start-up).
  std::vector<std::pair<std::string, bool>> earlyMessages_;

  // Map loading.
  std::unique_ptr<MapLoadJob> mapJob_;
  std::optional<MapRequest> pendingRequest_;  // a server's, waiting for its batch to end
  int32_t loadValue_ = -1;
  bool loadQuietly_ = false;     // failures go to the messages center, not a box
  bool loadCopyReported_ = false;
  bool reloadingMap_ = false;    // OpenMap reads the map on show again (a new size)
  MapFile previousMap_{"", 0};  // where "Play" goes back to when a replay ends
  QTimer* loadPoll_ = nullptr;
  std::unique_ptr<TfrmProBar> progressForm_;
  std::deque<ProgressLine> progressQueue_;
  qint64 progressUntil_ = 0;  // the line on the form stays until then
  int64_t progressShownSteps_ = 0;

  QTimer* zoomRepeatTimer_ = nullptr;
  bool zoomRepeatIn_ = false, zoomRepeatOut_ = false;
  QSize laidOutSize_;
  QWidget* filledHost_ = nullptr;
};

}  // namespace orvanta
