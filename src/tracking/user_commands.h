// The user commands file user_btn.cmd: one command text per line, in code
// page 1252 with CR LF line ends. Lines 1 to 7 are the texts of the
// communicate window's command buttons; the editor keeps any further lines.
#pragma once

#include <string>
#include <vector>

namespace orvanta {

inline constexpr int kUserCommandButtons = 7;

// The seven lines a missing file is created with.
std::vector<std::string> DefaultUserCommands();

// Creates the file with the default lines when it does not exist; false when
// it is missing and cannot be written.
bool EnsureUserCommandsFile(const std::string& path);

// The command texts as the buttons take them (cargaComandosUsuario): the
// file is created when missing, then at most its first seven lines are
// read. A file of fewer than seven lines (or none that can be read) is
// padded with empty texts up to eight entries, so that every button has a
// text, empty for the missing ones.
std::vector<std::string> LoadUserCommands(const std::string& path);

// Every line of the file, for the editor; empty when it cannot be read.
std::vector<std::string> ReadUserCommandLines(const std::string& path);

// Replaces the file with `lines` (atomically).
bool SaveUserCommands(const std::string& path, const std::vector<std::string>& lines);

// "CMD" + n: the name of command n's label in the editor and, with ".BMP",
// of its picture in the data folder.
std::string CommandName(int number);
std::string CommandPictureFile(const std::string& dataDir, int number);

}  // namespace orvanta
