// Result codes of the component layer. Every call across a component
// interface answers with one of these; no exception ever crosses. The values
// are those COM uses, so an integrator who knows COM reads them at a glance.
#pragma once

#include <cstdint>
#include <string>

namespace orvanta::com {

using HRESULT = int32_t;

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr HRESULT Code(uint32_t value) { return static_cast<HRESULT>(value); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;

inline constexpr HRESULT E_NOTIMPL = Code(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = Code(0x80004002);
inline constexpr HRESULT E_POINTER = Code(0x80004003);
inline constexpr HRESULT E_UNEXPECTED = Code(0x8000FFFF);
inline constexpr HRESULT E_FAIL = Code(0x80004005);
inline constexpr HRESULT E_OUTOFMEMORY = Code(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = Code(0x80070057);

inline constexpr HRESULT DISP_E_UNKNOWNNAME = Code(0x80020006);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = Code(0x80020003);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = Code(0x80020005);
inline constexpr HRESULT DISP_E_EXCEPTION = Code(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = Code(0x8002000A);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = Code(0x8002000E);

inline constexpr HRESULT CLASS_E_NOAGGREGATION = Code(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = Code(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = Code(0x80040154);
inline constexpr HRESULT CO_E_NOTINITIALIZED = Code(0x800401F0);
inline constexpr HRESULT CO_E_DLLNOTFOUND = Code(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = Code(0x800401F9);
inline constexpr HRESULT RPC_E_WRONG_THREAD = Code(0x8001010E);

inline constexpr HRESULT CONNECT_E_NOCONNECTION = Code(0x80040200);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = Code(0x80040201);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = Code(0x80040202);

inline constexpr HRESULT SELFREG_E_TYPELIB = Code(0x80040200);
inline constexpr HRESULT SELFREG_E_CLASS = Code(0x80040201);

// "0x80040154 (class not registered)": for messages and test failures.
std::string ResultText(HRESULT hr);

}  // namespace orvanta::com
