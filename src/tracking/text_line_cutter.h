// Cuts the byte stream of a text message into lines ended by CR LF, as the
// communicate window's peers send them. A line is kept to a maximum length:
// what comes beyond it is dropped up to the line's end, so a peer that never
// ends a line costs no more than one line of memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace orvanta {

class TextLineCutter {
 public:
  static constexpr std::size_t kDefaultMaxLineBytes = 4096;
  explicit TextLineCutter(std::size_t maxLineBytes = kDefaultMaxLineBytes);

  // Hands each line completed by `bytes` to `line`, without its CR LF, in
  // order. `line` returns false to stop: the rest of `bytes` is not looked
  // at. A CR that is not followed by LF belongs to the line.
  void Feed(std::string_view bytes, const std::function<bool(std::string&& line)>& line);

  // The unfinished line (the peer closed without ending it), and a fresh
  // start.
  std::string TakeRest();

 private:
  void Append(char c);

  std::size_t maxLineBytes_;
  std::string current_;
  bool pendingCr_ = false;  // the last byte was a CR: is the next an LF?
};

// The line as a memo can show it: control characters other than tab
// (NUL, lone CR and LF, escape sequences) become "?", so binary junk never
// breaks a line in two or hides text.
std::string ShowableLine(std::string line);

}  // namespace orvanta
