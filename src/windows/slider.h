// The skinned slider: a ruler picture stretched to the control's length, a
// thumb picture sliding along it, optional tick marks, keys, mouse and
// change events. TZELCustomSlider holds the behaviour; TZELSlider is what
// forms place. The geometry lives in config/slider_geometry.h.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>

#include "windows/slider_geometry.h"

class QTimer;

namespace orvanta {

class TZELCustomSlider : public QWidget {
  Q_OBJECT
 public:
  enum SliderOption { soShowFocus = 1, soShowPoints = 2, soSmooth = 4, soRulerOpaque = 8, soThumbOpaque = 16 };
  enum BevelStyle { bvNone, bvLowered, bvRaised };
  // The four pictures, by index.
  enum ImageIndex { ImageHThumb = 0, ImageHRuler = 1, ImageVThumb = 2, ImageVRuler = 3 };

  explicit TZELCustomSlider(QWidget* parent = nullptr);
  ~TZELCustomSlider() override;

  const QImage& Image(int index) const { return images_[static_cast<size_t>(index)]; }
  // A null image brings the built-in picture back and drops the matching
  // opaque option.
  void SetImage(int index, const QImage& image);
  // Bit i is set when picture i was given, clear for a built-in one.
  int UserImages() const { return userImages_; }

  int NumThumbStates() const { return numThumbStates_; }
  void SetNumThumbStates(int states);  // 1 or 2
  slider::Orientation Orientation() const { return orientation_; }
  void SetOrientation(slider::Orientation orientation);
  int Options() const { return options_; }
  void SetOptions(int options);
  BevelStyle Bevel() const { return bevel_; }
  void SetBevelStyle(BevelStyle style);
  int EdgeSize() const { return edgeSize_; }
  // Taken only when twice the value is shorter than the ruler picture.
  bool SetEdgeSize(int size);

  int MinValue() const { return range_.min; }
  int MaxValue() const { return range_.max; }
  int Increment() const { return range_.increment; }
  int Value() const { return GetValue(); }
  void SetMinValue(int value) { SetRange(value, range_.max); }
  void SetMaxValue(int value) { SetRange(range_.min, value); }
  // A pair with min >= max is ignored.
  void SetRange(int min, int max);
  // Throws std::invalid_argument "Value must be between 1 and n" outside
  // 1 .. MaxValue - MinValue.
  void SetIncrement(int increment);
  void SetValue(int value);
  void Step(int kind);

  // Events; each fires only when assigned.
  std::function<void(TZELCustomSlider*)> OnChange, OnChanged, OnDrawPoints;
  std::function<void(TZELCustomSlider*, Qt::MouseButton, int x, int y)> OnMouseDown, OnMouseUp;

  // The parts as laid out now (tests, painting).
  slider::Rect ThumbRect() const { return thumbRect_; }
  slider::Point RulerPos() const { return layout_.rulerPos; }
  slider::Rect PointsRect() const { return layout_.points; }
  const QImage& RulerBitmap() const { return rulerBitmap_; }
  bool Tracking() const { return tracking_; }
  bool RulerPressed() const { return rulerPressed_; }
  // One step of a held press on the ruler (the repeat timer calls it).
  void RepeatStep();

 protected:
  virtual bool CanModify() const { return true; }
  virtual slider::Rect GetSliderRect() const;
  virtual int GetValue() const { return value_; }
  virtual void AdjustElements();
  virtual void RangeChanged() {}
  virtual void ThumbMouseDown(int x, int y);
  virtual void ThumbMouseMove(int x, int y);
  virtual void ThumbMouseUp();
  virtual void DrawPoints(QPainter& painter);
  void Change();
  void Changed();

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool horizontal() const { return orientation_ == slider::Orientation::Horizontal; }
  const QImage& thumbImage() const { return images_[horizontal() ? ImageHThumb : ImageVThumb]; }
  int thumbWidth() const;
  int thumbHeight() const { return thumbImage().height(); }
  slider::Track track() const;
  void BuildRuler();
  void SetThumbOffset(int offset);
  slider::Rect rulerHitRect() const;
  void refreshPixmaps();

  std::array<QImage, 4> images_;
  int userImages_ = 0;
  int numThumbStates_ = 2;
  slider::Orientation orientation_ = slider::Orientation::Horizontal;
  int options_ = soShowFocus | soShowPoints | soSmooth;
  BevelStyle bevel_ = bvNone;
  int edgeSize_ = 2;
  slider::Range range_;
  int value_ = 0;

  QImage rulerBitmap_;
  QPixmap rulerPixmap_, thumbPixmap_;  // with their key colour as a mask
  slider::Layout layout_;
  slider::Rect thumbRect_;
  bool creating_ = true;
  bool tracking_ = false, thumbDown_ = false;
  int hitOffset_ = 0;
  bool rulerPressed_ = false;
  QPoint mousePos_;
  int repeatDirection_ = 0;
  QTimer* repeatTimer_ = nullptr;
};

// The slider as forms place it.
class TZELSlider : public TZELCustomSlider {
  Q_OBJECT
 public:
  using TZELCustomSlider::TZELCustomSlider;
};

}  // namespace orvanta
