// A map control in a fresh data folder showing a map, with the operator's
// answers to its dialogs: message boxes are recorded and answered, the
// landmark and find dialogs are handed to the test, file dialogs get the
// file the test names.
#pragma once

#include <QImage>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "control/zelmap.h"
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
    QTest::mouseClick(map->mapImage, button, {}, QPoint(x, y));
  }

  QColor pixel(int x, int y) const { return map->mapImage->canvas().pixelColor(x, y); }
};

// A raster map of w x h pixels in the data folder, without georeference.
inline void WriteRasterMap(const std::string& path, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

}  // namespace orvanta::test
