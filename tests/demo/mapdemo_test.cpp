// mapdemo as a user starts it: it makes the control through the registry
// file and the library beside it, and shuts it down on SIGTERM.
#include <QDir>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

#include "component/active_orvanta_tlb.h"
#include "component/elf_section.h"
#include "component/registry_entries.h"
#include "base/files.h"
#include "support/temp_dir.h"

using namespace orvanta;

namespace {

// Runs the program as a child process with a data folder of its own, collects what it writes and
// makes sure it is gone when the test ends, even after a failed ASSERT.
class Demo {
 public:
  explicit Demo(const std::string& registryFile) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVANTA_DATA_DIR", QString::fromStdString(data_.path()));
    env.insert("ORVANTA_REGISTRY_FILE", QString::fromStdString(registryFile));
    env.insert("ORVANTA_LOOPBACK_PORTS", "0,0");
    // Qt's offscreen platform lets the program open its windows on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Must come before start(): a QProcess hands its environment over when it launches the child.
    process_.setProcessEnvironment(env);
    process_.start(ORVANTA_MAPDEMO, {});
    // EXPECT and not ASSERT, since ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(process_.waitForStarted());
  }
  ~Demo() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }
  // Waits until the program has written `text` on its output or its errors.
  bool Says(const char* text) {
    // Keeps the event loop running while it polls, and gives false after 60 seconds without a
    // match.
    return QTest::qWaitFor(
        [&] {
          // Output is added to what came before, so a text that arrives in two pieces is still
          // found, and so is one written before this call.
          said_ += process_.readAllStandardOutput() + process_.readAllStandardError();
          return said_.contains(text);
        },
        60000);
  }
  // The text of the first .REC file by name, or an empty string while there is none. It reads the
  // folder afresh on each call, so a test can poll it.
  std::string SessionLog() const {
    for (const QString& name : QDir(QString::fromStdString(data_.path())).entryList({"*.REC"})) {
      std::string text;
      readWholeFile(data_.file(name.toStdString()), text);
      return text;
    }
    return {};
  }
  // SIGTERM, as an operator's Ctrl+C or a service stop; the exit code.
  int Terminate() {
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    EXPECT_TRUE(process_.waitForFinished(60000));
    // A process ended by the signal itself counts as a crash exit and gives -1, so a result of 0
    // proves the program handled SIGTERM and left normally.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }
  const QByteArray& said() const { return said_; }

 private:
  // Declared before process_ and therefore destroyed after it, so the folder outlives the process
  // that writes there.
  test::TempDir data_;
  QProcess process_;
  QByteArray said_;
};

std::string Beside(const std::string& program, const std::string& name) { return extractFileDir(program) + name; }

}  // namespace

TEST(Mapdemo, RegistersTheLibraryBesideItAndRunsTheControlThroughIt) {
  test::TempDir config;
  const std::string registry = config.file("Orvanta/registry.ini");
  Demo demo(registry);
  ASSERT_TRUE(demo.Says("mapdemo: registered")) << demo.said().toStdString();
  const std::string library = Beside(ORVANTA_MAPDEMO, activeOrvanta_TLB::kLibraryFileName);
  EXPECT_EQ(com::RegisteredServer(registry, activeOrvanta_TLB::CLSID_ActiveFormX), library);
  // Waits for the session log to have content before SIGTERM is sent; the closing line checked
  // below belongs to a session that has begun.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !demo.SessionLog().empty(); }, 60000));
  EXPECT_EQ(demo.Terminate(), 0);
  EXPECT_NE(demo.SessionLog().find("ORVANTA END SESSION"), std::string::npos);

  // The program itself holds nothing of the control: it loads the library.
  std::string names, error;
  // In an ELF file .dynstr holds the names of the needed libraries and the dynamic symbols, so a
  // link-time dependency on the control would show up here.
  ASSERT_TRUE(com::ReadElfSection(ORVANTA_MAPDEMO, ".dynstr", names, error)) << error;
  EXPECT_EQ(names.find("activeOrvanta"), std::string::npos);
}

TEST(Mapdemo, SaysWhyAndExitsWhenTheLibraryCannotBeLoaded) {
  test::TempDir config;
  ASSERT_TRUE(writeFileAtomic(config.file("notes.ocx"), "not a library\n"));
  const std::string registry = config.file("registry.ini");
  // Registers a file that exists but is no library under the control's own class id, so the
  // program finds an entry and fails only on loading it.
  const std::string content = "[CLSID\\" + com::GuidText(activeOrvanta_TLB::CLSID_ActiveFormX) +
                              "\\InprocServer32]\r\n@=" + config.file("notes.ocx") + "\r\n";
  ASSERT_TRUE(writeFileAtomic(registry, content));
  Demo demo(registry);
  ASSERT_TRUE(demo.Says("could not be loaded")) << demo.said().toStdString();
  EXPECT_TRUE(demo.said().contains("not a loadable control library"));
  EXPECT_NE(demo.Terminate(), 0);
  std::string after;
  readWholeFile(registry, after);
  // Byte for byte the same: the program must not replace an existing registration with the library
  // beside it.
  EXPECT_EQ(after, content);
}
