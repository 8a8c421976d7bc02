// The plain lines of an MTEXT's value: paragraphs (\P) and column breaks
// as new lines, formatting codes (fonts, heights, colours, underlining,
// tracking, widths, alignments) taken out, stacked fractions as "a/b",
// escaped characters and %% codes as the characters they stand for, braces
// of format groups gone. Never a code shown raw.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta::dxf {

// `text` is UTF-8, \U+XXXX escapes already decoded. At most `max_lines`
// lines are kept.
std::vector<std::string> mtext_plain_lines(std::string_view text, size_t max_lines = 4096);

}  // namespace orvanta::dxf
