/*
 * Host runtime and control library both ask here, so registration and lookup use one file, worked
 * out afresh each call.
 */
#include "activex/registry_location.h"

#include <QStandardPaths>
#include <cstdlib>

namespace orvanta::com {

std::string RegistryFilePath() {
  const char* file = std::getenv("ORVANTA_REGISTRY_FILE");
  if (file && *file) return file;
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() +
         "/Orvanta/registry.ini";
}

}  // namespace orvanta::com
