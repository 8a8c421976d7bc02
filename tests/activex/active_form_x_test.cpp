// The control as a host sees it: made by class identifier through the
// registry file and the library, its properties read and written through
// the dual interface, its size, and its release.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QUdpSocket>
#include <dlfcn.h>

#include "activex/container/com_runtime.h"
#include "activex_test_support.h"
#include "control/zelmap.h"
#include "base/files.h"
#include "windows/messages_center.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Returns the form that the control hands out through IWidgetObject. The pointer is borrowed: the
// interface reference ends here, and the tests use the form only while they hold the control.
QWidget* WindowOf(IActiveFormX* control) {
  Ref<IWidgetObject> object;
  EXPECT_EQ(control->QueryInterface(IID_IWidgetObject, object.out()), S_OK);
  QWidget* window = nullptr;
  EXPECT_EQ(object->GetWidget(&window), S_OK);
  return window;
}

// Looks up a single name. The name is added to the failure text because the table test calls this
// for one row after another.
DISPID IdOf(IDispatch* control, const std::string& name) {
  DISPID id = DISPID_UNKNOWN;
  EXPECT_EQ(control->GetIDsOfNames(&name, 1, &id), S_OK) << name;
  return id;
}

// Moves the form into a host window that shows; true when the form shows
// there and its Visible property reads -1.
bool ShownInSite(IActiveFormX* control, QWidget& host) {
  QWidget* form = WindowOf(control);
  // Qt hides a widget when its parent changes. Nothing here calls show() on the form, so the
  // result also proves that it appears together with its host.
  form->setParent(&host);
  host.show();
  // Waits first, because a window is exposed some time after show() returns; the form and its
  // property are read only once that has happened.
  return QTest::qWaitForWindowExposed(&host) && form->isVisible() &&
         GetProperty(control, dispid::Visible) == Variant::Bool(true);
}

// Returns the text of the first .REC file in the folder, or an empty text when there is none, in
// which a search for a session mark finds nothing. The folder has to end with a separator, since
// the name is appended directly.
std::string SessionLogText(const std::string& folder) {
  for (const QString& name : QDir(QString::fromStdString(folder)).entryList({"*.REC"})) {
    std::string text;
    readWholeFile(folder + name.toStdString(), text);
    return text;
  }
  return {};
}

}  // namespace

TEST(ActiveFormX, MadeByClassIdentifierThroughTheLibrary) {
  RegisteredLibrary library;
  Ref<IActiveFormX> control = CreateControl();
  ASSERT_TRUE(control);
  QWidget* form = WindowOf(control.get());
  ASSERT_NE(form, nullptr);
  auto* map = form->findChild<Tzelmap*>("zelmap1");
  // Asserts and does not merely expect, because the next lines use the pointer.
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->pos(), QPoint(0, 0));
  EXPECT_FALSE(map->designing());

  QWidget host;
  ASSERT_TRUE(ShownInSite(control.get(), host));
  VARIANT_BOOL visible = 0;
  EXPECT_EQ(control->get_Visible(&visible), S_OK);
  // VARIANT_TRUE is -1, all bits set, and not the 1 of a C++ bool.
  EXPECT_EQ(visible, -1);

  // Any non-zero VARIANT_BOOL is true; 0 hides the form.
  ASSERT_EQ(PutProperty(control.get(), dispid::Visible, Variant::Bool(false)), S_OK);
  EXPECT_FALSE(form->isVisible());
  Variant five;
  // Filled in by hand so that exactly 5 reaches the control. Reading back VARIANT_TRUE below shows
  // that the property keeps a truth value and not the number written.
  five.vt = VT_BOOL;
  five.boolVal = 5;
  ASSERT_EQ(PutProperty(control.get(), dispid::Visible, five), S_OK);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(GetProperty(control.get(), dispid::Visible).boolVal, VARIANT_TRUE);
}

// A channel that cannot open shows the messages center while the control
// starts, which gives the form a window of its own before any site holds
// it; moved into the site, it still shows as its Visible property says.
TEST(ActiveFormX, PlacedVisibleAfterItsMessagesCenterShowedAtStartUp) {
  RegisteredLibrary library;
  // Port 0 lets the system pick a free port. The socket stays bound until the test ends, so the
  // port is taken when the control tries to open its channel.
  QUdpSocket taken;
  ASSERT_TRUE(taken.bind(QHostAddress::LocalHost, 0));
  // Has to be written before CreateControl, because the channel is opened while the control
  // starts.
  ASSERT_TRUE(writeTextLines(library.data().file("map.udp"),
                             {"127.0.0.1#" + std::to_string(taken.localPort()) + "@5555"}));
  Ref<IActiveFormX> control = CreateControl();
  ASSERT_TRUE(control);
  QWidget* form = WindowOf(control.get());
  auto* messages = form->findChild<TfrmMsgsBox*>();
  ASSERT_NE(messages, nullptr);
  EXPECT_TRUE(messages->isVisible());

  QWidget host;
  ASSERT_TRUE(ShownInSite(control.get(), host));
  // The host's own hide is the property's too.
  form->hide();
  EXPECT_EQ(GetProperty(control.get(), dispid::Visible), Variant::Bool(false));
}

// Takes each row through the same steps: find the id by name, compare the designed value, write,
// read back. Writes are not undone, so a row reads its designed value on a form that earlier rows
// have changed; a write that disturbs a later property fails there.
TEST(ActiveFormX, EveryPropertyReadsAndWritesAsTheTableSays) {
  RegisteredLibrary library;
  Ref<IActiveFormX> control = CreateControl();
  ASSERT_TRUE(control);
  const FontValue designed{"MS Sans Serif", -11, 1, clWindowText, false, false, false, false};
  const FontValue font{"DejaVu Sans", -13, 0, 0x0000FF, true, false, true, false};
  struct Row {
    const char* name;  // as a host might spell it: names are matched without regard to case
    Variant designed;  // the form as designed
    Variant written;   // empty: read only
  } rows[] = {
      {"Visible", Variant::Bool(true), Variant::Bool(false)},
      {"autoscroll", Variant::Bool(false), Variant::Bool(true)},
      {"AutoSize", Variant::Bool(true), Variant::Bool(false)},
      {"AxBorderStyle", Variant::I4(afbNone), Variant::I4(afbSunken)},
      {"CAPTION", Variant::String("ActiveFormX"), Variant::String("Städte – map")},
      {"Color", Variant::UI4(clBtnFace), Variant::UI4(0x00336699)},
      {"Font", Variant::Font(designed), Variant::Font(font)},
      {"KeyPreview", Variant::Bool(false), Variant::Bool(true)},
      {"PixelsPerInch", Variant::I4(96), Variant::I4(120)},
      {"PrintScale", Variant::I4(poProportional), Variant::I4(poPrintToFit)},
      {"Scaled", Variant::Bool(true), Variant::Bool(false)},
      {"Active", Variant::Bool(false), Variant()},
      {"DropTarget", Variant::Bool(false), Variant::Bool(true)},
      {"HelpFile", Variant::String(""), Variant::String("/usr/share/doc/orvanta/help.html")},
      {"DoubleBuffered", Variant::Bool(false), Variant::Bool(true)},
      {"AlignDisabled", Variant::Bool(false), Variant()},
      {"VisibleDockClientCount", Variant::I4(0), Variant()},
      {"Enabled", Variant::Bool(true), Variant::Bool(false)},
      {"Cursor", Variant::I2(0), Variant::I2(-21)},
      {"HelpType", Variant::I4(htContext), Variant::I4(htKeyword)},
      {"HelpKeyword", Variant::String(""), Variant::String("tracking")},
  };
  // Keeps the table complete: a row added or dropped without changing this number fails the test.
  ASSERT_EQ(std::size(rows), 21u);
  for (const Row& row : rows) {
    const DISPID id = IdOf(control.get(), row.name);
    EXPECT_EQ(GetProperty(control.get(), id), row.designed) << row.name;
    // An empty variant marks a read-only property. Even writing its present value has to be
    // refused, so the refusal cannot come from the value.
    if (row.written.vt == VT_EMPTY) {
      EXPECT_EQ(PutProperty(control.get(), id, row.designed), DISP_E_MEMBERNOTFOUND) << row.name;
      continue;
    }
    ASSERT_EQ(PutProperty(control.get(), id, row.written), S_OK) << row.name;
    EXPECT_EQ(GetProperty(control.get(), id), row.written) << row.name;
  }

  // What the writes did to the form.
  QWidget* form = WindowOf(control.get());
  EXPECT_EQ(form->windowTitle(), QString("Städte – map"));
  EXPECT_FALSE(form->isEnabled());
  EXPECT_TRUE(form->acceptDrops());
  // The table wrote cursor number -21, which the form turns into Qt's pointing hand.
  EXPECT_EQ(form->cursor().shape(), Qt::PointingHandCursor);
  // The colour number holds red in its lowest byte: 0x00336699 gives red 0x99, green 0x66 and blue
  // 0x33, the reverse of how the digits read.
  EXPECT_EQ(form->palette().color(QPalette::Window), QColor(0x99, 0x66, 0x33));
  EXPECT_EQ(form->font().family(), "DejaVu Sans");
  EXPECT_TRUE(form->font().bold() && form->font().underline());
  // A negative font height counts pixels, so the -13 written becomes a pixel size of 13.
  EXPECT_EQ(form->font().pixelSize(), 13);

  // The dual interface's accessors reach the same properties.
  std::string caption;
  EXPECT_EQ(control->get_Caption(&caption), S_OK);
  EXPECT_EQ(caption, "Städte – map");
  EXPECT_EQ(control->put_PrintScale(poNone), S_OK);
  EXPECT_EQ(GetProperty(control.get(), dispid::PrintScale), Variant::I4(poNone));
  // The font is also written by reference; no other property is.
  Variant argument = Variant::Font(designed);
  DispParams params{&argument, 1};
  EXPECT_EQ(control->Invoke(dispid::Font, DISPATCH_PROPERTYPUTREF, &params, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(GetProperty(control.get(), dispid::Font), Variant::Font(designed));
  // params points at argument, so this assignment changes what the next Invoke passes.
  argument = Variant::String("x");
  EXPECT_EQ(control->Invoke(dispid::Caption, DISPATCH_PROPERTYPUTREF, &params, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
}

// Wrong writes fail at different depths. Invoke itself answers for an unknown member, a wrong type
// or a number too large for the property; a value of the right type that the accessor refuses
// comes back as DISP_E_EXCEPTION, with the accessor's code in scode.
TEST(ActiveFormX, WrongTypesAndValuesAnswerResultCodes) {
  RegisteredLibrary library;
  Ref<IActiveFormX> control = CreateControl();
  ASSERT_TRUE(control);
  // Two rows show the difference. Cursor is a 16-bit value, at most 32767, so 70000 overflows
  // before the accessor is asked. AxBorderStyle 9 converts well but names no style, so the
  // accessor's E_INVALIDARG lands in scode.
  struct Case {
    DISPID id;
    Variant value;
    HRESULT hr;
    HRESULT scode;  // the accessor's own answer, for DISP_E_EXCEPTION
  } cases[] = {
      {dispid::Visible, Variant::String("yes"), DISP_E_TYPEMISMATCH, S_OK},
      {dispid::AutoSize, Variant(), DISP_E_TYPEMISMATCH, S_OK},
      {dispid::Caption, Variant::I4(1), DISP_E_TYPEMISMATCH, S_OK},
      {dispid::Font, Variant::String("Arial"), DISP_E_TYPEMISMATCH, S_OK},
      {dispid::Color, Variant::String("red"), DISP_E_TYPEMISMATCH, S_OK},
      {dispid::Cursor, Variant::I4(70000), DISP_E_OVERFLOW, S_OK},
      {dispid::AxBorderStyle, Variant::I4(9), DISP_E_EXCEPTION, E_INVALIDARG},
      {dispid::PrintScale, Variant::I4(-1), DISP_E_EXCEPTION, E_INVALIDARG},
      {dispid::HelpType, Variant::I4(2), DISP_E_EXCEPTION, E_INVALIDARG},
      {dispid::PixelsPerInch, Variant::I4(0), DISP_E_EXCEPTION, E_INVALIDARG},
      {dispid::Color, Variant::UI4(0x12345678), DISP_E_EXCEPTION, E_INVALIDARG},
      {dispid::Color, Variant::UI4(0x800000FF), DISP_E_EXCEPTION, E_INVALIDARG},
      {dispid::Font, Variant::Font({"Arial", -11, 1, 0x7F000000}), DISP_E_EXCEPTION, E_INVALIDARG},
      {dispid::Active, Variant::Bool(true), DISP_E_MEMBERNOTFOUND, S_OK},
      {999, Variant::Bool(true), DISP_E_MEMBERNOTFOUND, S_OK},
  };
  for (const Case& c : cases) {
    // Id 999 belongs to no property, so there is no value to compare before and after.
    const Variant before = c.id == 999 ? Variant() : GetProperty(control.get(), c.id);
    // New for each case, so that an scode left by an earlier case cannot pass for this one's.
    ExcepInfo error;
    EXPECT_EQ(PutProperty(control.get(), c.id, c.value, &error), c.hr) << c.id;
    EXPECT_EQ(error.scode, c.scode) << c.id;
    if (c.id != 999) {
      // A refused write must leave the old value in place, not a partly applied one.
      EXPECT_EQ(GetProperty(control.get(), c.id), before) << c.id;
    }
  }
  // The accessors answer the same way.
  EXPECT_EQ(control->put_AxBorderStyle(static_cast<TxActiveFormBorderStyle>(7)), E_INVALIDARG);
  // Called directly, the accessor returns its E_INVALIDARG as it is; only Invoke wraps it in
  // DISP_E_EXCEPTION.
  EXPECT_EQ(control->put_PixelsPerInch(-5), E_INVALIDARG);
  EXPECT_EQ(control->get_Visible(nullptr), E_POINTER);

  // Arguments that do not fit the call.
  Variant value;
  Variant two[2] = {Variant::Bool(true), Variant::Bool(true)};
  // A property write takes one argument and a read none, so the empty list is wrong for the first
  // call and the pair for the second.
  DispParams none{nullptr, 0}, pair{two, 2};
  EXPECT_EQ(control->Invoke(dispid::Visible, DISPATCH_PROPERTYPUT, &none, nullptr, nullptr, nullptr),
            DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(control->Invoke(dispid::Visible, DISPATCH_PROPERTYGET, &pair, &value, nullptr, nullptr),
            DISP_E_BADPARAMCOUNT);
  // The argument count is right here; what is missing is a place for the result.
  EXPECT_EQ(control->Invoke(dispid::Visible, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(control->Invoke(dispid::Visible, DISPATCH_METHOD, nullptr, &value, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  const std::string names[] = {"Visible", "Speed"};
  DISPID ids[2];
  // One unknown name fails the whole call, yet both ids are filled in: the known name gets its id
  // and the other DISPID_UNKNOWN.
  EXPECT_EQ(control->GetIDsOfNames(names, 2, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], dispid::Visible);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
}

TEST(ActiveFormX, FollowsTheConfiguredSizeWhateverTheSiteProposes) {
  RegisteredLibrary library;
  // The size is taken up when the control is made, so the file has to exist first.
  ASSERT_TRUE(writeTextLines(library.data().file("orvanta.cfg"), {"[ORVANTA]", "WIDTH=640", "HEIGHT=480"}));
  Ref<IActiveFormX> control = CreateControl();
  ASSERT_TRUE(control);
  Ref<IWidgetObject> site = control.As<IWidgetObject>(IID_IWidgetObject);
  QWidget* form = WindowOf(control.get());
  EXPECT_EQ(form->size(), QSize(640, 480));
  // Only the position of a proposal counts. {10, 20, 310, 220} offers 300 by 200, and the form
  // goes to (10, 20) with 640 by 480. The empty rectangle at the end is accepted in the same way.
  for (RECT proposed : {RECT{0, 0, 800, 600}, RECT{10, 20, 310, 220}, RECT{0, 0, 1200, 900}, RECT{5, 5, 5, 5}}) {
    ASSERT_EQ(site->SetObjectRects(&proposed), S_OK);
    EXPECT_EQ(form->geometry(), QRect(proposed.left, proposed.top, 640, 480));
  }
  // A resize that bypasses the site is held to the configured size too.
  form->resize(100, 100);
  EXPECT_EQ(form->size(), QSize(640, 480));
  // Right and bottom lie before left and top. Unlike the empty rectangle above, this is an error
  // and not just a size to ignore.
  RECT backwards{10, 10, 0, 0};
  EXPECT_EQ(site->SetObjectRects(&backwards), E_INVALIDARG);
  EXPECT_EQ(site->SetObjectRects(nullptr), E_POINTER);

  // Without AutoSize the site's size holds; the map keeps its own.
  ASSERT_EQ(PutProperty(control.get(), dispid::AutoSize, Variant::Bool(false)), S_OK);
  RECT wide{0, 0, 900, 700};
  ASSERT_EQ(site->SetObjectRects(&wide), S_OK);
  EXPECT_EQ(form->size(), QSize(900, 700));
  EXPECT_EQ(form->findChild<Tzelmap*>("zelmap1")->size(), QSize(640, 480));
}

// With the view option to fill its window, the map takes the size the
// site proposes, and keeps its centre and scale.
TEST(ActiveFormX, AMapThatFillsItsWindowTakesTheSitesSize) {
  RegisteredLibrary library;
  ASSERT_TRUE(writeTextLines(library.data().file("orvanta.cfg"), {"[ORVANTA]", "WIDTH=640", "HEIGHT=480"}));
  // The configured 640 by 480 stays in the other file, so the sizes checked below can only come
  // from the site.
  ASSERT_TRUE(writeTextLines(library.data().file("orvanta.view"), {"[VIEW]", "FILLWINDOW=1"}));
  Ref<IActiveFormX> control = CreateControl();
  ASSERT_TRUE(control);
  QWidget host;
  ASSERT_TRUE(ShownInSite(control.get(), host));
  Ref<IWidgetObject> site = control.As<IWidgetObject>(IID_IWidgetObject);
  QWidget* form = WindowOf(control.get());
  auto* map = form->findChild<Tzelmap*>("zelmap1");
  // Grows the map first and then shrinks it. The first rectangle starts at (3, 3), so its size is
  // 1200 by 900 and not 1203 by 903.
  for (RECT proposed : {RECT{3, 3, 1203, 903}, RECT{0, 0, 700, 500}}) {
    ASSERT_EQ(site->SetObjectRects(&proposed), S_OK);
    const QSize size(proposed.right - proposed.left, proposed.bottom - proposed.top);
    EXPECT_EQ(form->size(), size);
    EXPECT_EQ(map->size(), size);
    // QRect::bottom() is the last row inside, one less than top plus height: in a map 900 high, a
    // panel flush with the lower edge ends at 899.
    EXPECT_EQ(map->findChild<QWidget*>("toolPanel")->geometry().bottom(), size.height() - 1);
  }
}

TEST(ActiveFormX, ReleaseShutsTheMapDownAndLetsTheLibraryGo) {
  RegisteredLibrary library;
  // RTLD_NOLOAD gives a handle only if the library is already loaded, so this also checks that the
  // fixture loaded it. The handle counts as a reference of its own and keeps canUnloadNow callable
  // until the dlclose at the end.
  void* handle = ::dlopen(RegisteredLibrary::LibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  auto canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(handle, "DllCanUnloadNow"));
  ASSERT_NE(canUnloadNow, nullptr);
  // S_OK means that nothing from the library is in use and it may be unloaded; S_FALSE means that
  // something still holds it.
  EXPECT_EQ(canUnloadNow(), S_OK);

  Ref<IActiveFormX> control = CreateControl();
  ASSERT_TRUE(control);
  EXPECT_EQ(canUnloadNow(), S_FALSE);
  const std::string log = SessionLogText(library.data().path());
  EXPECT_NE(log.find("ORVANTA BEGIN SESSION"), std::string::npos) << log;
  // The begin mark without an end mark shows a running session, so the end mark found later must
  // come from the release.
  EXPECT_EQ(log.find("ORVANTA END SESSION"), std::string::npos);
  {
    // Another reference keeps it alive.
    Ref<IConnectionPointContainer> more = control.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    // Leaves the connection point container as the last reference. Every interface of the control
    // has to count towards the same lifetime, or the control would end here.
    control.Reset();
    EXPECT_EQ(canUnloadNow(), S_FALSE);
  }
  // Read without running the event loop: the session has to be closed by the time the last release
  // returns.
  EXPECT_NE(SessionLogText(library.data().path()).find("ORVANTA END SESSION"), std::string::npos);
  EXPECT_EQ(canUnloadNow(), S_OK);

  // A host's lock, and a reference to the class factory, keep it loaded too.
  Ref<IClassFactory> factory;
  ASSERT_EQ(com::CoGetClassObject(CLSID_ActiveFormX, IID_IClassFactory, factory.out()), S_OK);
  EXPECT_EQ(canUnloadNow(), S_FALSE);
  EXPECT_EQ(factory->LockServer(true), S_OK);
  // With the factory gone, only the lock from LockServer(true) is left to keep the library in use.
  factory.Reset();
  EXPECT_EQ(canUnloadNow(), S_FALSE);
  Ref<IClassFactory> again;
  // Unlocking goes through a factory too, so a new one is fetched; the lock count has to belong to
  // the library and not to the factory that set it.
  ASSERT_EQ(com::CoGetClassObject(CLSID_ActiveFormX, IID_IClassFactory, again.out()), S_OK);
  EXPECT_EQ(again->LockServer(false), S_OK);
  EXPECT_EQ(again->LockServer(false), S_OK);  // one too many leaves no debt
  // This reference would itself keep the library in use, so it goes before the last check.
  again.Reset();
  EXPECT_EQ(canUnloadNow(), S_OK);
  ::dlclose(handle);
}
