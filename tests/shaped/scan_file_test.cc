// The scan file: logs of ellipses and of outlines read, centres taken to
// the axis; hostile files refused naming their line and field.
#include "shaped/scan_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace millplan::shaped {
namespace {

// An outline of 8 points around a circle of diameter d about (x, y).
std::string Outline(double z, double d, double x, double y) {
  std::string line = "outline," + std::to_string(z);
  for (int i = 0; i < 8; ++i) {
    const double t = 2 * std::numbers::pi * i / 8;
    line += "," + std::to_string(x + d / 2 * std::cos(t)) + "," +
            std::to_string(y + d / 2 * std::sin(t));
  }
  return line + "\n";
}

TEST(ScanFileTest, ReadsLogsOfEllipsesAndOutlines) {
  const std::string file =
      "\xEF\xBB\xBF# two logs\r\n"
      "log,A1,3000\r\n"
      "ellipse,0,300,280,90,5,5\r\n"
      "ellipse,1500,290,270,80,5,25\r\n"
      "ellipse,3000,280,260,70,5,5\r\n"
      "\r\n"
      "log, B2 ,2000\n" +
      Outline(0, 250, 0, 0) + Outline(2000, 230, 10, 0);
  const std::vector<ShapedLog> logs = ReadScanFile(file, "scan.csv");
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].id, "A1");
  EXPECT_EQ(logs[0].source, "scan.csv line 2");
  EXPECT_EQ(logs[0].length_mm, 3000);
  ASSERT_EQ(logs[0].sections.size(), 3u);
  EXPECT_NEAR(logs[0].sections[1].under_bark.angle_rad, 80 * std::numbers::pi / 180, 1e-12);
  EXPECT_DOUBLE_EQ(logs[0].sections[1].under_bark.y_mm, 20);  // off the axis at y = 5
  EXPECT_DOUBLE_EQ(logs[0].sections[2].under_bark.x_mm, 0);
  EXPECT_EQ(logs[1].id, "B2");
  EXPECT_NEAR(logs[1].sections[0].under_bark.major_mm, 250, 1e-4);
  EXPECT_NEAR(logs[1].sections[1].under_bark.minor_mm, 230, 1e-4);
  EXPECT_NEAR(logs[1].sections[1].under_bark.x_mm, 0, 1e-9);
}

TEST(ScanFileTest, RefusesHostileFilesNamingLineAndField) {
  const std::string log = "log,A,3000\n";
  const std::string ends = "ellipse,0,300,280,0,0,0\nellipse,3000,280,260,0,0,0\n";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "scan.csv: the file: no log in it"},
      {"# nothing\n\n", "no log in it"},
      {"ellipse,0,300,280,0,0,0\n", "line 1, field 1: a section before any log line"},
      {"logs,A,3000\n", "line 1, field 1: no record log, ellipse or outline: \"logs\""},
      {"log,A\n", "line 1: a log line holds log,ID,LENGTH"},
      {"log,,3000\n", "line 1, field 2: an id of 1 to 60 bytes"},
      {"log,\x01"
       "A,3000\n",
       "line 1: a control character"},
      {"log,\xC3\xA9,3000\n", "line 1, field 2: an id of printable ASCII"},
      {"log,A,0\n", "line 1, field 3: the length \"0\" is outside (0, 100000]"},
      {"log,A,1e400\n", "line 1, field 3: the length is no number"},
      {"log,A,0x10\n", "line 1, field 3: the length is no number"},
      {"log,A,nan\n", "line 1, field 3: the length is no number"},
      {"log;A;3000\n", "line 1: a semicolon"},
      {"log,\"A\",3000\n", "line 1: a quote"},
      {log + "ellipse,0,300,310,0,0,0\n", "line 2, field 4: a minor diameter above the major"},
      {log + "ellipse,0,300,-1,0,0,0\n", "line 2, field 4: the minor diameter \"-1\" is outside"},
      {log + "ellipse,0,3001,280,0,0,0\n",
       "line 2, field 3: the major diameter \"3001\" is outside"},
      {log + "ellipse,0,300,280,400,0,0\n", "line 2, field 5: the angle \"400\" is outside"},
      {log + "ellipse,0,300,280,0,5000,0\n", "line 2, field 6: the centre's x \"5000\" is outside"},
      {log + "ellipse,0,300,280,0,0\n", "line 2: an ellipse line holds"},
      {log + "ellipse,10,300,280,0,0,0\n", "line 2, field 2: the first section of a log lies at 0"},
      {log + "ellipse,0,300,280,0,0,0\nellipse,0,300,280,0,0,0\n",
       "line 3, field 2: a section that does not lie beyond the one before"},
      {log + "ellipse,0,300,280,0,0,0\nellipse,3500,300,280,0,0,0\n",
       "line 3, field 2: the position \"3500\" is outside [0, 3000]"},
      {log + "ellipse,0,300,280,0,0,0\nellipse,2000,300,280,0,0,0\n",
       "line 1: the log A has no two sections from 0 to its length"},
      {log + ends + "log,A,2000\n", "line 4, field 2: the id A twice"},
      {log + "outline,0,1,1,2,2,3,3\n", "line 2: an outline line holds outline,Z and at least 8"},
      {log + "outline,0,1,1,2,2,3,3,4,4,5,5,6,6,7,7,8,8\n",
       "line 2, field 3: an outline that is no log's"},
  };
  for (const auto& c : cases) {
    try {
      ReadScanFile(c.text, "scan.csv");
      ADD_FAILURE() << "read: " << c.text;
    } catch (const harvest::LogFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << e.what() << "\nfor: " << c.text;
      EXPECT_EQ(std::string(e.what()).rfind("scan.csv", 0), 0u) << e.what();
    }
  }
}

TEST(ScanFileTest, RefusesAFilePastItsLimits) {
  harvest::ReadLimits limits;
  limits.most_logs = 1;
  const std::string two =
      "log,A,10\nellipse,0,300,280,0,0,0\nellipse,10,300,280,0,0,0\n"
      "log,B,10\nellipse,0,300,280,0,0,0\nellipse,10,300,280,0,0,0\n";
  EXPECT_THROW(ReadScanFile(two, "scan.csv", limits), harvest::LogFileError);
  limits = {};
  limits.most_bytes = 10;
  EXPECT_THROW(ReadScanFile(two, "scan.csv", limits), harvest::LogFileError);
}

}  // namespace
}  // namespace millplan::shaped
