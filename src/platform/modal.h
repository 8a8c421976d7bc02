// The modal seam: every modal dialog, message box and file dialog of the
// control runs through these functions. By default they show the dialog; a
// test installs responders that fill named controls, press named buttons or
// pick a file, so whole user flows run on the offscreen platform.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

namespace orvanta::modal {

// Runs `dialog` modally and returns its result code.
int exec(QDialog& dialog);

enum class FileMode { Open, Save };
struct FileRequest {
  FileMode mode = FileMode::Open;
  QString title;
  QString directory;
  QString filter;  // "REC Files (*.REC)"-style Qt filter
  // Off where the caller completes the name (a suffix of its own) and asks
  // about the file it will really write.
  bool askBeforeReplacing = true;
};
// The chosen file's full path, or nothing when cancelled.
std::optional<QString> chooseFile(QWidget* parent, const FileRequest& request);

// Hooks for tests, and for tools that run the control with nobody to answer
// it. The dialog responder is called instead of QDialog::exec(); it usually
// presses a button (which calls done()) and returns dialog.result().
using DialogResponder = std::function<int(QDialog&)>;
using FileResponder = std::function<std::optional<QString>(const FileRequest&)>;
void setDialogResponder(DialogResponder responder);
void setFileResponder(FileResponder responder);
bool hasDialogResponder();

}  // namespace orvanta::modal
