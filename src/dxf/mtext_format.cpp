#include "dxf/mtext_format.h"

#include "dxf/text_decoding.h"

namespace orvanta::dxf {

namespace {

// Codes that take a value up to the next ';'.
bool takes_value(char c) {
  switch (c) {
    case 'f': case 'F': case 'H': case 'h': case 'C': case 'c': case 'W': case 'w': case 'Q': case 'q':
    case 'T': case 't': case 'A': case 'a': case 'p':
      return true;
    default:
      return false;
  }
}

// A stacked fraction's text: "a^b", "a/b" or "a#b" shown as "a/b".
std::string stacked(std::string_view s) {
  std::string out;
  for (char c : s) out += (c == '^' || c == '#') ? '/' : c;
  // "1^ 2" keeps its space after the stroke out.
  size_t slash = out.find('/');
  while (slash != std::string::npos && slash + 1 < out.size() && out[slash + 1] == ' ') out.erase(slash + 1, 1);
  return out;
}

}  // namespace

std::vector<std::string> mtext_plain_lines(std::string_view s, size_t max_lines) {
  std::vector<std::string> lines(1);
  auto new_line = [&] {
    if (lines.size() < max_lines) lines.emplace_back();
  };
  for (size_t i = 0; i < s.size() && lines.size() <= max_lines;) {
    const char c = s[i];
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    if (c == '\n') {
      new_line();
      ++i;
      continue;
    }
    if (c != '\\') {
      lines.back() += c;
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) break;  // a last lone backslash shows nothing
    const char code = s[i + 1];
    i += 2;
    if (code == 'P' || code == 'N' || code == 'X') {
      new_line();
    } else if (code == '~') {
      append_utf8(lines.back(), 0x00A0);
    } else if (code == '\\' || code == '{' || code == '}') {
      lines.back() += code;
    } else if (code == 'S') {
      const size_t end = s.find(';', i);
      const size_t stop = end == std::string_view::npos ? s.size() : end;
      lines.back() += stacked(s.substr(i, stop - i));
      i = end == std::string_view::npos ? s.size() : end + 1;
    } else if (takes_value(code)) {
      const size_t end = s.find(';', i);
      i = end == std::string_view::npos ? s.size() : end + 1;
    } else if (code == 'L' || code == 'l' || code == 'O' || code == 'o' || code == 'K' || code == 'k') {
      // Underline, overline and strike-through switches.
    }
    // Any other code letter is formatting this reader does not know: gone.
  }
  for (std::string& line : lines) line = replace_percent_codes(line);
  return lines;
}

}  // namespace orvanta::dxf
