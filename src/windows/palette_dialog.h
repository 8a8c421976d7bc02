// TfrmPaleta: the colour picker behind the toolbar's "Background color"
// button. A click on the chart picks the colour under the mouse and shows
// it as a swatch and in three notations; accepting hands it back.
#pragma once

#include <QDialog>
#include <QImage>
#include <cstdint>

class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace orvanta {

class TfrmPaleta : public QDialog {
  Q_OBJECT
 public:
  TfrmPaleta(QWidget* owner, int32_t initialColour);

  // The initial colour; after the dialog the chosen one, or -1 when
  // cancelled or when the decimal text is not an integer.
  int32_t PaletteColor = -1;

  QLabel* Image1 = nullptr;
  QFrame* Shape1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLineEdit* edmagic = nullptr;
  QFrame* bottomPanel = nullptr;
  QToolButton* aceptarBtn = nullptr;
  QToolButton* cancelBtn = nullptr;

  const QImage& Chart() const { return chart_; }
  void FormShow();
  void showSelectedColor(int32_t colour);
  void Image1MouseUp(int x, int y);
  void aceptarBtnClick();
  void cancelBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;  // Escape cancels like cancelBtn

 private:
  QImage chart_;
};

}  // namespace orvanta
