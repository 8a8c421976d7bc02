// Draws every built-in picture of the control and writes them as PNG bytes
// into a C++ source file. Run at build time: render_builtin_pictures FONT OUT.
// A third argument, SHEET.png, also draws them all side by side, three times
// their size with their names, for looking at them.
#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <vector>

namespace {

// Transparent pictures use this key colour; their bottom-left pixel has it.
const QColor kKey(255, 0, 255);

QRawFont gFont;

struct Picture {
  QString name;
  QImage image;
  int hotX = -1, hotY = -1;  // cursors only
};

// A Material Icons glyph, scaled to `size` pixels and centred in `box`.
void drawGlyph(QPainter& p, char32_t code, QRectF box, QColor colour) {
  quint32 index = 0;
  int count = 1;
  QChar chars[2];
  int n = 0;
  if (code > 0xFFFF) {
    chars[n++] = QChar::highSurrogate(code);
    chars[n++] = QChar::lowSurrogate(code);
  } else {
    chars[n++] = QChar(static_cast<char16_t>(code));
  }
  if (!gFont.glyphIndexesForChars(chars, n, &index, &count) || index == 0) {
    std::fprintf(stderr, "glyph %x missing\n", static_cast<unsigned>(code));
    return;
  }
  QRawFont font = gFont;
  font.setPixelSize(qMin(box.width(), box.height()));
  QPainterPath path = font.pathForGlyph(index);
  QRectF r = path.boundingRect();
  // Material glyphs sit in an em square with their baseline at the bottom.
  qreal em = font.pixelSize();
  QTransform t;
  t.translate(box.center().x() - em / 2, box.center().y() + em / 2 - font.descent() * 0);
  path = t.map(path);
  // Centre the glyph box itself (the em square is 24 units tall, ascent ~ em).
  r = path.boundingRect();
  path.translate(box.center() - r.center());
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(path);
}

QImage canvas(int w, int h, bool keyed) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(keyed ? kKey : QColor(Qt::transparent));
  return img;
}

Picture glyphPicture(const QString& name, char32_t code, QColor colour, int w = 20, int h = 20) {
  QImage img = canvas(w, h, false);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  drawGlyph(p, code, QRectF(0, 0, w, h), colour);
  return {name, img};
}

// Object pictures: keyed background, drawn with antialiasing off at the edge so
// the key colour stays exact where transparency is wanted.
Picture objectPicture(const QString& name, int w, int h, const std::function<void(QPainter&, QRectF)>& draw) {
  QImage img = canvas(w, h, true);
  QPainter p(&img);
  draw(p, QRectF(0, 0, w, h));
  p.end();
  // Flatten antialiasing against the key: pixels must be either key or opaque.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      QColor c = img.pixelColor(x, y);
      if (c.alpha() < 255) img.setPixelColor(x, y, kKey);
    }
  img.setPixelColor(0, h - 1, kKey);
  return {name, img};
}

// An object's glyph in `colour` over a dark outline, which keeps light
// vehicles visible on a white map.
void outlinedObjectGlyph(QPainter& p, QRectF box, char32_t code, QColor colour) {
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor edge(40, 40, 40);
  for (QPointF shift : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1)}) drawGlyph(p, code, box.translated(shift), edge);
  drawGlyph(p, code, box, colour);
}

// A flashing light on a roof whose top is at `roof`: a dome with two rays,
// so that an emergency vehicle keeps its own outline in black and white.
void beacon(QPainter& p, qreal centreX, qreal roof, QColor colour) {
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.setBrush(colour);
  p.drawChord(QRectF(centreX - 5, roof - 6, 10, 12), 0, 180 * 16);
  p.drawRect(QRectF(centreX - 6, roof - 1, 12, 2));
  p.setPen(QPen(colour, 2));
  p.drawLine(QPointF(centreX - 8, roof - 7), QPointF(centreX - 11, roof - 10));
  p.drawLine(QPointF(centreX + 8, roof - 7), QPointF(centreX + 11, roof - 10));
}

// Side views drawn by hand where the icon font's shapes would be alike: a
// tall box ambulance with a red cross and a beacon, and a long bus with a
// row of windows. The pen draws the dark outline.
void wheels(QPainter& p, std::initializer_list<qreal> xs, qreal y) {
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.setBrush(QColor(30, 30, 30));
  for (qreal x : xs) p.drawEllipse(QPointF(x, y), 3.5, 3.5);
}

void ambulanceSide(QPainter& p, QRectF) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.setBrush(QColor(240, 240, 240));
  QPolygonF body;
  body << QPointF(1, 9) << QPointF(22, 9) << QPointF(22, 13) << QPointF(28, 13) << QPointF(32, 19)
       << QPointF(32, 25) << QPointF(1, 25);
  p.drawPolygon(body);
  p.setBrush(QColor(120, 170, 220));
  QPolygonF windscreen;
  windscreen << QPointF(23, 14) << QPointF(27, 14) << QPointF(30, 19) << QPointF(23, 19);
  p.drawPolygon(windscreen);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(220, 0, 0));
  p.drawRect(QRectF(9, 11, 4, 12));
  p.drawRect(QRectF(5, 15, 12, 4));
  beacon(p, 12, 9, QColor(0, 60, 230));
  wheels(p, {7, 26}, 25);
}

void busSide(QPainter& p, QRectF) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.setBrush(QColor(230, 150, 0));
  p.drawRoundedRect(QRectF(1, 8, 32, 16), 2, 2);
  p.setBrush(QColor(255, 245, 220));
  for (int x = 3; x <= 23; x += 6) p.drawRect(QRectF(x, 11, 4, 5));
  p.drawRect(QRectF(28, 11, 4, 10));  // the door
  wheels(p, {8, 25}, 24);
}

void trafficCone(QPainter& p, QRectF box) {
  p.setRenderHint(QPainter::Antialiasing, false);
  qreal w = box.width(), h = box.height();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 120, 0));
  QPolygonF cone;
  cone << QPointF(w / 2 - 2, 1) << QPointF(w / 2 + 2, 1) << QPointF(w - 4, h - 5) << QPointF(3, h - 5);
  p.drawPolygon(cone);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(w * 0.32, h * 0.35, w * 0.36, 3));
  p.drawRect(QRectF(w * 0.22, h * 0.62, w * 0.56, 3));
  p.setBrush(QColor(90, 90, 90));
  p.drawRect(QRectF(1, h - 5, w - 2, 4));
}

// 32x32 monochrome-looking cursors: black shapes with a white outline.
Picture cursorPicture(const QString& name, int hotX, int hotY, const std::function<void(QPainter&)>& draw) {
  QImage img = canvas(32, 32, false);
  QPainter p(&img);
  draw(p);
  p.end();
  return {name, img, hotX, hotY};
}

void crossHair(QPainter& p) {
  p.setPen(QPen(Qt::white, 3));
  p.drawLine(15, 1, 15, 29);
  p.drawLine(1, 15, 29, 15);
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(15, 1, 15, 29);
  p.drawLine(1, 15, 29, 15);
  p.drawEllipse(QRect(11, 11, 8, 8));
}

void outlinedGlyph(QPainter& p, char32_t code, QRectF box) {
  QImage shape(32, 32, QImage::Format_ARGB32);
  shape.fill(Qt::transparent);
  {
    QPainter q(&shape);
    drawGlyph(q, code, box, Qt::black);
  }
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      QImage white = shape;
      QPainter q(&white);
      q.setCompositionMode(QPainter::CompositionMode_SourceIn);
      q.fillRect(white.rect(), Qt::white);
      q.end();
      p.drawImage(dx, dy, white);
    }
  p.drawImage(0, 0, shape);
}

std::vector<Picture> allPictures() {
  std::vector<Picture> out;
  const QColor toolbar(40, 60, 90);
  // The toolbar's glyphs differ at a glance: the zoom buttons are a bare plus
  // and minus, Find object a target, the messages center an in tray beside
  // the two speech bubbles of Communicate.
  struct G { const char* name; char32_t code; QColor colour; } toolbarGlyphs[] = {
      {"Z_RESET", 0xe56b, toolbar},           {"Z_LAST", 0xe166, toolbar},
      {"Z_PLUS", 0xe145, toolbar},            {"Z_MINUS", 0xe15b, toolbar},
      {"CONFIG", 0xe8b8, toolbar},            {"BEGINPATH", 0xe922, QColor(0, 0, 200)},
      {"ENDPATH", 0xe876, QColor(0, 140, 0)}, {"BKCOLOR", 0xe23a, QColor(160, 60, 0)},
      {"LEGEND", 0xe53b, toolbar},            {"ICOHITO", 0xe567, QColor(220, 90, 0)},
      {"OBJFIND", 0xe55c, toolbar},           {"STOPSES", 0xe14e, QColor(170, 0, 0)},
      {"ACTPLAY", 0xe037, QColor(0, 130, 0)}, {"ACTPAUSE", 0xe047, QColor(170, 0, 0)},
      {"PRNVISTA", 0xe8ad, toolbar},          {"AREAMSG", 0xe156, toolbar},
      {"ZELCHAT", 0xe0bf, toolbar},           {"BTN_ACCEPT", 0xe876, QColor(0, 130, 0)},
      {"BTN_CANCEL", 0xe5c9, QColor(190, 0, 0)}, {"BTN_CLEAN", 0xe16c, toolbar},
      {"BTN_CLOSE", 0xe5cd, toolbar},          {"BTN_SEND", 0xe163, QColor(0, 90, 170)},
      {"BTN_PICTURE", 0xe3f4, toolbar},       {"BTN_DELETE", 0xe872, QColor(170, 0, 0)},
      {"BTN_ADD", 0xe145, QColor(0, 130, 0)}, {"BTN_OPEN", 0xe2c7, toolbar},
      {"GEOFENCE", 0xe3c2, QColor(150, 40, 190)}};
  for (const auto& g : toolbarGlyphs) out.push_back(glyphPicture(g.name, g.code, g.colour));

  out.push_back(glyphPicture("I0", 0xe002, QColor(230, 180, 0), 32, 32));
  out.push_back(glyphPicture("I1", 0xe88e, QColor(20, 90, 210), 32, 32));
  out.push_back(glyphPicture("I2", 0xe5c9, QColor(210, 20, 20), 32, 32));
  out.push_back(glyphPicture("I3", 0xe887, QColor(20, 150, 40), 32, 32));

  out.push_back(cursorPicture("C_CRUZ", 15, 15, crossHair));
  out.push_back(cursorPicture("C_BUS", 15, 15, [](QPainter& p) {
    crossHair(p);
    outlinedGlyph(p, 0xe530, QRectF(17, 17, 14, 14));
  }));
  out.push_back(cursorPicture("C_INCI", 15, 15, [](QPainter& p) {
    crossHair(p);
    outlinedGlyph(p, 0xe567, QRectF(16, 0, 16, 16));
  }));
  out.push_back(cursorPicture("C_DRAW", 1, 25, [](QPainter& p) {
    outlinedGlyph(p, 0xe3c9, QRectF(-2, 2, 26, 26));
  }));

  // Every type keeps a shape of its own, not only a colour: they stay apart
  // in black and white print and for operators who do not tell the colours.
  struct O { const char* name; int w, h; char32_t code; QColor colour, beaconColour; } objects[] = {
      {"TYPE_VEHICLE", 34, 30, 0xe531, QColor(30, 80, 200), QColor()},
      {"TYPE_BOMBER", 34, 30, 0xf8f2, QColor(210, 20, 20), QColor()},
      {"TYPE_LORRY", 34, 30, 0xe558, QColor(110, 80, 40), QColor()},
      {"TYPE_VAN", 34, 30, 0xeb3c, QColor(60, 130, 60), QColor()},
      {"TYPE_WALKER", 17, 30, 0xe536, QColor(20, 20, 20), QColor()},
      {"TYPE_PLANE", 34, 30, 0xe539, QColor(60, 60, 140), QColor()},
      {"TYPE_SHIP", 34, 30, 0xe532, QColor(0, 90, 160), QColor()},
      {"TYPE_TRAIN", 34, 30, 0xe570, QColor(90, 30, 110), QColor()},
      {"TYPE_TRAM", 34, 30, 0xe571, QColor(0, 130, 130), QColor()},
      {"TYPE_EMERGENCY", 34, 30, 0xe531, QColor(240, 240, 240), QColor(0, 60, 230)}};
  for (const auto& o : objects) {
    O copy = o;
    out.push_back(objectPicture(o.name, o.w, o.h, [copy](QPainter& p, QRectF box) {
      QRectF inner = box.adjusted(1, 3, -1, -1);
      // A car with a beacon sits lower, the beacon over its roof.
      if (copy.beaconColour.isValid()) inner.adjust(2, 6, -2, 0);
      outlinedObjectGlyph(p, inner, copy.code, copy.colour);
      if (copy.beaconColour.isValid()) beacon(p, box.center().x(), inner.top() + 3, copy.beaconColour);
    }));
  }
  out.push_back(objectPicture("TYPE_AMBULANCE", 34, 30, ambulanceSide));
  out.push_back(objectPicture("TYPE_BUS", 34, 30, busSide));
  out.push_back(objectPicture("TYPE_LANDMARK", 23, 28, trafficCone));
  out.push_back(objectPicture("ICOOBJS", 23, 28, trafficCone));
  out.push_back(objectPicture("TYPE_DEFAULT", 26, 26, [](QPainter& p, QRectF box) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0, 0, 120), 1));
    p.setBrush(QColor(30, 80, 220));
    p.drawRect(box.adjusted(1, 1, -2, -2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 140, 0));
    p.drawEllipse(box.center(), 5, 5);
  }));

  // The control's picture in a toolbox (resource 1 of the control library):
  // 16 x 15 in the 16 colours of the classic palette, key colour magenta.
  {
    QImage box = canvas(16, 15, true);
    QPainter p(&box);
    drawGlyph(p, 0xe55b, QRectF(0, 0, 16, 15), QColor(0, 0, 128));
    p.end();
    const QList<QRgb> sixteen = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                                 0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    out.push_back({"TOOLBOX", box.convertToFormat(QImage::Format_Indexed8, sixteen, Qt::ThresholdDither)});
  }

  // Replay slider: a grooved ruler and a thumb.
  {
    QImage ruler = canvas(40, 12, true);
    QPainter p(&ruler);
    p.fillRect(QRect(1, 3, 38, 6), QColor(90, 90, 90));
    p.fillRect(QRect(2, 4, 36, 4), QColor(200, 200, 200));
    p.end();
    out.push_back({"ZELH_RUL", ruler});
    QImage thumb = canvas(11, 20, true);
    QPainter q(&thumb);
    q.setPen(QColor(20, 40, 90));
    q.setBrush(QColor(60, 110, 200));
    q.drawRect(QRect(1, 0, 8, 15));
    QPolygon tip;
    tip << QPoint(1, 15) << QPoint(9, 15) << QPoint(5, 19);
    q.drawPolygon(tip);
    q.end();
    thumb.setPixelColor(0, 19, kKey);
    out.push_back({"ZEL_RULER", thumb});
  }

  // The plain slider's own pictures: a groove for each direction and a
  // thumb of two frames side by side (normal, pressed).
  {
    auto thumbFrames = [](int frameW, int frameH) {
      QImage img = canvas(2 * frameW, frameH, true);
      QPainter p(&img);
      for (int frame = 0; frame < 2; ++frame) {
        const QRect box(frame * frameW, 0, frameW - 1, frameH - 2);
        p.setPen(QColor(60, 60, 60));
        p.setBrush(frame == 0 ? QColor(215, 215, 215) : QColor(165, 165, 165));
        p.drawRect(box);
        p.setPen(Qt::white);
        p.drawLine(box.left() + 1, box.top() + 1, box.right() - 1, box.top() + 1);
        p.drawLine(box.left() + 1, box.top() + 1, box.left() + 1, box.bottom() - 1);
      }
      return img;
    };
    auto groove = [](int w, int h) {
      QImage img = canvas(w, h, true);
      QPainter p(&img);
      p.setPen(QColor(110, 110, 110));
      p.setBrush(QColor(235, 235, 235));
      p.drawRect(QRect(0, 0, w - 1, h - 2));
      return img;
    };
    out.push_back({"W95_HTB", thumbFrames(11, 22)});
    out.push_back({"W95_HRL", groove(32, 6)});
    out.push_back({"W95_VTB", thumbFrames(22, 12)});
    out.push_back({"W95_VRL", groove(6, 32)});
  }
  return out;
}

QByteArray png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Every picture at three times its size on a light and a dark ground, its
// name below, six to a row.
QImage contactSheet(const std::vector<Picture>& pictures) {
  const int cellW = 220, cellH = 124, perRow = 6;
  const int rows = (static_cast<int>(pictures.size()) + perRow - 1) / perRow;
  QImage sheet(cellW * perRow, cellH * rows, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const QRect cell(static_cast<int>(i % perRow) * cellW, static_cast<int>(i / perRow) * cellH, cellW, cellH);
    p.fillRect(cell.adjusted(cellW / 2, 0, 0, -20), QColor(120, 120, 120));
    QImage image = pictures[i].image.convertToFormat(QImage::Format_ARGB32);
    // Keyed pictures show as the control shows them: the key colour is see-through.
    if (image.pixelColor(0, image.height() - 1) == kKey)
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (image.pixelColor(x, y) == kKey) image.setPixelColor(x, y, Qt::transparent);
    const QImage big = image.scaled(image.size() * 3);
    const int w = qMin(big.width(), cellW / 2 - 4), h = qMin(big.height(), cellH - 24);
    p.drawImage(QRect(cell.left() + 2, cell.top() + 2, w, h), big, QRect(0, 0, w, h));
    p.drawImage(QRect(cell.left() + cellW / 2 + 2, cell.top() + 2, w, h), big, QRect(0, 0, w, h));
    p.setPen(Qt::black);
    p.drawText(cell.adjusted(2, cellH - 20, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, pictures[i].name);
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s FONT OUT.cpp [SHEET.png]\n", argv[0]);
    return 2;
  }
  gFont = QRawFont(QString::fromLocal8Bit(argv[1]), 24);
  if (!gFont.isValid()) {
    std::fprintf(stderr, "cannot read font %s\n", argv[1]);
    return 1;
  }
  std::vector<Picture> pictures = allPictures();
  if (argc == 4 && !contactSheet(pictures).save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  QByteArray text;
  text += "// Generated at build time; do not edit.\n#include \"platform/builtin_pictures_table.h\"\n\n"
          "namespace orvanta {\nnamespace {\n";
  for (size_t i = 0; i < pictures.size(); ++i) {
    QByteArray bytes = png(pictures[i].image);
    text += "const unsigned char picture" + QByteArray::number(qulonglong(i)) + "[] = {";
    for (int b = 0; b < bytes.size(); ++b) {
      if (b % 20 == 0) text += "\n  ";
      text += QByteArray::number(static_cast<unsigned char>(bytes[b])) + ",";
    }
    text += "};\n";
  }
  text += "}  // namespace\n\nconst BuiltinPictureEntry kBuiltinPictures[] = {\n";
  for (size_t i = 0; i < pictures.size(); ++i) {
    const Picture& pic = pictures[i];
    text += "  {\"" + pic.name.toLatin1() + "\", picture" + QByteArray::number(qulonglong(i)) +
            ", sizeof picture" + QByteArray::number(qulonglong(i)) + ", " + QByteArray::number(pic.hotX) +
            ", " + QByteArray::number(pic.hotY) + "},\n";
  }
  text += "};\nconst unsigned kBuiltinPictureCount = " + QByteArray::number(qulonglong(pictures.size())) +
          ";\n\n}  // namespace orvanta\n";
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
