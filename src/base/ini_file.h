// INI profile files as the settings need them: sections and keys matched
// without regard to case, writes that replace a value in place or append the
// key, and every unrelated line (other sections, keys, comments, blank lines)
// kept as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvanta {

class IniFile {
 public:
  // Loads a file; a missing or unreadable file reads as empty (false).
  bool load(const std::string& path);
  void loadFromText(const std::string& text);

  std::string readString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
  // Decimal, or hexadecimal after "0x" or "$"; anything else gives the fallback.
  int32_t readInteger(const std::string& section, const std::string& key, int32_t fallback) const;
  // An integer that is not 0.
  bool readBool(const std::string& section, const std::string& key, bool fallback) const;

  void writeString(const std::string& section, const std::string& key, const std::string& value);
  void writeInteger(const std::string& section, const std::string& key, int32_t value);
  void writeBool(const std::string& section, const std::string& key, bool value);
  // Removes the key; a section left with nothing but blank lines goes too,
  // with the blank line that set it apart, so a write followed by a delete
  // leaves the file as it was.
  void deleteKey(const std::string& section, const std::string& key);

  // CR LF lines, atomic replace.
  bool save(const std::string& path) const;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  // Index of the section's header line, or -1.
  int findSection(const std::string& section) const;
  // Index of the key's line within the section starting after `header`, or -1.
  int findKey(int header, const std::string& key) const;

  std::vector<std::string> lines_;
};

}  // namespace orvanta
