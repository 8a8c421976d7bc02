// The component object behind ActiveFormX: it owns one TActiveFormX, answers
// the dual interface IActiveFormX (by accessor, and through Invoke by DISPID
// or name as the type library describes it), carries the event connection
// and hands the host the form's window. No exception leaves it: accessors
// answer result codes.
#pragma once

#include <QPointer>
#include <cstdint>

#include "component/active_orvanta_tlb.h"

namespace orvanta {

class TActiveFormX;

class ActiveFormControl final : public activeOrvanta_TLB::IActiveFormX,
                                public com::IConnectionPointContainer,
                                public com::IWidgetObject {
 public:
  // A new control with its form and map control, holding one reference.
  static ActiveFormControl* Create();
  // Whether QueryInterface answers this identifier.
  static bool Implements(const com::IID& iid);

  // IUnknown
  com::HRESULT QueryInterface(const com::IID& iid, void** object) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  // IDispatch
  com::HRESULT GetIDsOfNames(const std::string* names, uint32_t count, com::DISPID* ids) override;
  com::HRESULT Invoke(com::DISPID id, uint16_t flags, com::DispParams* params, com::Variant* result,
                      com::ExcepInfo* excepInfo, uint32_t* argErr) override;

  // IActiveFormX
  com::HRESULT get_Visible(com::VARIANT_BOOL* value) override;
  com::HRESULT put_Visible(com::VARIANT_BOOL value) override;
  com::HRESULT get_AutoScroll(com::VARIANT_BOOL* value) override;
  com::HRESULT put_AutoScroll(com::VARIANT_BOOL value) override;
  com::HRESULT get_AutoSize(com::VARIANT_BOOL* value) override;
  com::HRESULT put_AutoSize(com::VARIANT_BOOL value) override;
  com::HRESULT get_AxBorderStyle(activeOrvanta_TLB::TxActiveFormBorderStyle* value) override;
  com::HRESULT put_AxBorderStyle(activeOrvanta_TLB::TxActiveFormBorderStyle value) override;
  com::HRESULT get_Caption(std::string* value) override;
  com::HRESULT put_Caption(const std::string& value) override;
  com::HRESULT get_Color(com::OLE_COLOR* value) override;
  com::HRESULT put_Color(com::OLE_COLOR value) override;
  com::HRESULT get_Font(com::FontValue* value) override;
  com::HRESULT put_Font(const com::FontValue& value) override;
  com::HRESULT putref_Font(const com::FontValue& value) override;
  com::HRESULT get_KeyPreview(com::VARIANT_BOOL* value) override;
  com::HRESULT put_KeyPreview(com::VARIANT_BOOL value) override;
  com::HRESULT get_PixelsPerInch(int32_t* value) override;
  com::HRESULT put_PixelsPerInch(int32_t value) override;
  com::HRESULT get_PrintScale(activeOrvanta_TLB::TxPrintScale* value) override;
  com::HRESULT put_PrintScale(activeOrvanta_TLB::TxPrintScale value) override;
  com::HRESULT get_Scaled(com::VARIANT_BOOL* value) override;
  com::HRESULT put_Scaled(com::VARIANT_BOOL value) override;
  com::HRESULT get_Active(com::VARIANT_BOOL* value) override;
  com::HRESULT get_DropTarget(com::VARIANT_BOOL* value) override;
  com::HRESULT put_DropTarget(com::VARIANT_BOOL value) override;
  com::HRESULT get_HelpFile(std::string* value) override;
  com::HRESULT put_HelpFile(const std::string& value) override;
  com::HRESULT get_DoubleBuffered(com::VARIANT_BOOL* value) override;
  com::HRESULT put_DoubleBuffered(com::VARIANT_BOOL value) override;
  com::HRESULT get_AlignDisabled(com::VARIANT_BOOL* value) override;
  com::HRESULT get_VisibleDockClientCount(int32_t* value) override;
  com::HRESULT get_Enabled(com::VARIANT_BOOL* value) override;
  com::HRESULT put_Enabled(com::VARIANT_BOOL value) override;
  com::HRESULT get_Cursor(int16_t* value) override;
  com::HRESULT put_Cursor(int16_t value) override;
  com::HRESULT get_HelpType(activeOrvanta_TLB::TxHelpType* value) override;
  com::HRESULT put_HelpType(activeOrvanta_TLB::TxHelpType value) override;
  com::HRESULT get_HelpKeyword(std::string* value) override;
  com::HRESULT put_HelpKeyword(const std::string& value) override;

  // IConnectionPointContainer
  com::HRESULT FindConnectionPoint(const com::IID& iid, com::IConnectionPoint** point) override;

  // IWidgetObject
  com::HRESULT GetWidget(QWidget** widget) override;
  com::HRESULT SetObjectRects(const com::RECT* position) override;

 private:
  // The one connection point, for IActiveFormXEvents; it lives and counts
  // references with the control.
  class EventConnection final : public com::IConnectionPoint {
   public:
    explicit EventConnection(ActiveFormControl& control) : control_(control) {}
    com::HRESULT QueryInterface(const com::IID& iid, void** object) override;
    uint32_t AddRef() override { return control_.AddRef(); }
    uint32_t Release() override { return control_.Release(); }
    com::HRESULT GetConnectionInterface(com::IID* iid) override;
    com::HRESULT Advise(com::IUnknown* sink, uint32_t* cookie) override;
    com::HRESULT Unadvise(uint32_t cookie) override;

   private:
    ActiveFormControl& control_;
    uint32_t cookie_ = 0;
  };

  ActiveFormControl();
  ~ActiveFormControl();

  // Runs an accessor on the form: E_UNEXPECTED when the form is gone,
  // RPC_E_WRONG_THREAD off its thread, and any exception as a result code.
  template <typename Body>
  com::HRESULT Guard(Body&& body);
  template <typename T, typename Read>
  com::HRESULT Get(T* value, Read&& read);

  uint32_t refs_ = 1;
  QPointer<TActiveFormX> form_;
  EventConnection events_{*this};
};

}  // namespace orvanta
