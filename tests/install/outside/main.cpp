// A program of an integrator's that places the map control in its designing
// mode (no file, no socket) and says what it got; given the installed
// Designer plugin, it loads it as Designer would.
#include <QApplication>
#include <QPluginLoader>
#include <cstdio>

#include "control/zelmap.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  orvanta::Tzelmap map(nullptr, true);
  std::printf("Tzelmap %dx%d with %zu buttons\n", map.width(), map.height(), map.toolbarButtons().size());
  if (argc > 1) {
    QPluginLoader plugin(argv[1]);
    if (!plugin.load()) {
      std::printf("plugin: %s\n", qPrintable(plugin.errorString()));
      return 1;
    }
    std::printf("plugin %s loaded\n", qPrintable(plugin.metaData().value("IID").toString()));
  }
  return 0;
}
