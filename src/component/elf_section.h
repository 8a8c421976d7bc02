// Reads a named section out of a shared library file without loading it,
// as a resource is read out of a library: the type library lives in the
// section "TYPELIB" of activeOrvanta.ocx.
#pragma once

#include <string>
#include <string_view>

namespace orvanta::com {

// False, with the reason, for a missing file, a file that is not a 64-bit
// little-endian ELF object, a damaged one or one without the section.
bool ReadElfSection(const std::string& path, std::string_view sectionName, std::string& bytes,
                    std::string& error);

}  // namespace orvanta::com
