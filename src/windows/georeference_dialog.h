// Tfrmgeoreference: the world rectangle a raster map covers. Shows a preview
// of the map with its lower-left and upper-right corners marked, takes the
// four extreme coordinates and writes the map's ".GEO" file in the data
// folder.
#pragma once

#include <QImage>
#include <QSize>
#include <string>

#include "platform/small_dialog.h"

class QFrame;

namespace orvanta {

class Tfrmgeoreference : public SmallDialog {
  Q_OBJECT
 public:
  Tfrmgeoreference(QWidget* owner, std::string dataDir);

  // Set by the opener before showing: the map's full path or bare file name.
  std::string MapFileName;
  // True when the dialog has usable coordinates and was not cancelled.
  bool GeoResult = false;

  // Puts the loaded map into ImageMap. Only a preview-sized copy is kept; the
  // picture's size in pixels is remembered for the proposal.
  void SetPicture(const QImage& picture);
  QSize PictureSize() const { return pictureSize_; }

  QLabel* lbltitle = nullptr;
  QLabel* ImageMap = nullptr;
  QLineEdit* edxmin = nullptr;
  QLineEdit* edymin = nullptr;
  QLineEdit* edxmax = nullptr;
  QLineEdit* edymax = nullptr;
  QLineEdit* edmagic = nullptr;
  QFrame* Panel1 = nullptr;
  QLabel* lblnota = nullptr;
  QToolButton* aceptarBtn = nullptr;
  QToolButton* cancelBtn = nullptr;

  void FormShow();
  void aceptarBtnClick();
  void cancelBtnClick();

  // The key rule of the four coordinate fields, on the text the field holds:
  // true when `typed` may go in; a "," comes back as ".".
  static bool decimalKeyPress(const QString& fieldText, QChar& typed);

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;  // Escape cancels like cancelBtn

 private:
  std::string dataDir_;
  QSize pictureSize_;
};

}  // namespace orvanta
