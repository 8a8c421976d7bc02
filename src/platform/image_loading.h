// The image-file loader raster maps, the legend and the configuration dialog
// share. Files are recognised by their content, never by their extension.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <string>

namespace orvanta {

// Images beyond this many pixels are refused before any pixel memory is
// taken (400 megapixels: 1.6 GB as 32-bit pixels).
inline constexpr int64_t kImagePixelBudget = 400'000'000;

// Loads any supported image file. JPEG goes through libjpeg-turbo straight
// into a Format_RGB32 image; BMP, PNG, GIF and whatever Qt's image plugins
// read come in the format their reader gives. A null image when the name is
// blank, the file is missing, empty, of an unknown format, truncated,
// corrupt, or larger than the pixel budget. Never throws.
// `fileName` holds the path bytes as the file system takes them.
QImage LoadImageFile(const std::string& fileName);

// A file dialog filter listing every picture format LoadImageFile reads.
QString PictureFileFilter();

// The JPEG decoder alone, for files already known to be JPEG.
QImage LoadJpegFile(const std::string& fileName);

}  // namespace orvanta
