// Helpers for tests of widgets and dialogs.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/modal.h"
#include "support/temp_dir.h"

namespace orvanta::test {

// A fresh data folder for one test: ORVANTA_DATA_DIR points at it while the
// object lives. Its channel tables are empty, so a control made in it binds
// no fixed port (4444, 6666) that a test running beside it might hold; a
// test that wants channels writes its own tables.
class ScopedDataDir {
 public:
  ScopedDataDir() {
    ::setenv("ORVANTA_DATA_DIR", dir_.path().c_str(), 1);
    for (const char* table : {"map.tcp", "map.udp"}) {
      std::FILE* f = std::fopen(dir_.file(table).c_str(), "wb");
      if (f) std::fclose(f);
    }
  }
  ~ScopedDataDir() { ::unsetenv("ORVANTA_DATA_DIR"); }
  const std::string& path() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }

 private:
  TempDir dir_;
};

// Installs a dialog responder for the life of the object; every modal dialog
// is handed to `respond`, which plays the operator.
class ScriptedDialogs {
 public:
  explicit ScriptedDialogs(modal::DialogResponder respond) { modal::setDialogResponder(std::move(respond)); }
  ~ScriptedDialogs() {
    modal::setDialogResponder(nullptr);
    modal::setFileResponder(nullptr);
  }
};

// Clicks the child button of that object name and returns the dialog's result.
int pressButton(QDialog& dialog, const char* objectName);

}  // namespace orvanta::test
