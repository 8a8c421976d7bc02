// The pictures of the user commands (CMD1.BMP ... CMD7.BMP in the data
// folder), read for the command buttons and the command editor.
#pragma once

#include <QImage>
#include <string>

namespace orvanta {

// The picture in `path`; a null image when the file is missing, unreadable,
// not a picture, or larger than a button could ever need (its pixels are
// never allocated then).
QImage LoadCommandPicture(const std::string& path);

}  // namespace orvanta
