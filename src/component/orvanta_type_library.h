// The type library of activeOrvanta: the one description of the control's
// interface. The library embeds it, dispatches by it and registers it.
#pragma once

#include "component/active_orvanta_tlb.h"
#include "component/type_library.h"

namespace orvanta::activeOrvanta_TLB {

// Builds a fresh description by value on each call. The two interfaces are filled as local objects
// first and then put into lib, and the coclass refers to them by name, so a renamed interface has
// to be renamed in the coclass row too.
constexpr TypeLibrary OrvantaTypeLibrary() {
  // Access masks for the property rows: r can only be read, rw can also be assigned, and rwRef
  // adds assignment by reference, which the IDL shows as propputref.
  constexpr uint8_t r = TypeLibrary::kRead, rw = TypeLibrary::kRead | TypeLibrary::kWrite,
                    rwRef = rw | TypeLibrary::kWriteRef;
  TypeLibrary lib;
  lib.name = "activeOrvanta";
  lib.uuid = LIBID_activeOrvanta;
  lib.help = "activeOrvanta Library";
  lib.major = kLibraryMajor;
  lib.minor = kLibraryMinor;
  lib.lcid = kLibraryLocale;
  // Each value pairs its printed name with the constant of the same name, so the description
  // follows the constant when its number changes.
  lib.enums = {
      {"TxActiveFormBorderStyle", GUID_TxActiveFormBorderStyle,
       {{"afbNone", afbNone}, {"afbSingle", afbSingle}, {"afbSunken", afbSunken}, {"afbRaised", afbRaised}}},
      {"TxPrintScale", GUID_TxPrintScale,
       {{"poNone", poNone}, {"poProportional", poProportional}, {"poPrintToFit", poPrintToFit}}},
      {"TxMouseButton", GUID_TxMouseButton, {{"mbLeft", mbLeft}, {"mbRight", mbRight}, {"mbMiddle", mbMiddle}}},
      {"TxHelpType", GUID_TxHelpType, {{"htKeyword", htKeyword}, {"htContext", htContext}}},
  };
  // The true marks a dual interface; the two empty lists are its properties and methods, and only
  // the properties are filled here.
  TypeLibrary::Interface form{"IActiveFormX", IID_IActiveFormX, "Dispatch interface for ActiveFormX Control",
                              true, {}, {}};
  // A row holds the name, the dispatch id, the type as printed in IDL, the variant type that
  // carries the value, and the access mask. The two types can differ: TxPrintScale is printed by
  // name but carried as VT_I4, and OLE_COLOR as VT_UI4.
  form.properties = {
      {"Visible", dispid::Visible, "VARIANT_BOOL", VT_BOOL, rw},
      {"AutoScroll", dispid::AutoScroll, "VARIANT_BOOL", VT_BOOL, rw},
      {"AutoSize", dispid::AutoSize, "VARIANT_BOOL", VT_BOOL, rw},
      {"AxBorderStyle", dispid::AxBorderStyle, "TxActiveFormBorderStyle", VT_I4, rw},
      {"Caption", dispid::Caption, "BSTR", VT_BSTR, rw},
      {"Color", dispid::Color, "OLE_COLOR", VT_UI4, rw},
      {"Font", dispid::Font, "IFontDisp*", VT_FONT, rwRef},
      {"KeyPreview", dispid::KeyPreview, "VARIANT_BOOL", VT_BOOL, rw},
      {"PixelsPerInch", dispid::PixelsPerInch, "long", VT_I4, rw},
      {"PrintScale", dispid::PrintScale, "TxPrintScale", VT_I4, rw},
      {"Scaled", dispid::Scaled, "VARIANT_BOOL", VT_BOOL, rw},
      {"Active", dispid::Active, "VARIANT_BOOL", VT_BOOL, r},
      {"DropTarget", dispid::DropTarget, "VARIANT_BOOL", VT_BOOL, rw},
      {"HelpFile", dispid::HelpFile, "BSTR", VT_BSTR, rw},
      {"DoubleBuffered", dispid::DoubleBuffered, "VARIANT_BOOL", VT_BOOL, rw},
      {"AlignDisabled", dispid::AlignDisabled, "VARIANT_BOOL", VT_BOOL, r},
      {"VisibleDockClientCount", dispid::VisibleDockClientCount, "long", VT_I4, r},
      {"Enabled", dispid::Enabled, "VARIANT_BOOL", VT_BOOL, rw},
      {"Cursor", dispid::Cursor, "short", VT_I2, rw},
      {"HelpType", dispid::HelpType, "TxHelpType", VT_I4, rw},
      {"HelpKeyword", dispid::HelpKeyword, "BSTR", VT_BSTR, rw},
  };
  // The false makes this a pure dispatch interface, printed as a dispinterface instead of one
  // derived from IDispatch.
  TypeLibrary::Interface events{"IActiveFormXEvents", DIID_IActiveFormXEvents,
                                "Events interface for ActiveFormX Control", false, {}, {}};
  // A parameter holds its name, IDL type, variant type and a by-reference flag. Key is the one
  // passed by reference, so it prints as "[in, out] short* Key".
  events.methods = {
      {"OnActivate", dispid::OnActivate, {}},
      {"OnClick", dispid::OnClick, {}},
      {"OnCreate", dispid::OnCreate, {}},
      {"OnDblClick", dispid::OnDblClick, {}},
      {"OnDestroy", dispid::OnDestroy, {}},
      {"OnDeactivate", dispid::OnDeactivate, {}},
      {"OnKeyPress", dispid::OnKeyPress, {{"Key", "short", VT_I2, true}}},
      {"OnPaint", dispid::OnPaint, {}},
      {"OnGeofence", dispid::OnGeofence,
       {{"ObjectName", "BSTR", VT_BSTR, false}, {"FenceName", "BSTR", VT_BSTR, false},
        {"Entering", "VARIANT_BOOL", VT_BOOL, false}}},
  };
  // The list takes copies, so form and events must be complete by this point; later changes to
  // them would not reach lib.
  lib.interfaces = {form, events};
  // The two flags are creatable and control, followed by the default interface and the default
  // event source.
  lib.coclasses = {{"ActiveFormX", CLSID_ActiveFormX, "ActiveFormX Control", true, true, "IActiveFormX",
                    "IActiveFormXEvents"}};
  return lib;
}

}  // namespace orvanta::activeOrvanta_TLB
