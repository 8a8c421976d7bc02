#include "platform/image_loading.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

#include "base/files.h"

namespace orvanta {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return. We
// jump back to the guarded call; only C frames and trivially destructible
// objects lie between setjmp and longjmp, so no destructor is skipped.
struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

extern "C" void jpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

// Warnings are silent, except a premature end of file: libjpeg would pad the
// rest of the picture with grey and call it a success.
extern "C" void jpegEmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpegErrorExit(cinfo);
}

extern "C" void jpegOutputMessage(j_common_ptr) {}

struct JpegDecoder {
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  bool created = false;
  bool cmyk = false;

  ~JpegDecoder() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

// Little-endian Format_RGB32 pixels are the bytes B, G, R, X.
constexpr J_COLOR_SPACE kRgb32Space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

bool withinBudget(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kImagePixelBudget / height;
}

// Reads the header and starts decompression. Nothing big is allocated before
// the dimensions are checked (a progressive file would otherwise take a
// coefficient buffer for the whole claimed size).
bool startJpeg(JpegDecoder& d, FILE* file) {
  d.cinfo.err = jpeg_std_error(&d.err.pub);
  d.err.pub.error_exit = jpegErrorExit;
  d.err.pub.emit_message = jpegEmitMessage;
  d.err.pub.output_message = jpegOutputMessage;
  if (setjmp(d.err.jump)) return false;
  jpeg_create_decompress(&d.cinfo);
  d.created = true;
  jpeg_stdio_src(&d.cinfo, file);
  if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) return false;
  if (!withinBudget(d.cinfo.image_width, d.cinfo.image_height)) return false;
  d.cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
  d.cinfo.out_color_space = d.cmyk ? JCS_CMYK : kRgb32Space;
  jpeg_start_decompress(&d.cinfo);
  return true;
}

// Decodes every scanline straight into the image rows (CMYK rows are 4 bytes
// a pixel too and are turned into RGB in place).
bool readJpegLines(JpegDecoder& d, uchar* bits, qsizetype bytesPerLine) {
  if (setjmp(d.err.jump)) return false;
  const JDIMENSION height = d.cinfo.output_height;
  while (d.cinfo.output_scanline < height) {
    JSAMPROW rows[16];
    JDIMENSION count = 0;
    for (; count < 16 && d.cinfo.output_scanline + count < height; ++count) {
      rows[count] = bits + static_cast<qsizetype>(d.cinfo.output_scanline + count) * bytesPerLine;
    }
    if (jpeg_read_scanlines(&d.cinfo, rows, count) == 0) return false;
  }
  return true;
}

void cmykToRgb32(QImage& image, bool adobeInverted) {
  for (int y = 0; y < image.height(); ++y) {
    uchar* p = image.scanLine(y);
    auto* out = reinterpret_cast<QRgb*>(p);
    for (int x = 0; x < image.width(); ++x, p += 4) {
      int c = p[0], m = p[1], yl = p[2], k = p[3];
      if (!adobeInverted) c = 255 - c, m = 255 - m, yl = 255 - yl, k = 255 - k;
      out[x] = qRgb(c * k / 255, m * k / 255, yl * k / 255);
    }
  }
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

bool looksLikeJpeg(const std::string& fileName) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
  unsigned char head[3] = {};
  return file && std::fread(head, 1, 3, file.get()) == 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

QImage loadWithQtReaders(const std::string& fileName) {
  // Qt's own allocation guard would refuse maps well inside our budget.
  static const bool limitSet = [] {
    QImageReader::setAllocationLimit(static_cast<int>(kImagePixelBudget * 4 / (1024 * 1024) + 1));
    return true;
  }();
  (void)limitSet;
  QImageReader reader(QFile::decodeName(QByteArray::fromStdString(fileName)));
  reader.setDecideFormatFromContent(true);
  if (!reader.canRead()) return {};
  QSize size = reader.size();
  if (size.isValid() && !withinBudget(size.width(), size.height())) return {};
  QImage image;
  if (!reader.read(&image)) return {};
  return image;
}

}  // namespace

QImage LoadJpegFile(const std::string& fileName) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
  if (!file) return {};
  JpegDecoder d;
  if (!startJpeg(d, file.get())) return {};
  QImage image(static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height),
               QImage::Format_RGB32);
  if (image.isNull()) return {};  // out of memory
  if (!readJpegLines(d, image.bits(), image.bytesPerLine())) return {};
  if (d.cmyk) cmykToRgb32(image, d.cinfo.saw_Adobe_marker);
  return image;
}

QImage LoadImageFile(const std::string& fileName) {
  try {
    if (fileName.find_first_not_of(" \t") == std::string::npos || !fileExists(fileName)) return {};
    // JPEG goes to libjpeg-turbo rather than to Qt's plugin: faster, and a
    // truncated file fails instead of showing half a map.
    if (looksLikeJpeg(fileName)) return LoadJpegFile(fileName);
    return loadWithQtReaders(fileName);
  } catch (...) {
    return {};  // std::bad_alloc from a reader: no picture
  }
}

QString PictureFileFilter() {
  // GeoTIFFs and tile sets are read through GDAL.
  QStringList patterns{"*.jpg", "*.jpeg", "*.tif", "*.tiff", "*.mbtiles"};
  for (const QByteArray& format : QImageReader::supportedImageFormats()) {
    const QString pattern = "*." + QString::fromLatin1(format).toLower();
    if (!patterns.contains(pattern)) patterns << pattern;
  }
  return "Pictures (" + patterns.join(' ') + ")";
}

}  // namespace orvanta
