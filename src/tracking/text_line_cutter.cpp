/*
 * Splits bytes into lines at CR LF across any cut between calls, as the unfinished line and a
 * pending CR are kept from one Feed to the next.
 */
#include "tracking/text_line_cutter.h"

namespace orvanta {

TextLineCutter::TextLineCutter(std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes) {
  current_.reserve(64);
}

void TextLineCutter::Append(char c) {
  if (current_.size() < maxLineBytes_) current_.push_back(c);
}

void TextLineCutter::Feed(std::string_view bytes, const std::function<bool(std::string&& line)>& line) {
  for (char c : bytes) {
    // The CR held back is settled first: in "a CR CR LF" the first CR joins the line and the
    // second ends it.
    if (pendingCr_) {
      pendingCr_ = false;
      if (c == '\n') {
        std::string done;
        done.swap(current_);
        if (!line(std::move(done))) return;
        continue;
      }
      Append('\r');
    }
    if (c == '\r')
      pendingCr_ = true;
    else
      Append(c);
  }
}

std::string TextLineCutter::TakeRest() {
  if (pendingCr_) Append('\r');
  pendingCr_ = false;
  std::string rest;
  rest.swap(current_);
  return rest;
}

std::string ShowableLine(std::string line) {
  for (char& c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) c = '?';
  }
  return line;
}

}  // namespace orvanta
