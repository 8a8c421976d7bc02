// The path tool on a real control: the path button, right clicks on the
// map, the save dialog answered through the modal seam, and real files.
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "settings/config_data.h"
#include "control/zelmap.h"
#include "base/data_folder.h"
#include "base/number_format.h"
#include "support/control_on_map.h"

using namespace orvanta;
using test::ControlOnMap;

namespace {

const QColor kPathColour(0, 0, 255);  // 0xFF0000 as 0x00BBGGRR

// Gives the lines without their line ends. A file that could not be read shows up in the callers'
// line counts.
std::vector<std::string> fileLines(const std::string& path) {
  std::vector<std::string> lines;
  readTextLines(path, lines);
  return lines;
}

struct World {
  double x, y;
};
// Converts through the drawing's transform, so it suits vector maps only, the kind these tests
// open.
World worldOf(const Tzelmap& map, int x, int y) {
  World w{};
  map.Scene().View().ScreenToVector(x, y, w.x, w.y);
  return w;
}

// The way back from worldOf(), in whole pixels. Together they tell where a vertex lies after the
// view has changed.
QPoint screenOf(const Tzelmap& map, World w) {
  int32_t x = 0, y = 0;
  map.Scene().View().VectorToScreen(w.x, w.y, x, y);
  return {x, y};
}

// Puts down vertices with right clicks. The path button both starts and ends a path, so it is
// pressed only when no path is being traced; a second press would end the one under way.
void trace(ControlOnMap& c, std::initializer_list<QPoint> vertices) {
  if (c.map->Path().Tracing() == 0) c.map->Button("pathBtn")->click();
  for (QPoint v : vertices) c.click(v.x(), v.y(), Qt::RightButton);
}

}  // namespace

TEST(PathTool, NeedsAMapOnShow) {
  // An empty name starts the control without a map.
  ControlOnMap c("");
  c.map->Button("pathBtn")->click();
  EXPECT_EQ(c.boxes, (std::vector<std::string>{"You must load a map before using the path tool."}));
  EXPECT_EQ(c.map->Path().Tracing(), false);
  EXPECT_FALSE(c.map->Path().Active());
}

TEST(PathTool, TwoVerticesAreOfferedAndSavedAsFourLines) {
  ControlOnMap c;
  c.map->Button("pathBtn")->click();
  EXPECT_EQ(c.map->Path().Tracing(), true);
  EXPECT_EQ(c.map->Button("pathBtn")->toolTip(), "End path");
  EXPECT_TRUE(c.map->Path().Active());
  trace(c, {{200, 150}, {500, 400}});
  // Count() counts coordinates, not vertices: two vertices make four.
  EXPECT_EQ(c.map->Path().Count(), 4);
  // The expected world points are taken before saving, from the same view the clicks were made in.
  const World first = worldOf(*c.map, 200, 150), second = worldOf(*c.map, 500, 400);

  // A name without an ending, to which the tool adds .PATH.
  c.file = QString::fromStdString(c.data.file("route"));
  c.map->Button("pathBtn")->click();
  ASSERT_EQ(c.fileRequests.size(), 1u);
  EXPECT_EQ(c.fileRequests[0].mode, modal::FileMode::Save);
  EXPECT_EQ(c.fileRequests[0].title, "Save path");
  EXPECT_EQ(c.fileRequests[0].directory.toStdString(), c.map->Paths().DataDir);
  EXPECT_EQ(c.fileRequests[0].filter, "Paths (*.PATH);;GPX tracks (*.gpx);;GeoJSON (*.geojson)");

  const std::vector<std::string> lines = fileLines(c.data.file("route.PATH"));
  ASSERT_EQ(lines.size(), 4u);
  // The file holds one number per line, x before y, vertex by vertex.
  const double expected[] = {first.x, first.y, second.x, second.y};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], std::regex("-?[0-9]+\\.[0-9]{3}"))) << lines[i];
    double value = 0;
    ASSERT_TRUE(parseDouble(lines[i], value));
    // Three decimals are written, so a value may be off by half of the last digit, 0.0005.
    EXPECT_NEAR(value, expected[i], 0.0005) << i;
  }
  // The raw bytes are read because the line reader hides the line ends: four breaks, with the last
  // line closed by one too.
  std::string bytes;
  ASSERT_TRUE(readWholeFile(c.data.file("route.PATH"), bytes));
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 4);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

  EXPECT_EQ(c.map->Path().Tracing(), false);
  EXPECT_EQ(c.map->Button("pathBtn")->toolTip(), "Path");
  EXPECT_FALSE(c.map->Path().Active());
  EXPECT_EQ(c.map->Path().Count(), 0);
  EXPECT_TRUE(c.boxes.empty());

  // As a GPX track it needs latitude and longitude: on a map without a
  // coordinate system the path stays, and the operator hears why.
  c.map->Button("pathBtn")->click();
  c.click(100, 100, Qt::RightButton);
  c.click(200, 150, Qt::RightButton);
  c.file = QString::fromStdString(c.data.file("route.gpx"));
  c.map->Button("pathBtn")->click();
  ASSERT_EQ(c.boxes.size(), 1u);
  EXPECT_NE(c.boxes[0].find("no coordinate system"), std::string::npos) << c.boxes[0];
  EXPECT_TRUE(c.map->Path().Active());
  EXPECT_FALSE(fileExists(c.data.file("route.gpx")));
}

TEST(PathTool, OneVertexIsNeverSavedNorAskedAbout) {
  ControlOnMap c;
  trace(c, {{200, 150}});
  // A single vertex makes no line, so ending the path drops it without opening the save dialog.
  c.map->Button("pathBtn")->click();
  EXPECT_TRUE(c.fileRequests.empty());
  EXPECT_EQ(c.map->Path().Count(), 0);
  EXPECT_EQ(c.map->Path().Tracing(), false);

  trace(c, {{200, 150}});
  // True means nothing stands in the way any more. With one vertex the path goes without the
  // question that a longer one raises.
  EXPECT_TRUE(c.map->CancelPathIfAny());  // silently
  EXPECT_TRUE(c.boxes.empty());
  EXPECT_FALSE(c.map->Path().Active());
}

TEST(PathTool, SavedNamesEndInPATHInTheChosenFolder) {
  ControlOnMap c;
  // Names are the file system's bytes, whatever letters they hold.
  const struct {
    // Each row holds the folder, the name chosen in the dialog and the file expected there. The
    // name is cut at its first dot, not its last: route.a.b becomes route.PATH.
    const char* folder;
    const char* chosen;
    const char* written;
  } cases[] = {
      {"paths/", "route", "route.PATH"},
      {"paths/", "route.txt", "route.PATH"},
      {"paths/", "route.a.b", "route.PATH"},
      {"rutas señal/", "camión ñandú.txt", "camión ñandú.PATH"},
      {"paths/", "路线", "路线.PATH"},
  };
  for (const auto& row : cases) {
    const std::string folder = c.data.file(row.folder);
    std::filesystem::create_directory(folder);
    trace(c, {{200, 150}, {500, 400}});
    c.file = QString::fromStdString(folder + row.chosen);
    c.map->Button("pathBtn")->click();
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename());
    // The whole folder is compared, so a stray file under the typed name would fail as well.
    EXPECT_EQ(files, (std::vector<std::string>{row.written})) << row.chosen;
    // The message is built only when the check fails, so an empty list is not indexed.
    EXPECT_TRUE(c.boxes.empty()) << c.boxes[0];
    // Removed so that the next row using this folder starts with it empty.
    std::filesystem::remove(folder + row.written);
  }
  // The dialog starts in the data folder.
  EXPECT_EQ(c.fileRequests.back().directory, QString::fromStdString(c.data.path()));
}

// The question about replacing a file names the .PATH file that will be
// written, not the name the operator typed.
TEST(PathTool, ReplacingAPathFileAsksAboutThatFile) {
  ControlOnMap c;
  ASSERT_TRUE(writeFileAtomic(c.data.file("route.PATH"), "old\r\n"));
  trace(c, {{200, 150}, {500, 400}});
  c.file = QString::fromStdString(c.data.file("route.txt"));
  c.answerYes = false;
  c.map->Button("pathBtn")->click();
  ASSERT_EQ(c.fileRequests.size(), 1u);
  // The dialog's own question is off because it would ask about route.txt; the tool asks about
  // route.PATH itself.
  EXPECT_FALSE(c.fileRequests[0].askBeforeReplacing);
  ASSERT_EQ(c.boxes.size(), 1u);
  EXPECT_EQ(c.boxes[0], "route.PATH already exists. Do you want to replace it?");
  std::string kept;
  ASSERT_TRUE(readWholeFile(c.data.file("route.PATH"), kept));
  EXPECT_EQ(kept, "old\r\n");
  EXPECT_TRUE(c.map->Path().Active()) << "kept, to save elsewhere";
  EXPECT_FALSE(fileExists(c.data.file("route.txt")));

  // The refusal left the path being traced, so another press of the button tries the save again.
  // The boxes add up, making two.
  c.answerYes = true;
  c.map->Button("pathBtn")->click();
  EXPECT_EQ(c.boxes.size(), 2u);
  ASSERT_TRUE(readWholeFile(c.data.file("route.PATH"), kept));
  EXPECT_NE(kept, "old\r\n");
  EXPECT_FALSE(c.map->Path().Active());
}

TEST(PathTool, ACancelledSaveDropsThePath) {
  ControlOnMap c;
  trace(c, {{200, 150}, {500, 400}});
  // No file name stands for a cancelled dialog. Unlike a refused replacement or a failed write,
  // this gives the path up.
  c.file.reset();
  c.map->Button("pathBtn")->click();
  EXPECT_EQ(c.fileRequests.size(), 1u);
  EXPECT_EQ(c.map->Path().Count(), 0);
  EXPECT_FALSE(c.map->Path().Active());
}

TEST(PathTool, AFileThatCannotBeWrittenIsReportedAndThePathKept) {
  ControlOnMap c;
  trace(c, {{200, 150}, {500, 400}});
  const std::string target = c.data.file("no-such-folder/route.PATH");
  c.file = QString::fromStdString(c.data.file("no-such-folder/route.txt"));
  c.map->Button("pathBtn")->click();
  ASSERT_EQ(c.boxes.size(), 1u);
  // The box wraps a long name where it must: read it without the breaks.
  std::string unwrapped = c.boxes[0], shown = target;
  // Spaces are dropped from both texts, so a break inside the long name does not hide the match.
  std::erase(unwrapped, ' ');
  std::erase(shown, ' ');
  EXPECT_NE(unwrapped.find(shown), std::string::npos) << c.boxes[0];
  EXPECT_NE(c.boxes[0].find("No such file or directory"), std::string::npos) << c.boxes[0];
  EXPECT_TRUE(c.map->Path().Active());
  // After a failed write the tool is as it was before the button was pressed: still tracing, with
  // both vertices and the anchor on the last one.
  EXPECT_EQ(c.map->Path().Tracing(), true);
  EXPECT_EQ(c.map->Button("pathBtn")->toolTip(), "End path");
  EXPECT_EQ(c.map->Path().Count(), 4);
  EXPECT_EQ(QPoint(c.map->Path().Anchor().x(), c.map->Path().Anchor().y()), QPoint(500, 400));

  // Ending it again saves it elsewhere.
  c.file = QString::fromStdString(c.data.file("route"));
  c.map->Button("pathBtn")->click();
  EXPECT_EQ(fileLines(c.data.file("route.PATH")).size(), 4u);
  EXPECT_FALSE(c.map->Path().Active());
}

TEST(PathTool, AZoomRedrawsThePathAtTheNewScale) {
  ControlOnMap c;
  trace(c, {{200, 150}, {500, 400}});
  // (350, 275) is halfway between the two vertices, so it must lie on the drawn line.
  EXPECT_EQ(c.pixel(350, 275), kPathColour);
  // Kept in world coordinates before the zoom, since the pixels of both vertices change with it.
  const World first = worldOf(*c.map, 200, 150), second = worldOf(*c.map, 500, 400);

  c.map->ZoomStepAction(c.map->Button("zoomInBtn"));
  const QPoint a = screenOf(*c.map, first), b = screenOf(*c.map, second);
  // Makes sure the zoom really moved the path; otherwise the checks below would pass on the old
  // drawing.
  ASSERT_NE(a, QPoint(200, 150));
  EXPECT_EQ(c.pixel((a.x() + b.x()) / 2, (a.y() + b.y()) / 2), kPathColour);
  // The rubber band starts again from the last vertex where it now is.
  EXPECT_EQ(QPoint(c.map->Path().Anchor().x(), c.map->Path().Anchor().y()), b);
  EXPECT_EQ(QPoint(c.map->Path().Rubber().x(), c.map->Path().Rubber().y()), b);
}

TEST(PathTool, PlaySessionWhileTracingThreeVerticesAsks) {
  ControlOnMap c;
  trace(c, {{200, 150}, {500, 400}, {600, 100}});
  const auto span = c.map->Path().Coordinates();
  // A copy, because Coordinates() only gives a view of the path's own storage and comparing that
  // with itself would prove nothing.
  const std::vector<double> coords(span.begin(), span.end());
  c.answerYes = false;
  c.map->Button("playBtn")->click();
  EXPECT_EQ(c.boxes, (std::vector<std::string>{"Do you want to cancel the actual path?"}));
  EXPECT_TRUE(c.fileRequests.empty());  // no session was asked for
  // Three vertices, two coordinates each. Refusing must leave every one of them as it was.
  EXPECT_EQ(c.map->Path().Count(), 6);
  EXPECT_EQ(std::vector<double>(c.map->Path().Coordinates().begin(), c.map->Path().Coordinates().end()), coords);
  EXPECT_TRUE(c.map->Path().Active());
  EXPECT_EQ(c.map->Path().Tracing(), true);
  EXPECT_FALSE(c.map->ReplayActive());

  c.answerYes = true;
  c.map->Button("playBtn")->click();  // the path goes, the session is asked for (and not given)
  EXPECT_EQ(c.boxes.size(), 2u);
  EXPECT_EQ(c.fileRequests.size(), 1u);
  EXPECT_EQ(c.map->Path().Count(), 0);
  EXPECT_FALSE(c.map->Path().Active());
  EXPECT_EQ(c.map->Path().Tracing(), false);
}

TEST(PathTool, VertexLimitsAndTheLeftClickOnASingleVertex) {
  ControlOnMap c;
  c.map->Button("pathBtn")->click();
  // A point left of the picture stores nothing but moves the anchor.
  c.map->ImageMouseDown(Qt::RightButton, {}, -5, 100);
  c.map->ImageMouseUp(Qt::RightButton, {}, -5, 100);
  EXPECT_EQ(c.map->Path().Count(), 0);
  EXPECT_EQ(c.map->Path().Anchor().x(), -5);

  // A left click with one vertex drops it; the tool stays on.
  c.click(200, 150, Qt::RightButton);
  EXPECT_EQ(c.map->Path().Count(), 2);
  c.click(300, 300);
  EXPECT_EQ(c.map->Path().Count(), 0);
  // An anchor of -1 is what remains once the only vertex has been dropped.
  EXPECT_EQ(c.map->Path().Anchor().x(), -1);
  EXPECT_TRUE(c.map->Path().Active());

  // With two vertices a left click keeps them; at 1024 vertices the path is full.
  for (int i = 0; i < 1030; ++i) c.click(100 + i % 500, 100 + i / 5, Qt::RightButton);
  EXPECT_EQ(c.map->Path().Count(), 2048);
  EXPECT_EQ(QPoint(c.map->Path().Anchor().x(), c.map->Path().Anchor().y()), QPoint(100 + 1029 % 500, 100 + 1029 / 5));
  c.click(400, 300);
  EXPECT_EQ(c.map->Path().Count(), 2048);
}

TEST(PathTool, ThePathOutlivesAMapLoad) {
  ControlOnMap c;
  trace(c, {{200, 150}, {500, 400}});
  // Vertices are compared by their world points, as the loaded map may show them at other pixels.
  const World first = worldOf(*c.map, 200, 150), second = worldOf(*c.map, 500, 400);
  ASSERT_TRUE(copyFile(test::kPlanDrawing, c.data.file("plan2.dxf")));
  c.open("plan2.dxf", 1);
  ASSERT_EQ(c.map->MapOnShow(), c.data.file("plan2.dxf"));
  EXPECT_TRUE(c.map->Path().Active());
  EXPECT_EQ(c.map->Path().Count(), 4);
  // The path is looked for where the new view puts the old world points, halfway between the two
  // vertices.
  const QPoint a = screenOf(*c.map, first), b = screenOf(*c.map, second);
  EXPECT_EQ(c.pixel((a.x() + b.x()) / 2, (a.y() + b.y()) / 2), kPathColour);
}
