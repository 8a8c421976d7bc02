/*
 * Supplies the class object that describes ActiveFormX for registration and creates its controls
 * on request. A single static factory serves the whole library, and references held by clients, as
 * well as LockServer, lock the module in memory. CreateInstance does its cheap checks first and
 * then hands over a control with exactly one reference.
 */
#include "activex/active_form_factory.h"

#include <QApplication>
#include <QThread>
#include <new>

#include "activex/active_form_control.h"
#include "component/active_orvanta_tlb.h"
#include "activex/server_module.h"

namespace orvanta {

using namespace activeOrvanta_TLB;

namespace {

// OLEMISC_SIMPLEFRAME | OLEMISC_ACTSLIKELABEL
constexpr uint32_t kMiscStatus = 0x12000;

TActiveFormFactory factory({CLSID_ActiveFormX, 1, false, kMiscStatus, TActiveFormFactory::ThreadingModel::Single});

}  // namespace

TActiveFormFactory& ActiveFormFactory() { return factory; }

com::ClassRegistration TActiveFormFactory::Registration() const {
  return {settings_.clsid,
          "ActiveFormX Control",
          kProgId,
          LIBID_activeOrvanta,
          "activeOrvanta Library",
          kLibraryMajor,
          kLibraryMinor,
          settings_.toolboxBitmap,
          settings_.miscStatus,
          {{IID_IActiveFormX, "IActiveFormX"}, {DIID_IActiveFormXEvents, "IActiveFormXEvents"}}};
}

HRESULT TActiveFormFactory::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
  *object = static_cast<IClassFactory*>(this);
  AddRef();
  return S_OK;
}

// Each reference beyond the factory's own holds one module lock. From refs_ 1, AddRef gives 2 and
// locks; Release returns to 1 and unlocks, and a further Release changes nothing.
uint32_t TActiveFormFactory::AddRef() {
  activex::LockModule();
  return ++refs_;
}

uint32_t TActiveFormFactory::Release() {
  // The factory's own reference lasts as long as the library.
  if (refs_ <= 1) return refs_;
  activex::UnlockModule();
  return --refs_;
}

HRESULT TActiveFormFactory::CreateInstance(IUnknown* outer, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  // Asked before anything is made: a wrong identifier starts no map control.
  if (!ActiveFormControl::Implements(iid)) return E_NOINTERFACE;
  // Widgets need a full QApplication; the cast also yields null when no application exists at all.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return CO_E_NOTINITIALIZED;
  if (QThread::currentThread() != qApp->thread()) return RPC_E_WRONG_THREAD;
  try {
    ActiveFormControl* control = ActiveFormControl::Create();
    HRESULT hr = control->QueryInterface(iid, object);
    // Drops the reference Create gave. After a successful query the caller's remains; after a
    // failed one the control is destroyed here.
    control->Release();
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT TActiveFormFactory::LockServer(bool lock) {
  if (lock)
    activex::LockModule();
  else
    activex::UnlockModule();
  return S_OK;
}

}  // namespace orvanta
