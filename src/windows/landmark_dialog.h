// Tfrmuserhito: the description, overtaking distance, status, user data and
// picture of a landmark the operator places.
#pragma once

#include <QImage>
#include <string>

#include "platform/small_dialog.h"
#include "tracking/wire_records.h"

class QPlainTextEdit;

namespace orvanta {

class Tfrmuserhito : public SmallDialog {
  Q_OBJECT
 public:
  Tfrmuserhito(QWidget* owner, std::string dataDir);

  std::int32_t LandmarkResult = -1;  // 100 when accepted
  std::int32_t LandmarkId = 0;       // set by the caller before showing
  DataRecord LandmarkRecord;
  std::string LandmarkPicture;       // a full path, or "ZEL_DEFAULT"

  QLabel* lbltitle = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
  QLabel *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr;
  QLabel *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr;
  QLineEdit* eddescripcion = nullptr;
  QLineEdit* eddistancia = nullptr;
  QLineEdit* edstatus = nullptr;
  QLineEdit *edus1 = nullptr, *edus2 = nullptr, *edus3 = nullptr;
  QLineEdit *edus4 = nullptr, *edus5 = nullptr;
  QPlainTextEdit* edus6 = nullptr;
  QLabel* ImageHito = nullptr;
  QToolButton* changeimgbtn = nullptr;
  QToolButton* aceptarBtn = nullptr;
  QToolButton* cancelBtn = nullptr;

  void changeimgbtnClick();
  void aceptarBtnClick();
  void cancelBtnClick();

  // Pictures larger than this on either side are refused as a landmark's:
  // it is drawn on the map at its own size.
  static constexpr int kLargestPicture = 1024;
  // The picture in the file, or a null image when it cannot be read or is
  // too large; the size is checked before any pixel is decoded.
  static QImage ReadPicture(const std::string& fileName);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::string dataDir_;
  void ShowPicture(const QImage& picture);
  void ShowBuiltinPicture();
  void LimitMemo();
};

}  // namespace orvanta
