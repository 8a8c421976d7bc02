/*
 * Keeps the file as its list of lines and works on that list directly, with no separate table of
 * sections and keys. Reads and writes both find a header with findSection and then a key below it
 * with findKey, so each call scans the lines afresh. Edits touch just the lines concerned, which
 * is how comments and order survive until save writes the list out. Indices from the two finders
 * hold only until lines are inserted or erased.
 */
#include "base/ini_file.h"

#include "base/files.h"
#include "base/number_format.h"
#include "base/text.h"

namespace orvanta {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The section name of a header line "[name]", or false.
bool sectionName(std::string_view line, std::string_view& name) {
  line = trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  // Text after the first "]" is ignored, and blanks inside the brackets are trimmed: "[ Map ] x"
  // names the section "Map".
  size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = trim(line.substr(1, close - 1));
  return true;
}

bool isComment(std::string_view line) {
  line = trim(line);
  return !line.empty() && (line.front() == ';' || line.front() == '#');
}

}  // namespace

bool IniFile::load(const std::string& path) {
  lines_.clear();
  std::string text;
  if (!readWholeFile(path, text)) return false;
  loadFromText(text);
  return true;
}

void IniFile::loadFromText(const std::string& text) { lines_ = splitLines(text); }

int IniFile::findSection(const std::string& section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name;
    // When a section name occurs twice the first one wins, for reads and writes alike.
    if (sectionName(lines_[i], name) && SameText(name, section)) return static_cast<int>(i);
  }
  return -1;
}

int IniFile::findKey(int header, const std::string& key) const {
  for (size_t i = static_cast<size_t>(header) + 1; i < lines_.size(); ++i) {
    std::string_view name;
    // The next header ends the search, so a key of the same name in a later section is not taken
    // for this one.
    if (sectionName(lines_[i], name)) break;
    // A commented-out setting such as ";Port=1" also holds an equals sign and must not be matched
    // or overwritten.
    if (isComment(lines_[i])) continue;
    size_t eq = lines_[i].find('=');
    if (eq != std::string::npos && SameText(trim(std::string_view(lines_[i]).substr(0, eq)), key))
      return static_cast<int>(i);
  }
  return -1;
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
  int header = findSection(section);
  if (header < 0) return fallback;
  int at = findKey(header, key);
  if (at < 0) return fallback;
  const std::string& line = lines_[static_cast<size_t>(at)];
  // Cuts at the first equals sign, so a value may contain more of them: "a=b=c" reads as "b=c".
  return std::string(trim(std::string_view(line).substr(line.find('=') + 1)));
}

int32_t IniFile::readInteger(const std::string& section, const std::string& key, int32_t fallback) const {
  return strToIntDef(readString(section, key, std::string()), fallback);
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool fallback) const {
  // The fallback travels as 1 or 0, so text that is no integer, such as "yes", gives the fallback,
  // while any nonzero number reads as true.
  return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
  int header = findSection(section);
  if (header < 0) {
    // A new section goes at the end, after a blank line when the file has text.
    if (!lines_.empty() && !trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + section + "]");
    lines_.push_back(key + "=" + value);
    return;
  }
  int at = findKey(header, key);
  if (at >= 0) {
    std::string& line = lines_[static_cast<size_t>(at)];
    // Everything up to the equals sign stays as spelled, including case and blanks: "Port = 1" set
    // to 2 becomes "Port =2".
    line = line.substr(0, line.find('=') + 1) + value;
    return;
  }
  // Append after the section's last non-blank line.
  size_t insertAt = static_cast<size_t>(header) + 1;
  // With the header at 0, a key at 1, a blank at 2 and the next header at 3, insertAt ends as 2:
  // the new key joins its section and the blank line still separates the two.
  for (size_t i = insertAt; i < lines_.size(); ++i) {
    std::string_view name;
    if (sectionName(lines_[i], name)) break;
    if (!trim(lines_[i]).empty()) insertAt = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), key + "=" + value);
}

void IniFile::writeInteger(const std::string& section, const std::string& key, int32_t value) {
  writeString(section, key, intToStr(value));
}

void IniFile::writeBool(const std::string& section, const std::string& key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

void IniFile::deleteKey(const std::string& section, const std::string& key) {
  int header = findSection(section);
  if (header < 0) return;
  int at = findKey(header, key);
  if (at < 0) return;
  // The key lies below its header, so erasing it leaves the header's index valid for the steps
  // that follow.
  lines_.erase(lines_.begin() + at);
  std::string_view name;
  // Any line with text keeps the section, a comment included; only blank lines up to the next
  // header let it go.
  for (size_t i = static_cast<size_t>(header) + 1; i < lines_.size() && !sectionName(lines_[i], name); ++i)
    if (!trim(lines_[i]).empty()) return;
  size_t begin = static_cast<size_t>(header);
  // One blank line above the header goes with it, matching the one writeString puts before a new
  // section.
  if (begin > 0 && trim(lines_[begin - 1]).empty()) --begin;
  // The blank lines after it set the next section apart; they stay.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(begin), lines_.begin() + header + 1);
}

bool IniFile::save(const std::string& path) const { return writeTextLines(path, lines_); }

}  // namespace orvanta
