// Placing landmarks on a real control: the landmark button, the armed
// click, the landmark dialog answered through the modal seam, the object
// file written at once and the alerts the new landmark raises.
#include <filesystem>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include "base/cp1252.h"
#include "settings/config_data.h"
#include "windows/landmark_dialog.h"
#include "control/zelmap.h"
#include "base/data_folder.h"
#include "base/number_format.h"
#include "support/control_on_map.h"
#include "support/records.h"
#include "tracking/object_file.h"
#include "windows/messages_center.h"

using namespace orvanta;
using test::ControlOnMap;

namespace {

// The operator's entries in the landmark dialog; accepts unless told not to.
struct Entries {
  QString description = "depot";
  QString distance = "10";
  std::optional<QString> picture;  // chosen with the picture button
  bool accept = true;

  // These setters assign and then return *this through the comma operator, so calls chain. The
  // reference may point at a temporary, which lives until the whole expression ends, long enough
  // for answerLandmarkDialogs to copy it.
  Entries& describe(QString text) { return description = std::move(text), *this; }
  Entries& reach(QString text) { return distance = std::move(text), *this; }
  Entries& choose(std::string file) { return picture = QString::fromStdString(file), *this; }
  Entries& cancel() { return accept = false, *this; }
};

// The handler stays until c.dialogs is set again. It copies entries, so a temporary may be passed,
// but ids must outlive it. The cast to a reference throws if another kind of dialog opens, so a
// surprise can't pass for a landmark.
void answerLandmarkDialogs(ControlOnMap& c, const Entries& entries, std::vector<int32_t>* ids = nullptr) {
  c.dialogs = [&c, entries, ids](QDialog& d) {
    auto& dialog = dynamic_cast<Tfrmuserhito&>(d);
    // Noted before the dialog is answered, so an identifier offered in a cancelled dialog would be
    // listed too.
    if (ids) ids->push_back(dialog.LandmarkId);
    dialog.eddescripcion->setText(entries.description);
    dialog.eddistancia->setText(entries.distance);
    if (entries.picture) {
      // Has to be set before the click, because the button's file chooser takes its answer from
      // here.
      c.file = entries.picture;
      dialog.changeimgbtn->click();
    }
    return test::pressButton(d, entries.accept ? "aceptarBtn" : "cancelBtn");
  };
}

// The button is clicked each time because one placement, or a cancelled dialog, disarms the tool.
void placeAt(ControlOnMap& c, int x, int y) {
  c.map->Button("landmarkBtn")->click();
  c.click(x, y);
}

// Reads the file on disk and not the engine's objects, so what it returns has really been saved.
std::vector<ObjectFileEntry> objectFile(const Tzelmap& map) {
  return ReadObjectEntries(ObjectFileNameFor(map.Paths().DataDir, map.MapOnShow()), map.MapOnShow());
}

std::string fixed(double value, int decimals) { return QString::number(value, 'f', decimals).toStdString(); }

// Tells alerts from acknowledgements: a Reply is accepted and dropped, and what is meant for all
// servers is counted.
class CountingReplies final : public ReplySink {
 public:
  int alerts = 0;
  bool Reply(std::span<const std::uint8_t>) override { return true; }
  void SendToAllServers(std::span<const std::uint8_t>) override { ++alerts; }
  void Flush() override {}
};

}  // namespace

// The refusal comes at the button, before a click on the picture: one box, nothing armed, and zoom
// still the active tool.
TEST(Landmarks, NeedAMapOnShow) {
  ControlOnMap c("");
  c.map->Button("landmarkBtn")->click();
  EXPECT_EQ(c.boxes, (std::vector<std::string>{"You must load a map before placing a landmark."}));
  EXPECT_FALSE(c.map->Landmarks().Armed());
  EXPECT_EQ(c.map->ActiveTool(), MapTool::Zoom);
}

TEST(Landmarks, TwoInARowGet1001And1002AndAreSavedAtOnce) {
  // NUMDEC=2 fixes the decimals of the saved coordinates, which are compared as text further down.
  ControlOnMap c("plan.dxf", {"NUMDEC=2"});
  std::vector<int32_t> offered;
  answerLandmarkDialogs(c, Entries(), &offered);
  c.map->Button("landmarkBtn")->click();
  EXPECT_TRUE(c.map->Landmarks().Armed());
  EXPECT_EQ(c.map->ActiveTool(), MapTool::Landmark);
  c.click(300, 250);
  EXPECT_FALSE(c.map->Landmarks().Armed());
  EXPECT_EQ(c.map->ActiveTool(), MapTool::Zoom);  // the next click zooms
  placeAt(c, 520, 130);
  EXPECT_EQ(offered, (std::vector<int32_t>{1001, 1002}));

  const struct {
    const char* name;
    int x, y;
  } placed[] = {{"OBJZEL_100_e1001", 300, 250}, {"OBJZEL_100_e1002", 520, 130}};
  const std::vector<ObjectFileEntry> saved = objectFile(*c.map);
  // Asserted because the loop indexes saved; comparing saved[i] with placed[i] also checks that
  // the file keeps the order of placing.
  ASSERT_EQ(saved.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    double wx = 0, wy = 0;
    // The view hasn't moved since the clicks, as a landmark click doesn't zoom, so converting the
    // point now gives the coordinates the control got then.
    c.map->Scene().View().ScreenToVector(placed[i].x, placed[i].y, wx, wy);
    const TObjetoEscena* landmark = c.map->Engine()->FindObject(placed[i].name);
    ASSERT_NE(landmark, nullptr) << placed[i].name;
    EXPECT_TRUE(landmark->UserObject);
    EXPECT_EQ(landmark->MapName, c.map->MapOnShow());
    // Its picture is centred on the clicked point.
    const std::optional<QRect> at = test::rectOf(*c.map, placed[i].name);
    ASSERT_TRUE(at.has_value());
    // An odd size has no exact middle pixel: for a picture 23 wide the half is 11.5, so it is
    // rounded before the comparison with the clicked point.
    EXPECT_EQ(QPoint(at->left() + roundToInt(at->width() / 2.0), at->top() + roundToInt(at->height() / 2.0)),
              QPoint(placed[i].x, placed[i].y));
    EXPECT_EQ(c.map->Engine()->PlacedObjects().count(placed[i].name), 1u);
    EXPECT_EQ(saved[i].name, placed[i].name);
    const DataRecord& r = saved[i].record;
    EXPECT_EQ(r.x.view(), fixed(wx, 2));
    EXPECT_EQ(r.y.view(), fixed(wy, 2));
    EXPECT_EQ(r.z.view(), "0");
    EXPECT_EQ(r.velocity.view(), "0");
    EXPECT_EQ(r.description.view(), "depot");
    EXPECT_EQ(r.distance, 10);
    EXPECT_EQ(r.type, 100);
  }
}

TEST(Landmarks, ACancelledDialogPlacesNothingAndDisarms) {
  ControlOnMap c;
  answerLandmarkDialogs(c, Entries().cancel());
  placeAt(c, 300, 250);
  EXPECT_FALSE(c.map->Landmarks().Armed());
  EXPECT_EQ(c.map->Engine()->Objects.size(), 0u);
  EXPECT_TRUE(objectFile(*c.map).empty());
  // The next click zooms again.
  const TViewState before = c.map->Scene().View().ViewCurrent;
  c.click(100, 100);
  EXPECT_NE(c.map->Scene().View().ViewCurrent, before);
}

TEST(Landmarks, PicturesAreCopiedToTheLandmarksOwnFile) {
  ControlOnMap c;
  test::TempDir elsewhere;
  // The blank and the accented letters take the chosen path through the dialog and the copy with
  // more than plain ASCII in it.
  ASSERT_TRUE(std::filesystem::create_directory(elsewhere.file("fotos de señal")));
  const std::string chosen = elsewhere.file("fotos de señal/escuela ñ.bmp");
  // 12 by 10 is unlike the built-in cone's 23 by 28, so the size on the map tells which picture
  // was used.
  test::WriteRasterMap(chosen, 12, 10);
  answerLandmarkDialogs(c, Entries().choose(chosen));
  placeAt(c, 300, 250);
  const std::string own = c.data.file("TYPE_100_e1001.BMP");
  EXPECT_TRUE(fileExists(own));
  const TObjetoEscena* school = c.map->Engine()->FindObject("OBJZEL_100_e1001");
  ASSERT_NE(school, nullptr);
  EXPECT_EQ(test::rectOf(*c.map, "OBJZEL_100_e1001")->size(), QSize(12, 10));

  // The picture already there for the next identifier is offered and kept as it is.
  test::WriteRasterMap(c.data.file("TYPE_100_e1002.BMP"), 20, 16);
  // No picture is chosen for this landmark, so accepting the dialog must leave the file's size
  // alone.
  const int64_t size = fileSize(c.data.file("TYPE_100_e1002.BMP"));
  answerLandmarkDialogs(c, Entries());
  placeAt(c, 400, 250);
  EXPECT_EQ(fileSize(c.data.file("TYPE_100_e1002.BMP")), size);
  EXPECT_EQ(test::rectOf(*c.map, "OBJZEL_100_e1002")->width(), 20);

  // A picture that is gone by the time it is copied: the landmark comes all the same.
  c.dialogs = [&](QDialog& d) {
    auto& dialog = dynamic_cast<Tfrmuserhito&>(d);
    c.file = QString::fromStdString(chosen);
    dialog.changeimgbtn->click();
    // Removed after the dialog has taken it and before the accept button is pressed, the gap in
    // which a chosen file can vanish. This is why the handler is written out here instead of using
    // answerLandmarkDialogs.
    removeFile(chosen);
    return test::pressButton(d, "aceptarBtn");
  };
  placeAt(c, 500, 250);
  ASSERT_NE(c.map->Engine()->FindObject("OBJZEL_100_e1003"), nullptr);
  EXPECT_EQ(test::rectOf(*c.map, "OBJZEL_100_e1003")->size(), QSize(23, 28));  // the built-in cone
  EXPECT_EQ(objectFile(*c.map).size(), 3u);
}

// The object file that keeps the map's landmarks can't be written: the
// landmark is placed all the same and the messages center says why.
TEST(Landmarks, AnObjectFileThatCannotBeWrittenIsTold) {
  ControlOnMap c;
  const std::string file = ObjectFileNameFor(c.map->Paths().DataDir, c.map->MapOnShow());
  removeFile(file);
  // A directory under the file's own name makes opening it for writing fail whatever rights the
  // test runs with. The name has to be free first, hence the removal above, whose result doesn't
  // matter.
  ASSERT_TRUE(std::filesystem::create_directory(file));
  answerLandmarkDialogs(c, Entries());
  placeAt(c, 300, 250);
  ASSERT_NE(c.map->Engine()->FindObject("OBJZEL_100_e1001"), nullptr);
  EXPECT_EQ(c.map->MessagesCenter()->lastLine(),
            "The landmarks of plan.dxf can\xB4t be saved: " + cp1252::shownName(file) + ": Is a directory");
}

TEST(Landmarks, ANewLandmarkAlertsForLiveObjectsAtOnce) {
  ControlOnMap c;
  answerLandmarkDialogs(c, Entries().describe("school").reach("5"));
  placeAt(c, 400, 300);
  const TObjetoEscena* school = c.map->Engine()->FindObject("OBJZEL_100_e1001");
  ASSERT_NE(school, nullptr);
  // Cutting to a whole number and adding 2 puts the bus between 1 and 3 units from the school:
  // 437.6 gives 439, which is 1.4 away, and -437.6 gives -435, 2.6 away. With the same y, that is
  // within the reach of 5.
  const std::string x = std::to_string(static_cast<int>(school->WorldX) + 2);
  const std::string y = school->Data.y.str();

  CountingReplies replies;
  const RecordOrigin channel{RecordOrigin::Source::Server, {ChannelRef::Kind::Udp, "127001", "127.0.0.1"}};
  // Kept in a variable because the record passed to Process has just a view of its bytes.
  const test::Bytes bus = test::encoded(test::dataRecord(7, 101, x, y, "bus 7"));
  c.map->Engine()->Process(channel, std::vector<ReceivedRecord>{{MessageCode::DataRecord, test::payloadOf(bus)}},
                          replies);
  EXPECT_TRUE(c.map->MessagesCenter()->Text().contains("Overtaking: bus 7 - school"));
  EXPECT_EQ(replies.alerts, 0);  // the operator's landmarks are not the servers' business
}

TEST(Landmarks, HostileDescriptionsLeaveTheObjectFileLoadable) {
  ControlOnMap c;
  // The zero character is joined on as a QChar, since a plain literal would end the string there.
  const QString descriptions[] = {QString("two\rlines"), QString("two\nlines"), QString("nul") + QChar(0) + "inside",
                                  QString(1000, 'x')};
  int x = 100;
  for (const QString& description : descriptions) {
    answerLandmarkDialogs(c, Entries().describe(description));
    // x grows before the click, so the landmarks go at 160, 220, 280 and 340 and don't share a
    // point.
    placeAt(c, x += 60, 250);
  }
  const std::vector<ObjectFileEntry> saved = objectFile(*c.map);
  ASSERT_EQ(saved.size(), 4u);
  std::vector<std::string> lines;
  ASSERT_TRUE(readTextLines(ObjectFileNameFor(c.map->Paths().DataDir, c.map->MapOnShow()), lines));
  // Each entry takes 17 lines, 68 in all. A line break let through from a description would add a
  // line and shift the fields after it.
  EXPECT_EQ(lines.size(), 4u * 17);
  EXPECT_EQ(saved[0].record.description.view(), "two lines");
  // The record's description holds 64 characters, so the 1000 typed are cut to fit and the entry
  // still reads back.
  EXPECT_EQ(saved[3].record.description.view(), std::string(64, 'x'));
}
