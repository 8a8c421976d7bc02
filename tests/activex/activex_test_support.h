// Helpers for the tests that use the control as a host does: through the
// registry file and the library's entry points.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "component/active_orvanta_tlb.h"
#include "support/qt_test_support.h"
#include "support/temp_dir.h"

namespace orvanta::test {

using namespace activeOrvanta_TLB;

// An interface reference released when it goes.
template <typename T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* p) : p_(p) {}
  ~Ref() { Reset(); }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void** out() {
    Reset();
    return reinterpret_cast<void**>(&p_);
  }
  T** put() {
    Reset();
    return &p_;
  }
  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  T* Detach() { return std::exchange(p_, nullptr); }
  // Another interface of the same object; empty when it has none.
  template <typename U>
  Ref<U> As(const IID& iid) const {
    Ref<U> other;
    if (p_) p_->QueryInterface(iid, other.out());
    return other;
  }

 private:
  T* p_ = nullptr;
};

// An event sink that writes down the DISPIDs it receives. With `keyAnswer`
// set, OnKeyPress leaves that value in the key.
class RecordingSink final : public IDispatch {
 public:
  static Ref<RecordingSink> Make(bool answersEvents = true) {
    return Ref<RecordingSink>(new RecordingSink(answersEvents));
  }
  std::vector<DISPID> events;
  std::vector<int16_t> keys;
  std::vector<std::string> geofences;  // "object fence +" or "-", as fired
  int keyAnswer = -1;  // -1: leave the key as it is
  std::function<void(DISPID)> onEvent;

  HRESULT QueryInterface(const IID& iid, void** object) override;
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override;
  uint32_t References() const { return refs_; }
  HRESULT GetIDsOfNames(const std::string*, uint32_t, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, uint16_t flags, DispParams* params, Variant*, ExcepInfo*, uint32_t*) override;

 private:
  explicit RecordingSink(bool answersEvents) : answersEvents_(answersEvents) {}
  ~RecordingSink() = default;
  bool answersEvents_;
  uint32_t refs_ = 1;
};

// A data folder and a registry file of the test's own, with the control
// library registered in it.
class RegisteredLibrary {
 public:
  RegisteredLibrary();
  ~RegisteredLibrary();
  const std::string& registryFile() const { return registry_; }
  const ScopedDataDir& data() const { return data_; }
  // The library as registered: its absolute path.
  static std::string LibraryPath();

 private:
  ScopedDataDir data_;
  TempDir config_;
  std::string registry_;
};

// A new control through CoCreateInstance.
Ref<IActiveFormX> CreateControl();

// Property access through Invoke.
HRESULT PutProperty(IDispatch* control, DISPID id, const Variant& value, ExcepInfo* error = nullptr);
Variant GetProperty(IDispatch* control, DISPID id);

}  // namespace orvanta::test
