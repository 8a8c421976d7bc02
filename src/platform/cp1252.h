// Code page 1252, the single-byte character set of every file and wire record.
#pragma once

namespace orvanta::cp1252 {

// The Unicode code point of a byte. The five bytes that code page 1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// value, so every byte survives a round trip.
char32_t toUnicode(unsigned char byte);

// The byte for a code point, or -1 when code page 1252 has none.
int fromUnicode(char32_t codePoint);

}  // namespace orvanta::cp1252
