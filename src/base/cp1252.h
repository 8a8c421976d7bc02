// Code page 1252, the single-byte character set of every file and wire record.
#pragma once

#include <string>
#include <string_view>

namespace orvanta::cp1252 {

// The Unicode code point of a byte. The five bytes that code page 1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// value, so every byte survives a round trip.
char32_t toUnicode(unsigned char byte);

// The byte for a code point, or -1 when code page 1252 has none.
int fromUnicode(char32_t codePoint);

// UTF-8 text as code page 1252 bytes; false, with `out` unspecified, when
// some character has no byte there or the text is no valid UTF-8.
bool fromUtf8(std::string_view text, std::string& out);

}  // namespace orvanta::cp1252
