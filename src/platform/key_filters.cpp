#include "platform/key_filters.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QWidget>

namespace orvanta {

namespace {

class KeyFilter : public QObject {
 public:
  KeyFilter(QWidget* edit, KeyFilterKind kind) : QObject(edit), kind_(kind) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      auto* w = static_cast<QWidget*>(watched);
      if (QWidget* next = w->nextInFocusChain()) next->setFocus(Qt::TabFocusReason);
      return true;
    }
    QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Backspace) return false;  // not a typed character
    if (key->modifiers() & Qt::ControlModifier) return false;            // clipboard shortcuts
    return !KeyPasses(text.at(0), kind_);
  }

 private:
  KeyFilterKind kind_;
};

}  // namespace

bool KeyPasses(QChar typed, KeyFilterKind kind) {
  if (typed == QChar('\b')) return true;
  if (typed >= QChar('0') && typed <= QChar('9')) return true;
  return kind == KeyFilterKind::DigitsAndDot && typed == QChar('.');
}

void InstallKeyFilter(QWidget* edit, KeyFilterKind kind) {
  edit->installEventFilter(new KeyFilter(edit, kind));
  // Text pasted or dropped never passes a key filter: the validator sees
  // every change, and refuses one that brings any other character.
  if (auto* line = qobject_cast<QLineEdit*>(edit)) {
    const QRegularExpression allowed(kind == KeyFilterKind::Digits ? "[0-9]*" : "[0-9.]*");
    line->setValidator(new QRegularExpressionValidator(allowed, line));
  }
}

}  // namespace orvanta
