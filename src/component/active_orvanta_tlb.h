// The interface of the activeOrvanta control library as a host sees it: the
// identifiers of the type library, the class, its interfaces and
// enumerations (chosen once, here, and shared by the library and every
// host), the DISPIDs of its properties and events, and the dual interface.
#pragma once

#include <cstdint>
#include <string>

#include "component/com_interfaces.h"

namespace orvanta::activeOrvanta_TLB {

using namespace orvanta::com;

inline constexpr GUID LIBID_activeOrvanta = MakeGuid("{FD41A681-7AC5-40D2-8B0F-33C82783FEF4}");
inline constexpr CLSID CLSID_ActiveFormX = MakeGuid("{3E278CA2-A4D6-4D92-8FB0-5A758F9D4C78}");
inline constexpr IID IID_IActiveFormX = MakeGuid("{53CF0A21-CFF5-46F6-A085-2C3B924DE003}");
inline constexpr IID DIID_IActiveFormXEvents = MakeGuid("{447552FC-5F3B-45AF-A5E2-20D7BE0F2173}");
inline constexpr GUID GUID_TxActiveFormBorderStyle = MakeGuid("{7E83CEA7-ED10-41CA-BF56-969242CBB826}");
inline constexpr GUID GUID_TxPrintScale = MakeGuid("{91BC2F4D-E101-42C2-8E16-0EC7CB75402E}");
inline constexpr GUID GUID_TxMouseButton = MakeGuid("{1F92DC36-3980-4BD8-B48F-74C0322B68E9}");
inline constexpr GUID GUID_TxHelpType = MakeGuid("{81DDA21E-AE0F-45B6-AAD0-3DADC823F4E4}");

inline constexpr uint16_t kLibraryMajor = 1, kLibraryMinor = 0;
inline constexpr uint32_t kLibraryLocale = 1033;
inline constexpr const char* kProgId = "activeOrvanta.ActiveFormX";
inline constexpr const char* kLibraryFileName = "activeOrvanta.ocx";

enum TxActiveFormBorderStyle : int32_t { afbNone = 0, afbSingle = 1, afbSunken = 2, afbRaised = 3 };
enum TxPrintScale : int32_t { poNone = 0, poProportional = 1, poPrintToFit = 2 };
enum TxMouseButton : int32_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };
enum TxHelpType : int32_t { htKeyword = 0, htContext = 1 };

// Colours the framework resolves from the system: clBtnFace, clWindowText.
inline constexpr OLE_COLOR clBtnFace = 0x8000000F;
inline constexpr OLE_COLOR clWindowText = 0x80000008;

// DISPIDs of IActiveFormX.
namespace dispid {
inline constexpr DISPID Visible = 1, AutoScroll = 2, AutoSize = 3, AxBorderStyle = 4, Caption = -518,
                        Color = -501, Font = -512, KeyPreview = 5, PixelsPerInch = 6, PrintScale = 7,
                        Scaled = 8, Active = 9, DropTarget = 10, HelpFile = 11, DoubleBuffered = 12,
                        AlignDisabled = 13, VisibleDockClientCount = 14, Enabled = -514, Cursor = 15,
                        HelpType = 16, HelpKeyword = 17;
// IActiveFormXEvents.
inline constexpr DISPID OnActivate = 1, OnClick = 2, OnCreate = 3, OnDblClick = 5, OnDestroy = 6,
                        OnDeactivate = 7, OnKeyPress = 11, OnPaint = 16;
// An object went into a geofence or out of one (ObjectName, FenceName, Entering).
inline constexpr DISPID OnGeofence = 201;
}  // namespace dispid

// The dual interface: every property through Invoke by DISPID or name, and
// through these accessors. Enumeration values outside their type and other
// invalid values answer E_INVALIDARG.
class IActiveFormX : public IDispatch {
 public:
  virtual HRESULT get_Visible(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_Visible(VARIANT_BOOL value) = 0;
  virtual HRESULT get_AutoScroll(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AutoScroll(VARIANT_BOOL value) = 0;
  virtual HRESULT get_AutoSize(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AutoSize(VARIANT_BOOL value) = 0;
  virtual HRESULT get_AxBorderStyle(TxActiveFormBorderStyle* value) = 0;
  virtual HRESULT put_AxBorderStyle(TxActiveFormBorderStyle value) = 0;
  virtual HRESULT get_Caption(std::string* value) = 0;
  virtual HRESULT put_Caption(const std::string& value) = 0;
  virtual HRESULT get_Color(OLE_COLOR* value) = 0;
  virtual HRESULT put_Color(OLE_COLOR value) = 0;
  virtual HRESULT get_Font(FontValue* value) = 0;
  virtual HRESULT put_Font(const FontValue& value) = 0;
  virtual HRESULT putref_Font(const FontValue& value) = 0;
  virtual HRESULT get_KeyPreview(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_KeyPreview(VARIANT_BOOL value) = 0;
  virtual HRESULT get_PixelsPerInch(int32_t* value) = 0;
  virtual HRESULT put_PixelsPerInch(int32_t value) = 0;
  virtual HRESULT get_PrintScale(TxPrintScale* value) = 0;
  virtual HRESULT put_PrintScale(TxPrintScale value) = 0;
  virtual HRESULT get_Scaled(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_Scaled(VARIANT_BOOL value) = 0;
  virtual HRESULT get_Active(VARIANT_BOOL* value) = 0;
  virtual HRESULT get_DropTarget(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_DropTarget(VARIANT_BOOL value) = 0;
  virtual HRESULT get_HelpFile(std::string* value) = 0;
  virtual HRESULT put_HelpFile(const std::string& value) = 0;
  virtual HRESULT get_DoubleBuffered(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_DoubleBuffered(VARIANT_BOOL value) = 0;
  virtual HRESULT get_AlignDisabled(VARIANT_BOOL* value) = 0;
  virtual HRESULT get_VisibleDockClientCount(int32_t* value) = 0;
  virtual HRESULT get_Enabled(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_Enabled(VARIANT_BOOL value) = 0;
  virtual HRESULT get_Cursor(int16_t* value) = 0;
  virtual HRESULT put_Cursor(int16_t value) = 0;
  virtual HRESULT get_HelpType(TxHelpType* value) = 0;
  virtual HRESULT put_HelpType(TxHelpType value) = 0;
  virtual HRESULT get_HelpKeyword(std::string* value) = 0;
  virtual HRESULT put_HelpKeyword(const std::string& value) = 0;

 protected:
  ~IActiveFormX() = default;
};

}  // namespace orvanta::activeOrvanta_TLB
