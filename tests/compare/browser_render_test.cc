// The comparison page, the render index (of the rules' rows and of the best-value
// options) and a plan page in a real browser: Debian's
// chromium loads each page headless and takes a screenshot, which must not be
// blank, and the browser must log no error from the page. Every file the
// pages link must exist, and every drawing must be well-formed SVG. The pages
// show or link 3-D views, and one 3-D view is also taken on its own at its
// natural size (the picture the README shows).
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "tests/support/command_runner.h"
#include "tests/support/temp_database.h"

namespace millplan {
namespace {

using testing::CommandResult;
using testing::ReadText;
using testing::RunCommand;
using testing::RunMillplan;

namespace fs = std::filesystem;

// Every href and src of the page that names a file beside it.
std::set<std::string> LinkedFiles(const std::string& html) {
  std::set<std::string> files;
  const std::regex link(R"re((?:href|src)="([^"#:]+)")re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator();
       ++it) {
    files.insert((*it)[1]);
  }
  return files;
}

std::string XmlError(const fs::path& file) {
  QFile in(QString::fromStdString(file.string()));
  if (!in.open(QIODevice::ReadOnly)) return "cannot open";
  QXmlStreamReader xml(&in);
  while (!xml.atEnd()) xml.readNext();
  return xml.hasError() ? xml.errorString().toStdString() : "";
}

// Lines the browser logged for the page's console.
std::vector<std::string> ConsoleLines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.find(":CONSOLE") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

struct Screenshot {
  CommandResult browser;
  QImage image;
};

struct WindowSize {
  int width = 1280;
  int height = 2400;
};

// The size an SVG document asks for in its width and height attributes.
WindowSize SvgSize(const std::string& svg) {
  const std::regex attributes(R"re(<svg[^>]* width="([0-9.]+)" height="([0-9.]+)")re");
  std::smatch size;
  if (!std::regex_search(svg, size, attributes)) return {};
  return {static_cast<int>(std::ceil(std::stod(size[1]))),
          static_cast<int>(std::ceil(std::stod(size[2])))};
}

Screenshot TakeScreenshot(const fs::path& page, const fs::path& png, const fs::path& profile,
                          WindowSize window = {}) {
  fs::create_directories(profile);
  const std::string command =
      "timeout 180 chromium --headless --no-sandbox --disable-gpu --disable-quic "
      "--no-first-run --disable-background-networking --disable-component-update "
      "--disable-sync --user-data-dir=" +
      profile.string() + " --enable-logging=stderr --v=0 --hide-scrollbars --window-size=" +
      std::to_string(window.width) + "," + std::to_string(window.height) +
      " --screenshot=" + png.string() + " file://" + fs::absolute(page).string();
  Screenshot shot;
  shot.browser = RunCommand(command);
  shot.image.load(QString::fromStdString(png.string()));
  return shot;
}

// Share of pixels that are not (nearly) white, and how many colours appear.
void Coverage(const QImage& image, double& inked, size_t& colours) {
  std::set<QRgb> seen;
  size_t dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      seen.insert(pixel);
      if (qRed(pixel) < 235 || qGreen(pixel) < 235 || qBlue(pixel) < 235) ++dark;
    }
  }
  inked = static_cast<double>(dark) / (static_cast<double>(image.width()) * image.height());
  colours = seen.size();
}

// What a screenshot must show: its width, and at least this share of inked
// pixels and this many colours (a blank or flat page has few).
struct Expected {
  int width;
  double inked;
  size_t colours;
};

void ExpectShown(const Screenshot& shot, const Expected& expected) {
  EXPECT_EQ(shot.browser.exit_code, 0) << shot.browser.err;
  ASSERT_FALSE(shot.image.isNull()) << "no screenshot\n" << shot.browser.err;
  EXPECT_EQ(shot.image.width(), expected.width);
  double inked = 0.0;
  size_t colours = 0;
  Coverage(shot.image, inked, colours);
  EXPECT_GT(inked, expected.inked) << "the page looks blank";
  EXPECT_GT(colours, expected.colours) << "the page looks blank or flat";
  EXPECT_EQ(ConsoleLines(shot.browser.err), std::vector<std::string>{});
}

TEST(BrowserRenderTest, ComparisonAndRenderPagesShowInChromiumWithoutErrors) {
  ASSERT_EQ(RunCommand("command -v chromium").exit_code, 0)
      << "chromium is missing: scripts/install-deps.sh installs it";
  testing::TempDatabase database;
  const int nn = database.ImportTask(
      ReadText(std::string(MILLPLAN_SOURCE_DIR) + "/bench/tasks/small_task.json"));
  const std::string db = database.path();
  const std::string range = " --d-start 200 --d-fin 260";
  ASSERT_EQ(RunMillplan("run band " + db + " " + std::to_string(nn) + range).exit_code, 0);
  const fs::path folder = database.folder();
  ASSERT_EQ(RunMillplan("render band " + db + " " + std::to_string(nn) + " --out " +
                        (folder / "render").string())
                .exit_code,
            0);
  // The best-value options, searched now, with the rules' value, gain and bound per diameter.
  const CommandResult best = RunMillplan("render band " + db + " " + std::to_string(nn) +
                                         " --best --out " + (folder / "best").string());
  ASSERT_EQ(best.exit_code, 0) << best.printed();
  const CommandResult compared = RunMillplan("compare " + db + " " + std::to_string(nn) +
                                             " --out " + (folder / "compare").string() + range);
  ASSERT_EQ(compared.exit_code, 0) << compared.err;
  // A plan from the best-value options draws the options it plans beside its page.
  std::ofstream(folder / "logs.csv") << "d_main,count\n200,4\n230,4\n260,4\n";
  std::ofstream(folder / "order.csv") << "h,w,l,min\n25,100,4000,10\n";
  const CommandResult planned =
      RunMillplan("plan " + db + " " + std::to_string(nn) + " --logs " +
                  (folder / "logs.csv").string() + " --order " + (folder / "order.csv").string() +
                  " --best band --time-limit 20 --out " + (folder / "plan").string());
  ASSERT_EQ(planned.exit_code, 0) << planned.printed();

  // Kept beside the build for a look by eye.
  const fs::path shots = fs::absolute("browser-screenshots");
  fs::create_directories(shots);
  const struct {
    fs::path page;
    const char* png;
  } pages[] = {{folder / "compare" / "compare.html", "compare.png"},
               {folder / "render" / "index.html", "render-index.png"},
               {folder / "best" / "index.html", "render-best-index.png"},
               {folder / "plan" / "plan.html", "plan.png"}};
  for (const auto& p : pages) {
    SCOPED_TRACE(p.page.string());
    const std::set<std::string> linked = LinkedFiles(ReadText(p.page.string()));
    EXPECT_FALSE(linked.empty());
    EXPECT_TRUE(std::any_of(linked.begin(), linked.end(), [](const std::string& file) {
      return file.ends_with("_3d.svg");
    })) << "no 3-D view";
    for (const std::string& file : linked) {
      const fs::path target = p.page.parent_path() / file;
      ASSERT_TRUE(fs::exists(target)) << file;
      EXPECT_EQ(XmlError(target), "") << file;
    }
    ExpectShown(TakeScreenshot(p.page, shots / p.png, folder / ("profile-" + std::string(p.png))),
                {1280, 0.02, 16});
  }

  // One 3-D view on its own: the log, its boards and the legend fill a good
  // part of it in many shades (lit faces), and the browser has nothing to say.
  const fs::path view = folder / "render" / "d260_v0_3d.svg";
  const WindowSize size = SvgSize(ReadText(view.string()));
  ASSERT_GT(size.width, 300);
  ExpectShown(TakeScreenshot(view, shots / "render-3d.png", folder / "profile-3d", size),
              {size.width, 0.3, 64});
}

}  // namespace
}  // namespace millplan
