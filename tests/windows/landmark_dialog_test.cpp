/*
 * Runs the landmark dialog as an operator would and checks the record, the result code and the
 * picture it leaves behind. The caller sets LandmarkId before showing the dialog, and after it
 * closes reads LandmarkResult, LandmarkRecord and LandmarkPicture. LandmarkResult stays at -1
 * until an accept passes the distance check, and then becomes 100. The picture is either the path
 * of a file or the name ZEL_DEFAULT, and a choice that cannot be loaded falls back to the latter.
 */
#include "windows/landmark_dialog.h"

#include <filesystem>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "support/qt_test_support.h"

using namespace orvanta;

namespace {

// Runs of white space become one space, so the expected texts need not know where the box breaks
// its lines.
std::string boxText(QDialog& box) { return box.findChild<QLabel*>("lblMsg")->text().simplified().toStdString(); }

// Returns void because ASSERT_TRUE needs it. A failed save ends this helper only; the calling test
// goes on.
void writePicture(const std::string& path, QSize size, QColor colour = Qt::red) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

// The 54 bytes that announce a 24-bit BMP of w x h pixels, and no pixels.
std::string bmpHeaderOnly(std::uint32_t w, std::uint32_t h) {
  // Fields that are not put below stay zero.
  std::string b(54, '\0');
  auto put = [&](size_t at, std::uint32_t v, int bytes) {
    // Lowest byte first, as BMP stores its numbers: 54 in four bytes becomes 36 00 00 00 in
    // hexadecimal.
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  // The size the file would have with its pixels. For 20000 x 20000 that is 1,200,000,054, which
  // still fits in 32 bits; larger pictures can wrap round.
  put(2, 54 + w * h * 3, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, w, 4);
  put(22, h, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  return b;
}

// A landmark dialog for identifier `id` in a fresh data folder, shown
// through the modal seam; `operate` plays the operator while it is open.
struct Dialog {
  test::ScopedDataDir data;
  // Collects across runs: a test that shows several dialogs through one instance finds the texts
  // of them all here.
  std::vector<std::string> boxes;
  int run(Tfrmuserhito& dialog, const std::function<int(Tfrmuserhito&)>& operate) {
    test::ScriptedDialogs script([&](QDialog& d) {
      // Boxes are sorted out first, since anything else is cast to the landmark dialog without a
      // check.
      if (qobject_cast<TfrmZELMSGS*>(&d)) {
        boxes.push_back(boxText(d));
        return test::pressButton(d, "okBtn");
      }
      return operate(static_cast<Tfrmuserhito&>(d));
    });
    return modal::exec(dialog);
  }
};

}  // namespace

TEST(LandmarkDialog, AcceptingWithOnlyTheDistanceGivesTheDefaults) {
  Dialog t;
  Tfrmuserhito dialog(nullptr, t.data.path());
  // The fresh folder holds no picture for this identifier, which is why the built-in one is
  // expected.
  dialog.LandmarkId = 1001;
  t.run(dialog, [](Tfrmuserhito& d) {
    EXPECT_EQ(d.size(), QSize(460, 440));
    EXPECT_EQ(d.lbltitle->text(), "Place landmark ");
    const std::pair<QLabel*, const char*> labels[] = {
        {d.Label1, "Description "}, {d.Label2, "Distance "},    {d.Label3, "Status "},
        {d.Label5, "User data 1 "}, {d.Label6, "User data 2 "}, {d.Label7, "User data 3 "},
        {d.Label8, "User data 4 "}, {d.Label9, "User data 5 "}, {d.Label10, "User data 6 "}};
    for (const auto& [label, text] : labels) EXPECT_EQ(label->text(), text);
    EXPECT_EQ(d.changeimgbtn->toolTip(), "Assign image to object");
    EXPECT_EQ(d.ImageHito->size(), QSize(92, 85));
    EXPECT_FALSE(d.ImageHito->pixmap().isNull());  // the built-in cone
    EXPECT_EQ(d.LandmarkPicture, "ZEL_DEFAULT");
    EXPECT_EQ(d.LandmarkResult, -1);
    EXPECT_EQ(d.eddistancia->text(), "1");
    d.eddistancia->setText("40");
    return test::pressButton(d, "aceptarBtn");
  });
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.LandmarkResult, 100);
  // The default description is put into the field too, not only into the record.
  EXPECT_EQ(dialog.eddescripcion->text(), "USER LANDMARK");
  const DataRecord& r = dialog.LandmarkRecord;
  EXPECT_EQ(r.description.view(), "USER LANDMARK");
  EXPECT_EQ(r.type, 100);
  EXPECT_TRUE(r.landmark);
  EXPECT_EQ(r.distance, 40);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.userInt1 + r.userInt2 + r.userInt3, 0);
  EXPECT_TRUE(r.userText1.empty() && r.userText2.empty() && r.userText3.empty());
  EXPECT_TRUE(t.boxes.empty());
}

TEST(LandmarkDialog, TypedFieldsKeepTheirLimitsAndTheMemoIsJoined) {
  Dialog t;
  Tfrmuserhito dialog(nullptr, t.data.path());
  t.run(dialog, [](Tfrmuserhito& d) {
    // Overlong texts are cut, not refused: 64 characters of description and of the first user text
    // remain, and 128 of the second.
    d.eddescripcion->setText(QString(1000, 'd'));
    d.eddistancia->clear();
    // The letter, the minus, the point and the space drop out, and the digits 0123 after the ninth
    // are ignored. Nine digits stay below 2,147,483,647, the largest 32-bit int.
    QTest::keyClicks(d.eddistancia, "12a-3.4 567890123");  // digits only, nine at most
    EXPECT_EQ(d.eddistancia->text(), "123456789");
    QTest::keyClicks(d.edstatus, "x7");
    QTest::keyClicks(d.edus1, "5");
    d.edus4->setText(QString(100, 'u'));
    d.edus5->setText(QString(300, 'v'));
    // The line break vanishes without leaving a space.
    d.edus6->setPlainText("AB\nCD");
    return test::pressButton(d, "aceptarBtn");
  });
  const DataRecord& r = dialog.LandmarkRecord;
  EXPECT_EQ(r.description.view(), std::string(64, 'd'));
  EXPECT_EQ(r.distance, 123456789);
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.userInt1, 5);
  EXPECT_EQ(r.userText1.view(), std::string(64, 'u'));
  EXPECT_EQ(r.userText2.view(), std::string(128, 'v'));
  EXPECT_EQ(r.userText3.view(), "ABCD");

  // The memo holds 255 characters at most, however they come.
  Tfrmuserhito second(nullptr, t.data.path());
  t.run(second, [](Tfrmuserhito& d) {
    d.edus6->setPlainText(QString(300, 'm'));
    EXPECT_EQ(d.edus6->toPlainText().size(), 255);
    return test::pressButton(d, "aceptarBtn");
  });
  EXPECT_EQ(second.LandmarkRecord.userText3.view(), std::string(255, 'm'));
}

TEST(LandmarkDialog, NoDistanceIsRefusedAndTheDialogStaysOpen) {
  Dialog t;
  Tfrmuserhito dialog(nullptr, t.data.path());
  t.run(dialog, [&](Tfrmuserhito& d) {
    d.eddistancia->clear();
    // The box is answered inside this click, so the lines that follow already see the state after
    // the refusal.
    d.aceptarBtn->click();
    EXPECT_EQ(d.result(), 0);  // still open
    EXPECT_EQ(d.LandmarkResult, -1);
    EXPECT_EQ(t.boxes, (std::vector<std::string>{"Missing value: overtaking \"distance\" to landmark."}));
    // The same dialog can be accepted after a refusal; nothing has to be reopened.
    d.eddistancia->setText("15");
    return test::pressButton(d, "aceptarBtn");
  });
  EXPECT_EQ(dialog.LandmarkResult, 100);
  EXPECT_EQ(dialog.LandmarkRecord.distance, 15);
}

TEST(LandmarkDialog, CancelGivesNoLandmark) {
  Dialog t;
  for (bool escape : {false, true}) {
    Tfrmuserhito dialog(nullptr, t.data.path());
    t.run(dialog, [&](Tfrmuserhito& d) {
      // A valid distance, so that the -1 comes from the cancelling and not from the distance
      // check.
      d.eddistancia->setText("15");
      if (!escape) return test::pressButton(d, "cancelBtn");
      QTest::keyClick(&d, Qt::Key_Escape);
      return d.result();
    });
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << escape;
    EXPECT_EQ(dialog.LandmarkResult, -1) << escape;
  }
}

TEST(LandmarkDialog, ThePictureOfTheIdentifierIsOfferedAndKept) {
  Dialog t;
  // Also from a data folder named beyond ASCII.
  for (const std::string& dataDir : {t.data.path(), t.data.file("datos de señal/")}) {
    // The first folder exists already, which create_directory does not treat as an error.
    std::filesystem::create_directory(dataDir);
    // The name is appended without a separator, so the folder paths must end in one. The number in
    // it has to match the LandmarkId set below.
    const std::string own = dataDir + "TYPE_100_e1005.BMP";
    writePicture(own, QSize(12, 10));
    Tfrmuserhito dialog(nullptr, dataDir);
    dialog.LandmarkId = 1005;
    t.run(dialog, [&](Tfrmuserhito& d) {
      EXPECT_EQ(d.LandmarkPicture, own);
      // Smaller than the 92 x 85 frame, and not enlarged to fill it.
      EXPECT_EQ(d.ImageHito->pixmap().size(), QSize(12, 10));
      return test::pressButton(d, "aceptarBtn");
    });
    EXPECT_EQ(dialog.LandmarkPicture, own);
  }
}

TEST(LandmarkDialog, ChosenPicturesAndTheOnesThatCannotBeUsed) {
  Dialog t;
  const std::string good = t.data.file("depósito ñ.bmp");
  writePicture(good, QSize(200, 100), Qt::blue);
  const std::string text = t.data.file("notes.BMP");
  ASSERT_TRUE(writeFileAtomic(text, "not a picture\r\n"));
  const std::string huge = t.data.file("huge.BMP");
  // Announces 400 million pixels, some 1.2 GB, in a file of 54 bytes.
  ASSERT_TRUE(writeFileAtomic(huge, bmpHeaderOnly(20000, 20000)));
  // The good file must come first: the next one then shows that a failed choice gives up the
  // earlier picture, and the check for no boxes holds only before the first refusal.
  const std::string chosen[] = {good, text, huge, t.data.file("missing.BMP")};

  Tfrmuserhito dialog(nullptr, t.data.path());
  modal::FileRequest asked;
  t.run(dialog, [&](Tfrmuserhito& d) {
    for (const std::string& file : chosen) {
      // The responder refers to the loop's `file`, so it is set anew on each pass and used by the
      // click right after it.
      modal::setFileResponder([&](const modal::FileRequest& r) {
        asked = r;
        return std::optional<QString>(QString::fromStdString(file));
      });
      d.changeimgbtn->click();
      // The width sets the scale for the good picture: 92 / 200 = 0.46 is less than 85 / 100 =
      // 0.85, and 100 x 0.46 gives the height of 46.
      if (file == good) {
        EXPECT_EQ(d.LandmarkPicture, good);
        EXPECT_TRUE(t.boxes.empty());
        // A large picture is shrunk to the frame, not cut.
        EXPECT_EQ(d.ImageHito->pixmap().size(), QSize(92, 46));
      } else {
        EXPECT_EQ(d.LandmarkPicture, "ZEL_DEFAULT") << file;
        EXPECT_EQ(t.boxes.empty() ? "" : t.boxes.back(), "Invalid image file.") << file;
      }
    }
    // Cancelling the file dialog changes nothing.
    modal::setFileResponder([](const modal::FileRequest&) { return std::optional<QString>(); });
    d.changeimgbtn->click();
    EXPECT_EQ(d.LandmarkPicture, "ZEL_DEFAULT");
    return test::pressButton(d, "aceptarBtn");
  });
  // Three refusals; neither the good picture nor the cancelled file dialog brings up a box.
  EXPECT_EQ(t.boxes.size(), 3u);
  EXPECT_EQ(asked.title, "Image");
  EXPECT_EQ(asked.mode, modal::FileMode::Open);
  EXPECT_TRUE(asked.filter.startsWith("BMP Files"));
}
