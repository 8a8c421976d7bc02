#include "base/cp1252.h"

namespace orvanta::cp1252 {

namespace {
// 0x80..0x9F; the rest of the page equals Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

char32_t toUnicode(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : static_cast<char32_t>(byte);
}

int fromUnicode(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

namespace {

// Decodes UTF-8 into code page 1252. Strict: false at the first character
// 1252 has no byte for, or at a byte that is no UTF-8. Otherwise each of
// those becomes "?" and the rest goes on.
bool decodeUtf8(std::string_view text, std::string& out, bool strict) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    bool valid = n != 0 && i + n <= text.size();
    char32_t cp = valid ? (n == 1 ? b : b & (0x7F >> n)) : 0;
    for (size_t k = 1; valid && k < n; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      valid = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    const int byte = valid ? fromUnicode(cp) : -1;
    // The C1 controls stand for bytes 1252 leaves undefined; in a text
    // they are no character to show.
    if (byte < 0 || (cp >= 0x80 && cp < 0xA0)) {
      if (strict) return false;
      out += '?';
      i += valid ? n : 1;
      continue;
    }
    out += static_cast<char>(byte);
    i += n;
  }
  return true;
}

}  // namespace

bool fromUtf8(std::string_view text, std::string& out) { return decodeUtf8(text, out, true); }

std::string shownName(std::string_view fileName) {
  std::string out;
  decodeUtf8(fileName, out, false);
  return out;
}

std::string toUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const char32_t cp = toUnicode(static_cast<unsigned char>(c));
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace orvanta::cp1252
