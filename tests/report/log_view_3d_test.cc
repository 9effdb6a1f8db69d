#include "report/log_view_3d.h"

#include <gtest/gtest.h>

#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <map>
#include <sstream>

#include "report/render_report.h"
#include "tests/report/scheme_fixture.h"
#include "tests/support/command_runner.h"

namespace millplan::report {
namespace {

using testing::ReadText;
using testing::SchemeFixture;

// One board of a 3-D view: its faces by name, each as its corners, and its colours.
struct DrawnBox {
  std::map<std::string, std::vector<Point2>> faces;
  std::string stroke;
  std::vector<std::string> fills;
};

std::vector<Point2> ParsePoints(const QString& text) {
  std::vector<Point2> points;
  for (const QString& pair : text.split(' ', Qt::SkipEmptyParts)) {
    const QStringList xy = pair.split(',');
    points.push_back({xy[0].toDouble(), xy[1].toDouble()});
  }
  return points;
}

// The boards of a 3-D view in painting order, with their row `nn`; fails the
// test when the document is not well-formed XML.
std::vector<std::pair<int, DrawnBox>> ReadBoxes(const std::string& svg) {
  QXmlStreamReader xml(QString::fromStdString(svg));
  std::vector<std::pair<int, DrawnBox>> boxes;
  bool in_board = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isEndElement() && xml.name() == QStringLiteral("g")) in_board = false;
    if (!xml.isStartElement()) continue;
    const QXmlStreamAttributes a = xml.attributes();
    if (xml.name() == QStringLiteral("g") && a.value("class") == QStringLiteral("board")) {
      in_board = true;
      boxes.push_back(
          {a.value("data-nn").toInt(), {{}, a.value("stroke").toString().toStdString(), {}}});
    } else if (in_board && xml.name() == QStringLiteral("polygon")) {
      const QStringList classes = a.value("class").toString().split(' ');
      EXPECT_EQ(classes.size(), 2) << a.value("class").toString().toStdString();
      DrawnBox& box = boxes.back().second;
      box.faces[classes.back().toStdString()] = ParsePoints(a.value("points").toString());
      box.fills.push_back(a.value("fill").toString().toStdString());
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return boxes;
}

TEST(LogView3dTest, ProjectionPutsTheLargeEndInTrueShapeAndTheLengthUpAndRight) {
  static const struct {
    const char* name;
    ObliqueView view;
    Point3 point;
    Point2 expected;
  } cases[] = {
      {"the axis at the large end", kLogView, {0, 0, 0}, {0, 0}},
      // Half a unit per mm; SVG's y runs downward.
      {"a section point at the large end", kLogView, {-50, 78, 0}, {-25, -39}},
      // 1000 mm along the log: 120 mm right and 35 mm up, at half a unit per mm.
      {"a point a metre along the log", kLogView, {10, 20, 1000}, {65, -27.5}},
      {"the axis at the end of a 6 m log", kLogView, {0, 0, 6000}, {360, -105}},
      {"another view", {2.0, 0.5, 0.25}, {1, -3, 8}, {10, 2}},
  };
  for (const auto& c : cases) {
    const Point2 p = Project(c.view, c.point);
    EXPECT_DOUBLE_EQ(p.x, c.expected.x) << c.name;
    EXPECT_DOUBLE_EQ(p.y, c.expected.y) << c.name;
  }
}

TEST(LogView3dTest, ABoardsCornersLandWhereTheyAreWorkedOutByHand) {
  // Task 1, Ø 200, vers 0, row 3: a 25x100x3000 board above the block, x -50..50,
  // y 53..78, in a 4000 mm log. Seen from the large end, up and to the right,
  // its front, top and right faces show. Its far end, 3000 mm along, is drawn
  // 360 mm right and 105 mm up; at half a unit per mm and y downward:
  //   (-50, 53, 0) -> (-25, -26.5)     (50, 53, 0) -> (25, -26.5)
  //   (-50, 78, 0) -> (-25, -39)       (50, 78, 0) -> (25, -39)
  //   (-50, 78, 3000) -> (155, -91.5)  (50, 78, 3000) -> (205, -91.5)
  //   (50, 53, 3000) -> (205, -79)
  SchemeFixture fixture;
  const std::filesystem::path out = fixture.database().folder() / "views";
  const RenderedFiles files =
      RenderTask(fixture.path(), SchemeFixture::kCleanBand, Method::kBand, out);
  ASSERT_EQ(files.views_3d.front(), out / "d200_v0_3d.svg");
  const auto boxes = ReadBoxes(ReadText(files.views_3d.front().string()));
  ASSERT_EQ(boxes.size(), 6u);
  const auto row3 =
      std::find_if(boxes.begin(), boxes.end(), [](const auto& b) { return b.first == 3; });
  ASSERT_NE(row3, boxes.end());
  const std::map<std::string, std::vector<Point2>> expected = {
      {"front", {{-25, -26.5}, {25, -26.5}, {25, -39}, {-25, -39}}},
      {"top", {{-25, -39}, {25, -39}, {205, -91.5}, {155, -91.5}}},
      {"right", {{25, -26.5}, {25, -39}, {205, -91.5}, {205, -79}}},
  };
  EXPECT_EQ(row3->second.faces, expected);
}

TEST(LogView3dTest, BoardsArePaintedFarToNear) {
  // Sections in mm; the viewer looks from the large end, above and to the right.
  static const struct {
    const char* name;
    std::vector<BoardRect> sections;
    std::vector<size_t> order;
  } cases[] = {
      {"the right board hides the left one", {{10, 20, 0, 50}, {-20, -10, 0, 50}}, {1, 0}},
      {"the upper board hides the lower one", {{0, 100, 30, 50}, {0, 100, -50, -30}}, {1, 0}},
      // A long flat board under a short one: centres alone would paint it last.
      {"a wide board under a narrow one", {{-40, -30, 10, 60}, {-100, 100, -10, 0}}, {1, 0}},
      // The right board lies higher, so the left one's faces, moving up and to
      // the right toward the viewer, pass behind it.
      {"up and to the right", {{20, 30, 12, 20}, {0, 10, 0, 10}}, {1, 0}},
      {"far apart, far first", {{100, 110, 100, 110}, {-110, -100, -110, -100}}, {1, 0}},
      {"a block of three", {{4, 6, -5, 5}, {-6, -4, -5, 5}, {-1, 1, -5, 5}}, {1, 2, 0}},
      // Boards into each other (a fault the check reports) still get an order.
      {"overlapping", {{0, 10, 0, 10}, {5, 15, 5, 15}, {-30, -20, 0, 10}}, {2, 0, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PaintOrder(kLogView, c.sections), c.order) << c.name;
  }
}

TEST(LogView3dTest, EveryBoardAFindingNamesIsRedWhateverTheFinding) {
  // The faulty task: an overlapping pair and a board out of the log, all red.
  SchemeFixture fixture;
  const std::filesystem::path out = fixture.database().folder() / "faulty";
  const RenderedFiles files =
      RenderTask(fixture.path(), SchemeFixture::kFaultyBand, Method::kBand, out);
  const std::string faulty = ReadText(files.views_3d.front().string());
  for (const auto& [nn, box] : ReadBoxes(faulty)) EXPECT_EQ(box.stroke, "#d00000") << nn;
  EXPECT_NE(faulty.find("2 finding(s) on 3 board(s), shown in red"), std::string::npos);

  // A finding about one board alone paints that board and no other, whatever its kind.
  TaskReport report = MakeTaskReport(
      LoadTaskSchemes(fixture.path(), SchemeFixture::kCleanBand, Method::kBand), CheckRules{});
  OptionReport& option = report.diameters.front().options.front();
  ASSERT_TRUE(option.findings.empty());
  Finding finding;
  finding.kind = FindingKind::kOutsideLog;
  finding.board = option.option.boards[2];
  option.findings.push_back(finding);
  const auto boxes =
      ReadBoxes(LogView3dSvg(Method::kBand, report.diameters.front().job, option, report.palette));
  ASSERT_EQ(boxes.size(), option.option.boards.size());
  for (const auto& [nn, box] : boxes) {
    const bool named = nn == option.option.boards[2].row.nn;
    EXPECT_EQ(box.stroke == "#d00000", named) << nn;
    for (const std::string& fill : box.fills) {
      // Red shaded: the red channel well above the others.
      const int red = std::stoi(fill.substr(1, 2), nullptr, 16);
      const int green = std::stoi(fill.substr(3, 2), nullptr, 16);
      EXPECT_EQ(red > 2 * green, named) << nn << " " << fill;
    }
  }
}

TEST(LogView3dTest, TheLogIsItsFrustumWithARulerAlongItsLength) {
  // Task 3, Ø 300: large end d_ext 340, small end the sapwood circle 280, log 4000 mm.
  SchemeFixture fixture;
  const std::filesystem::path out = fixture.database().folder() / "radial";
  const RenderedFiles files =
      RenderTask(fixture.path(), SchemeFixture::kCleanRadial, Method::kRadial, out);
  ASSERT_EQ(files.views_3d.size(), 1u);
  const std::string svg = ReadText(files.views_3d.front().string());
  EXPECT_EQ(ReadBoxes(svg).size(), 8u);
  EXPECT_NE(svg.find("<circle class=\"large-end\" cx=\"0\" cy=\"0\" r=\"85\" fill=\"none\""),
            std::string::npos);
  // 4000 mm along: 480 mm right, 140 mm up, halved.
  EXPECT_NE(svg.find("<circle class=\"small-end\" cx=\"240\" cy=\"-70\" r=\"70\""),
            std::string::npos);
  for (const char* mark : {">0 m<", ">1 m<", ">2 m<", ">3 m<", ">4 m<"}) {
    EXPECT_NE(svg.find(mark), std::string::npos) << mark;
  }
  EXPECT_EQ(svg.find(">5 m<"), std::string::npos);
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  // Nothing is fetched: the only address is the SVG namespace.
  EXPECT_EQ(svg.find("://"), svg.find("http://www.w3.org/2000/svg") + 4);
  EXPECT_EQ(svg.find("://", svg.find("://") + 1), std::string::npos);
}

TEST(LogView3dTest, LogsOfAnyLengthGiveSoundDrawings) {
  // A run refuses a task without length, but the report draws what is stored.
  SchemeFixture fixture;
  const TaskReport report = MakeTaskReport(
      LoadTaskSchemes(fixture.path(), SchemeFixture::kCleanBand, Method::kBand), CheckRules{});
  const OptionReport& option = report.diameters.front().options.front();
  static const struct {
    int32_t length;
    const char* last_mark;
  } cases[] = {{0, ">0 m<"}, {-5, ">0 m<"}, {1500, ">1.4 m<"}, {20000, ">20 m<"}};
  for (const auto& c : cases) {
    DiameterJob job = report.diameters.front().job;
    job.l = c.length;
    const std::string svg = LogView3dSvg(Method::kBand, job, option, report.palette);
    EXPECT_EQ(svg.find("nan"), std::string::npos) << c.length;
    EXPECT_EQ(svg.find("inf"), std::string::npos) << c.length;
    EXPECT_EQ(ReadBoxes(svg).size(), option.option.boards.size()) << c.length;
    EXPECT_NE(svg.find(c.last_mark), std::string::npos) << c.length;
  }
}

}  // namespace
}  // namespace millplan::report
