#include "control/zelmap.h"

#include "scene/drawing_painter.h"
#include "scene/scene_painter.h"

#include "windows/slider.h"

#include <QLabel>
#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <clocale>
#include <utility>

#include "settings/config_data.h"
#include "platform/builtin_resources.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "windows/communicate_window.h"
#include "windows/messages_center.h"

namespace orvanta {

// ---------------------------------------------------------------- MapImage

MapImage::MapImage(Tzelmap* owner) : QWidget(owner), map_(owner) {
  setObjectName("mapImage");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
}

void MapImage::resizePicture(QSize size) {
  if (picture_.size() == size) return;
  QImage next(size, QImage::Format_RGB32);
  next.fill(Qt::white);
  QPainter p(&next);
  p.drawImage(0, 0, picture_);
  picture_ = std::move(next);
}

void MapImage::fill(QColor colour) {
  picture_.fill(colour);
  update();
}

void MapImage::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.drawImage(event->rect(), picture_, event->rect());
  map_->PaintSceneObjects(p, event->rect());
  map_->PaintOverlays(p);
}

// Scene objects sit over the map: a press on one is theirs, not the map's,
// and a release over the same object is its click.
void MapImage::mousePressEvent(QMouseEvent* e) {
  QPoint at = e->position().toPoint();
  if (e->button() == Qt::MiddleButton) {
    map_->BeginPanDrag(at.x(), at.y());
    return;
  }
  pressedObject_ = e->button() == Qt::LeftButton ? map_->ObjectAt(at) : nullptr;
  if (pressedObject_) return;
  map_->ImageMouseDown(e->button(), e->modifiers(), at.x(), at.y());
}

void MapImage::mouseMoveEvent(QMouseEvent* e) {
  QPoint at = e->position().toPoint();
  if (map_->PanDragging()) {
    map_->PanDragTo(at.x(), at.y());
    return;
  }
  if (map_->ObjectAt(at)) {
    setCursor(Qt::PointingHandCursor);
  }
  map_->ImageMouseMove(e->modifiers(), at.x(), at.y());
}

void MapImage::mouseReleaseEvent(QMouseEvent* e) {
  QPoint at = e->position().toPoint();
  if (e->button() == Qt::MiddleButton) {
    map_->EndPanDrag();
    return;
  }
  if (std::exchange(releaseTaken_, false)) return;
  if (pressedObject_) {
    TObjetoEscena* object = pressedObject_;
    pressedObject_ = nullptr;
    if (map_->ObjectAt(at) != object) return;
    if (!clickTimer_) {
      clickTimer_ = new QTimer(this);
      clickTimer_->setSingleShot(true);
      connect(clickTimer_, &QTimer::timeout, this, [this] {
        // The object may have gone while the click waited.
        if (TObjetoEscena* clicked = map_->FindObject(clickedObject_)) map_->ShowDataDialog(*clicked);
      });
    }
    clickedObject_ = object->componentName();
    clickTimer_->start(QApplication::doubleClickInterval());
    return;
  }
  map_->ImageMouseUp(e->button(), e->modifiers(), at.x(), at.y());
}

void MapImage::mouseDoubleClickEvent(QMouseEvent* e) {
  QPoint at = e->position().toPoint();
  TObjetoEscena* object = e->button() == Qt::LeftButton ? map_->ObjectAt(at) : nullptr;
  if (!object) {
    QWidget::mouseDoubleClickEvent(e);  // a press, as before
    return;
  }
  if (clickTimer_) clickTimer_->stop();
  pressedObject_ = nullptr;
  releaseTaken_ = true;
  map_->FollowObject(*object);
}

void MapImage::wheelEvent(QWheelEvent* e) {
  const QPoint at = e->position().toPoint();
  map_->WheelZoom(e->angleDelta().y(), at.x(), at.y());
  e->accept();
}

bool MapImage::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    if (TObjetoEscena* object = map_->ObjectAt(help->pos())) {
      QString hint = toQString(object->Hint());
      if (ScenePainter::IsStale(*object, map_->ViewSettings(), map_->Engine.Clock()))
        hint += QString("\rLast report %1 s ago").arg((map_->Engine.Clock() - object->LastReportMs) / 1000);
      hint.replace('\r', '\n');
      QToolTip::showText(help->globalPos(), hint, this,
                         QRect(object->Left, object->Top, object->Width, object->Height));
    } else {
      QToolTip::hideText();
      e->ignore();
    }
    return true;
  }
  return QWidget::event(e);
}

// ---------------------------------------------------------- HighlightShape

void HighlightShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(penColour, 1));
  p.setBrush(brushColour);
  p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  // The objects sit above the circle, so the one it rings stays in sight.
  if (auto* map = qobject_cast<Tzelmap*>(parentWidget())) {
    p.translate(-pos());
    map->PaintSceneObjects(p, geometry());
  }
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
    if (firstOk && secondOk && first <= 65535 && second <= 65535)
      ports = {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(second)};
  }
  return ports;
}
}  // namespace

Tzelmap::Tzelmap(QWidget* owner, bool designing) : QWidget(owner), designing_(designing) {
  setObjectName("zelmap");
  // Numbers in files and records always use "." whatever the user's locale;
  // our own conversions never read the locale, and this keeps Qt's and the C
  // library's number texts in line with them.
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());

  // Data folder and file paths.
  std::string dataDir = ResolveDataDir(ExecutableDir());
  if (!designing_) createDirectory(dataDir);
  paths_ = MakeFilePaths(dataDir);

  // Settings: defaults while designing, the configuration file otherwise.
  if (!designing_) settings_ = ReadSettings(paths_.CfgFile);
  Engine.SetSettings(settings_);

  // Zoom auto-repeat: runs only while a zoom button is held.
  zoomRepeatTimer = new QTimer(this);
  zoomRepeatTimer->setInterval(1000);

  // The socket module and the channels, then the session log.
  DataSockets = std::make_unique<Tdatasockets>(Engine, LoopbackPortsSetting(), Tdatasockets::ReconnectDelays{});
  Engine.SetIdleReplies(&DataSockets->DirectReplies());
  if (!designing_) CreateChannels();
  if (!designing_ && settings_.SesionLog) BeginSessionLog();

  replayTimer = new QTimer(this);
  replayTimer->setInterval(200);
  Replay = std::make_unique<SessionReplay>(Engine, *this);

  // Children, at the configured size.
  BackColor = static_cast<uint32_t>(settings_.BkColor);
  if (designing_)
    setMinimumSize(kDesignMinWidth, kDesignMinHeight);
  else
    setFixedSize(settings_.Width, settings_.Height);  // a host to fill comes with the view options
  resize(qMax(settings_.Width, designing_ ? kDesignMinWidth : 0),
         qMax(settings_.Height, designing_ ? kDesignMinHeight : 0));
  CreateChildControls();
  LayoutChildren();

  scenePainter_ = std::make_unique<ScenePainter>();
  if (!designing_) ApplyViewOptions(ReadViewOptions(Paths().ViewOptionsFile));
  if (!designing_) {
    MessagesCenter = new TfrmMsgsBox(this, paths_.ViewOptionsFile);
    MessagesCenter->ApplyViewOptions(viewOptions_);
    MessagesCenter->SetChannelSource([this] { return DataSockets->ChannelStatuses(); });
    for (const auto& [text, noRepeat] : std::exchange(earlyMessages_, {})) PostMessage(text, noRepeat);
    DataSockets->SetNoticeHandler([this](const std::string& line) { PostMessage(line, true); });
    CommunicateWindow = new TfrmComunicarse(this, paths_);
  }
  setAttribute(Qt::WA_OpaquePaintEvent);

  // The start-up map, without saving the objects of a map on show first.
  if (!designing_ && settings_.HasStartupMap()) OpenMap(settings_.DefMap, settings_.TypeMap, -1, true);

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
  if (playBtnTag == 0) PlaySession("STOP");
  if (!designing_) {
    EndSessionLog();
    WriteObjectFile(mapOnShow_);
    delete MessagesCenter;
    MessagesCenter = nullptr;
    delete CommunicateWindow;
    CommunicateWindow = nullptr;
  }
  if (replayTimer) replayTimer->stop();
  if (zoomRepeatTimer) zoomRepeatTimer->stop();
  // Closing notices go out on every channel as the socket module goes.
  Engine.SetIdleReplies(nullptr);
  DataSockets.reset();
}

QToolButton* Tzelmap::MakeButton(const char* name, const char* glyph, const char* hint) {
  auto* b = new QToolButton(toolPanel);
  b->setObjectName(name);
  b->setAutoRaise(true);
  b->setFixedSize(kButtonSize, kButtonSize);
  b->setIcon(TransparentPixmap(BuiltinBitmap(glyph)));
  b->setIconSize(QSize(20, 20));
  b->setToolTip(hint);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

void Tzelmap::CreateChildControls() {
  mapImage = new MapImage(this);
  mapImage->setCursor(MapCursorShape(crMapCross));
  mapImage->resizePicture(size());
  mapImage->fill(toQColor(BackColor));

  highlightShape = new HighlightShape(this);
  highlightShape->setObjectName("highlightShape");
  highlightShape->brushColour = toQColor(0xFF962D);
  highlightShape->penColour = toQColor(0xB75B00);
  highlightShape->setGeometry(0, 0, 50, 50);
  highlightShape->hide();

  toolPanel = new QWidget(this);
  toolPanel->setObjectName("toolPanel");
  toolPanel->setAutoFillBackground(true);

  fitAllBtn = MakeButton("fitAllBtn", "Z_RESET", "Fit all");
  lastViewBtn = MakeButton("lastViewBtn", "Z_LAST", "Last view");
  lastViewBtn->setEnabled(false);
  zoomInBtn = MakeButton("zoomInBtn", "Z_PLUS", "Zoom in");
  zoomOutBtn = MakeButton("zoomOutBtn", "Z_MINUS", "Zoom out");
  configBtn = MakeButton("configBtn", "CONFIG", "Configuration");
  pathBtn = MakeButton("pathBtn", "BEGINPATH", "Path");
  bkColorBtn = MakeButton("bkColorBtn", "BKCOLOR", "Background color");
  legendBtn = MakeButton("legendBtn", "LEGEND", "Show/hide legend");
  landmarkBtn = MakeButton("landmarkBtn", "ICOHITO", "Place landmark");
  findBtn = MakeButton("findBtn", "OBJFIND", "Find objetc");
  cutSessionBtn = MakeButton("cutSessionBtn", "STOPSES", "Cut active session");
  cutSessionBtn->setEnabled(settings_.SesionLog);
  playBtn = MakeButton("playBtn", "ACTPLAY", "Play session");
  printBtn = MakeButton("printBtn", "PRNVISTA", "Print view");
  msgCenterBtn = MakeButton("msgCenterBtn", "AREAMSG", "Show message center");
  communicateBtn = MakeButton("communicateBtn", "ZELCHAT", "Communicate");
  connect(fitAllBtn, &QToolButton::clicked, this, &Tzelmap::FitAllAction);
  connect(cutSessionBtn, &QToolButton::clicked, this, &Tzelmap::CutSession);
  connect(lastViewBtn, &QToolButton::clicked, this, &Tzelmap::LastViewAction);
  connect(msgCenterBtn, &QToolButton::clicked, this, &Tzelmap::ShowMessagesCenter);
  connect(communicateBtn, &QToolButton::clicked, this, &Tzelmap::CommunicateAction);
  connect(configBtn, &QToolButton::clicked, this, &Tzelmap::ConfigAction);
  connect(bkColorBtn, &QToolButton::clicked, this, &Tzelmap::BackColorAction);
  connect(legendBtn, &QToolButton::clicked, this, &Tzelmap::LegendAction);
  connect(printBtn, &QToolButton::clicked, this, &Tzelmap::PrintView);
  // The zoom buttons have no click: a press zooms at once and repeats.
  for (QToolButton* zoom : {zoomInBtn, zoomOutBtn}) {
    connect(zoom, &QToolButton::pressed, this, [this, zoom] { ZoomBtnMouseDown(zoom, Qt::LeftButton); });
    connect(zoom, &QToolButton::released, this, &Tzelmap::ZoomBtnMouseUp);
  }
  connect(zoomRepeatTimer, &QTimer::timeout, this, &Tzelmap::ZoomRepeatTick);
  connect(playBtn, &QToolButton::clicked, this, &Tzelmap::PlayAction);
  connect(pathBtn, &QToolButton::clicked, this, &Tzelmap::PathAction);
  connect(landmarkBtn, &QToolButton::clicked, this, &Tzelmap::LandmarkAction);
  connect(findBtn, &QToolButton::clicked, this, &Tzelmap::FindAction);
  OnPlaceLandmark = [this](int x, int y) { PlaceLandmark(x, y); };
  connect(replayTimer, &QTimer::timeout, this, &Tzelmap::ReplayTick);

  sliderPanel = new QWidget(toolPanel);
  sliderPanel->setObjectName("sliderPanel");
  sliderPanel->setAutoFillBackground(true);
  sliderPanel->hide();
  replaySlider = new TZELSlider(sliderPanel);
  replaySlider->setObjectName("replaySlider");
  replaySlider->SetOptions(0);
  replaySlider->SetNumThumbStates(1);
  replaySlider->SetImage(TZELCustomSlider::ImageHRuler, BuiltinBitmap("ZELH_RUL"));
  replaySlider->SetImage(TZELCustomSlider::ImageHThumb, BuiltinBitmap("ZEL_RULER"));
  replaySlider->setCursor(Qt::PointingHandCursor);
  replaySlider->OnMouseDown = [this](TZELCustomSlider*, Qt::MouseButton, int, int) { SliderMouseDown(); };
  replaySlider->OnMouseUp = [this](TZELCustomSlider*, Qt::MouseButton, int, int) { SliderMouseUp(); };

  QFont labelFont("FF_ARIAL");
  labelFont.setPixelSize(15);
  followLabel = new QLabel(this);
  followLabel->setObjectName("followLabel");
  followLabel->setFont(labelFont);
  followLabel->setStyleSheet("color: #202020; background: rgba(255, 255, 255, 210); padding: 2px 6px;");
  followLabel->move(6, 6);
  followLabel->hide();
  coordLabel = new QLabel("X: 0  Y: 0", toolPanel);
  coordLabel->setObjectName("coordLabel");
  coordLabel->setFont(labelFont);
  coordLabel->setStyleSheet(QString("color: %1").arg(toQColor(0x800000).name()));
  scaleLabel = new QLabel("1 : 1", toolPanel);
  scaleLabel->setObjectName("scaleLabel");
  scaleLabel->setFont(labelFont);
  scaleLabel->setStyleSheet(QString("color: %1").arg(toQColor(0x000080).name()));

  legendImage = new QLabel(this);
  legendImage->setObjectName("legendImage");
  legendImage->setGeometry(2, 2, 30, 30);
  legendImage->hide();
}

std::array<QToolButton*, 15> Tzelmap::toolbarButtons() const {
  return {fitAllBtn, lastViewBtn, zoomInBtn, zoomOutBtn, configBtn, pathBtn, bkColorBtn, legendBtn,
          landmarkBtn, findBtn, cutSessionBtn, playBtn, printBtn, msgCenterBtn, communicateBtn};
}

void Tzelmap::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Qt delivers a hidden widget's resize when it is first shown or grabbed;
  // laying out again for the same size would wipe the picture on show.
  if (mapImage && size() != laidOutSize_) LayoutChildren();
}

void Tzelmap::LayoutChildren() {
  const int w = width(), h = height();
  const bool grown = laidOutSize_.isValid() && FillsHost();
  laidOutSize_ = size();
  View.ResizeKeepingCentre(w, h);
  mapImage->setGeometry(0, 0, w, h);
  mapImage->resizePicture(QSize(w, h));
  if (!DxfLoaded) mapImage->fill(toQColor(BackColor));

  toolPanel->setGeometry(0, h - kToolbarHeight, w, kToolbarHeight);
  // From the right edge leftwards.
  QToolButton* rightToLeft[15] = {zoomOutBtn, zoomInBtn, lastViewBtn, fitAllBtn, configBtn,
                                  pathBtn, bkColorBtn, legendBtn, landmarkBtn, findBtn,
                                  cutSessionBtn, playBtn, printBtn, msgCenterBtn, communicateBtn};
  for (int k = 1; k <= 15; ++k) rightToLeft[k - 1]->move(w - k * kButtonSize, 1);
  // Shown during a replay, its 224 pixels cover the seven buttons from
  // cutSessionBtn to configBtn.
  sliderPanel->setGeometry(playBtn->x() + playBtn->width(), 0, 224, kToolbarHeight);
  replaySlider->setGeometry(2, 6, sliderPanel->width() - 4, 24);
  coordLabel->move(5, 2);
  scaleLabel->move(5, 17);
  coordLabel->adjustSize();
  scaleLabel->adjustSize();
  // A host that grew or shrank: the same centre and scale, more or less map.
  if (grown && (DxfLoaded || View.RasterOnShow())) {
    HideObjects(TObjetoEscena::kAllMaps);
    RedrawScene();
  }
  update();
}

void Tzelmap::CommunicateAction() {
  if (!CommunicateWindow) return;
  CommunicateWindow->show();
  CommunicateWindow->raise();
  CommunicateWindow->activateWindow();
}

}  // namespace orvanta
