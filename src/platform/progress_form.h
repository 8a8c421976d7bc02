// A small stay-on-top progress form for long operations that keep the
// user-interface thread busy (reading a DXF file). It repaints at once on
// every step, so progress shows while the caller works.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QProgressBar;

namespace orvanta {

class TfrmProBar : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmProBar(QWidget* owner = nullptr);

  int32_t MaxSteps = 0;  // 0 means 100

  void SetProgressText(const std::string& text);
  void StepProgress(int n);
  void CloseProgress();

  QLabel* lblText = nullptr;
  QProgressBar* copyPBar = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace orvanta
