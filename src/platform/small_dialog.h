// The look shared by the control's small dialogs: no caption bar, a thin
// border, dragged by any point of the client area, a coloured title strip
// and a fixed client size, centred on the owner when shown.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QToolButton;

namespace orvanta {

class SmallDialog : public QDialog {
  Q_OBJECT
 public:
  SmallDialog(QWidget* owner, int width, int height, const char* objectName);

 protected:
  // A label on the title strip across the top (33 pixels high).
  QLabel* addTitleStrip(const char* labelName, QColor colour = QColor(45, 91, 154));
  // A flat button with a built-in glyph and optional caption.
  QToolButton* addGlyphButton(const char* name, const char* glyph, QRect geometry, const QString& caption = {});
  // An edit hidden behind the other controls that takes the focus on show,
  // so that no visible field shows a caret.
  QLineEdit* addFocusHolder();

  void showEvent(QShowEvent* event) override;

  QLineEdit* focusHolder_ = nullptr;
};

}  // namespace orvanta
