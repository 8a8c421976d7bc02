// The class factory of ActiveFormX, made once when the library loads with
// the class's settings; the library's entry points hand it to hosts and
// register what it describes.
#pragma once

#include <cstdint>

#include "component/com_interfaces.h"
#include "component/registry_entries.h"

namespace orvanta {

class TActiveFormFactory final : public com::IClassFactory {
 public:
  enum class ThreadingModel { Single };
  struct Settings {
    com::CLSID clsid;
    int toolboxBitmap = 1;     // resource 1: 16 x 15, 16 colours
    bool runTimeKey = false;   // licensing (IClassFactory2) is not offered
    uint32_t miscStatus = 0;
    ThreadingModel threading = ThreadingModel::Single;
  };

  explicit TActiveFormFactory(const Settings& settings) : settings_(settings) {}
  const Settings& settings() const { return settings_; }
  // The class, type library and toolbox entries the factory's class needs.
  com::ClassRegistration Registration() const;

  // IUnknown: references beyond the factory's own keep the library loaded.
  com::HRESULT QueryInterface(const com::IID& iid, void** object) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  // IClassFactory: the control is made on the application's thread, once a
  // Qt application exists (CO_E_NOTINITIALIZED before).
  com::HRESULT CreateInstance(com::IUnknown* outer, const com::IID& iid, void** object) override;
  com::HRESULT LockServer(bool lock) override;

 private:
  Settings settings_;
  uint32_t refs_ = 1;
};

// The factory the library made when it was loaded.
TActiveFormFactory& ActiveFormFactory();

}  // namespace orvanta
