// orvanta-typelib [LIBRARY]: prints the type library embedded in a control
// library (by default the one registered for ActiveFormX) in the interface
// definition language, so an integrator sees the classes, interfaces,
// properties with their DISPIDs, events and enumerations.
#include <cstdio>
#include <cstring>
#include <string>

#include "component/active_orvanta_tlb.h"
#include "activex/container/com_runtime.h"
#include "activex/registry_location.h"
#include "component/type_library.h"

int main(int argc, char** argv) {
  using namespace orvanta::com;
  if (argc > 2 || (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")))) {
    std::printf("usage: %s [LIBRARY]\n"
                "Prints the type library of a control library (activeOrvanta.ocx); without LIBRARY, of the\n"
                "library registered for the ActiveFormX class in %s.\n",
                argv[0], RegistryFilePath().c_str());
    return argc > 2 ? 2 : 0;
  }
  std::string library = argc == 2 ? argv[1] : RegisteredServerPath(orvanta::activeOrvanta_TLB::CLSID_ActiveFormX);
  if (library.empty()) {
    std::fprintf(stderr, "orvanta-typelib: the ActiveFormX class is not registered in %s; name a library\n",
                 RegistryFilePath().c_str());
    return 1;
  }
  TypeLibrary lib;
  std::string error;
  if (!LoadTypeLibrary(library, lib, error)) {
    std::fprintf(stderr, "orvanta-typelib: %s\n", error.c_str());
    return 1;
  }
  std::printf("// Type library of %s\n%s", library.c_str(), TypeLibraryIdl(lib).c_str());
  return 0;
}
