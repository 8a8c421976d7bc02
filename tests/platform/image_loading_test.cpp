#include "platform/image_loading.h"

#include <QImage>
#include <QImageWriter>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "base/files.h"
#include "support/temp_dir.h"

using namespace orvanta;

namespace {

// Four coloured quarters, so a picture read upside down or with its
// channels swapped shows.
QImage quarters(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      QRgb c = y < h / 2 ? (x < w / 2 ? qRgb(220, 30, 30) : qRgb(30, 200, 40))
                         : (x < w / 2 ? qRgb(40, 50, 210) : qRgb(240, 240, 240));
      image.setPixel(x, y, c);
    }
  return image;
}

bool save(const QImage& image, const std::string& path, const char* format, bool progressive = false) {
  QImageWriter writer(QString::fromStdString(path), format);
  writer.setQuality(95);
  writer.setProgressiveScanWrite(progressive);
  return writer.write(image);
}

std::string bytesOf(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(readWholeFile(path, bytes));
  return bytes;
}

void expectNear(QRgb got, QRgb want, const char* what) {
  EXPECT_NEAR(qRed(got), qRed(want), 12) << what;
  EXPECT_NEAR(qGreen(got), qGreen(want), 12) << what;
  EXPECT_NEAR(qBlue(got), qBlue(want), 12) << what;
}

// Plain write: the prefix test writes hundreds of files and needs no fsync.
void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t crc32(const unsigned char* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

}  // namespace

TEST(ImageLoading, ReadsFormatsByContentWhateverTheExtension) {
  test::TempDir dir;
  QImage grey = quarters(64, 48).convertToFormat(QImage::Format_Grayscale8);
  struct Case {
    const char* file;  // extensions deliberately wrong for some
    const char* format;
    bool progressive;
    bool greyscale;
  } cases[] = {
      {"plano.bmp", "BMP", false, false},  {"plano.png", "PNG", false, false},
      {"plano.jpg", "JPEG", false, false}, {"progressive.jpeg", "JPEG", true, false},
      {"grey.jpg", "JPEG", false, true},   {"png-named.bmp", "PNG", false, false},
      {"jpeg-named.dat", "JPEG", false, false}, {"bmp-no-extension", "BMP", false, false},
      {"plano.gif", "GIF", false, false},
  };
  for (const auto& c : cases) {
    if (!QImageWriter::supportedImageFormats().contains(QByteArray(c.format).toLower())) continue;
    std::string path = dir.file(c.file);
    ASSERT_TRUE(save(c.greyscale ? grey : quarters(64, 48), path, c.format, c.progressive)) << c.file;
    QImage image = LoadImageFile(path);
    ASSERT_FALSE(image.isNull()) << c.file;
    EXPECT_EQ(image.size(), QSize(64, 48)) << c.file;
    if (c.greyscale) {
      EXPECT_NEAR(qGray(image.pixel(5, 5)), qGray(grey.pixel(5, 5)), 12) << c.file;
      EXPECT_EQ(qRed(image.pixel(5, 5)), qBlue(image.pixel(5, 5))) << c.file;
      continue;
    }
    expectNear(image.pixel(5, 5), qRgb(220, 30, 30), c.file);
    expectNear(image.pixel(60, 5), qRgb(30, 200, 40), c.file);
    expectNear(image.pixel(5, 44), qRgb(40, 50, 210), c.file);
    expectNear(image.pixel(60, 44), qRgb(240, 240, 240), c.file);
  }
}

TEST(ImageLoading, JpegComesAsRgb32) {
  test::TempDir dir;
  ASSERT_TRUE(save(quarters(33, 17), dir.file("odd.jpg"), "JPEG"));
  QImage image = LoadImageFile(dir.file("odd.jpg"));
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  EXPECT_EQ(image.size(), QSize(33, 17));
}

TEST(ImageLoading, UnreadableFilesGiveANullImage) {
  test::TempDir dir;
  ASSERT_TRUE(save(quarters(64, 48), dir.file("whole.jpg"), "JPEG"));
  std::string jpeg = bytesOf(dir.file("whole.jpg"));
  ASSERT_TRUE(save(quarters(64, 48), dir.file("whole.png"), "PNG"));
  std::string png = bytesOf(dir.file("whole.png"));

  std::mt19937 random(20240611);
  std::string noise(4096, '\0');
  for (char& ch : noise) ch = static_cast<char>(random() & 0xFF);
  std::string jpegNoise = "\xFF\xD8\xFF" + noise;  // a JPEG signature and nothing of sense

  struct Case {
    const char* file;
    std::string content;
  } cases[] = {
      {"truncated.jpg", jpeg.substr(0, jpeg.size() / 2)},
      {"header-only.jpg", jpeg.substr(0, 200)},
      {"truncated.png", png.substr(0, png.size() / 2)},
      {"noise.bmp", noise},
      {"noise.jpg", jpegNoise},
      {"notes.txt", "Not a picture at all.\r\n"},
      {"empty.bmp", ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(writeFileAtomic(dir.file(c.file), c.content));
    EXPECT_TRUE(LoadImageFile(dir.file(c.file)).isNull()) << c.file;
  }
  EXPECT_TRUE(LoadImageFile(dir.file("missing.bmp")).isNull());
  EXPECT_TRUE(LoadImageFile("   ").isNull());
  EXPECT_TRUE(LoadImageFile("").isNull());
  EXPECT_TRUE(LoadImageFile(dir.path()).isNull());  // a folder
}

// Every shorter prefix of a valid JPEG is handled: a null image, or (once
// only the end marker is missing) the whole picture. Never a crash or a
// picture padded with grey.
TEST(ImageLoading, EveryPrefixOfAJpegIsHandled) {
  test::TempDir dir;
  ASSERT_TRUE(save(quarters(24, 16), dir.file("whole.jpg"), "JPEG"));
  std::string jpeg = bytesOf(dir.file("whole.jpg"));
  std::string path = dir.file("prefix.jpg");
  for (size_t n = 1; n < jpeg.size(); ++n) {
    writeBytes(path, jpeg.substr(0, n));
    QImage image = LoadImageFile(path);
    if (image.isNull()) continue;
    EXPECT_GE(n, jpeg.size() - 2) << n;
    EXPECT_EQ(image.size(), QSize(24, 16)) << n;
  }
}

// Headers that claim a picture far beyond memory are refused before any
// pixel memory is taken.
TEST(ImageLoading, EnormousClaimedSizesFailCleanly) {
  test::TempDir dir;
  // JPEG: the frame header holds 16-bit height and width after FF C0 and
  // two length bytes and a precision byte.
  ASSERT_TRUE(save(quarters(16, 16), dir.file("small.jpg"), "JPEG"));
  std::string jpeg = bytesOf(dir.file("small.jpg"));
  size_t sof = jpeg.find("\xFF\xC0", 2);
  ASSERT_NE(sof, std::string::npos);
  for (int i = 0; i < 4; ++i) jpeg[sof + 5 + i] = static_cast<char>(0xFD);  // 65021 x 65021
  ASSERT_TRUE(writeFileAtomic(dir.file("huge.jpg"), jpeg));

  // PNG: IHDR width and height are 32-bit, followed by a CRC we recompute.
  ASSERT_TRUE(save(quarters(16, 16), dir.file("small.png"), "PNG"));
  std::string png = bytesOf(dir.file("small.png"));
  ASSERT_EQ(png.substr(12, 4), "IHDR");
  qToBigEndian<uint32_t>(100000, png.data() + 16);
  qToBigEndian<uint32_t>(100000, png.data() + 20);
  qToBigEndian<uint32_t>(crc32(reinterpret_cast<const unsigned char*>(png.data()) + 12, 17), png.data() + 29);
  ASSERT_TRUE(writeFileAtomic(dir.file("huge.png"), png));

  // BMP: 32-bit width and height at offsets 18 and 22, no checksum.
  ASSERT_TRUE(save(quarters(16, 16), dir.file("small.bmp"), "BMP"));
  std::string bmp = bytesOf(dir.file("small.bmp"));
  qToLittleEndian<int32_t>(100000, bmp.data() + 18);
  qToLittleEndian<int32_t>(100000, bmp.data() + 22);
  ASSERT_TRUE(writeFileAtomic(dir.file("huge.bmp"), bmp));

  for (const char* name : {"huge.jpg", "huge.png", "huge.bmp"}) {
    EXPECT_TRUE(LoadImageFile(dir.file(name)).isNull()) << name;
  }
}
