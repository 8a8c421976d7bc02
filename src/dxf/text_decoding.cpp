/*
 * Converts a drawing's text bytes to UTF-8 and then resolves their %% codes. The version and code
 * page decide how bytes from 0x80 on are read, so both must be set before a text is decoded. Bytes
 * that form no character yield U+FFFD, while escapes and %% codes that can't be read stay in the
 * text as written.
 */
#include "dxf/text_decoding.h"

#include <cctype>

namespace orvanta::dxf {

namespace {

constexpr char32_t replacement = 0xFFFD;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t utf8_sequence(std::string_view s, size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  size_t n;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    // Here min is the smallest value that needs this many bytes: C0 80 decodes to 0, below 0x80,
    // and is refused at the end.
    n = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // Tested before the following bytes are read, so a sequence cut off by the end of the text
  // counts as invalid.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not text.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

// The bits are spread from the top down: U+20AC becomes E2 82 AC, with 4 bits in the first byte
// and 6 in each of the others.
void append_utf8(std::string& out, char32_t u) {
  if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) u = replacement;
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// Four digits compare as text in the same order as numbers: "AC1015" keeps the code page, "AC1021"
// and "AC1032" switch to UTF-8. A shorter value or another prefix also keeps the code page.
void TextDecoder::set_version(std::string_view acadver) {
  // AC1021 is AutoCAD 2007, the first to write UTF-8.
  utf8_ = acadver.size() >= 6 && acadver.substr(0, 2) == "AC" && acadver.substr(2, 4) >= "1021";
}

void TextDecoder::set_code_page(std::string_view name) {
  // Reset first, so an unknown name gives 1252 and not the page of an earlier call.
  code_page_ = 1252;
  std::string upper;
  for (char c : name) {
    if (c != ' ') upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (upper.size() == 9 && upper.substr(0, 5) == "ANSI_" && upper.substr(5, 3) == "125") {
    const int last = upper[8] - '0';
    // "ansi_1250" gives 1250, and "ANSI_1259" stays at 1252. This range also keeps the table index
    // in decode() within 0 to 8.
    if (last >= 0 && last <= 8) code_page_ = 1250 + last;
  }
}

std::string TextDecoder::code_page_name() const {
  return utf8_ ? "UTF-8" : "ANSI_" + std::to_string(code_page_);
}

std::string TextDecoder::decode(std::string_view raw) const {
  std::string out;
  out.reserve(raw.size());
  const auto& table = windows_code_pages[static_cast<size_t>(code_page_ - 1250)];
  for (size_t i = 0; i < raw.size();) {
    const auto b = static_cast<unsigned char>(raw[i]);
    // \U+XXXX: a character the code page lacks, written as its code point.
    if (b == '\\' && i + 7 <= raw.size() && (raw[i + 1] == 'U' || raw[i + 1] == 'u') && raw[i + 2] == '+') {
      char32_t u = 0;
      bool hex = true;
      for (size_t k = 3; k < 7 && hex; ++k) {
        const int d = hex_digit(raw[i + k]);
        hex = d >= 0;
        u = (u << 4) | static_cast<char32_t>(d < 0 ? 0 : d);
      }
      // \U+00B0 is taken whole, 7 bytes for one degree sign. Without four hex digits the backslash
      // goes out as an ordinary character and reading goes on behind it.
      if (hex) {
        append_utf8(out, u);
        i += 7;
        continue;
      }
    }
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else if (utf8_) {
      char32_t cp = 0;
      const size_t n = utf8_sequence(raw, i, cp);
      append_utf8(out, n ? cp : replacement);
      // An invalid byte is passed over singly, so a valid character right after it is still found.
      i += n ? n : 1;
    } else {
      append_utf8(out, table[b - 0x80]);
      ++i;
    }
  }
  return out;
}

std::string replace_percent_codes(std::string_view s) {
  if (s.find("%%") == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    // A code needs a third character, so the percent signs of "50%%" at the end of a text stay.
    if (s[i] != '%' || i + 2 >= s.size() || s[i + 1] != '%') {
      out += s[i++];
      continue;
    }
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 2])));
    if (c == 'd') {
      append_utf8(out, 0x00B0);
    } else if (c == 'p') {
      append_utf8(out, 0x00B1);
    } else if (c == 'c') {
      append_utf8(out, 0x2300);
    } else if (c == '%') {
      out += '%';
    } else if (c == 'u' || c == 'o' || c == 'k') {
      // Switches of underline, overline, strike-through: nothing to show.
    } else if (std::isdigit(static_cast<unsigned char>(c)) && i + 4 < s.size() &&
               std::isdigit(static_cast<unsigned char>(s[i + 3])) &&
               std::isdigit(static_cast<unsigned char>(s[i + 4]))) {
      // "%%065" gives A. The number is taken as a Unicode code point and isn't looked up in the
      // code page.
      append_utf8(out, static_cast<char32_t>((c - '0') * 100 + (s[i + 3] - '0') * 10 + (s[i + 4] - '0')));
      i += 5;
      continue;
    } else {
      // Only the percent signs are consumed, so "%%x" stays "%%x" and the x is read as ordinary
      // text.
      out += "%%";
      i += 2;
      continue;
    }
    i += 3;
  }
  return out;
}

std::string TextDecoder::decode_text(std::string_view raw) const {
  // Most texts are plain ASCII with no code in them: taken as they are.
  bool plain = true;
  for (char c : raw) plain = plain && static_cast<unsigned char>(c) < 0x80 && c != '\\' && c != '%';
  if (plain) return std::string(raw);
  // Codes are sought in the decoded text, so a percent sign written as \U+0025 can be part of one.
  return replace_percent_codes(decode(raw));
}

}  // namespace orvanta::dxf
