#include "tracking/user_commands.h"

#include "base/files.h"

namespace orvanta {

std::vector<std::string> DefaultUserCommands() {
  return {"ALERT", "STOP", "Not defined", "Not defined", "Not defined", "Not defined", "Not defined"};
}

bool EnsureUserCommandsFile(const std::string& path) {
  return fileExists(path) || writeTextLines(path, DefaultUserCommands());
}

std::vector<std::string> LoadUserCommands(const std::string& path) {
  EnsureUserCommandsFile(path);
  std::vector<std::string> texts = ReadUserCommandLines(path);
  if (texts.size() > static_cast<size_t>(kUserCommandButtons)) texts.resize(kUserCommandButtons);
  // A short file gets eight entries, not seven: the buttons only ever read
  // the first seven, and the file format has always been loaded this way.
  if (texts.size() < static_cast<size_t>(kUserCommandButtons)) texts.resize(kUserCommandButtons + 1);
  return texts;
}

std::vector<std::string> ReadUserCommandLines(const std::string& path) {
  std::vector<std::string> lines;
  if (!readTextLines(path, lines)) lines.clear();
  return lines;
}

bool SaveUserCommands(const std::string& path, const std::vector<std::string>& lines) {
  return writeTextLines(path, lines);
}

std::string CommandName(int number) { return "CMD" + std::to_string(number); }

std::string CommandPictureFile(const std::string& dataDir, int number) {
  return dataDir + CommandName(number) + ".BMP";
}

}  // namespace orvanta
