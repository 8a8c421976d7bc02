// The component interfaces a host and the control library share: plain C++
// abstract classes found by interface identifier, with reference counting
// and result codes. They keep COM's names and shapes so the control reads
// as the in-process server it is. Nothing of Qt crosses them except the
// widget that IWidgetObject hands the host to place.
#pragma once

#include <cstdint>
#include <string>

#include "component/guid.h"
#include "component/result_codes.h"
#include "component/variant.h"

class QWidget;

namespace orvanta::com {

using DISPID = int32_t;
inline constexpr DISPID DISPID_UNKNOWN = -1;

// Invoke's flags.
inline constexpr uint16_t DISPATCH_METHOD = 1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT = 4;
inline constexpr uint16_t DISPATCH_PROPERTYPUTREF = 8;

inline constexpr IID IID_IUnknown = MakeGuid("{00000000-0000-0000-C000-000000000046}");
inline constexpr IID IID_IClassFactory = MakeGuid("{00000001-0000-0000-C000-000000000046}");
inline constexpr IID IID_IDispatch = MakeGuid("{00020400-0000-0000-C000-000000000046}");
inline constexpr IID IID_IConnectionPointContainer = MakeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IConnectionPoint = MakeGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
// Our own: the in-place window of a control, as a Qt widget.
inline constexpr IID IID_IWidgetObject = MakeGuid("{1D8937D3-0675-4FE6-AC62-5077A2C51DD7}");

class IUnknown {
 public:
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  // The count left; the object is gone when it reaches 0.
  virtual uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;  // objects go by Release, never by delete
};

// Arguments of an Invoke, last argument first, as COM orders them.
struct DispParams {
  Variant* args = nullptr;
  uint32_t count = 0;
};

// What went wrong when Invoke answers DISP_E_EXCEPTION.
struct ExcepInfo {
  HRESULT scode = S_OK;
  std::string source;
  std::string description;
};

class IDispatch : public IUnknown {
 public:
  // Names are matched without regard to case; DISPID_UNKNOWN for each name
  // not found, and then DISP_E_UNKNOWNNAME.
  virtual HRESULT GetIDsOfNames(const std::string* names, uint32_t count, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, uint16_t flags, DispParams* params, Variant* result, ExcepInfo* excepInfo,
                         uint32_t* argErr) = 0;

 protected:
  ~IDispatch() = default;
};

class IClassFactory : public IUnknown {
 public:
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
  // Keeps the library loaded while locked, whatever objects live.
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

class IConnectionPoint : public IUnknown {
 public:
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  // Connects a sink; it must answer the event interface.
  virtual HRESULT Advise(IUnknown* sink, uint32_t* cookie) = 0;
  virtual HRESULT Unadvise(uint32_t cookie) = 0;

 protected:
  ~IConnectionPoint() = default;
};

class IConnectionPointContainer : public IUnknown {
 public:
  virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

struct RECT {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class IWidgetObject : public IUnknown {
 public:
  // The control's window, for the host to place in its own: the one call
  // through which a Qt type crosses. The control keeps owning it.
  virtual HRESULT GetWidget(QWidget** widget) = 0;
  // The site proposes a position and size inside its window; the control
  // takes the position and decides its size.
  virtual HRESULT SetObjectRects(const RECT* position) = 0;

 protected:
  ~IWidgetObject() = default;
};

// The in-process server's entry points, as a host finds them in the library.
using DllGetClassObjectFn = HRESULT (*)(const CLSID* clsid, const IID* iid, void** object);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

}  // namespace orvanta::com
