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

// Code page 1252 text as UTF-8: a name read from a record or a file, as the
// file system spells it.
std::string toUtf8(std::string_view text);

// A file name (the file system's bytes, UTF-8) as code page 1252 text to
// show in a message: a character 1252 has no byte for, or a byte that is no
// UTF-8, shows as "?".
std::string shownName(std::string_view fileName);

}  // namespace orvanta::cp1252
