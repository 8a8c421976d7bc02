// The user command editor opened from the communicate window's Config
// button and driven as the operator drives it, with real files.
#include "windows/user_commands_editor.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/message_box.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "platform/qt_text.h"
#include "support/qt_test_support.h"
#include "tracking/user_commands.h"
#include "windows/communicate_window.h"

namespace orvanta {
namespace {

using namespace test;

QImage savedPicture(const std::string& path, QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  EXPECT_TRUE(picture.save(QString::fromStdString(path), "BMP"));
  return picture;
}

void clickLine(Tfrmusercmd& editor, int row) {
  QListWidget* list = editor.ListBoxMsgs;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

class UserCommandsEditorTest : public ::testing::Test {
 protected:

  // Opens the editor from the window's Config button; `operate` plays the
  // operator and must end with the accept button. Message boxes are
  // answered and their texts kept.
  void edit(TfrmComunicarse& window, const std::function<void(Tfrmusercmd&)>& operate) {
    ScriptedDialogs script([&](QDialog& d) -> int {
      if (auto* box = qobject_cast<TfrmZELMSGS*>(&d)) {
        messages.push_back(fromQString(box->lblMsg->text()));
        return pressButton(d, "okBtn");
      }
      auto& editor = static_cast<Tfrmusercmd&>(d);
      operate(editor);
      return editor.result();
    });
    window.btnconfig->click();
  }

  ScopedDataDir data;
  std::vector<std::string> messages;
};

TEST_F(UserCommandsEditorTest, ShowsTheThirdCommandEditsItInPlaceAndSavesAll) {
  TfrmComunicarse window(nullptr, MakeFilePaths(data.path()));
  savedPicture(data.file("CMD3.BMP"), QSize(40, 30));
  edit(window, [&](Tfrmusercmd& editor) {
    EXPECT_EQ(editor.lbltitle->text(), "Predefined messages ");
    EXPECT_EQ(editor.Label3->text(), "Edit message ");
    EXPECT_EQ(editor.ListBoxMsgs->count(), 7);
    EXPECT_FALSE(editor.changeimgbtn->isEnabled());
    EXPECT_EQ(editor.LabelComandoTag, -1);

    clickLine(editor, 2);
    EXPECT_EQ(editor.LabelComando->text(), "CMD3");
    EXPECT_EQ(editor.LabelComandoTag, 3);
    EXPECT_TRUE(editor.changeimgbtn->isEnabled());
    EXPECT_EQ(editor.edcommand->text(), "Not defined");
    EXPECT_EQ(editor.ImageBoton->pixmap().size(), QSize(40, 30));
    EXPECT_EQ(editor.ImageBoton->size(), QSize(92, 85));

    editor.edcommand->selectAll();
    QTest::keyClicks(editor.edcommand, "HALT");
    EXPECT_EQ(editor.ListBoxMsgs->item(2)->text(), "HALT");
    // Nothing is written before the accept button.
    EXPECT_EQ(ReadUserCommandLines(data.file("user_btn.cmd")), DefaultUserCommands());

    clickLine(editor, 3);  // a line without a picture
    EXPECT_TRUE(editor.ImageBoton->pixmap().isNull());
    editor.aceptarBtn->click();
  });
  EXPECT_EQ(ReadUserCommandLines(data.file("user_btn.cmd")),
            (std::vector<std::string>{"ALERT", "STOP", "HALT", "Not defined", "Not defined", "Not defined",
                                      "Not defined"}));
  // The window takes the new texts at once.
  EXPECT_EQ(window.CommandTexts[2], "HALT");
}

TEST_F(UserCommandsEditorTest, OnlyTheAcceptButtonCloses) {
  TfrmComunicarse window(nullptr, MakeFilePaths(data.path()));
  edit(window, [&](Tfrmusercmd& editor) {
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_TRUE(editor.isVisible());
    editor.aceptarBtn->click();
    EXPECT_FALSE(editor.isVisible());
  });
}

// A save that fails keeps the editor open with the operator's texts and
// says which file and why.
TEST_F(UserCommandsEditorTest, AFailedSaveKeepsTheEditorOpenAndSaysWhy) {
  const FilePaths paths = MakeFilePaths(data.path());
  TfrmComunicarse window(nullptr, paths);
  // A folder where the file should be: no file can take its place.
  std::filesystem::remove(paths.UserCommandsFile);
  ASSERT_TRUE(std::filesystem::create_directory(paths.UserCommandsFile));
  edit(window, [&](Tfrmusercmd& editor) {
    clickLine(editor, 2);
    editor.edcommand->selectAll();
    QTest::keyClicks(editor.edcommand, "HALT");
    editor.aceptarBtn->click();
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("The user commands can\xB4t be saved:"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("user_btn.cmd"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("Is a directory"), std::string::npos) << messages[0];
    EXPECT_EQ(editor.Commands()[2], "HALT");

    std::filesystem::remove(paths.UserCommandsFile);
    editor.aceptarBtn->click();
    EXPECT_FALSE(editor.isVisible());
  });
  EXPECT_EQ(ReadUserCommandLines(paths.UserCommandsFile)[2], "HALT");
  EXPECT_EQ(window.CommandTexts[2], "HALT");
}

TEST_F(UserCommandsEditorTest, KeepsEveryLineOfALongFile) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 200; ++i) lines.push_back("command " + std::to_string(i));
  lines[1] = std::string(300, 'L');  // longer than the edit takes
  ASSERT_TRUE(SaveUserCommands(data.file("user_btn.cmd"), lines));
  TfrmComunicarse window(nullptr, MakeFilePaths(data.path()));
  edit(window, [&](Tfrmusercmd& editor) {
    EXPECT_EQ(editor.ListBoxMsgs->count(), 200);
    clickLine(editor, 1);  // only looked at
    clickLine(editor, 0);
    editor.edcommand->setText("first");
    editor.aceptarBtn->click();
  });
  lines[0] = "first";
  EXPECT_EQ(ReadUserCommandLines(data.file("user_btn.cmd")), lines);
}

// Pictures change on disk at once: copied in as CMDn.BMP, refused when
// they are no pictures, deleted; the window's buttons follow on close.
TEST_F(UserCommandsEditorTest, PicturesChangeOnDiskAtOnce) {
  TempDir elsewhere;
  savedPicture(elsewhere.file("truck.bmp"), QSize(30, 25));
  ASSERT_TRUE(writeFileAtomic(elsewhere.file("notes.BMP"), "not a bitmap"));
  savedPicture(data.file("CMD2.BMP"), QSize(20, 20));
  TfrmComunicarse window(nullptr, MakeFilePaths(data.path()));
  EXPECT_FALSE(window.SpeedButtons[1]->icon().isNull());

  std::vector<modal::FileRequest> requests;
  std::string chosen;
  modal::setFileResponder([&](const modal::FileRequest& request) -> std::optional<QString> {
    requests.push_back(request);
    return QString::fromStdString(chosen);
  });
  edit(window, [&](Tfrmusercmd& editor) {
    clickLine(editor, 0);
    chosen = elsewhere.file("truck.bmp");
    editor.changeimgbtn->click();
    EXPECT_EQ(editor.ImageBoton->pixmap().size(), QSize(30, 25));
    EXPECT_TRUE(fileExists(data.file("CMD1.BMP")));

    // The target itself, named in other letters, is loaded, not copied
    // over itself.
    chosen = data.file("cmd1.bmp");
    ::rename(data.file("CMD1.BMP").c_str(), chosen.c_str());
    editor.changeimgbtn->click();
    EXPECT_EQ(editor.ImageBoton->pixmap().size(), QSize(30, 25));
    ::rename(chosen.c_str(), data.file("CMD1.BMP").c_str());

    clickLine(editor, 3);
    chosen = elsewhere.file("notes.BMP");
    editor.changeimgbtn->click();
    EXPECT_TRUE(editor.ImageBoton->pixmap().isNull());
    EXPECT_EQ(messages, std::vector<std::string>{"Invalid image file."});

    clickLine(editor, 1);
    editor.delimgbtn->click();
    EXPECT_TRUE(editor.ImageBoton->pixmap().isNull());
    EXPECT_FALSE(fileExists(data.file("CMD2.BMP")));
    editor.aceptarBtn->click();
  });
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].title, "Image");
  EXPECT_EQ(requests[0].directory, "/");
  EXPECT_FALSE(window.SpeedButtons[0]->icon().isNull());
  EXPECT_TRUE(window.SpeedButtons[1]->icon().isNull());
  EXPECT_TRUE(window.SpeedButtons[3]->icon().isNull());  // its copy is no picture
}

}  // namespace
}  // namespace orvanta
