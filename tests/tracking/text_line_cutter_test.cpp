/*
 * Checks the cutter that turns text arriving in arbitrary pieces into lines ended by CR LF. Pieces
 * go in through Feed, which hands each finished line to a callback, and TakeRest gives what is
 * left without an end. State carries over between calls, so the same input is fed at several piece
 * sizes and must give the same result each time.
 */
#include "tracking/text_line_cutter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta {
namespace {

struct Cut {
  std::vector<std::string> lines;
  std::string rest;
};

// Feeds the input in pieces of `piece` bytes (every split point is a place
// where a read may end).
Cut cutInPieces(std::string_view input, std::size_t piece, std::size_t maxLine = 8) {
  TextLineCutter cutter(maxLine);
  Cut out;
  // The last piece may be shorter, since substr stops at the end of the input.
  for (std::size_t at = 0; at < input.size(); at += piece)
    cutter.Feed(input.substr(at, piece), [&](std::string&& line) {
      out.lines.push_back(std::move(line));
      return true;
    });
  out.rest = cutter.TakeRest();
  return out;
}

TEST(TextLineCutter, LinesEndAtCrLfWhereverTheReadsSplit) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
    std::string rest;
  };
  // With a cap of eight, the ninth byte of a line is dropped, but a CR LF right after the eighth
  // still ends the line. Text without an end shows up only in rest.
  const std::vector<Case> cases = {
      {"two lines", "first\r\nsecond\r\n", {"first", "second"}, ""},
      {"empty line", "a\r\n\r\nb\r\n", {"a", "", "b"}, ""},
      {"no end", "partial", {}, "partial"},
      {"lone LF stays", "a\nb\r\n", {"a\nb"}, ""},
      {"lone CR stays", "a\rb\r\n", {"a\rb"}, ""},
      {"CR CR LF", "a\r\r\n", {"a\r"}, ""},
      {"CR at the very end", "a\r", {}, "a\r"},
      {"NUL bytes", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}, ""},
      // Longer lines keep their first eight bytes; the rest goes, up to the
      // line's end, even when the CR LF falls in the dropped part.
      {"cut line", "0123456789abc\r\nnext\r\n", {"01234567", "next"}, ""},
      {"CR right at the cut", "01234567\r\nx\r\n", {"01234567", "x"}, ""},
      {"never ending", std::string(10000, 'z'), {}, std::string(8, 'z')},
  };
  // The size + 1 piece feeds the whole input at once; size 1 splits every CR from its LF.
  for (const Case& c : cases)
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, c.input.size() + 1}) {
      const Cut cut = cutInPieces(c.input, piece);
      EXPECT_EQ(cut.lines, c.lines) << c.name << " in pieces of " << piece;
      EXPECT_EQ(cut.rest, c.rest) << c.name << " in pieces of " << piece;
    }
}

TEST(TextLineCutter, StopsWhenAsked) {
  TextLineCutter cutter;
  std::vector<std::string> lines;
  cutter.Feed("a\r\nb\r\nc\r\n", [&](std::string&& line) {
    lines.push_back(line);
    // False on the second line ends the call, so c is never handed over.
    return lines.size() < 2;
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
}

TEST(TextLineCutter, DefaultCapIsFourKilobytes) {
  TextLineCutter cutter;
  std::vector<std::string> lines;
  const std::string megabyte(1 << 20, 'x');
  cutter.Feed(megabyte, [&](std::string&&) { return true; });
  // The end comes in a later call than the text, so the cut line must be kept between the two.
  cutter.Feed("\r\n", [&](std::string&& line) {
    lines.push_back(line);
    return true;
  });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string(4096, 'x'));
}

TEST(TextLineCutter, ShowableLineHidesControlCharacters) {
  // The length is given because the text holds a NUL. Tab and the byte 0xE9 stay; each other
  // control byte, 0x7F included, becomes one question mark, so the length does not change.
  EXPECT_EQ(ShowableLine(std::string("a\0b\tc\r\nd\x1b[2J\x7f\xe9", 14)), "a?b\tc??d?[2J?\xe9");
}

}  // namespace
}  // namespace orvanta
