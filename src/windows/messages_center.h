// The messages center: a small window that stays on top of the map and
// collects, one line each, the messages from servers, the landmark alerts and
// the notices of map loading. Closing it only hides it; its lines stay.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "channels/channel_status.h"
#include "settings/view_options.h"
#include "windows/channel_strip.h"

class QFrame;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace orvanta {

class LineMemo;

class TfrmMsgsBox : public QDialog {
  Q_OBJECT
 public:
  // Where it is left is kept in `viewOptionsFile` (none: not kept).
  explicit TfrmMsgsBox(QWidget* owner, std::string viewOptionsFile = {});
  // Remembers where it was left when it is destroyed open.
  ~TfrmMsgsBox() override;

  // Appends `text` as the last line; with noRepeat, only when the last line
  // differs from it (an alert raised by every update shows once in a row).
  // With the time stamps of the view options on, the line shown begins with
  // "hh:mm:ss "; the comparison is always made without it.
  // The window keeps the last kMaxLines lines, so a flood of alerts cannot
  // grow it without end.
  void AddMessage(const std::string& text, bool noRepeat);
  // Shows the window without taking the keyboard from the map.
  void ShowWindow();

  static constexpr int kMaxLines = 10000;
  int lineCount() const;
  std::string lastLine() const { return last_; }
  // Every line, one per text line.
  QString Text() const;

  // Where the channel strip reads the channels (the socket module).
  using ChannelSource = std::function<std::vector<ChannelStatus>()>;
  void SetChannelSource(ChannelSource source);
  // Takes the view options at once: the channel strip shows or goes. Time
  // stamps and placement are read as lines come and as the window opens.
  void ApplyViewOptions(const ViewOptions& options);
  const ViewOptions& Options() const { return view_; }
  // Samples the channels now (the strip does it once a second).
  void RefreshChannelStrip();
  // The clock the strip's rates are measured by, in milliseconds; tests
  // set their own.
  void SetClock(std::function<std::int64_t()> clock) { clock_ = std::move(clock); }

  QLabel* LabelTitulo = nullptr;
  QToolButton* cleanBtn = nullptr;
  QToolButton* closeBtn = nullptr;
  LineMemo* MemoMsg = nullptr;
  QLineEdit* magiced = nullptr;
  ChannelStrip* channelStrip = nullptr;  // hidden unless the view options ask for it

  void cleanBtnClick();
  void closeBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  ViewOptions view_;
  std::string viewOptionsFile_;
  // Where the window opens, as the view options say.
  void Place();
  // Stores where the operator left it (placement "where left").
  void RememberPlace();
  // Window height and the memo's place follow the strip's rows.
  void LayOut();
  std::string last_;
  bool placed_ = false;
  QFrame* border_ = nullptr;
  QTimer* stripTimer_ = nullptr;
  ChannelSource channelSource_;
  RecordRates rates_;
  std::function<std::int64_t()> clock_;
};

}  // namespace orvanta
