/*
 * Sends each dialog or file request to an installed responder, or to Qt's own dialog when there is
 * none. The two responders are independent and stay in place until replaced.
 */
#include "platform/modal.h"

#include <QFileDialog>

namespace orvanta::modal {

namespace {
DialogResponder& dialogResponder() {
  static DialogResponder r;
  return r;
}
FileResponder& fileResponder() {
  static FileResponder r;
  return r;
}
}  // namespace

int exec(QDialog& dialog) {
  if (dialogResponder()) {
    // Shown without a nested loop: the responder acts like the operator.
    dialog.setResult(0);
    dialog.show();
    // The responder's return value is what the caller gets, even where it differs from
    // dialog.result().
    int result = dialogResponder()(dialog);
    dialog.hide();
    return result;
  }
  return dialog.exec();
}

std::optional<QString> chooseFile(QWidget* parent, const FileRequest& request) {
  // The responder sees the request but not the parent, and its answer is passed on unchecked, an
  // empty path included.
  if (fileResponder()) return fileResponder()(request);
  QString chosen = request.mode == FileMode::Open
                       ? QFileDialog::getOpenFileName(parent, request.title, request.directory, request.filter)
                       : QFileDialog::getSaveFileName(parent, request.title, request.directory, request.filter,
                                                      nullptr,
                                                      request.askBeforeReplacing
                                                          ? QFileDialog::Options()
                                                          : QFileDialog::Options(QFileDialog::DontConfirmOverwrite));
  // Qt reports a cancelled file dialog as an empty string.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

// Setting an empty function brings the real dialogs back.
void setDialogResponder(DialogResponder responder) { dialogResponder() = std::move(responder); }
void setFileResponder(FileResponder responder) { fileResponder() = std::move(responder); }
bool hasDialogResponder() { return static_cast<bool>(dialogResponder()); }

}  // namespace orvanta::modal
