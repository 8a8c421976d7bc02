// What a host needs to use controls by class identifier: the registry file
// says which library serves a class; the library is loaded once and asked
// for its class factory through its entry points.
#pragma once

#include <string>

#include "component/com_interfaces.h"

namespace orvanta::com {

// The class factory (or another interface of it) of a registered class.
// REGDB_E_CLASSNOTREG when the class is not registered, CO_E_DLLNOTFOUND
// when its library file is missing, CO_E_ERRORINDLL when the file is not a
// control library.
HRESULT CoGetClassObject(const CLSID& clsid, const IID& iid, void** object);
// A new object of a registered class, asked for one of its interfaces.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** object);
// Unloads the libraries that say they can go (DllCanUnloadNow).
void CoFreeUnusedLibraries();

// Loads a control library and has it register (or unregister) itself in
// the registry file, as an installer does.
HRESULT RegisterServer(const std::string& libraryPath);
HRESULT UnregisterServer(const std::string& libraryPath);

// The library file registered for the class; empty when it is not registered.
std::string RegisteredServerPath(const CLSID& clsid);

}  // namespace orvanta::com
