/*
 * Turns mouse and toolbar input into zooms, pans, paths, landmarks and object dialogs, and paints
 * tracked objects over a stored map picture. MapImage receives Qt's mouse events, keeps those that
 * belong to an object or a crowd, and passes the others to Tzelmap, which hands them to its tools.
 * RedrawScene renders the map again when the view changes, while SceneChanged arms one frame in
 * which ShowFrame takes a new snapshot of the objects and repaints them over the same picture. The
 * record path shares its engine through Engine(), which holds a lock, so it is kept for short
 * blocks only. The scene, record path and tools must exist before the child controls and the
 * start-up map, and the channels open last.
 */
#include "control/zelmap.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/cp1252.h"
#include "base/files.h"
#include "control/find_tool.h"
#include "control/geofence_tool.h"
#include "control/landmark_tool.h"
#include "control/overlay_layers.h"
#include "control/pan_tool.h"
#include "control/path_tool.h"
#include "control/zoom_tool.h"
#include "platform/builtin_resources.h"
#include "platform/modal.h"
#include "platform/progress_form.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "scene/map_disposal.h"
#include "georeference/track_writer.h"
#include "platform/message_box.h"
#include "tracking/object_file.h"
#include "tracking/session_tracks.h"
#include "windows/communicate_window.h"
#include "windows/messages_center.h"
#include "windows/object_data_dialog.h"
#include "windows/slider.h"

namespace orvanta {

// ---------------------------------------------------------------- MapImage

MapImage::MapImage(Tzelmap* owner) : QWidget(owner), map_(owner) {
  setObjectName("mapImage");
  // Qt doesn't clear the widget before painting, so paintEvent has to cover all of it. That holds
  // as long as the picture has the widget's size, which LayoutChildren sees to.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves must arrive without a pressed button too: the coordinates, the cursor and the path's
  // rubber band follow the bare pointer.
  setMouseTracking(true);
}

// True from a click on an object until its dialog is due or a double click has cancelled it.
bool MapImage::ClickPending() const { return clickTimer_ && clickTimer_->isActive(); }

// The old pixels stay at the top left and new area is white, so there is something to show until
// RedrawScene renders the map at the new size.
void MapImage::resizePicture(QSize size) {
  if (picture_.size() == size) return;
  QImage next(size, QImage::Format_RGB32);
  next.fill(Qt::white);
  QPainter p(&next);
  p.drawImage(0, 0, picture_);
  picture_ = std::move(next);
}

// The frame, in steps: the map picture, the objects, the overlays, and the
// tools' rubber bands over everything.
void MapImage::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // Only the exposed part is copied, from the same rectangle of the picture, as both share one
  // coordinate system.
  p.drawImage(event->rect(), picture_, event->rect());
  MapScene& scene = map_->Scene();
  scene.PaintObjects(p, event->rect(), map_->Clock());
  scene.PaintOverlays(p);
  if (scene.Options().scaleBar) scene.PaintScaleBar(p);
  map_->Zoom().PaintBand(p);
  map_->Path().PaintRubber(p);
}

// Scene objects sit over the map: a press on one is theirs, not the map's,
// and a release over the same object is its click.
void MapImage::mousePressEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  if (e->button() == Qt::MiddleButton) {
    map_->Pan().Begin(at.x(), at.y());
    return;
  }
  // A crowd's mark zooms in on the crowd.
  if (const ObjectPainter::Cluster* crowd = e->button() == Qt::LeftButton ? map_->Scene().ClusterAt(at) : nullptr) {
    map_->Zoom().ZoomOnto(crowd->members);
    // The release that ends this press must not reach ImageMouseUp, where it could count as a
    // click on the map.
    releaseTaken_ = true;
    return;
  }
  const ObjectView* object = e->button() == Qt::LeftButton ? map_->Scene().ObjectAt(at) : nullptr;
  // The name is kept, not the pointer: a frame between press and release takes a new snapshot of
  // the objects.
  pressedObject_ = object ? object->name : std::string();
  // The map is not told of this press, so no drag begins and the host's OnMouseDown is not raised.
  if (object) return;
  map_->ImageMouseDown(e->button(), e->modifiers(), at.x(), at.y());
}

void MapImage::mouseMoveEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  // While the view is being panned, a move belongs to the pan alone: no cursor change, no
  // coordinates and no OnMouseMove.
  if (map_->Pan().Dragging()) {
    map_->Pan().DragTo(at.x(), at.y());
    return;
  }
  if (map_->Scene().ObjectAt(at) || map_->Scene().ClusterAt(at)) setCursor(Qt::PointingHandCursor);
  map_->ImageMouseMove(e->modifiers(), at.x(), at.y());
}

void MapImage::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  if (e->button() == Qt::MiddleButton) {
    map_->Pan().End();
    return;
  }
  // Reading the flag also clears it, so exactly one release is swallowed.
  if (std::exchange(releaseTaken_, false)) return;
  if (!pressedObject_.empty()) {
    const std::string object = std::exchange(pressedObject_, std::string());
    const ObjectView* over = map_->Scene().ObjectAt(at);
    // Letting go over another object or beside it takes the click back.
    if (!over || over->name != object) return;
    if (!clickTimer_) {
      clickTimer_ = new QTimer(this);
      clickTimer_->setSingleShot(true);
      // The object may have gone while the click waited.
      connect(clickTimer_, &QTimer::timeout, this, [this] { map_->ShowDataDialog(clickedObject_); });
    }
    clickedObject_ = object;
    // The dialog waits for the double-click time. Opened at once, it would take the second press,
    // and a double click could never follow the object.
    clickTimer_->start(QApplication::doubleClickInterval());
    return;
  }
  map_->ImageMouseUp(e->button(), e->modifiers(), at.x(), at.y());
}

// Qt sends press, release, double click, release. The first release has started the click timer,
// which is stopped here, and releaseTaken_ swallows the second release, so that following an
// object doesn't open its dialog too.
void MapImage::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  const ObjectView* object = e->button() == Qt::LeftButton ? map_->Scene().ObjectAt(at) : nullptr;
  if (!object) {
    QWidget::mouseDoubleClickEvent(e);  // a press, as before
    return;
  }
  if (clickTimer_) clickTimer_->stop();
  pressedObject_.clear();
  releaseTaken_ = true;
  map_->FollowObject(object->name);
}

void MapImage::wheelEvent(QWheelEvent* e) {
  const QPoint at = e->position().toPoint();
  map_->WheelZoom(e->angleDelta().y(), at.x(), at.y());
  // Accepted, so that the wheel doesn't also scroll a parent of the control.
  e->accept();
}

bool MapImage::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    MapScene& scene = map_->Scene();
    if (const ObjectView* object = scene.ObjectAt(help->pos())) {
      QString hint = toQString(ObjectPainter::Hint(*object));
      const std::int64_t now = map_->Clock();
      // The age is in whole seconds, rounded down: a last report 12500 ms back reads 12 s. It is
      // worked out when the tip is shown and doesn't count on while it stays open.
      if (ObjectPainter::IsStale(*object, scene.Options(), now))
        hint += QString("\rLast report %1 s ago").arg((now - object->lastReportMs) / 1000);
      // The hint's lines are parted by carriage returns, while Qt breaks lines at a newline.
      hint.replace('\r', '\n');
      // Given the object's rectangle, Qt hides the tip as soon as the pointer leaves it. An object
      // without one gets an empty rectangle, which sets no such limit.
      QToolTip::showText(help->globalPos(), hint, this, scene.ObjectRect(*object).value_or(QRect()));
    } else {
      QToolTip::hideText();
      e->ignore();
    }
    return true;
  }
  return QWidget::event(e);
}

// ---------------------------------------------------------- HighlightShape

HighlightShape::HighlightShape(Tzelmap* owner) : QWidget(owner), map_(owner) {
  setObjectName("highlightShape");
  setGeometry(0, 0, 50, 50);
  // Clicks go through to the object it rings.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void HighlightShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(toQColor(0xB75B00), 1));
  p.setBrush(toQColor(0xFF962D));
  // Half a pixel in on each side keeps the 1-pixel outline within the widget: at 50 wide it runs
  // from 0.5 to 49.5.
  p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  // The objects sit above the circle, so the one it rings stays in sight.
  p.translate(-pos());
  // The painter is shifted by the widget's own position, so objects are painted in map coordinates
  // as in MapImage. With the circle at 300, an object at 310 lands at 10.
  map_->Scene().PaintObjects(p, geometry(), map_->Clock());
}

// ----------------------------------------------------------------- Tzelmap

namespace {

// The replay's loopback pair listens on 20099 and 30099. ORVANTA_LOOPBACK_PORTS
// ("first,second"; 0 lets the system pick) moves it, so that several
// controls can run side by side on one machine (tests, a second desk).
Tdatasockets::LoopbackPorts LoopbackPortsSetting() {
  Tdatasockets::LoopbackPorts ports;
  const QByteArray text = qgetenv("ORVANTA_LOOPBACK_PORTS");
  const QList<QByteArray> parts = text.split(',');
  bool firstOk = false, secondOk = false;
  if (parts.size() == 2) {
    const uint first = parts[0].trimmed().toUInt(&firstOk), second = parts[1].trimmed().toUInt(&secondOk);
    // Both numbers must be valid or neither is used: "20100,70000" leaves the two default ports as
    // they are. The range is checked before the narrowing, which would otherwise wrap 70000 to
    // 4464.
    if (firstOk && secondOk && first <= 65535 && second <= 65535)
      ports = {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(second)};
  }
  return ports;
}

// Runs evenly even when the system's time is set. Its zero point is arbitrary, so the values serve
// for differences within one run and not as a time of day.
std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The frame's pause: a repaint at most this often, however many records come.
constexpr int kFrameMs = 16;

}  // namespace

Tzelmap::Tzelmap(QWidget* owner, bool designing) : QWidget(owner), designing_(designing) {
  setObjectName("zelmap");
  // Numbers in files and records always use "." whatever the user's locale;
  // our own conversions never read the locale, and this keeps Qt's and the C
  // library's number texts in line with them.
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
  clock_ = steadyMs;

  // Data folder and file paths; settings: defaults while designing, the
  // configuration file otherwise.
  const std::string dataDir = ResolveDataDir(ExecutableDir());
  // While designing, no folder is created and no configuration is read, and settings_ keeps its
  // defaults.
  if (!designing_) createDirectory(dataDir);
  paths_ = MakeFilePaths(dataDir);
  if (!designing_) settings_ = ReadSettings(paths_.CfgFile);

  // The size: fixed as configured (a host to fill comes with the view
  // options), or a minimum while designing.
  if (designing_)
    setMinimumSize(kDesignMinWidth, kDesignMinHeight);
  else
    setFixedSize(settings_.Width, settings_.Height);
  resize(qMax(settings_.Width, designing_ ? kDesignMinWidth : 0),
         qMax(settings_.Height, designing_ ? kDesignMinHeight : 0));

  scene_ = std::make_unique<MapScene>(paths_.DataDir, width(), height(), kToolbarHeight);
  scene_->SetBackground(static_cast<uint32_t>(settings_.BkColor));
  scene_->SetFillClosed(settings_.FillClosed);
  disposal_ = std::make_unique<MapDisposal>();

  // The record path on its thread: the engine and the session log; the
  // channels open once the start-up map is on its way (below).
  records_ = std::make_unique<RecordPath>(static_cast<RecordPath::Screen&>(*this), paths_.DataDir,
                                          LoopbackPortsSetting(), Tdatasockets::ReconnectDelays{});
  {
    // The block gives the engine back before the session log begins, instead of holding it for the
    // rest of the constructor.
    auto engine = Engine();
    engine->SetSettings(settings_);
    engine->Clock = clock_;
  }
  if (!designing_ && settings_.SesionLog) BeginSessionLog();

  zoom_ = std::make_unique<ZoomTool>(*this);
  pan_ = std::make_unique<PanTool>(*this);
  path_ = std::make_unique<PathTool>(*this);
  landmarks_ = std::make_unique<LandmarkTool>(*this);
  find_ = std::make_unique<FindTool>(*this);
  geofences_ = std::make_unique<GeofenceTool>(*this);
  overlays_ = std::make_unique<OverlayLayers>(*this);

  // Timers: the zoom buttons' repeat, the frames.
  zoomRepeatTimer_ = new QTimer(this);
  zoomRepeatTimer_->setInterval(1000);
  frameTimer_ = new QTimer(this);
  frameTimer_->setSingleShot(true);
  frameTimer_->setInterval(kFrameMs);
  connect(frameTimer_, &QTimer::timeout, this, &Tzelmap::ShowFrame);
  // The callback is ignored here because frameTimer_ is already connected to ShowFrame. A
  // replacement given to SetFrameTimer has to call it.
  startFrame_ = [this](std::function<void()>) { frameTimer_->start(); };

  // The children must exist before the view options are applied: these can resize the control, and
  // the layout that follows moves every button.
  CreateChildControls();
  LayoutChildren();

  if (!designing_) ApplyViewOptions(ReadViewOptions(paths_.ViewOptionsFile));
  if (!designing_) {
    messagesCenter_ = new TfrmMsgsBox(this, paths_.ViewOptionsFile);
    // ApplyViewOptions ran above, before this window existed, so the options are handed over
    // separately.
    messagesCenter_->ApplyViewOptions(viewOptions_);
    // Messages posted before the window existed were set aside. The list is emptied before the
    // loop, so one that is set aside again during it doesn't disturb the iteration.
    for (const auto& [text, noRepeat] : std::exchange(earlyMessages_, {})) PostMessage(text, noRepeat);
    communicateWindow_ = new TfrmComunicarse(this, paths_);
  }
  setAttribute(Qt::WA_OpaquePaintEvent);

  // The start-up map, without saving the objects of a map on show first.
  if (!designing_ && settings_.HasStartupMap()) OpenMap(settings_.DefMap, settings_.TypeMap, -1, true);
  // Only now do records come in: opening a map sets aside the landmarks
  // placed before it, and a server's first landmarks belong to this map.
  if (!designing_) {
    geofences_->Load();
    CreateChannels();
    messagesCenter_->SetChannelSource(
        [this] { return WithChannels([](Tdatasockets& channels) { return channels.ChannelStatuses(); }); });
  }

  // A host that asks for a session log to be played (ORVANTA_REPLAY_FILE):
  // as if chosen with the play button, once the map is on show.
  if (const QByteArray replay = qgetenv("ORVANTA_REPLAY_FILE"); !designing_ && !replay.isEmpty())
    QTimer::singleShot(0, this, [this, file = std::string(replay.constData())] {
      WaitForMapLoad();
      PlaySession(file);
      RedrawScene();
    });
}

Tzelmap::~Tzelmap() {
  // A map still being read is abandoned before anything it would touch goes.
  AbandonMapLoad();
  // Shutdown order: stop a replay, end the session log and save the objects
  // of the map on show before anything is freed.
  if (ReplayActive()) PlaySession("STOP");
  if (!designing_) {
    EndSessionLog();
    // Written while the record path still holds the objects and the messages center still exists,
    // since a failed save is reported through PostMessage.
    WriteObjectFile(MapOnShow());
    delete messagesCenter_;
    // Other methods test these pointers before use, so a call during the rest of the shutdown
    // finds null and not a deleted window.
    messagesCenter_ = nullptr;
    delete communicateWindow_;
    communicateWindow_ = nullptr;
  }
  zoomRepeatTimer_->stop();
  // Closing notices go out on every channel as the channels go.
  records_.reset();
}

// The panel owns the button. The object name is what Button() searches for, so it must be unique
// within the panel.
QToolButton* Tzelmap::MakeButton(const char* name, const char* glyph, const char* hint) {
  auto* b = new QToolButton(toolPanel_);
  b->setObjectName(name);
  b->setAutoRaise(true);
  b->setFixedSize(kButtonSize, kButtonSize);
  b->setIcon(TransparentPixmap(BuiltinBitmap(glyph)));
  b->setIconSize(QSize(20, 20));
  b->setToolTip(hint);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// Siblings created later lie above earlier ones: first the map, then the highlight circle, then
// the toolbar.
void Tzelmap::CreateChildControls() {
  mapImage_ = new MapImage(this);
  mapImage_->setCursor(MapCursorShape(crMapCross));
  mapImage_->resizePicture(size());
  mapImage_->canvas().fill(toQColor(scene_->Background()));

  highlightShape_ = new HighlightShape(this);

  toolPanel_ = new QWidget(this);
  toolPanel_->setObjectName("toolPanel");
  toolPanel_->setAutoFillBackground(true);

  fitAllBtn_ = MakeButton("fitAllBtn", "Z_RESET", "Fit all");
  lastViewBtn_ = MakeButton("lastViewBtn", "Z_LAST", "Last view");
  // There is no earlier view to return to yet; SetLastViewEnabled turns the button on later.
  lastViewBtn_->setEnabled(false);
  zoomInBtn_ = MakeButton("zoomInBtn", "Z_PLUS", "Zoom in");
  zoomOutBtn_ = MakeButton("zoomOutBtn", "Z_MINUS", "Zoom out");
  configBtn_ = MakeButton("configBtn", "CONFIG", "Configuration");
  pathBtn_ = MakeButton("pathBtn", "BEGINPATH", "Path");
  bkColorBtn_ = MakeButton("bkColorBtn", "BKCOLOR", "Background color");
  legendBtn_ = MakeButton("legendBtn", "LEGEND", "Show/hide legend");
  landmarkBtn_ = MakeButton("landmarkBtn", "ICOHITO", "Place landmark");
  findBtn_ = MakeButton("findBtn", "OBJFIND", "Find objetc");
  cutSessionBtn_ = MakeButton("cutSessionBtn", "STOPSES", "Cut active session");
  cutSessionBtn_->setEnabled(settings_.SesionLog);
  playBtn_ = MakeButton("playBtn", "ACTPLAY", "Play session");
  printBtn_ = MakeButton("printBtn", "PRNVISTA", "Print view");
  msgCenterBtn_ = MakeButton("msgCenterBtn", "AREAMSG", "Show message center");
  communicateBtn_ = MakeButton("communicateBtn", "ZELCHAT", "Communicate");
  // The layers button floats over the map's top right corner, as map
  // programs keep theirs, so the toolbar stays as it is.
  layersBtn_ = MakeButton("layersBtn", "GEOFENCE", "Geofences and overlays");
  // A new parent takes it out of the toolbar, so Button() doesn't find it and LayoutChildren
  // places it by itself.
  layersBtn_->setParent(this);
  layersBtn_->setAutoRaise(false);
  layersMenu_ = new QMenu(layersBtn_);
  layersMenu_->setObjectName("layersMenu");
  layersBtn_->setMenu(layersMenu_);
  layersBtn_->setPopupMode(QToolButton::InstantPopup);
  layersBtn_->setStyleSheet(
      "QToolButton { background: rgba(255, 255, 255, 225); border: 1px solid #9a9a9a; border-radius: 4px; }"
      "QToolButton:hover { background: white; } QToolButton::menu-indicator { image: none; }");
  // The menu is filled anew each time it opens, so it shows the overlays as they are at that
  // moment.
  connect(layersMenu_, &QMenu::aboutToShow, this, &Tzelmap::FillLayersMenu);
  connect(fitAllBtn_, &QToolButton::clicked, this, &Tzelmap::FitAllAction);
  connect(cutSessionBtn_, &QToolButton::clicked, this, &Tzelmap::CutSession);
  connect(lastViewBtn_, &QToolButton::clicked, this, &Tzelmap::LastViewAction);
  connect(msgCenterBtn_, &QToolButton::clicked, this, &Tzelmap::ShowMessagesCenter);
  connect(communicateBtn_, &QToolButton::clicked, this, &Tzelmap::CommunicateAction);
  connect(configBtn_, &QToolButton::clicked, this, &Tzelmap::ConfigAction);
  connect(bkColorBtn_, &QToolButton::clicked, this, &Tzelmap::BackColorAction);
  connect(legendBtn_, &QToolButton::clicked, this, &Tzelmap::LegendAction);
  connect(printBtn_, &QToolButton::clicked, this, &Tzelmap::PrintView);
  // The zoom buttons have no click: a press zooms at once and repeats.
  for (QToolButton* zoom : {zoomInBtn_, zoomOutBtn_}) {
    connect(zoom, &QToolButton::pressed, this, [this, zoom] { ZoomBtnMouseDown(zoom); });
    connect(zoom, &QToolButton::released, this, &Tzelmap::ZoomBtnMouseUp);
  }
  connect(zoomRepeatTimer_, &QTimer::timeout, this, [this] {
    // A timer does not queue ticks behind a slow step, so holding the
    // button never runs ahead of the picture.
    zoomRepeatTimer_->setInterval(25);
    // With both flags cleared by the release, a late tick does nothing. Otherwise one flag is
    // enough to tell the direction.
    if (zoomRepeatIn_ || zoomRepeatOut_) zoom_->Step(zoomRepeatIn_);
  });
  connect(playBtn_, &QToolButton::clicked, this, &Tzelmap::PlayAction);
  connect(pathBtn_, &QToolButton::clicked, this, &Tzelmap::PathAction);
  connect(landmarkBtn_, &QToolButton::clicked, this, &Tzelmap::LandmarkAction);
  connect(findBtn_, &QToolButton::clicked, this, &Tzelmap::FindAction);

  sliderPanel_ = new QWidget(toolPanel_);
  sliderPanel_->setObjectName("sliderPanel");
  sliderPanel_->setAutoFillBackground(true);
  sliderPanel_->hide();
  replaySlider_ = new TZELSlider(sliderPanel_);
  replaySlider_->setObjectName("replaySlider");
  replaySlider_->SetOptions(0);
  replaySlider_->SetNumThumbStates(1);
  replaySlider_->SetImage(TZELCustomSlider::ImageHRuler, BuiltinBitmap("ZELH_RUL"));
  replaySlider_->SetImage(TZELCustomSlider::ImageHThumb, BuiltinBitmap("ZEL_RULER"));
  replaySlider_->setCursor(Qt::PointingHandCursor);
  replaySlider_->OnMouseDown = [this](TZELCustomSlider*, Qt::MouseButton, int, int) { SliderMouseDown(); };
  replaySlider_->OnMouseUp = [this](TZELCustomSlider*, Qt::MouseButton, int, int) { SliderMouseUp(); };
  replaySlider_->OnChange = [this](TZELCustomSlider*) { SliderMoved(); };
  MakeReplayBar();

  QFont labelFont("FF_ARIAL");
  labelFont.setPixelSize(15);
  followLabel_ = new QLabel(this);
  followLabel_->setObjectName("followLabel");
  followLabel_->setFont(labelFont);
  followLabel_->setStyleSheet("color: #202020; background: rgba(255, 255, 255, 210); padding: 2px 6px;");
  followLabel_->move(6, 6);
  followLabel_->hide();
  coordLabel_ = new QLabel(ViewTransform::kResetCoordinateText, toolPanel_);
  coordLabel_->setObjectName("coordLabel");
  coordLabel_->setFont(labelFont);
  coordLabel_->setStyleSheet(QString("color: %1").arg(toQColor(0x800000).name()));
  scaleLabel_ = new QLabel(ViewTransform::kResetScaleText, toolPanel_);
  scaleLabel_->setObjectName("scaleLabel");
  scaleLabel_->setFont(labelFont);
  scaleLabel_->setStyleSheet(QString("color: %1").arg(toQColor(0x000080).name()));

  legendImage_ = new QLabel(this);
  legendImage_->setObjectName("legendImage");
  legendImage_->setGeometry(2, 2, 30, 30);
  legendImage_->hide();
}

// The buttons on the toolbar proper; layersBtn_ lies over the map and is left out.
std::array<QToolButton*, 15> Tzelmap::toolbarButtons() const {
  return {fitAllBtn_,  lastViewBtn_,   zoomInBtn_, zoomOutBtn_, configBtn_,    pathBtn_,       bkColorBtn_, legendBtn_,
          landmarkBtn_, findBtn_, cutSessionBtn_, playBtn_,   printBtn_,   msgCenterBtn_, communicateBtn_};
}

// Gives null for an unknown name and also for layersBtn, which is no longer a child of the panel.
QToolButton* Tzelmap::Button(const char* name) const { return toolPanel_->findChild<QToolButton*>(name); }

// Only an armed landmark displaces the zoom tool. Tracing a path still counts as Zoom, so the
// wheel goes on working meanwhile.
MapTool Tzelmap::ActiveTool() const { return landmarks_->Armed() ? MapTool::Landmark : MapTool::Zoom; }

void Tzelmap::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Qt delivers a hidden widget's resize when it is first shown or grabbed;
  // laying out again for the same size would wipe the picture on show.
  if (mapImage_ && size() != laidOutSize_) LayoutChildren();
}

// The scene and the picture must both have the new size before RedrawScene at the end renders one
// into the other. laidOutSize_ is noted first, so resizeEvent can tell a real change from a
// repeated size.
void Tzelmap::LayoutChildren() {
  const int w = width(), h = height();
  laidOutSize_ = size();
  scene_->Resize(w, h);
  mapImage_->setGeometry(0, 0, w, h);
  mapImage_->resizePicture(QSize(w, h));

  toolPanel_->setGeometry(0, h - kToolbarHeight, w, kToolbarHeight);
  // From the right edge leftwards.
  QToolButton* rightToLeft[15] = {zoomOutBtn_, zoomInBtn_, lastViewBtn_, fitAllBtn_, configBtn_,
                                  pathBtn_, bkColorBtn_, legendBtn_, landmarkBtn_, findBtn_,
                                  cutSessionBtn_, playBtn_, printBtn_, msgCenterBtn_, communicateBtn_};
  // The k-th button stands k widths from the right edge: zoomOutBtn_ one width in, communicateBtn_
  // fifteen. A control narrower than that pushes the last ones past its left edge.
  for (int k = 1; k <= 15; ++k) rightToLeft[k - 1]->move(w - k * kButtonSize, 1);
  layersBtn_->move(w - kButtonSize - 6, 6);
  layersBtn_->raise();
  // Shown during a replay, its 224 pixels cover the seven buttons from
  // cutSessionBtn to configBtn.
  sliderPanel_->setGeometry(playBtn_->x() + playBtn_->width(), 0, 224, kToolbarHeight);
  replaySlider_->setGeometry(2, 6, sliderPanel_->width() - 4, 24);
  PlaceReplayBar();
  coordLabel_->move(5, 2);
  scaleLabel_->move(5, 17);
  coordLabel_->adjustSize();
  scaleLabel_->adjustSize();
  // The same centre and scale, more or less map.
  RedrawScene();
}

// ------------------------------------------------------------- the picture

void Tzelmap::RedrawScene() {
  // The circle was placed for the old view and would ring an empty spot in the new one.
  highlightShape_->hide();
  scene_->RenderMap(mapImage_->canvas());
  // Rendering can turn up problems in the map. Taking them after the render reports them with the
  // picture they belong to.
  for (const std::string& problem : scene_->TakeMapProblems()) PostMessage(problem, false);
  path_->ViewChanged();
  ViewChanged();
  if (scene_->Loaded()) ShowScale();
  mapImage_->update();
}

void Tzelmap::ShowScale() {
  scaleLabel_->setText(QString::fromStdString(scene_->View().scaleCaption()));
  scaleLabel_->adjustSize();
}

void Tzelmap::ViewChanged() {
  // A move shows once it is 3 pixels on the screen at this scale.
  const double ppu = scene_->Project().PixelsPerUnit();
  // At 0.5 pixels per map unit, 3 pixels are 6 units. Without a usable scale the step falls back
  // to 3 units, which avoids a division by zero.
  const double step = ppu > 0 ? 3.0 / ppu : 3.0;
  auto engine = Engine();
  TrackingSession::Options options = engine->GetOptions();
  // A pan leaves the scale and so the step unchanged, and the engine's options are then not set
  // again.
  if (options.headingStep != step) {
    options.headingStep = step;
    engine->SetOptions(options);
  }
}

void Tzelmap::SceneChanged() {
  // However many records arrive, the picture is repainted at most once per
  // frame: the first change arms the frame, later ones ride along.
  if (frameDue_) return;
  frameDue_ = true;
  startFrame_([this] { ShowFrame(); });
}

void Tzelmap::SetFrameTimer(std::function<void(std::function<void()>)> start) { startFrame_ = std::move(start); }

// The control and the engine must read the same clock, because the age of an object is this
// clock's time minus the time of its last report.
void Tzelmap::SetClock(std::function<std::int64_t()> clock) {
  clock_ = std::move(clock);
  Engine()->Clock = clock_;
}

void Tzelmap::ShowFrame() {
  // Cleared before the snapshot is taken, so a change that arrives during the work below arms
  // another frame and is not lost.
  frameDue_ = false;
  records_->TakeSnapshot(scene_->Objects());
  FollowReplayClock();
  // Comes after the snapshot, so that the view is centred on the object's newest position.
  KeepFollowedInView();
  mapImage_->update();
}

void Tzelmap::SetLastViewEnabled(bool enabled) { lastViewBtn_->setEnabled(enabled); }

void Tzelmap::ShowCoordinates(int x, int y) {
  const std::optional<WorldPoint> at = scene_->Project().ToWorld(x, y);
  // Where the pointer has no world position, the label keeps its last text.
  if (!at) return;
  const std::string text = ViewTransform::CoordinateText(at->x, at->y, settings_.NumDec);
  std::optional<LonLat> lonLat;
  if (const MapCrs* crs = scene_->Crs()) lonLat = crs->ToLonLat(at->x, at->y);
  // Latitude and longitude as room allows left of the toolbar's buttons:
  // named, then as a bare pair, then only in the tooltip.
  const int room = communicateBtn_->x() - coordLabel_->x() - 6;
  const QFontMetrics metrics(coordLabel_->font());
  QString shown = toQString(text);
  if (lonLat) {
    char pair[48];
    std::snprintf(pair, sizeof pair, "%.5f, %.5f", lonLat->lat, lonLat->lon);
    // The longer form is tried first and the first that fits is taken. If neither does, shown
    // keeps the plain map coordinates.
    for (const std::string& longer : {text + "   " + LatLonText(*lonLat), text + "   " + pair}) {
      if (metrics.horizontalAdvance(toQString(longer)) > room) continue;
      shown = toQString(longer);
      break;
    }
  }
  coordLabel_->setText(shown);
  coordLabel_->setToolTip(lonLat ? toQString(LatLonText(*lonLat)) : QString());
  coordLabel_->adjustSize();
}

// ------------------------------------------------------- the mouse on the map

void Tzelmap::ImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  // The geofence tool is asked first. When it takes the press, the zoom tool never sees it and no
  // zoom drag begins under a fence being drawn.
  if (button == Qt::LeftButton && !geofences_->Press(x, y)) zoom_->Press(x, y);
  if (events_.OnMouseDown) events_.OnMouseDown(this, button, shift, x, y);
}

void Tzelmap::ImageMouseMove(Qt::KeyboardModifiers shift, int x, int y) {
  if (!scene_->ObjectAt(QPoint(x, y)))
    mapImage_->setCursor(
        MapCursorShape(landmarks_->Armed() ? crLandmark : path_->Active() ? crPath : crMapCross));
  // The move goes to one taker: a geofence being drawn, else a zoom drag, else the path's rubber
  // band. The coordinates are updated only when the geofence tool leaves the move alone.
  if (scene_->Loaded() && !geofences_->Move(x, y)) {
    if (zoom_->Dragging()) {
      zoom_->Move(x, y);
      mapImage_->update();
    } else {
      path_->MoveRubber(x, y);
    }
    ShowCoordinates(x, y);
  }
  if (events_.OnMouseMove) events_.OnMouseMove(this, shift, x, y);
}

void Tzelmap::ImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  // Read before the branches below, which cancel the drag that this press may have begun.
  const QPoint down = zoom_->Down();
  const bool click = button == Qt::LeftButton && std::abs(x - down.x()) <= 1 && std::abs(y - down.y()) <= 1;
  const bool raster = scene_->Kind() == MapKind::Raster;
  if (scene_->Loaded() && geofences_->Release(button, x, y)) {
    zoom_->CancelDrag();
  } else if (scene_->Loaded()) {
    if (click) {
      zoom_->CancelDrag();
      path_->ClearShort();
      // On a raster map, a click beside the image neither zooms nor places a landmark, and an
      // armed landmark stays armed. Other maps have no such border.
      if (!raster || zoom_->InsideRaster(x, y)) {
        if (landmarks_->Armed()) {
          mapImage_->setCursor(MapCursorShape(crMapCross));
          landmarks_->Place(x, y);
        } else {
          zoom_->Click(x, y);
        }
      }
    } else if (button == Qt::LeftButton) {
      zoom_->Release(x, y);
    } else if (button == Qt::RightButton) {
      landmarks_->Disarm();
      if (path_->Active()) {
        const WorldPoint w = scene_->Project().ToWorld(x, y).value_or(WorldPoint{});
        path_->AddVertex(x, y, w.x, w.y);
      } else {
        mapImage_->setCursor(MapCursorShape(crMapCross));
      }
    }
    mapImage_->update();
  }
  // Repeated for the ways through that didn't cancel it, such as a right button or no map on show,
  // so that no drag outlives the release.
  zoom_->CancelDrag();
  if (events_.OnMouseUp) events_.OnMouseUp(this, button, shift, x, y);
}

void Tzelmap::WheelZoom(int angleDelta, int x, int y) {
  // While a landmark waits to be placed the wheel is ignored, so the spot being aimed at doesn't
  // move.
  if (ActiveTool() != MapTool::Zoom) return;
  zoom_->Wheel(angleDelta, x, y);
}

// ------------------------------------------------------------- the toolbar

void Tzelmap::FitAllAction() { zoom_->FitAll(); }
void Tzelmap::LastViewAction() { zoom_->LastView(); }
// A button other than zoomInBtn_ steps out.
void Tzelmap::ZoomStepAction(QToolButton* button) { zoom_->Step(button == zoomInBtn_); }
void Tzelmap::PathAction() { path_->Action(); }
void Tzelmap::LandmarkAction() { landmarks_->Arm(); }
void Tzelmap::FindAction() { find_->Find(); }

void Tzelmap::FillLayersMenu() {
  layersMenu_->clear();
  layersMenu_->addAction("Draw a circular geofence", this,
                         [this] { geofences_->Start(GeofenceTool::Mode::Circle); })->setObjectName("actFenceCircle");
  layersMenu_->addAction("Draw a polygonal geofence", this,
                         [this] { geofences_->Start(GeofenceTool::Mode::Polygon); })->setObjectName("actFencePolygon");
  layersMenu_->addAction("Geofences...", this, [this] { geofences_->ShowList(); })->setObjectName("actFences");
  layersMenu_->addSection("Overlays");
  // Brings the list up to date before its entries are read into the menu.
  overlays_->Refresh();
  for (const OverlayLayers::Entry& entry : overlays_->Entries()) {
    QAction* shown = layersMenu_->addAction(pathToQString(entry.file));
    shown->setObjectName(pathToQString("overlay:" + entry.file));
    shown->setCheckable(true);
    shown->setChecked(entry.shown);
    // Connected after setChecked, so that filling the menu doesn't itself switch overlays. The
    // file name is copied into the handler, as entry is gone once the loop ends.
    connect(shown, &QAction::toggled, this, [this, file = entry.file](bool on) { overlays_->SetShown(file, on); });
  }
  layersMenu_->addAction("Add overlay...", this, &Tzelmap::AddOverlayAction)->setObjectName("actAddOverlay");
}

void Tzelmap::AddOverlayAction() {
  const std::optional<QString> chosen = modal::chooseFile(
      this, {modal::FileMode::Open, "Add overlay", {}, "Overlays (*.geojson *.json *.gpx *.kml);;All (*.*)"});
  // Nothing chosen means that the dialog was cancelled, and the overlays stay as they are.
  if (chosen) overlays_->Add(pathFromQString(*chosen));
}

void Tzelmap::ZoomBtnMouseDown(QToolButton* button) {
  zoomRepeatIn_ = button == zoomInBtn_;
  zoomRepeatOut_ = !zoomRepeatIn_;
  // The step below comes at once, the second 100 ms later, and the timer's handler then goes over
  // to 25 ms.
  zoomRepeatTimer_->start(100);
  ZoomStepAction(button);
}

void Tzelmap::ZoomBtnMouseUp() {
  zoomRepeatIn_ = zoomRepeatOut_ = false;
  zoomRepeatTimer_->stop();
}

void Tzelmap::CommunicateAction() {
  // There is no such window while designing.
  if (!communicateWindow_) return;
  communicateWindow_->show();
  communicateWindow_->raise();
  communicateWindow_->activateWindow();
}

void Tzelmap::ShowMessagesCenter() {
  if (messagesCenter_) messagesCenter_->ShowWindow();
}

void Tzelmap::LegendAction() {
  // isHidden tells whether the legend itself was hidden, not whether it can be seen, so the toggle
  // is right even while the whole control is off the screen.
  legendImage_->setVisible(legendImage_->isHidden());
  legendImage_->raise();
  // The host gets the legend button as the sender, which tells this call from a release on the
  // map.
  if (events_.OnMouseUp) events_.OnMouseUp(legendBtn_, Qt::LeftButton, Qt::NoModifier, 0, 0);
}

// --------------------------------------------------------------- objects

void Tzelmap::FollowObject(const std::string& name) {
  // An object that the engine already knows may not be in the last snapshot yet, so a new one is
  // taken before the search.
  ShowFrame();
  const ObjectView* object = scene_->FindObject(name);
  // An unknown name leaves an object already being followed as it is.
  if (!object) return;
  followName_ = name;
  scene_->SetFollowed(name);
  followLabel_->setText("Following: " + toQString(ObjectPainter::LabelText(*object)));
  followLabel_->adjustSize();
  followLabel_->show();
  followLabel_->raise();
  KeepFollowedInView();
}

void Tzelmap::StopFollowing() {
  // May be called at any time: with nothing followed, the scene and the label are left untouched.
  if (followName_.empty()) return;
  followName_.clear();
  scene_->SetFollowed({});
  followLabel_->hide();
}

void Tzelmap::KeepFollowedInView() {
  if (followName_.empty()) return;
  const ObjectView* object = scene_->FindObject(followName_);
  // Deleted, or gone with the map it was on.
  if (!object || !scene_->Loaded()) {
    StopFollowing();
    return;
  }
  // The object is still followed and the view waits for its next valid position.
  if (!object->positionValid) return;
  const std::optional<ScreenPointF> at = scene_->Project().ToScreenExact(object->x, object->y);
  if (!at) return;
  const ViewTransform& view = scene_->View();
  const double dx = view.width() / 2.0 - at->x, dy = view.mapHeight() / 2.0 - at->y;
  if (std::abs(dx) < 0.5 && std::abs(dy) < 0.5) return;
  // For a view 600 high and an object at 200, dy is 100: the map moves down by 100 pixels and the
  // object comes to the middle.
  pan_->Move(dx, dy);
  RedrawScene();
}

void Tzelmap::ShowDataDialog(const std::string& name) {
  std::optional<TObjetoEscena> object;  // as it was when the dialog opened
  {
    auto engine = Engine();
    // A copy is taken while the engine is held. The dialog then runs without the lock, and records
    // go on arriving while it is open.
    if (const TObjetoEscena* found = engine->FindObject(name)) object = *found;
  }
  if (!object) return;
  std::optional<LonLat> where;
  if (scene_->Crs() && object->PositionValid) where = scene_->Crs()->ToLonLat(object->WorldX, object->WorldY);
  Tfrmdialogobj dialog(this, *object, where);
  modal::exec(dialog);
  // Following comes before exporting and exporting before deletion; only the first request found
  // is carried out.
  if (dialog.FollowRequested) {
    FollowObject(dialog.ObjectName);
    return;
  }
  if (dialog.ExportRequested) {
    ExportTrack(object->Data.type, object->Data.id);
    return;
  }
  if (!dialog.DeleteRequested) return;
  // The object may have gone while the dialog was open.
  try {
    auto engine = Engine();
    // Looked up again by name, because a pointer from before the dialog could refer to an object
    // that no longer exists.
    TObjetoEscena* still = engine->FindObject(name);
    if (!still) return;
    engine->DeleteObject(*still);
  } catch (...) {
    return;  // a failure here only ends the deletion
  }
  // The engine was given back at the end of the try block, and WriteObjectFile takes it again for
  // itself.
  SaveMapObjects();
}

void Tzelmap::ExportTrack(std::int32_t type, std::int32_t id) {
  if (!SessionLogActive()) {
    ShowMessageBox("The track can\xB4t be exported: no session log is being recorded to take it from.", mkInformation);
    return;
  }
  // The positions' system, else the map's own when positions are in map units.
  std::string crs = settings_.PositionCrs;
  if (crs.empty() && scene_->Crs()) crs = scene_->Crs()->Definition();
  if (crs.empty()) {
    ShowMessageBox("The track can\xB4t be given in latitude and longitude: neither the positions nor the map "
                   "have a coordinate system.",
                   mkWarning);
    return;
  }
  modal::FileRequest request{modal::FileMode::Save, "Export track", pathToQString(paths_.DataDir),
                             "GPX (*.gpx);;KML (*.kml);;GeoJSON (*.geojson)"};
  // An extension may still be added to the name, so the question is put by ConfirmReplace for the
  // final name: "route" is asked about as "route.gpx".
  request.askBeforeReplacing = false;
  const std::optional<QString> chosen = modal::chooseFile(this, request);
  if (!chosen) return;
  std::string target = pathFromQString(*chosen);
  if (!TrackFormatFor(target)) target += ".gpx";
  if (!ConfirmReplace(target)) return;

  std::string error;
  std::vector<std::string> lines;
  const auto toWgs84 = CrsTransform::Create(crs, "EPSG:4326", error);
  // Without a transform the log isn't read at all. An unreadable log leaves begin empty too, and
  // the message for that is set below only if error holds none yet.
  const std::optional<SessionBegin> begin =
      toWgs84 && readTextLines(SessionFileName(), lines) ? ReadSessionBegin(lines) : std::nullopt;
  std::vector<Track> tracks;
  std::size_t dropped = 0;
  if (begin) {
    std::vector<SessionTrack> found = ReadSessionTracks(lines, *begin, {{id}, {}, {}});
    // The tracks were read by id alone, and objects of different types can share an id, so the
    // other types are removed here.
    std::erase_if(found, [type](const SessionTrack& t) { return t.type != type; });
    tracks = TracksInWgs84(std::move(found), *toWgs84, dropped);
  } else if (error.empty()) {
    error = "the session log " + cp1252::shownName(SessionFileName()) + " can\xB4t be read";
  }
  // An earlier error skips the writing, so the target file isn't touched when there is nothing to
  // put in it.
  if (!error.empty() || !WriteTracks(target, *TrackFormatFor(target), tracks, error)) {
    ShowMessageBox("The track can\xB4t be exported to " + cp1252::shownName(target) + ":\r" + error, mkWarning);
    return;
  }
  const std::size_t points = tracks.empty() ? 0 : tracks.front().points.size();
  PostMessage("Track exported: " + std::to_string(points) + " positions to " + cp1252::shownName(target), false);
}

void Tzelmap::HighlightObject(const ObjectView& object, int sx, int sy) {
  constexpr int kHighlightMargin = 20;
  const QPixmap& picture = scene_->Pictures().Picture(object.picture, scene_->Objects().pictures);
  // The margin is for both sides together, 10 pixels each: a picture 32 wide gets a circle 52
  // wide, and at an sx of 100 its left edge is at 74.
  const int width = picture.width() + kHighlightMargin, height = picture.height() + kHighlightMargin;
  // Worked out in 64 bits, as sx and sy can lie near the limits of int, where the subtraction
  // would overflow. The casts back below come only after the test against the control's area.
  const int64_t left = int64_t{sx} - roundToInt(width / 2.0), top = int64_t{sy} - roundToInt(height / 2.0);
  // A point far off the map (a position of 1e300) has nothing to ring.
  if (left + width <= 0 || top + height <= 0 || left >= this->width() || top >= this->height()) return;
  highlightShape_->setGeometry(static_cast<int>(left), static_cast<int>(top), width, height);
  highlightShape_->show();
}

void Tzelmap::ReadObjectFile(const std::string& mapPath) { Engine()->ReadObjectFile(mapPath); }

void Tzelmap::WriteObjectFile(const std::string& mapPath) {
  std::string reason;
  {
    // The reason is read before the lock goes: releasing it hands the
    // engine's events to the screen, which may touch errno.
    auto engine = Engine();
    if (engine->WriteObjectFile(mapPath)) return;
    reason = std::strerror(errno);
  }
  // Posted after the block has given the engine back, so the message isn't handled under its lock.
  PostMessage("The landmarks of " + cp1252::shownName(extractFileName(mapPath)) + " can\xB4t be saved: " +
                  cp1252::shownName(ObjectFileNameFor(paths_.DataDir, mapPath)) + ": " + reason,
              true);
}

void Tzelmap::SaveMapObjects() {
  // Without a loaded map there is no map name to save the objects under.
  if (scene_->Loaded()) WriteObjectFile(MapOnShow());
}

// ---------------------------------------------------------- view options

void Tzelmap::ApplyViewOptions(const ViewOptions& options) {
  // Compared before viewOptions_ is overwritten, or the change could no longer be seen.
  const bool fillChanged = options.fillWindow != viewOptions_.fillWindow;
  viewOptions_ = options;
  if (fillChanged || options.fillWindow) ApplyControlSize();
  {
    auto engine = Engine();
    // The present options are read first and only three of them changed, so the headingStep that
    // ViewChanged has set for the current scale is kept.
    TrackingSession::Options engineOptions = engine->GetOptions();
    engineOptions.trailPoints = options.trailPoints;
    engineOptions.heading = options.heading;
    // Widened before the multiplication, so a large number of seconds can't overflow 32 bits: 30
    // becomes 30000.
    engineOptions.alertQuietMs = static_cast<std::int64_t>(options.alertQuietSeconds) * 1000;
    engine->SetOptions(engineOptions);
  }
  scene_->SetViewOptions(options);
  // An object goes quiet without any record to say so: look again every second.
  if (options.staleSeconds > 0) {
    // Created on first use and kept from then on. Later changes only start or stop it, so the
    // connection is made once.
    if (!staleTimer_) {
      staleTimer_ = new QTimer(this);
      staleTimer_->setInterval(1000);
      connect(staleTimer_, &QTimer::timeout, this, &Tzelmap::SceneChanged);
    }
    staleTimer_->start();
  } else if (staleTimer_) {
    staleTimer_->stop();
  }
  if (messagesCenter_) messagesCenter_->ApplyViewOptions(options);
  SceneChanged();
}

void Tzelmap::ApplyControlSize() {
  if (designing_) return;
  // Removed before the host is chosen again, so the control watches one host at most, and none
  // when it has a fixed size.
  if (filledHost_) filledHost_->removeEventFilter(this);
  filledHost_ = nullptr;
  if (!FillsHost()) {
    setFixedSize(settings_.Width, settings_.Height);
    return;
  }
  // Replaces the limits that setFixedSize left behind: a smallest size that the control keeps even
  // in a smaller host, and no largest one.
  setMinimumSize(kFillMinWidth, kFillMinHeight);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (QWidget* host = parentWidget()) {
    filledHost_ = host;
    host->installEventFilter(this);
    // Taken at once, as the host may not change its size for a long time. The larger value counts
    // in each direction, so a host that is wide but too low gives its own width and the minimum
    // height.
    resize(host->size().expandedTo(minimumSize()));
  }
}

bool Tzelmap::eventFilter(QObject* watched, QEvent* event) {
  // Other events of the host, and events of other watched objects, pass through without effect.
  if (watched == filledHost_ && event->type() == QEvent::Resize)
    resize(filledHost_->size().expandedTo(minimumSize()));
  return QWidget::eventFilter(watched, event);
}

}  // namespace orvanta
