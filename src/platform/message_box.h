// The control's own message box: an icon, the text wrapped at 48 characters
// on a pale panel, and one or two large flat buttons. Every warning, notice,
// error and question of the control goes through it.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QToolButton;

namespace orvanta {

enum MessageKind { mkWarning = 0, mkInformation = 1, mkError = 2, mkQuestion = 3 };
inline constexpr int kResultYes = 6;  // "Accept" or "Yes"
inline constexpr int kResultNo = 7;   // "Cancel" or "No"

class TfrmZELMSGS : public QDialog {
  Q_OBJECT
 public:
  // `text` is code page 1252; a CR in it is a forced line break.
  TfrmZELMSGS(QWidget* owner, int kind, const std::string& text);
  ~TfrmZELMSGS() override;

  // The box on show, if any (one at a time).
  static TfrmZELMSGS* Current;

  QLabel* lblMsg = nullptr;
  QLabel* icon = nullptr;
  QToolButton* okBtn = nullptr;
  QToolButton* cancelarBtn = nullptr;

 protected:
  void reject() override {}  // no close icon: one of the buttons ends the box

 private:
  void OkBtnClick();
  void cancelarBtnClick();
};

// Shows a message modally; returns the box's result (6 or 7).
int ShowMessageBox(const std::string& text, int kind);

// Before writing `fileName` (the file system's bytes): true when it does not
// exist yet or the operator agrees to replace it.
bool ConfirmReplace(const std::string& fileName);

}  // namespace orvanta
