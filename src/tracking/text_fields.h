// Texts written one per line into the control's files.
#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// CR and LF become blanks, so a text never breaks the line structure of the
// entry or group it is written in.
// Appended to `out`, so that an entry is built without a string per text.
inline void appendSingleLine(std::string& out, std::string_view text) {
  const std::size_t from = out.size();
  out.append(text);
  for (std::size_t i = from; i < out.size(); ++i) {
    if (out[i] == '\r' || out[i] == '\n') out[i] = ' ';
  }
}

inline std::string singleLine(std::string_view text) {
  std::string out;
  appendSingleLine(out, text);
  return out;
}

}  // namespace orvanta
