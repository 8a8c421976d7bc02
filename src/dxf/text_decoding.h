// Drawing texts to UTF-8, as the file says they are written: UTF-8 from
// AutoCAD 2007 (AC1021) on, before that the Windows code page named by
// $DWGCODEPAGE (ANSI_1250 to ANSI_1258; 1252 when missing or unknown).
// The later reader keeps every entity text in UTF-8; the canvas turns it
// into what the screen shows, so a Czech or Greek drawing reads as written.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace orvanta::dxf {

// Bytes 0x80 to 0xFF of code pages 1250 to 1258.
extern const std::array<std::array<char16_t, 128>, 9> windows_code_pages;

void append_utf8(std::string& out, char32_t code_point);

class TextDecoder {
 public:
  // Takes the header's $ACADVER and $DWGCODEPAGE values.
  void set_version(std::string_view acadver);
  void set_code_page(std::string_view dwgcodepage);
  // "UTF-8" or "ANSI_125x", as the texts are read.
  std::string code_page_name() const;
  bool utf8() const { return utf8_; }

  // The raw value as UTF-8: invalid UTF-8 bytes become U+FFFD; \U+XXXX
  // escapes become their character.
  std::string decode(std::string_view raw) const;
  // A TEXT's value: decoded, and its %% codes as CAD programs show them
  // (%%d degree, %%p plus-minus, %%c diameter, %%nnn a character; the
  // underline and overline switches %%u and %%o drop out).
  std::string decode_text(std::string_view raw) const;

 private:
  bool utf8_ = false;
  int code_page_ = 1252;
};

// The %% codes of a text already in UTF-8.
std::string replace_percent_codes(std::string_view text);

}  // namespace orvanta::dxf
