/*
 * Presents a Qt form to automation clients as a COM object. A late-bound call enters Invoke, which
 * needs the DISPID in both the type library and kBindings, converts the argument to the property's
 * type and then calls the same virtual accessor that an early-bound client calls directly. The
 * accessors run through Guard, which checks the form and the thread and turns exceptions into
 * result codes. Control and event connection share one reference count, so a client holding either
 * keeps both alive. The form can be destroyed before the control, which is why form_ is a QPointer
 * and is tested before use.
 */
#include "activex/active_form_control.h"

#include <QThread>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "activex/active_form_x.h"
#include "component/orvanta_type_library.h"
#include "activex/server_module.h"
#include "base/text.h"

namespace orvanta {

using namespace activeOrvanta_TLB;
using com::HRESULT;

namespace {

// The library is built on the first call and kept in a static, so the Property pointers handed out
// by FindProperty stay valid between calls. The type library must contain an interface named
// IActiveFormX, since the lookup result is dereferenced directly.
const TypeLibrary::Interface& FormInterface() {
  static const TypeLibrary library = OrvantaTypeLibrary();
  return *library.FindInterface("IActiveFormX");
}

const TypeLibrary::Property* FindProperty(DISPID id) {
  for (const auto& p : FormInterface().properties)
    if (p.id == id) return &p;
  return nullptr;
}

// Only for results going out. In the other direction the setters compare with zero, so any nonzero
// VARIANT_BOOL counts as true.
VARIANT_BOOL Bool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// An enumeration value outside its type is refused, as the framework's
// range check would.
int32_t CheckRange(int32_t value, int32_t last) {
  // Both ends are inclusive. The exception is meant to be thrown inside Guard, which answers it
  // with E_INVALIDARG.
  if (value < 0 || value > last) throw std::invalid_argument("value outside its enumeration");
  return value;
}

// ------------------------------------------- Invoke by the accessors

template <typename C, typename T>
T ValueOf(HRESULT (C::*)(T*));
// Like ValueOf, declared without a body because it is used only inside decltype to deduce a type.
// Stripping const and the reference turns the const std::string& of a setter into std::string,
// which FromVariant can return by value.
template <typename C, typename T>
std::remove_cvref_t<T> ArgumentOf(HRESULT (C::*)(T));

// Strings and fonts have their own Variant forms; everything else is widened to 64 bits and tagged
// with the type library's vt, so a 16-bit cursor and a 32-bit colour share one branch.
template <typename T>
Variant ToVariant(uint16_t vt, const T& value) {
  if constexpr (std::is_same_v<T, std::string>)
    return Variant::String(value);
  else if constexpr (std::is_same_v<T, FontValue>)
    return Variant::Font(value);
  else
    return Variant::Integer(vt, static_cast<int64_t>(value));
}

// `in` already has the property's type.
template <typename T>
T FromVariant(const Variant& in) {
  if constexpr (std::is_same_v<T, std::string>)
    return in.bstrVal;
  else if constexpr (std::is_same_v<T, FontValue>)
    return in.fontVal;
  else
    return static_cast<T>(in.IntegerValue());
}

// Instantiated once per getter, which gives accessors of different types one common signature for
// the table. The call goes through the virtual interface, so Guard applies here too, and `out` is
// written only on success.
template <auto Getter>
HRESULT GetAs(IActiveFormX& form, uint16_t vt, Variant& out) {
  decltype(ValueOf(Getter)) value{};
  HRESULT hr = (form.*Getter)(&value);
  if (SUCCEEDED(hr)) out = ToVariant(vt, value);
  return hr;
}

// The value must have been coerced to the property's vt beforehand, because FromVariant reads the
// matching member without checking the tag.
template <auto Setter>
HRESULT PutAs(IActiveFormX& form, const Variant& in) {
  return (form.*Setter)(FromVariant<decltype(ArgumentOf(Setter))>(in));
}

// One row of the dispatch table. A null put or putRef means that kind of write is not offered, and
// Invoke answers DISP_E_MEMBERNOTFOUND. Invoke calls get without a test, so each row has to supply
// one.
struct Binding {
  DISPID id;
  HRESULT (*get)(IActiveFormX&, uint16_t, Variant&);
  HRESULT (*put)(IActiveFormX&, const Variant&);
  HRESULT (*putRef)(IActiveFormX&, const Variant&);
};

#define ORVANTA_READ_WRITE(name) \
  {dispid::name, &GetAs<&IActiveFormX::get_##name>, &PutAs<&IActiveFormX::put_##name>, nullptr}
#define ORVANTA_READ_ONLY(name) {dispid::name, &GetAs<&IActiveFormX::get_##name>, nullptr, nullptr}

// A new property needs a row here as well as an entry in the type library; with just one of them
// GetIDsOfNames or Invoke will not serve it. Font is written out by hand because it alone has a
// putRef.
constexpr Binding kBindings[] = {
    ORVANTA_READ_WRITE(Visible),       ORVANTA_READ_WRITE(AutoScroll),
    ORVANTA_READ_WRITE(AutoSize),      ORVANTA_READ_WRITE(AxBorderStyle),
    ORVANTA_READ_WRITE(Caption),       ORVANTA_READ_WRITE(Color),
    {dispid::Font, &GetAs<&IActiveFormX::get_Font>, &PutAs<&IActiveFormX::put_Font>,
     &PutAs<&IActiveFormX::putref_Font>},
    ORVANTA_READ_WRITE(KeyPreview),    ORVANTA_READ_WRITE(PixelsPerInch),
    ORVANTA_READ_WRITE(PrintScale),    ORVANTA_READ_WRITE(Scaled),
    ORVANTA_READ_ONLY(Active),         ORVANTA_READ_WRITE(DropTarget),
    ORVANTA_READ_WRITE(HelpFile),      ORVANTA_READ_WRITE(DoubleBuffered),
    ORVANTA_READ_ONLY(AlignDisabled),  ORVANTA_READ_ONLY(VisibleDockClientCount),
    ORVANTA_READ_WRITE(Enabled),       ORVANTA_READ_WRITE(Cursor),
    ORVANTA_READ_WRITE(HelpType),      ORVANTA_READ_WRITE(HelpKeyword),
};

#undef ORVANTA_READ_WRITE
#undef ORVANTA_READ_ONLY

const Binding* FindBinding(DISPID id) {
  for (const Binding& b : kBindings)
    if (b.id == id) return &b;
  return nullptr;
}

}  // namespace

// ------------------------------------------------------------ lifetime

ActiveFormControl::ActiveFormControl() { activex::ObjectCreated(); }

// Exceptions pass through to the caller, unlike in the accessors, so the caller must catch them.
// If Initialize throws, the unique_ptr deletes the half-prepared form.
ActiveFormControl* ActiveFormControl::Create() {
  // The form first: if it cannot be made, no object is left counted.
  std::unique_ptr<TActiveFormX> form(new TActiveFormX);
  form->Initialize();
  auto* control = new ActiveFormControl;
  // A QPointer does not own its target, so from here on the destructor is what deletes the form.
  control->form_ = form.release();
  return control;
}

ActiveFormControl::~ActiveFormControl() {
  // Null when something else, such as a parent window, has already destroyed the form; then only
  // the object count remains to be settled.
  if (TActiveFormX* form = form_.data()) {
    if (form->Firing()) {
      // Released from inside one of its own events: the form goes once the
      // event is over, and keeps the library loaded until then.
      activex::LockModule();
      // The lambda captures nothing, since the control no longer exists when the signal arrives.
      // The lock is taken before ObjectDestroyed below, so the module is still held once this
      // object stops being counted.
      QObject::connect(form, &QObject::destroyed, [] { activex::UnlockModule(); });
      form->deleteLater();
    } else {
      delete form;
    }
  }
  activex::ObjectDestroyed();
}

// Must list the same identifiers as QueryInterface, because the class factory asks here before it
// creates a control.
bool ActiveFormControl::Implements(const IID& iid) {
  return iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IActiveFormX ||
         iid == IID_IConnectionPointContainer || iid == IID_IWidgetObject;
}

HRESULT ActiveFormControl::QueryInterface(const IID& iid, void** object) {
  if (!object) return com::E_POINTER;
  *object = nullptr;
  // COM requires one stable pointer for IUnknown, and this class inherits IUnknown along several
  // bases, so the IActiveFormX base is chosen each time.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IActiveFormX)
    *object = static_cast<IActiveFormX*>(this);
  else if (iid == IID_IConnectionPointContainer)
    *object = static_cast<IConnectionPointContainer*>(this);
  else if (iid == IID_IWidgetObject)
    *object = static_cast<IWidgetObject*>(this);
  else
    return com::E_NOINTERFACE;
  AddRef();
  return com::S_OK;
}

uint32_t ActiveFormControl::AddRef() { return ++refs_; }

uint32_t ActiveFormControl::Release() {
  // The count is copied first because refs_ is gone after `delete this`.
  const uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// ------------------------------------------------------------ dispatch

HRESULT ActiveFormControl::GetIDsOfNames(const std::string* names, uint32_t count, DISPID* ids) {
  if ((!names || !ids) && count > 0) return com::E_POINTER;
  HRESULT hr = com::S_OK;
  // An unknown name does not end the loop. For "Caption" followed by "Nope" the first id is filled
  // in, the second is DISPID_UNKNOWN and the result is DISP_E_UNKNOWNNAME.
  for (uint32_t i = 0; i < count; ++i) {
    ids[i] = com::DISPID_UNKNOWN;
    for (const auto& p : FormInterface().properties)
      if (SameText(p.name, names[i])) ids[i] = p.id;
    if (ids[i] == com::DISPID_UNKNOWN) hr = com::DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT ActiveFormControl::Invoke(DISPID id, uint16_t flags, com::DispParams* params, Variant* result,
                                  com::ExcepInfo* excepInfo, uint32_t* argErr) {
  // Checked ahead of the accessor so the caller sees RPC_E_WRONG_THREAD itself; returned from
  // Guard it would be wrapped as DISP_E_EXCEPTION. With the form gone the test is skipped and the
  // accessor reports E_UNEXPECTED.
  if (form_ && QThread::currentThread() != form_->thread()) return com::RPC_E_WRONG_THREAD;
  const TypeLibrary::Property* property = FindProperty(id);
  const Binding* binding = FindBinding(id);
  if (!property || !binding) return com::DISP_E_MEMBERNOTFOUND;
  const uint32_t count = params ? params->count : 0;
  HRESULT hr = com::S_OK;
  // A read wins when several flags are set, so a script that sends method and property-get
  // together (1 | 2 = 3) still gets the value. A method call alone falls through to
  // DISP_E_MEMBERNOTFOUND.
  if (flags & com::DISPATCH_PROPERTYGET) {
    if (count != 0) return com::DISP_E_BADPARAMCOUNT;
    if (!result) return com::E_POINTER;
    hr = binding->get(*this, property->vt, *result);
  } else if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
    auto put = (flags & com::DISPATCH_PROPERTYPUTREF) ? binding->putRef : binding->put;
    if (!put) return com::DISP_E_MEMBERNOTFOUND;
    // Null params were counted as zero arguments, so the count test rejects them before
    // params->args is touched.
    if (count != 1 || !params->args) return com::DISP_E_BADPARAMCOUNT;
    Variant value;
    hr = com::CoerceVariant(params->args[0], property->vt, value);
    if (FAILED(hr)) {
      // Index 0 is the single argument. A failed conversion is returned as it is, not as an
      // exception.
      if (argErr) *argErr = 0;
      return hr;
    }
    hr = put(*this, value);
  } else {
    return com::DISP_E_MEMBERNOTFOUND;
  }
  if (SUCCEEDED(hr)) return hr;
  // Accessor failures end up here. A PrintScale out of range, for example, puts E_INVALIDARG and a
  // text starting with "PrintScale: " into excepInfo, while the call itself returns
  // DISP_E_EXCEPTION.
  if (excepInfo) *excepInfo = {hr, kProgId, property->name + ": " + com::ResultText(hr)};
  return com::DISP_E_EXCEPTION;
}

// ------------------------------------------------------------ accessors

template <typename Body>
HRESULT ActiveFormControl::Guard(Body&& body) {
  // The existence test has to come first, because the thread test already dereferences the form.
  if (!form_) return com::E_UNEXPECTED;
  if (QThread::currentThread() != form_->thread()) return com::RPC_E_WRONG_THREAD;
  try {
    body(*form_);
    return com::S_OK;
  } catch (const std::invalid_argument&) {
    return com::E_INVALIDARG;
  } catch (const std::bad_alloc&) {
    return com::E_OUTOFMEMORY;
  } catch (...) {
    return com::E_FAIL;
  }
}

// The value is stored only after the read has succeeded, so the caller's variable is left alone on
// failure.
template <typename T, typename Read>
HRESULT ActiveFormControl::Get(T* value, Read&& read) {
  if (!value) return com::E_POINTER;
  return Guard([&](TActiveFormX& f) { *value = static_cast<T>(read(f)); });
}

HRESULT ActiveFormControl::get_Visible(VARIANT_BOOL* v) { return Get(v, [](auto& f) { return Bool(f.FormVisible()); }); }
HRESULT ActiveFormControl::put_Visible(VARIANT_BOOL v) { return Guard([&](auto& f) { f.SetFormVisible(v != 0); }); }
HRESULT ActiveFormControl::get_AutoScroll(VARIANT_BOOL* v) { return Get(v, [](auto& f) { return Bool(f.AutoScroll); }); }
HRESULT ActiveFormControl::put_AutoScroll(VARIANT_BOOL v) { return Guard([&](auto& f) { f.AutoScroll = v != 0; }); }
HRESULT ActiveFormControl::get_AutoSize(VARIANT_BOOL* v) { return Get(v, [](auto& f) { return Bool(f.AutoSize()); }); }
HRESULT ActiveFormControl::put_AutoSize(VARIANT_BOOL v) { return Guard([&](auto& f) { f.SetAutoSize(v != 0); }); }
HRESULT ActiveFormControl::get_AxBorderStyle(TxActiveFormBorderStyle* v) {
  return Get(v, [](auto& f) { return f.AxBorderStyle; });
}
HRESULT ActiveFormControl::put_AxBorderStyle(TxActiveFormBorderStyle v) {
  // CheckRange throws before the assignment, so a refused value leaves the old style in place.
  // PrintScale and HelpType work the same way.
  return Guard([&](auto& f) { f.AxBorderStyle = CheckRange(v, afbRaised); });
}
HRESULT ActiveFormControl::get_Caption(std::string* v) { return Get(v, [](auto& f) { return f.Caption(); }); }
HRESULT ActiveFormControl::put_Caption(const std::string& v) { return Guard([&](auto& f) { f.SetCaption(v); }); }
HRESULT ActiveFormControl::get_Color(OLE_COLOR* v) { return Get(v, [](auto& f) { return f.Color(); }); }
HRESULT ActiveFormControl::put_Color(OLE_COLOR v) { return Guard([&](auto& f) { f.SetColor(v); }); }
HRESULT ActiveFormControl::get_Font(FontValue* v) { return Get(v, [](auto& f) { return f.Font(); }); }
HRESULT ActiveFormControl::put_Font(const FontValue& v) { return Guard([&](auto& f) { f.SetFont(v); }); }
// A font travels by value, so a reference write is a write.
HRESULT ActiveFormControl::putref_Font(const FontValue& v) { return put_Font(v); }
HRESULT ActiveFormControl::get_KeyPreview(VARIANT_BOOL* v) { return Get(v, [](auto& f) { return Bool(f.KeyPreview); }); }
HRESULT ActiveFormControl::put_KeyPreview(VARIANT_BOOL v) { return Guard([&](auto& f) { f.KeyPreview = v != 0; }); }
HRESULT ActiveFormControl::get_PixelsPerInch(int32_t* v) { return Get(v, [](auto& f) { return f.PixelsPerInch(); }); }
HRESULT ActiveFormControl::put_PixelsPerInch(int32_t v) { return Guard([&](auto& f) { f.SetPixelsPerInch(v); }); }
HRESULT ActiveFormControl::get_PrintScale(TxPrintScale* v) { return Get(v, [](auto& f) { return f.PrintScale; }); }
HRESULT ActiveFormControl::put_PrintScale(TxPrintScale v) {
  return Guard([&](auto& f) { f.PrintScale = CheckRange(v, poPrintToFit); });
}
HRESULT ActiveFormControl::get_Scaled(VARIANT_BOOL* v) { return Get(v, [](auto& f) { return Bool(f.Scaled); }); }
HRESULT ActiveFormControl::put_Scaled(VARIANT_BOOL v) { return Guard([&](auto& f) { f.Scaled = v != 0; }); }
HRESULT ActiveFormControl::get_Active(VARIANT_BOOL* v) { return Get(v, [](auto& f) { return Bool(f.Active()); }); }
HRESULT ActiveFormControl::get_DropTarget(VARIANT_BOOL* v) { return Get(v, [](auto& f) { return Bool(f.DropTarget()); }); }
HRESULT ActiveFormControl::put_DropTarget(VARIANT_BOOL v) { return Guard([&](auto& f) { f.SetDropTarget(v != 0); }); }
HRESULT ActiveFormControl::get_HelpFile(std::string* v) { return Get(v, [](auto& f) { return f.HelpFile; }); }
HRESULT ActiveFormControl::put_HelpFile(const std::string& v) { return Guard([&](auto& f) { f.HelpFile = v; }); }
HRESULT ActiveFormControl::get_DoubleBuffered(VARIANT_BOOL* v) {
  return Get(v, [](auto& f) { return Bool(f.DoubleBuffered); });
}
HRESULT ActiveFormControl::put_DoubleBuffered(VARIANT_BOOL v) {
  return Guard([&](auto& f) { f.DoubleBuffered = v != 0; });
}
HRESULT ActiveFormControl::get_AlignDisabled(VARIANT_BOOL* v) {
  return Get(v, [](auto& f) { return Bool(f.AlignDisabled()); });
}
HRESULT ActiveFormControl::get_VisibleDockClientCount(int32_t* v) {
  return Get(v, [](auto& f) { return f.VisibleDockClientCount(); });
}
// Qt's isEnabled also reflects the ancestors, so this can read false after a write of true while
// the parent window is disabled.
HRESULT ActiveFormControl::get_Enabled(VARIANT_BOOL* v) { return Get(v, [](auto& f) { return Bool(f.isEnabled()); }); }
HRESULT ActiveFormControl::put_Enabled(VARIANT_BOOL v) { return Guard([&](auto& f) { f.setEnabled(v != 0); }); }
HRESULT ActiveFormControl::get_Cursor(int16_t* v) { return Get(v, [](auto& f) { return f.CursorNumber(); }); }
HRESULT ActiveFormControl::put_Cursor(int16_t v) { return Guard([&](auto& f) { f.SetCursorNumber(v); }); }
HRESULT ActiveFormControl::get_HelpType(TxHelpType* v) { return Get(v, [](auto& f) { return f.HelpType; }); }
HRESULT ActiveFormControl::put_HelpType(TxHelpType v) {
  return Guard([&](auto& f) { f.HelpType = CheckRange(v, htContext); });
}
HRESULT ActiveFormControl::get_HelpKeyword(std::string* v) { return Get(v, [](auto& f) { return f.HelpKeyword; }); }
HRESULT ActiveFormControl::put_HelpKeyword(const std::string& v) {
  return Guard([&](auto& f) { f.HelpKeyword = v; });
}

// ------------------------------------------------------------ events

HRESULT ActiveFormControl::FindConnectionPoint(const IID& iid, com::IConnectionPoint** point) {
  if (!point) return com::E_POINTER;
  *point = nullptr;
  if (iid != DIID_IActiveFormXEvents) return com::CONNECT_E_NOCONNECTION;
  *point = &events_;
  // The reference lands on the control, as the connection point has no count of its own.
  events_.AddRef();
  return com::S_OK;
}

HRESULT ActiveFormControl::EventConnection::QueryInterface(const IID& iid, void** object) {
  if (!object) return com::E_POINTER;
  *object = nullptr;
  // Only the connection's own interfaces are answered; the control's cannot be reached from here.
  if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return com::E_NOINTERFACE;
  *object = static_cast<com::IConnectionPoint*>(this);
  AddRef();
  return com::S_OK;
}

HRESULT ActiveFormControl::EventConnection::GetConnectionInterface(IID* iid) {
  if (!iid) return com::E_POINTER;
  *iid = DIID_IActiveFormXEvents;
  return com::S_OK;
}

// One sink at a time, as a form has one container.
HRESULT ActiveFormControl::EventConnection::Advise(com::IUnknown* sink, uint32_t* cookie) {
  if (!sink || !cookie) return com::E_POINTER;
  *cookie = 0;
  if (!control_.form_) return com::E_UNEXPECTED;
  // Zero stands for "not connected". cookie_ is set only after the form has accepted the sink, so
  // a refused sink leaves the place free.
  if (cookie_ != 0) return com::CONNECT_E_ADVISELIMIT;
  HRESULT hr = control_.form_->EventSinkChanged(sink);
  if (FAILED(hr)) return hr;
  // A cookie of an earlier connection never matches a later one.
  static uint32_t lastCookie = 0;
  // Skips zero on wraparound: 0xFFFFFFFF is followed by 1.
  if (++lastCookie == 0) ++lastCookie;
  cookie_ = *cookie = lastCookie;
  return com::S_OK;
}

HRESULT ActiveFormControl::EventConnection::Unadvise(uint32_t cookie) {
  // Zero is tested separately, since it would equal cookie_ whenever nothing is connected.
  if (cookie == 0 || cookie != cookie_) return com::CONNECT_E_NOCONNECTION;
  cookie_ = 0;
  // The connection counts as closed even when the form is already gone.
  if (control_.form_) control_.form_->EventSinkChanged(nullptr);
  return com::S_OK;
}

// ------------------------------------------------------------ window

HRESULT ActiveFormControl::GetWidget(QWidget** widget) {
  // The widget stays owned by the control; the caller must not delete it. With no form the result
  // is null and E_UNEXPECTED.
  if (!widget) return com::E_POINTER;
  *widget = form_.data();
  return form_ ? com::S_OK : com::E_UNEXPECTED;
}

HRESULT ActiveFormControl::SetObjectRects(const com::RECT* position) {
  if (!position) return com::E_POINTER;
  // Empty rectangles pass; only inverted ones are refused. Right and bottom are exclusive, so 10,
  // 20, 110, 70 becomes a QRect at (10, 20) sized 100 by 50.
  if (position->right < position->left || position->bottom < position->top) return com::E_INVALIDARG;
  return Guard([&](TActiveFormX& f) {
    f.SetSiteRect(QRect(position->left, position->top, position->right - position->left,
                        position->bottom - position->top));
  });
}

}  // namespace orvanta
