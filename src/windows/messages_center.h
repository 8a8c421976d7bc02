// The messages center: a small window that stays on top of the map and
// collects, one line each, the messages from servers, the landmark alerts and
// the notices of map loading. Closing it only hides it; its lines stay.
#pragma once

#include <QDialog>
#include <deque>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class QToolButton;

namespace orvanta {

class TfrmMsgsBox : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmMsgsBox(QWidget* owner);

  // Appends `text` as the last line; with noRepeat, only when the last line
  // differs from it (an alert raised by every update shows once in a row).
  // The window keeps the last kMaxLines lines, so a flood of alerts cannot
  // grow it without end.
  void AddMessage(const std::string& text, bool noRepeat);
  // Shows the window without taking the keyboard from the map.
  void ShowWindow();

  static constexpr int kMaxLines = 10000;
  int lineCount() const { return lines_; }
  std::string lastLine() const { return last_; }
  // Every line, one per text line (pending lines included).
  QString Text();

  QLabel* LabelTitulo = nullptr;
  QToolButton* cleanBtn = nullptr;
  QToolButton* closeBtn = nullptr;
  QPlainTextEdit* MemoMsg = nullptr;
  QLineEdit* magiced = nullptr;

  void cleanBtnClick();
  void closeBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Lines wait here and reach the memo once per frame: a burst of alerts
  // costs one append, not one per line.
  void FlushPending();
  std::deque<QString> pending_;
  QTimer* flushTimer_ = nullptr;
  int lines_ = 0;
  std::string last_;
  bool placed_ = false;
};

}  // namespace orvanta
