// The library's entry points, its registration and its type library, and
// what a host gets for bad input: result codes, no crash, and nothing
// written to the registry file but the control's own entries.
#include <QDir>
#include <QtGlobal>
#include <dlfcn.h>

#include "activex/container/com_runtime.h"
#include "component/orvanta_type_library.h"
#include "component/registry_entries.h"
#include "activex_test_support.h"
#include "base/files.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Looks up an export in the copy of the library the process already has. RTLD_NOLOAD loads
// nothing, so the library must be resident before the call, and dlclose gives back just the
// reference taken here. The returned pointer is good while something else keeps the library
// loaded.
template <typename Fn>
Fn EntryPoint(const char* name) {
  void* handle = ::dlopen(RegisteredLibrary::LibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(handle, nullptr);
  auto fn = reinterpret_cast<Fn>(::dlsym(handle, name));
  ::dlclose(handle);
  return fn;
}

// A failed read is not reported. BadRegistrationsFailCleanly counts on a missing file reading as
// an empty string.
std::string Read(const std::string& path) {
  std::string text;
  readWholeFile(path, text);
  return text;
}

// A folder that is not there lists nothing and so counts as having no log.
bool HasSessionLog(const std::string& folder) {
  return !QDir(QString::fromStdString(folder)).entryList({"*.REC"}).isEmpty();
}

// The file of a library Qt brought: a real shared object that is no control.
std::string SomeOtherLibrary() {
  // dladdr names the shared object that holds the given address, here that of a Qt function.
  Dl_info info{};
  ::dladdr(reinterpret_cast<void*>(&qVersion), &info);
  return info.dli_fname;
}

}  // namespace

TEST(ClassFactory, EntryPointsAnswerResultCodes) {
  RegisteredLibrary library;
  auto getClassObject = EntryPoint<DllGetClassObjectFn>("DllGetClassObject");
  auto canUnloadNow = EntryPoint<DllCanUnloadNowFn>("DllCanUnloadNow");
  ASSERT_TRUE(getClassObject && canUnloadNow);
  // Starts out non-null, so that the null check below shows that the failing call cleared it.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(getClassObject(&CLSID_ActiveFormX, &IID_IClassFactory, nullptr), E_POINTER);
  EXPECT_EQ(getClassObject(nullptr, &IID_IClassFactory, &object), E_INVALIDARG);
  EXPECT_EQ(object, nullptr);
  // An interface identifier serves as a class identifier the library does not know.
  EXPECT_EQ(getClassObject(&IID_IActiveFormX, &IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(getClassObject(&CLSID_ActiveFormX, &IID_IActiveFormX, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);

  Ref<IClassFactory> factory;
  ASSERT_EQ(getClassObject(&CLSID_ActiveFormX, &IID_IClassFactory, factory.out()), S_OK);
  Ref<IUnknown> made;
  // A wrong interface identifier starts no control: no session log, and the
  // library may go as soon as the factory does.
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, made.out()), E_NOINTERFACE);
  EXPECT_EQ(factory->CreateInstance(nullptr, DIID_IActiveFormXEvents, made.out()), E_NOINTERFACE);
  EXPECT_FALSE(made);
  // A non-null outer object asks for aggregation. The factory itself will do as one, since the
  // call is refused.
  EXPECT_EQ(factory->CreateInstance(factory.get(), IID_IUnknown, made.out()), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
  EXPECT_FALSE(HasSessionLog(library.data().path()));
  factory.Reset();
  EXPECT_EQ(canUnloadNow(), S_OK);

  // Every interface the control has, and no other.
  Ref<IActiveFormX> control = CreateControl();
  ASSERT_TRUE(control);
  for (const IID& iid : {IID_IUnknown, IID_IDispatch, IID_IActiveFormX, IID_IConnectionPointContainer,
                         IID_IWidgetObject}) {
    // Declared inside the loop so that the reference a successful query adds is released before
    // the next one.
    Ref<IUnknown> other;
    EXPECT_EQ(control->QueryInterface(iid, other.out()), S_OK) << GuidText(iid);
  }
  Ref<IUnknown> none;
  EXPECT_EQ(control->QueryInterface(IID_IClassFactory, none.out()), E_NOINTERFACE);
  EXPECT_EQ(control->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST(ClassFactory, RegistrationWritesAndRemovesExactlyItsEntries) {
  RegisteredLibrary library;  // registered once already
  const std::string path = RegisteredLibrary::LibraryPath();
  // Built from the test's own description of the class, so the comparison below shows a change in
  // what the library registers.
  std::vector<RegistryEntry> expected = RegistrationEntries(
      {CLSID_ActiveFormX, "ActiveFormX Control", kProgId, LIBID_activeOrvanta, "activeOrvanta Library", 1, 0, 1,
       0x12000, {{IID_IActiveFormX, "IActiveFormX"}, {DIID_IActiveFormXEvents, "IActiveFormXEvents"}}},
      path);
  // The name is new, so the file ends up holding the expected entries alone and serves as the
  // reference text from here on.
  const std::string empty = library.registryFile() + ".empty";
  ASSERT_EQ(WriteRegistryEntries(empty, expected), S_OK);
  EXPECT_EQ(Read(library.registryFile()), Read(empty));
  EXPECT_EQ(com::RegisteredServerPath(CLSID_ActiveFormX), path);

  // A foreign key and a note line, both of which have to survive registering and unregistering
  // byte for byte.
  const std::string others = "[CLSID\\{00000000-1111-2222-3333-444444444444}]\r\n@=Other control\r\n; a note\r\n";
  ASSERT_TRUE(writeFileAtomic(library.registryFile(), others));
  ASSERT_EQ(com::RegisterServer(path), S_OK);
  // Registering puts one blank line between the old text and the new entries. Unregistering has to
  // take that line away too, or the next comparison with others would fail.
  EXPECT_EQ(Read(library.registryFile()), others + "\r\n" + Read(empty));
  ASSERT_EQ(com::UnregisterServer(path), S_OK);
  EXPECT_EQ(Read(library.registryFile()), others);
  EXPECT_EQ(com::RegisteredServerPath(CLSID_ActiveFormX), "");
}

TEST(ClassFactory, BadRegistrationsFailCleanly) {
  RegisteredLibrary library;
  test::TempDir dir;
  ASSERT_TRUE(writeFileAtomic(dir.file("notes.ocx"), "not a library at all\n"));
  const std::string key = "[CLSID\\" + GuidText(CLSID_ActiveFormX) + "\\InprocServer32]\r\n@=";
  // The literal is split after \x7f because E is a hex digit and would be read as part of the
  // escape. The text has zero bytes inside, so the table passes its length, less 1 for the
  // terminator.
  const char junk[] = "\x7f" "ELF\0\0junk\r\n[[[\r\n=@=\r\n";
  // registry is the whole text of the registry file, and an empty string means that the file is
  // removed. A path with no file to load, a folder included, gives CO_E_DLLNOTFOUND; a file that
  // is there but is no control library gives CO_E_ERRORINDLL.
  struct Case {
    const char* what;
    std::string registry;
    HRESULT hr;
  } cases[] = {
      {"junk", std::string(junk, sizeof junk - 1), REGDB_E_CLASSNOTREG},
      {"no file", "", REGDB_E_CLASSNOTREG},
      {"a missing library", key + dir.file("gone.ocx") + "\r\n", CO_E_DLLNOTFOUND},
      {"a folder", key + dir.path() + "\r\n", CO_E_DLLNOTFOUND},
      {"a text file", key + dir.file("notes.ocx") + "\r\n", CO_E_ERRORINDLL},
      {"a library that is no control", key + SomeOtherLibrary() + "\r\n", CO_E_ERRORINDLL},
  };
  for (const Case& c : cases) {
    if (c.registry.empty())
      removeFile(library.registryFile());
    else
      ASSERT_TRUE(writeFileAtomic(library.registryFile(), c.registry));
    Ref<IActiveFormX> control;
    EXPECT_EQ(com::CoCreateInstance(CLSID_ActiveFormX, nullptr, IID_IActiveFormX, control.out()), c.hr) << c.what;
    EXPECT_FALSE(control) << c.what;
    EXPECT_EQ(Read(library.registryFile()), c.registry) << c.what;
    // Read gives the same text for a missing and an empty file, so existence is checked apart: a
    // failed activation must not create the file.
    EXPECT_EQ(fileExists(library.registryFile()), !c.registry.empty()) << c.what;
  }
  // The last case left a file behind. It has to go first, so that the final check shows that a
  // refused registration creates none.
  ASSERT_TRUE(removeFile(library.registryFile()));
  EXPECT_EQ(com::RegisterServer(dir.file("notes.ocx")), CO_E_ERRORINDLL);
  EXPECT_EQ(com::RegisterServer(SomeOtherLibrary()), CO_E_ERRORINDLL);
  EXPECT_EQ(com::RegisterServer(dir.file("gone.ocx")), CO_E_DLLNOTFOUND);
  EXPECT_FALSE(fileExists(library.registryFile()));
}

// Works from the library's path alone, so no registration is set up. The description read from the
// library must equal the one built in code.
TEST(ClassFactory, TheLibraryCarriesItsTypeLibrary) {
  TypeLibrary lib;
  std::string error;
  ASSERT_TRUE(LoadTypeLibrary(RegisteredLibrary::LibraryPath(), lib, error)) << error;
  EXPECT_EQ(lib, OrvantaTypeLibrary());
}
