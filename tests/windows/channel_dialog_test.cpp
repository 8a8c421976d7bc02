// The channel dialog driven as the operator drives it, with real files.
#include "windows/channel_dialog.h"

#include <filesystem>
#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "platform/message_text.h"
#include "base/files.h"
#include "platform/qt_text.h"
#include "support/qt_test_support.h"

namespace orvanta {
namespace {

// A QTableWidget cell that was never set has no item, so a null pointer counts as empty text.
std::string cell(const QTableWidget& grid, int r, int c) {
  const QTableWidgetItem* item = grid.item(r, c);
  return item ? fromQString(item->text()) : std::string();
}

// The grid has 1023 rows, mostly blank. Blank rows are dropped, so comparisons see the order of
// the filled rows but not their row numbers.
std::vector<std::vector<std::string>> filledRows(const QTableWidget& grid) {
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < grid.rowCount(); ++r) {
    std::vector<std::string> row;
    bool any = false;
    for (int c = 0; c < grid.columnCount(); ++c) {
      row.push_back(cell(grid, r, c));
      any = any || !row.back().empty();
    }
    if (any) rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> headers(const QTableWidget& grid) {
  std::vector<std::string> out;
  for (int c = 0; c < grid.columnCount(); ++c) out.push_back(fromQString(grid.horizontalHeaderItem(c)->text()));
  return out;
}

// The marker keeps a file that is absent or unreadable apart from one that was written empty.
std::string contentOf(const std::string& path) {
  std::string text;
  return readWholeFile(path, text) ? text : std::string("<missing>");
}

class ChannelDialogTest : public ::testing::Test {
 protected:
  // Has to be declared before the two paths, since members are initialised in order and both paths
  // are built from it.
  test::TempDir dir;
  std::string tcpFile = dir.file("map.tcp");
  std::string udpFile = dir.file("map.udp");

  // Opens the dialog in `mode` and lets `operate` play the operator.
  void run(int mode, const std::function<int(TfrmTCPUDP&)>& operate) {
    TfrmTCPUDP dialog(nullptr, FilePaths{});
    // The mode and paths must be set before the dialog is shown, because showing it loads the
    // table they select.
    dialog.Mode = mode;
    dialog.TcpFile = tcpFile;
    dialog.UdpFile = udpFile;
    // The script has to exist before exec starts, as exec blocks until the dialog closes. It is
    // called for each dialog that opens, including message boxes raised while `operate` is still
    // running.
    test::ScriptedDialogs script([&](QDialog& d) -> int {
      // Message boxes are recorded and dismissed here, so a test can check what was said
      // afterwards. Whatever else opens is taken to be the channel dialog, so a third kind of
      // dialog would need its own branch before the cast.
      if (auto* box = qobject_cast<TfrmZELMSGS*>(&d)) {
        messages.push_back(fromQString(box->lblMsg->text()));
        return test::pressButton(d, "okBtn");
      }
      return operate(static_cast<TfrmTCPUDP&>(d));
    });
    modal::exec(dialog);
  }
  std::vector<std::string> messages;
};

TEST_F(ChannelDialogTest, LoadsTheTableOfItsMode) {
  struct Case {
    const char* name;
    int mode;
    std::vector<std::string> tcpLines, udpLines;  // empty: no file
    const char* caption;
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
  };
  const std::vector<Case> cases = {
      {"no tcp file", 1, {}, {}, "TCP Configuration", {"Host IP", "Remote Port"}, {{"Host IP", "6666"}}},
      {"no udp file", 2, {}, {}, "UDP Configuration", {"IP", "Local Port", "Remote Port"}, {{"IP", "4444", "5555"}}},
      {"tcp lines",
       1,
       {"10.0.0.5#7000@0", "10.0.0.6#7000", "junk", "1.2.3.4#80@x", "#1@2"},
       {},
       "TCP Configuration",
       {"Host IP", "Remote Port"},
       {{"10.0.0.5", "7000"}, {"1.2.3.4", "80"}}},
      {"udp lines",
       2,
       {},
       {"127.0.0.1#4444@5555", "10.0.0.6#7000", "192.168.1.20#4000@4001"},
       "UDP Configuration",
       {"IP", "Local Port", "Remote Port"},
       {{"127.0.0.1", "4444", "5555"}, {"192.168.1.20", "4000", "4001"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one directory, so a file left by an earlier case would otherwise be loaded
    // by the next.
    removeFile(tcpFile);
    removeFile(udpFile);
    if (!c.tcpLines.empty()) writeTextLines(tcpFile, c.tcpLines);
    if (!c.udpLines.empty()) writeTextLines(udpFile, c.udpLines);
    // The expectations sit inside the callback; this flag catches the case where it never ran and
    // nothing was checked.
    bool shown = false;
    run(c.mode, [&](TfrmTCPUDP& d) {
      shown = true;
      EXPECT_EQ(fromQString(d.windowTitle()), c.caption);
      EXPECT_EQ(fromQString(d.lbltxt->text()), "Available communication channels: ");
      EXPECT_EQ(d.StringGridCanales->rowCount(), 1023);
      EXPECT_EQ(headers(*d.StringGridCanales), c.headers);
      EXPECT_EQ(filledRows(*d.StringGridCanales), c.rows);
      EXPECT_EQ(d.StringGridCanales->columnWidth(0), 124);
      EXPECT_EQ(d.StringGridCanales->columnWidth(1), 85);
      EXPECT_EQ(d.size(), QSize(342, 346));
      return 0;
    });
    EXPECT_TRUE(shown);
  }
}

TEST_F(ChannelDialogTest, SavesTheRowsAsLinesAndCloses) {
  struct Case {
    const char* name;
    int mode;
    std::vector<std::vector<std::string>> rows;  // from row 0 on
    std::string written;
  };
  // Each complete row becomes address#port@port with a CRLF ending, and TCP rows get 0 as the last
  // part. A row with an empty cell is skipped, and spaces are kept, as in "40 ".
  const std::vector<Case> cases = {
      {"tcp row", 1, {{"10.0.0.5", "7000"}}, "10.0.0.5#7000@0\r\n"},
      {"blank rows skipped", 1, {{"", "1"}, {"10.0.0.5", ""}, {"1.1.1.1", "80"}}, "1.1.1.1#80@0\r\n"},
      {"udp rows", 2, {{"1.2.3.4", "4000", "4001"}, {"5.6.7.8", "4002", ""}}, "1.2.3.4#4000@4001\r\n"},
      {"cells as typed", 2, {{" 1.2.3.4", "40 ", "4001"}}, " 1.2.3.4#40 @4001\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int result = -1;
    run(c.mode, [&](TfrmTCPUDP& d) {
      // The dialog opens with placeholders or with the rows saved by an earlier case, and these
      // would be saved along with the new ones.
      d.StringGridCanales->clearContents();
      for (int r = 0; r < static_cast<int>(c.rows.size()); ++r)
        for (int col = 0; col < static_cast<int>(c.rows[r].size()); ++col)
          d.StringGridCanales->setItem(r, col, new QTableWidgetItem(toQString(c.rows[r][col])));
      result = test::pressButton(d, "aceptarBtn");
      return result;
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(contentOf(c.mode == 2 ? udpFile : tcpFile), c.written);
    EXPECT_TRUE(messages.empty());
  }
}

// The check covers both UDP port columns and looks at rows that saving would skip. On refusal
// nothing is written, but the dialog still closes; TCP accepts the same numbers.
TEST_F(ChannelDialogTest, ReservedPortsAreRefusedForUdpOnly) {
  struct Case {
    int mode;
    std::vector<std::string> row;
    bool refused;
  };
  const Case cases[] = {
      {2, {"1.2.3.4", "20099", "5555"}, true},
      {2, {"1.2.3.4", "4444", "30099"}, true},
      {2, {"", "", "20099"}, true},  // any row, even one that would not be saved
      {1, {"1.2.3.4", "20099"}, false},
  };
  for (const Case& c : cases) {
    // The loop runs inside one fixture, so messages from the previous case have to go before they
    // are counted again.
    messages.clear();
    writeTextLines(tcpFile, {"9.9.9.9#1@0"});
    writeTextLines(udpFile, {"9.9.9.9#1@2"});
    int result = -1;
    run(c.mode, [&](TfrmTCPUDP& d) {
      for (int col = 0; col < static_cast<int>(c.row.size()); ++col)
        d.StringGridCanales->setItem(1, col, new QTableWidgetItem(toQString(c.row[col])));
      result = test::pressButton(d, "aceptarBtn");
      return result;
    });
    EXPECT_EQ(result, QDialog::Accepted);  // closes either way
    if (c.refused) {
      ASSERT_EQ(messages.size(), 1u);
      // The box shows the fixed text wrapped, its line breaks as the label's.
      std::string expected =
          WrapMessageText("Ports \"20099\" and \"30099\" are reserved for internal use. Give another values.");
      std::replace(expected.begin(), expected.end(), '\r', '\n');
      EXPECT_EQ(messages[0], expected);
      EXPECT_EQ(contentOf(udpFile), "9.9.9.9#1@2\r\n");
    } else {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(contentOf(tcpFile), "9.9.9.9#1@0\r\n1.2.3.4#20099@0\r\n");
    }
  }
}

// A table that can't be written keeps the dialog open with the rows typed,
// and says which file and why.
TEST_F(ChannelDialogTest, ATableThatCannotBeWrittenKeepsTheDialogOpen) {
  removeFile(tcpFile);
  // A directory under the table's name makes opening it for writing fail.
  ASSERT_TRUE(createDirectory(tcpFile));
  run(1, [&](TfrmTCPUDP& d) {
    d.StringGridCanales->setItem(0, 0, new QTableWidgetItem("1.2.3.4"));
    d.StringGridCanales->setItem(0, 1, new QTableWidgetItem("4444"));
    // A plain click, because this press is expected to leave the dialog open. The error box opens
    // and is answered by the script before click returns.
    d.aceptarBtn->click();
    EXPECT_EQ(d.result(), 0) << "still open";
    EXPECT_EQ(d.StringGridCanales->item(0, 0)->text(), "1.2.3.4");
    std::filesystem::remove(tcpFile);
    return test::pressButton(d, "aceptarBtn");  // the cause mended: saved now
  });
  EXPECT_EQ(contentOf(tcpFile), "1.2.3.4#4444@0\r\n");
  ASSERT_EQ(messages.size(), 1u);
  std::string said = messages[0];
  // The box wraps its text at a width that depends on the path, so the line breaks are removed
  // before searching for phrases.
  std::erase(said, '\n');
  EXPECT_EQ(said.find("The channels can\xB4t be saved:"), 0u) << said;
  EXPECT_NE(said.find("map.tcp"), std::string::npos) << said;
  // This is the system's own wording for the error, so the check depends on the platform's message
  // text.
  EXPECT_NE(said.find("Is a directory"), std::string::npos) << said;
}

// The address column takes digits and dots, the port columns digits alone, and backspace passes in
// both. The handler refuses a key by setting the QChar it was given to null.
TEST_F(ChannelDialogTest, KeyFilterByColumn) {
  struct Case {
    int column;
    char key;
    bool passes;
  };
  const Case cases[] = {
      {0, '7', true}, {0, '.', true}, {0, '\b', true}, {0, 'a', false}, {0, ' ', false}, {0, '-', false},
      {1, '0', true}, {1, '\b', true}, {1, '.', false}, {1, 'x', false}, {2, '9', true}, {2, '.', false},
  };
  TfrmTCPUDP dialog(nullptr, FilePaths{});
  dialog.Mode = 2;
  dialog.TcpFile = tcpFile;
  dialog.UdpFile = udpFile;
  // Called directly to set up the table without showing a window. Mode 2 is needed for column 2 to
  // exist.
  dialog.FormShow();
  for (const Case& c : cases) {
    // The handler gets just the key, so the column it judges by has to be the grid's current one.
    dialog.StringGridCanales->setCurrentCell(3, c.column);
    QChar key(c.key);
    dialog.StringGridCanalesKeyPress(key);
    EXPECT_EQ(!key.isNull(), c.passes) << c.column << " '" << c.key << "'";
  }
}

TEST_F(ChannelDialogTest, TypingIntoTheGridKeepsOnlyWhatTheColumnTakes) {
  int result = -1;
  run(2, [&](TfrmTCPUDP& d) {
    d.activateWindow();
    // Keys are sent to the widget with focus, and there is none until the window is active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    auto type = [&](int row, int column, const char* text) {
      d.StringGridCanales->setFocus();
      d.StringGridCanales->setCurrentCell(row, column);
      // The focus widget is looked up for each key, because the first accepted key opens a cell
      // editor that takes the focus from the grid.
      for (const char* p = text; *p; ++p) QTest::keyClick(QApplication::focusWidget(), *p);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Enter moves on to the button
      EXPECT_TRUE(d.aceptarBtn->hasFocus());
    };
    // Refused keys vanish without ending the edit: "7k0.00" leaves 7000 and "70 01" leaves 7001.
    type(1, 0, "10.0.a0.5x");
    type(1, 1, "7k0.00");
    type(1, 2, "70 01");
    EXPECT_EQ(cell(*d.StringGridCanales, 1, 0), "10.0.0.5");
    EXPECT_EQ(cell(*d.StringGridCanales, 1, 1), "7000");
    EXPECT_EQ(cell(*d.StringGridCanales, 1, 2), "7001");
    result = test::pressButton(d, "aceptarBtn");
    return result;
  });
  EXPECT_EQ(result, QDialog::Accepted);
  // Row 0 kept the placeholders of a missing file: they are saved as typed.
  EXPECT_EQ(contentOf(udpFile), "IP#4444@5555\r\n10.0.0.5#7000@7001\r\n");
}

}  // namespace
}  // namespace orvanta
