/*
 * Copies the bytes of one named section out of a 64-bit little-endian ELF file with plain file
 * reads. ReadElfSection works from the file header to the section header table, then to the table
 * of section names, and last to the first section whose name matches. Each of these reads goes
 * through ReadAt, which checks the range against the file size.
 */
#include "component/elf_section.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace orvanta::com {

namespace {

// Sections larger than this are not what we look for.
constexpr uint64_t kMaxSection = 16u << 20;

bool ReadAt(std::ifstream& in, uint64_t fileSize, uint64_t offset, uint64_t size, void* out) {
  // The subtraction runs only once offset is known to fit, so it cannot wrap. In a 100-byte file,
  // offset 90 with size 20 is refused because 20 > 10; adding offset and size instead could
  // overflow on huge header values.
  if (offset > fileSize || size > fileSize - offset) return false;
  in.seekg(static_cast<std::streamoff>(offset));
  return static_cast<bool>(in.read(static_cast<char*>(out), static_cast<std::streamsize>(size)));
}

}  // namespace

bool ReadElfSection(const std::string& path, std::string_view sectionName, std::string& bytes,
                    std::string& error) {
  // Opening at the end lets tellg report the file size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return error = "cannot open " + path, false;
  const uint64_t fileSize = static_cast<uint64_t>(in.tellg());
  Elf64_Ehdr header{};
  if (!ReadAt(in, fileSize, 0, sizeof header, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
    return error = path + " is not a 64-bit ELF library", false;
  // The entry size must match because the table is read straight into Elf64_Shdr objects, and the
  // index check keeps sections[e_shstrndx] in range.
  if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum)
    return error = path + " has no readable section table", false;

  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!ReadAt(in, fileSize, header.e_shoff, sizeof(Elf64_Shdr) * sections.size(), sections.data()))
    return error = path + " is cut short", false;
  const Elf64_Shdr& names = sections[header.e_shstrndx];
  if (names.sh_size > kMaxSection) return error = path + " has a damaged section table", false;
  // The string's own terminator ends the last name even if the table in the file lacks one.
  std::string nameTable(names.sh_size, '\0');
  if (!ReadAt(in, fileSize, names.sh_offset, names.sh_size, nameTable.data()))
    return error = path + " is cut short", false;

  for (const Elf64_Shdr& s : sections) {
    if (s.sh_name >= nameTable.size()) continue;
    const char* name = nameTable.c_str() + s.sh_name;
    if (sectionName != name) continue;
    // A SHT_NOBITS section has a size but takes up no bytes in the file.
    if (s.sh_type == SHT_NOBITS || s.sh_size > kMaxSection)
      return error = path + ": section " + std::string(sectionName) + " holds no data", false;
    bytes.assign(s.sh_size, '\0');
    if (!ReadAt(in, fileSize, s.sh_offset, s.sh_size, bytes.data())) return error = path + " is cut short", false;
    return true;
  }
  return error = path + " has no section " + std::string(sectionName), false;
}

}  // namespace orvanta::com
