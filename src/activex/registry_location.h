// Where the per-user registry file lives.
#pragma once

#include <string>

namespace orvanta::com {

// ORVANTA_REGISTRY_FILE when set and not empty (tests, a demo that keeps
// its registration to itself), else "Orvanta/registry.ini" in the user's
// configuration folder.
std::string RegistryFilePath();

}  // namespace orvanta::com
