/*
 * Breaks a long message into CR-joined lines by repeatedly cutting a piece off the front of the
 * remaining text.
 */
#include "platform/message_text.h"

namespace orvanta {

std::string WrapMessageText(const std::string& text) {
  if (text.size() <= kMessageLineWidth) return text;
  std::string label;
  std::string rest = text;
  size_t n = kMessageLineWidth;
  auto append = [&label](const std::string& line) { label += '\r' + line; };
  for (;;) {
    if (n >= rest.size()) {
      append(rest);
      return label;
    }
    if (n == 0) {
      // No blank anywhere in the first 49 characters: cut the run.
      append(rest.substr(0, kMessageLineWidth));
      rest.erase(0, kMessageLineWidth);
      n = kMessageLineWidth;
      continue;
    }
    size_t cr = rest.find('\r');
    if (cr != std::string::npos && cr < n) {
      append(rest.substr(0, cr + 1));
      rest.erase(0, cr + 1);
      n = kMessageLineWidth;
      continue;
    }
    // n walks back from 48 to the nearest blank, which is dropped: with blanks at 10 and 45, the
    // line is characters 0 to 44 and the rest starts at 46.
    if (rest[n] == ' ') {
      append(rest.substr(0, n));
      rest.erase(0, n + 1);
      n = kMessageLineWidth;
    } else {
      --n;
    }
  }
}

}  // namespace orvanta
