/*
 * Turns a result code into one line of text with its hex number and a short meaning. ResultText
 * formats the number and takes the words from Meaning, whose default case gives an answer for
 * codes it does not list.
 */
#include "component/result_codes.h"

#include <cstdio>

namespace orvanta::com {

namespace {

// CONNECT_E_* and SELFREG_E_* share values; the text names both.
const char* Meaning(HRESULT hr) {
  // The SELFREG_E_* names get no labels of their own, because two cases with the same value do not
  // compile.
  switch (hr) {
    case S_OK: return "success";
    case S_FALSE: return "success, nothing done";
    case E_NOTIMPL: return "not implemented";
    case E_NOINTERFACE: return "no such interface";
    case E_POINTER: return "missing pointer";
    case E_UNEXPECTED: return "the control is gone";
    case E_FAIL: return "failed";
    case E_OUTOFMEMORY: return "out of memory";
    case E_INVALIDARG: return "invalid argument";
    case DISP_E_UNKNOWNNAME: return "unknown name";
    case DISP_E_MEMBERNOTFOUND: return "no such property or method";
    case DISP_E_TYPEMISMATCH: return "wrong type";
    case DISP_E_EXCEPTION: return "the property raised an error";
    case DISP_E_OVERFLOW: return "value out of range";
    case DISP_E_BADPARAMCOUNT: return "wrong number of arguments";
    case CLASS_E_NOAGGREGATION: return "aggregation not supported";
    case CLASS_E_CLASSNOTAVAILABLE: return "class not in this library";
    case REGDB_E_CLASSNOTREG: return "class not registered";
    case CO_E_NOTINITIALIZED: return "no application object";
    case CO_E_DLLNOTFOUND: return "library file not found";
    case CO_E_ERRORINDLL: return "not a loadable control library";
    case RPC_E_WRONG_THREAD: return "called from another thread";
    case CONNECT_E_NOCONNECTION: return "no such connection, or type library not registered";
    case CONNECT_E_ADVISELIMIT: return "a sink is already connected, or class not registered";
    case CONNECT_E_CANNOTCONNECT: return "the sink lacks the event interface";
    default: return "unknown result";
  }
}

}  // namespace

std::string ResultText(HRESULT hr) {
  char code[16];
  // The cast prints the bit pattern of a negative code: E_FAIL becomes "0x80004005". That is ten
  // characters and a terminator, within the 16 of the buffer. S_FALSE gives "0x00000001 (success,
  // nothing done)".
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  return std::string(code) + " (" + Meaning(hr) + ")";
}

}  // namespace orvanta::com
