// The text layout of the message box: texts longer than 48 characters are
// wrapped at the last blank within the first 49 characters; a wrapped text
// starts with an empty line, and a CR in the text ends its line with an empty
// line after it. A run of more than 48 characters without a blank is cut
// after 48 characters, so every character is shown and wrapping always ends.
#pragma once

#include <string>

namespace orvanta {

inline constexpr size_t kMessageLineWidth = 48;

// Lines joined by CR, as the label shows them.
std::string WrapMessageText(const std::string& text);

}  // namespace orvanta
