// A map control in a fresh data folder showing a map, with the operator's
// answers to its dialogs: message boxes are recorded and answered, the
// landmark and find dialogs are handed to the test, file dialogs get the
// file the test names.
#pragma once

#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "channels/datasockets.h"
#include "control/find_tool.h"
#include "control/landmark_tool.h"
#include "control/pan_tool.h"
#include "control/path_tool.h"
#include "control/zelmap.h"
#include "control/zoom_tool.h"
#include "windows/messages_center.h"
#include "windows/slider.h"
#include "base/files.h"
#include "support/qt_test_support.h"

namespace orvanta::test {

inline const std::string kPlanDrawing = std::string(ORVANTA_FIXTURES_DIR) + "/dxf/plan.dxf";

struct ControlOnMap {
  ScopedDataDir data;
  std::unique_ptr<Tzelmap> map;
  std::vector<std::string> boxes;     // texts of the message boxes shown
  bool answerYes = true;              // to questions
  std::vector<modal::FileRequest> fileRequests;
  std::optional<QString> file;        // what the file dialog answers
  std::function<int(QDialog&)> dialogs;  // every other dialog
  std::unique_ptr<ScriptedDialogs> script;

  // `mapFile`: a name in the data folder to load, empty for no map.
  explicit ControlOnMap(const std::string& mapFile = "plan.dxf", std::vector<std::string> cfg = {}) {
    cfg.insert(cfg.begin(), {"[ORVANTA]", "SESIONLOG=0", "TCP=0", "UDP=0"});
    writeTextLines(data.file("orvanta.cfg"), cfg);
    copyFile(kPlanDrawing, data.file("plan.dxf"));
    script = std::make_unique<ScriptedDialogs>([this](QDialog& d) {
      if (auto* box = qobject_cast<TfrmZELMSGS*>(&d)) {
        boxes.push_back(box->lblMsg->text().simplified().toStdString());
        return pressButton(d, answerYes || box->cancelarBtn->isHidden() ? "okBtn" : "cancelarBtn");
      }
      if (dialogs) return dialogs(d);
      ADD_FAILURE() << "unexpected dialog " << d.objectName().toStdString();
      return d.result();
    });
    modal::setFileResponder([this](const modal::FileRequest& request) {
      fileRequests.push_back(request);
      return file;
    });
    map = std::make_unique<Tzelmap>(nullptr);
    if (!mapFile.empty()) open(mapFile, mapFile.ends_with(".dxf") ? 1 : 2);
  }

  void open(const std::string& name, int32_t type) {
    map->OpenMap(name, type, -1, false);
    map->WaitForMapLoad();
  }

  // Mouse clicks on the map picture, as the operator makes them.
  void click(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(map->Picture(), button, {}, QPoint(x, y));
  }

  // A pixel as the operator sees it: the map, the objects and the overlays.
  QColor pixel(int x, int y) const { return map->Picture()->grab(QRect(x, y, 1, 1)).toImage().pixelColor(0, 0); }
  QToolButton* button(const char* name) const { return map->Button(name); }
};

// What the map shows of an object now, or null when it has no such object.
inline const ObjectView* viewOf(Tzelmap& map, const std::string& name) {
  map.ShowFrame();
  return map.Scene().FindObject(name);
}

// Where the object's picture is on the map picture; none when it is not in
// sight.
inline std::optional<QRect> rectOf(Tzelmap& map, const std::string& name) {
  const ObjectView* view = viewOf(map, name);
  if (!view) return std::nullopt;
  return map.Scene().ObjectRect(*view);
}
inline bool inSight(Tzelmap& map, const std::string& name) { return rectOf(map, name).has_value(); }

// A drawing of one line across the square from (0, 0) to (side, side).
inline void WriteSquareDrawing(const std::string& path, int side) {
  const std::string s = std::to_string(side);
  ASSERT_TRUE(writeTextLines(path, {"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0", "10", "0", "20", "0", "11", s,
                                    "21", s, "0", "ENDSEC", "0", "EOF"}));
}

// A drawing of `lines` upright lines side by side: large to read and paint.
inline void WriteLargeDrawing(const std::string& path, int lines) {
  std::string text = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
  text.reserve(static_cast<size_t>(lines) * 60);
  for (int i = 0; i < lines; ++i)
    text += "0\r\nLINE\r\n8\r\nROADS\r\n10\r\n" + std::to_string(i) + "\r\n20\r\n0\r\n11\r\n" + std::to_string(i) +
            "\r\n21\r\n50\r\n";
  text += "0\r\nENDSEC\r\n0\r\nEOF\r\n";
  ASSERT_TRUE(writeFileAtomic(path, text));
}

// A drawing of `lines` lines each across the whole of it: slow to paint.
inline void WriteCrossedDrawing(const std::string& path, int lines) {
  std::string text = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
  for (int i = 0; i < lines; ++i)
    text += "0\r\nLINE\r\n8\r\nROADS\r\n10\r\n0\r\n20\r\n" + std::to_string(i % 1000) + "\r\n11\r\n1000\r\n21\r\n" +
            std::to_string(i * 7 % 1000) + "\r\n";
  text += "0\r\nENDSEC\r\n0\r\nEOF\r\n";
  ASSERT_TRUE(writeFileAtomic(path, text));
}

// A raster map of w x h pixels in the data folder, without georeference.
inline void WriteRasterMap(const std::string& path, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

}  // namespace orvanta::test
