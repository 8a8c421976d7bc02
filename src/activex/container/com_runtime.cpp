/*
 * Turns a class identifier into a live object. The registry file gives the library's path, Load
 * opens it or finds it in the shared list, and the library's DllGetClassObject hands out the
 * factory that makes the object. Registration goes through the same Load, so a library opened to
 * register itself stays in the list until CoFreeUnusedLibraries drops it.
 */
#include "activex/container/com_runtime.h"

#include <dlfcn.h>

#include <vector>

#include "component/registry_entries.h"
#include "activex/registry_location.h"
#include "base/files.h"

namespace orvanta::com {

namespace {

struct LoadedLibrary {
  std::string path;
  void* handle = nullptr;
};

// The libraries this host has loaded, once each.
std::vector<LoadedLibrary>& Loaded() {
  static std::vector<LoadedLibrary> loaded;
  return loaded;
}

template <typename Fn>
Fn EntryPoint(void* handle, const char* name) {
  // Null when the library does not export the name; Fn must match the exported function's
  // signature.
  return reinterpret_cast<Fn>(::dlsym(handle, name));
}

HRESULT Load(const std::string& path, void*& handle) {
  // Paths are compared as plain text, so two spellings of one file get separate entries.
  for (const LoadedLibrary& l : Loaded())
    if (l.path == path) return handle = l.handle, S_OK;
  if (!fileExists(path)) return CO_E_DLLNOTFOUND;
  handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return CO_E_ERRORINDLL;
  // A library enters the list only with this entry point present, which lets CoGetClassObject call
  // it without a check.
  if (!EntryPoint<DllGetClassObjectFn>(handle, "DllGetClassObject")) {
    ::dlclose(handle);
    handle = nullptr;
    return CO_E_ERRORINDLL;
  }
  Loaded().push_back({path, handle});
  return S_OK;
}

HRESULT CallRegistration(const std::string& libraryPath, const char* entryPoint) {
  void* handle = nullptr;
  HRESULT hr = Load(libraryPath, handle);
  if (FAILED(hr)) return hr;
  // Both registration entry points take no arguments and return an HRESULT, so one function type
  // serves for either.
  auto call = EntryPoint<DllRegisterServerFn>(handle, entryPoint);
  return call ? call() : CO_E_ERRORINDLL;
}

}  // namespace

std::string RegisteredServerPath(const CLSID& clsid) { return RegisteredServer(RegistryFilePath(), clsid); }

HRESULT CoGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  const std::string path = RegisteredServerPath(clsid);
  if (path.empty()) return REGDB_E_CLASSNOTREG;
  void* handle = nullptr;
  HRESULT hr = Load(path, handle);
  if (FAILED(hr)) return hr;
  return EntryPoint<DllGetClassObjectFn>(handle, "DllGetClassObject")(&clsid, &iid, object);
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(outer, iid, object);
  // The factory was needed for this one call; its reference goes back whether or not creation
  // succeeded.
  factory->Release();
  return hr;
}

void CoFreeUnusedLibraries() {
  auto& loaded = Loaded();
  // Runs from the back so that erasing entry i moves only entries already visited: three libraries
  // are tried as 2, 1, 0.
  for (size_t i = loaded.size(); i-- > 0;) {
    auto canUnload = EntryPoint<DllCanUnloadNowFn>(loaded[i].handle, "DllCanUnloadNow");
    if (canUnload && canUnload() != S_OK) continue;
    ::dlclose(loaded[i].handle);
    loaded.erase(loaded.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

HRESULT RegisterServer(const std::string& libraryPath) { return CallRegistration(libraryPath, "DllRegisterServer"); }

HRESULT UnregisterServer(const std::string& libraryPath) {
  return CallRegistration(libraryPath, "DllUnregisterServer");
}

}  // namespace orvanta::com
