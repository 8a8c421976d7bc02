// The key filters of the numeric edits. They act on typed, pasted and
// dropped characters only: cursor keys and the like keep working.
#pragma once

#include <QObject>

class QWidget;

namespace orvanta {

enum class KeyFilterKind {
  Digits,         // Backspace and 0-9 pass
  DigitsAndDot,   // Backspace, "." and 0-9 pass (dotted addresses)
};

// Enter moves the focus to the next control and is dropped; the characters
// of `kind` pass; every other character is dropped.
void InstallKeyFilter(QWidget* edit, KeyFilterKind kind);

// True when the typed character passes `kind` (Enter excluded).
bool KeyPasses(QChar typed, KeyFilterKind kind);

}  // namespace orvanta
