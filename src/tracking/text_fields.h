// Texts written one per line into the control's files.
#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// CR and LF become blanks, so a text never breaks the line structure of the
// entry or group it is written in.
inline std::string singleLine(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

}  // namespace orvanta
