#include "report/render_report.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QXmlStreamReader>

#include <map>
#include <regex>

#include "tests/report/scheme_fixture.h"
#include "tests/support/command_runner.h"

namespace millplan::report {
namespace {

using testing::ReadText;
using testing::SchemeFixture;

struct DrawnBoard {
  double x, y, width, height;
  std::string stroke;
};

// The board rectangles of an SVG file by their row `nn`; fails the test when
// the file is not well-formed XML.
std::map<int, DrawnBoard> ReadBoards(const std::filesystem::path& path) {
  QFile file(QString::fromStdString(path.string()));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
  QXmlStreamReader xml(&file);
  std::map<int, DrawnBoard> boards;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement() || xml.name() != QStringLiteral("rect")) continue;
    const QXmlStreamAttributes a = xml.attributes();
    if (a.value("class") != QStringLiteral("board")) continue;
    boards[a.value("data-nn").toInt()] = {a.value("x").toDouble(), a.value("y").toDouble(),
                                          a.value("width").toDouble(), a.value("height").toDouble(),
                                          a.value("stroke").toString().toStdString()};
  }
  EXPECT_FALSE(xml.hasError()) << path << ": " << xml.errorString().toStdString();
  return boards;
}

class RenderReportTest : public ::testing::Test {
 protected:
  std::filesystem::path Out(const char* name) { return fixture_.database().folder() / name; }
  SchemeFixture fixture_;
};

TEST_F(RenderReportTest, OneDrawingPerOptionWithOneRectanglePerRow) {
  static const struct {
    int nn_task;
    Method method;
    std::vector<std::pair<std::string, size_t>> pictures;  // file, rows
  } cases[] = {
      {SchemeFixture::kCleanBand,
       Method::kBand,
       {{"d200_v0.svg", 6}, {"d200_v1.svg", 1}, {"d300_v0.svg", 1}}},
      {SchemeFixture::kCleanRadial, Method::kRadial, {{"d300_v0.svg", 8}}},
  };
  for (const auto& c : cases) {
    const std::filesystem::path out = Out(("task" + std::to_string(c.nn_task)).c_str());
    const RenderedFiles files = RenderTask(fixture_.path(), c.nn_task, c.method, out);
    ASSERT_EQ(files.pictures.size(), c.pictures.size()) << c.nn_task;
    for (size_t i = 0; i < c.pictures.size(); ++i) {
      EXPECT_EQ(files.pictures[i], out / c.pictures[i].first);
      EXPECT_EQ(ReadBoards(files.pictures[i]).size(), c.pictures[i].second) << c.pictures[i].first;
    }
  }
}

TEST_F(RenderReportTest, KnownBoardsLandWhereTheirRowsPutThem) {
  // SVG's y axis runs downward: a board spanning y0..y1 is drawn from -y1.
  static const struct {
    const char* name;
    int nn_task;
    Method method;
    const char* picture;
    int row;
    DrawnBoard expected;
  } cases[] = {
      {"band side-0 board above the block",
       SchemeFixture::kCleanBand,
       Method::kBand,
       "d200_v0.svg",
       3,
       {-50, -78, 100, 25, ""}},
      {"band block board, width vertical",
       SchemeFixture::kCleanBand,
       Method::kBand,
       "d200_v1.svg",
       7,
       {-16, -75, 32, 150, ""}},
      {"radial B board, width along y",
       SchemeFixture::kCleanRadial,
       Method::kRadial,
       "d300_v0.svg",
       16,
       {1.5, -129.5, 25, 100, ""}},
      {"radial A board below the x axis",
       SchemeFixture::kCleanRadial,
       Method::kRadial,
       "d300_v0.svg",
       15,
       {1.5, 1.5, 100, 25, ""}},
  };
  for (const auto& c : cases) {
    const std::filesystem::path out = Out(c.name);
    RenderTask(fixture_.path(), c.nn_task, c.method, out);
    const std::map<int, DrawnBoard> boards = ReadBoards(out / c.picture);
    ASSERT_EQ(boards.count(c.row), 1u) << c.name;
    const DrawnBoard& b = boards.at(c.row);
    EXPECT_DOUBLE_EQ(b.x, c.expected.x) << c.name;
    EXPECT_DOUBLE_EQ(b.y, c.expected.y) << c.name;
    EXPECT_DOUBLE_EQ(b.width, c.expected.width) << c.name;
    EXPECT_DOUBLE_EQ(b.height, c.expected.height) << c.name;
  }
}

TEST_F(RenderReportTest, BoardsTheCheckFindsAreOutlinedInRedAndListed) {
  const std::filesystem::path out = Out("faulty");
  const RenderedFiles faulty =
      RenderTask(fixture_.path(), SchemeFixture::kFaultyBand, Method::kBand, out);
  for (const auto& [row, board] : ReadBoards(out / "d300_v0.svg")) {
    EXPECT_EQ(board.stroke, "#d00000") << row;
  }
  const std::string html = ReadText(faulty.index);
  EXPECT_NE(html.find("row 11 (25x100x3000, x -50..50, y 145..170) leaves the log"),
            std::string::npos);
  EXPECT_NE(html.find("overlaps row 10"), std::string::npos);
  const RenderedFiles clean =
      RenderTask(fixture_.path(), SchemeFixture::kCleanBand, Method::kBand, Out("clean"));
  for (const auto& [row, board] : ReadBoards(clean.pictures.front())) {
    EXPECT_NE(board.stroke, "#d00000") << row;
  }
}

TEST_F(RenderReportTest, DrawingsMarkWhatOnlyTheWholeLogModelFinds) {
  // The radial fixture's boards all lie inside the large end and apart from
  // each other; one of them reaches into the 60 mm core of its log.
  const RenderedFiles files =
      RenderTask(fixture_.path(), SchemeFixture::kCleanRadial, Method::kRadial, Out("core"));
  int red = 0;
  for (const auto& [row, board] : ReadBoards(files.pictures.front())) {
    red += board.stroke == "#d00000" ? 1 : 0;
  }
  EXPECT_GT(red, 0);
  EXPECT_NE(ReadText(files.index).find("reaches into the core"), std::string::npos);
}

TEST_F(RenderReportTest, IndexShowsTheMeasuresAndOnlyLocalDrawings) {
  const std::filesystem::path out = Out("index");
  const RenderedFiles files =
      RenderTask(fixture_.path(), SchemeFixture::kCleanBand, Method::kBand, out);
  EXPECT_EQ(files.index, out / "index.html");
  const std::string html = ReadText(files.index);

  // Every reference is a drawing written next to the page; nothing is fetched.
  const std::regex reference(R"((?:src|href)=\"([^\"#]+)\")");
  int images = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), reference), end; it != end; ++it) {
    const std::string target = (*it)[1];
    EXPECT_TRUE(std::filesystem::exists(out / target)) << target;
    images += (*it)[0].str().rfind("src", 0) == 0;
  }
  EXPECT_EQ(images, 6);  // each option's end view and 3-D view
  EXPECT_EQ(html.find("://"), std::string::npos);
  EXPECT_EQ(html.find("@import"), std::string::npos);

  // Ø 200, vers 0: six 25x100x3000 boards, 0.045 m³, of a frustum
  // pi 4000 / 12 (232² + 232 x 200 + 200²) = 0.14684 m³: yield 30.6 %.
  EXPECT_NE(html.find("<tr><td>0</td><td>0.045</td><td>6</td><td>0.0450</td><td>30.6</td>"),
            std::string::npos)
      << html;

  // Units in the headers of both tables and in the drawing's header and legend.
  for (const char* header :
       {"<th>Ø, mm</th><th>options</th><th>value of vers 0, price × m³</th><th>volume yield of "
        "vers 0, %</th>",
        "<th>rank (vers)</th><th>value, price × m³</th><th>boards</th><th>board volume, "
        "m³</th><th>volume yield, %</th>"}) {
    EXPECT_NE(html.find(header), std::string::npos) << header;
  }
  const std::string svg = ReadText(out / "d200_v0.svg");
  EXPECT_NE(svg.find("value 0.045 (price × m³) · 6 boards"), std::string::npos) << svg;
  EXPECT_NE(svg.find("25 × 100 × 3000 mm, price 1.00 per m³: 6 boards"), std::string::npos) << svg;
}

// The saw-time columns of the fixture's options, worked by hand on the
// defaults (4 m logs, kerf 3). Band, Ø 200 vers 0: across the log the layers'
// outer faces and the cuts between them and the block (4 passes), turned the
// five cuts of the block's two columns and the side boards (5): 9 passes, 3
// turns; the edger the four edges of the two layers: 13 lines. A pass 8 + 4 +
// 3 s: 20 + 3 x 8 + 9 x 15 = 179 s, value 0.045 per 179 s = 0.905 an hour.
// Radial, Ø 300: the option of the machine model's own test with kerf 3: 12
// passes, 3 turns; a pass 20 + 6 + 4 s: 45 + 30 + 12 x 30 = 435 s; eight
// 25x100x3000 boards, 0.06 per 435 s = 0.497 an hour.
TEST_F(RenderReportTest, IndexShowsEachOptionsSawTime) {
  const struct {
    int nn_task;
    Method method;
    const char* row;
  } cases[] = {
      {SchemeFixture::kCleanBand, Method::kBand,
       "<td>9</td><td>13</td><td>3</td><td>179.0</td><td>0.905</td></tr>"},
      {SchemeFixture::kCleanRadial, Method::kRadial,
       "<td>12</td><td>12</td><td>3</td><td>435.0</td><td>0.497</td></tr>"},
  };
  for (const auto& c : cases) {
    const RenderedFiles files = RenderTask(fixture_.path(), c.nn_task, c.method,
                                           Out(("saw" + std::to_string(c.nn_task)).c_str()));
    const std::string html = ReadText(files.index);
    EXPECT_NE(html.find(c.row), std::string::npos) << html;
    EXPECT_NE(html.find("<th>value per saw-hour, price × m³ / h</th>"), std::string::npos);
  }
}

TEST_F(RenderReportTest, IndexNamesTheTasksDiametersWithoutRows) {
  fixture_.database().db().exec("insert into circ (nn_task, d_main, d_ext) values (" +
                                std::to_string(SchemeFixture::kCleanBand) + ", 250, 270)");
  const RenderedFiles files =
      RenderTask(fixture_.path(), SchemeFixture::kCleanBand, Method::kBand, Out("without"));
  const std::string html = ReadText(files.index);
  EXPECT_NE(html.find("Diameters of the task without rows in moving (no option fitted, or no run "
                      "reached them): 250 mm."),
            std::string::npos)
      << html;
}

TEST_F(RenderReportTest, ATaskWithoutRowsGetsAnIndexThatSaysSo) {
  const RenderedFiles files = RenderTask(fixture_.path(), 42, Method::kBand, Out("empty"));
  EXPECT_TRUE(files.pictures.empty());
  EXPECT_NE(ReadText(files.index).find("no result rows"), std::string::npos);
}

}  // namespace
}  // namespace millplan::report
