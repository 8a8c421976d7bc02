/*
 * Gives the ActiveX tests a host's side to work with. RegisteredLibrary points the registry
 * variable at a file of its own and registers the control library there; CreateControl then makes
 * the control by class identifier through that registration, so the object must exist first.
 * RecordingSink notes the events a control fires and can answer them, and the property helpers go
 * through IDispatch.
 */
#include "activex_test_support.h"

#include <climits>
#include <cstdlib>

#include "activex/container/com_runtime.h"

namespace orvanta::test {

HRESULT RecordingSink::QueryInterface(const IID& iid, void** object) {
  *object = nullptr;
  // A sink made with answersEvents false admits to IUnknown alone, so a test can offer one that
  // lacks the event interface.
  if (iid == IID_IUnknown || (answersEvents_ && (iid == IID_IDispatch || iid == DIID_IActiveFormXEvents))) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

uint32_t RecordingSink::Release() {
  const uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT RecordingSink::Invoke(DISPID id, uint16_t flags, DispParams* params, Variant*, ExcepInfo*, uint32_t*) {
  EXPECT_EQ(flags, DISPATCH_METHOD);
  events.push_back(id);
  if (id == dispid::OnKeyPress) {
    EXPECT_EQ(params->count, 1u);
    EXPECT_EQ(params->args[0].vt, VT_I2 | VT_BYREF);
    keys.push_back(*params->args[0].piVal);
    // The key is noted before it is overwritten: for 'x' and a keyAnswer of 0, keys holds 120 and
    // the caller reads back 0.
    if (keyAnswer >= 0) *params->args[0].piVal = static_cast<int16_t>(keyAnswer);
  } else if (id == dispid::OnGeofence) {
    // Last argument first.
    EXPECT_EQ(params->count, 3u);
    // For object car, fence yard and a true flag, args holds true, yard, car, and the text is "car
    // yard +".
    geofences.push_back(params->args[2].bstrVal + " " + params->args[1].bstrVal + " " +
                        (params->args[0].boolVal ? "+" : "-"));
  } else {
    EXPECT_TRUE(!params || params->count == 0);
  }
  // Runs last, so the callback already finds the event in the lists.
  if (onEvent) onEvent(id);
  return S_OK;
}

std::string RegisteredLibrary::LibraryPath() {
  char resolved[PATH_MAX];
  return ::realpath(ORVANTA_LIBRARY, resolved) ? resolved : ORVANTA_LIBRARY;
}

RegisteredLibrary::RegisteredLibrary() : registry_(config_.file("Orvanta/registry.ini")) {
  ::setenv("ORVANTA_REGISTRY_FILE", registry_.c_str(), 1);
  EXPECT_EQ(com::RegisterServer(LibraryPath()), S_OK);
}

RegisteredLibrary::~RegisteredLibrary() { ::unsetenv("ORVANTA_REGISTRY_FILE"); }

Ref<IActiveFormX> CreateControl() {
  Ref<IActiveFormX> control;
  EXPECT_EQ(com::CoCreateInstance(CLSID_ActiveFormX, nullptr, IID_IActiveFormX, control.out()), S_OK);
  return control;
}

HRESULT PutProperty(IDispatch* control, DISPID id, const Variant& value, ExcepInfo* error) {
  Variant argument = value;
  DispParams params{&argument, 1};
  return control->Invoke(id, DISPATCH_PROPERTYPUT, &params, nullptr, error, nullptr);
}

Variant GetProperty(IDispatch* control, DISPID id) {
  Variant value;
  EXPECT_EQ(control->Invoke(id, DISPATCH_PROPERTYGET, nullptr, &value, nullptr, nullptr), S_OK) << id;
  return value;
}

}  // namespace orvanta::test
