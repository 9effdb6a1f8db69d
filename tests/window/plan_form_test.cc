#include "ui/plan_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "build_settings.h"
#include "launch/task_loader.h"
#include "tests/support/temp_database.h"
#include "tests/window/recording_desktop.h"
#include "ui/up_down.h"

namespace millplan {
namespace {

constexpr int kTask = 15;
constexpr int kProcessors = 4;

struct Settings {
  int d_start = 200;
  int d_fin = 240;
  int depth = 3;
  int w_cutt = 3;
};

// Task 15 with the given settings, loaded as the launch loads it, and its
// window shown off screen.
class OpenWindow {
 public:
  explicit OpenWindow(const ProgramVariant& variant, const Settings& settings = {})
      : variant(variant) {
    nlohmann::json task = nlohmann::json::parse(testing::SmallTaskJson(kTask));
    task["settings"] = {{"d_start", settings.d_start},
                        {"d_fin", settings.d_fin},
                        {"depth", settings.depth},
                        {"w_cutt", settings.w_cutt}};
    database.ImportTask(task.dump());
  }

  // Opens the window and waits until showing it has activated it; separate
  // so that a test can change the database first.
  PlanForm& Show() {
    context = LoadTaskContext(variant, 0, kTask, database.path(), kProcessors);
    window = std::make_unique<PlanForm>(variant, context, desktop);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get())) << "the window was not activated";
    return *window;
  }

  int Stored(const std::string& column) {
    SQLite::Statement query(database.db(), "select " + column + " from parameters1");
    query.executeStep();
    return query.getColumn(0).getInt();
  }
  UpDown& Spin(const char* name) { return *window->findChild<UpDown*>(name); }
  QString Text(const char* name) { return window->findChild<QLabel*>(name)->text(); }
  void Click(const char* spin, bool up) {
    UpDown& control = Spin(spin);
    QTest::mouseClick(up ? control.up_button() : control.down_button(), Qt::LeftButton);
  }

  const ProgramVariant& variant;
  testing::TempDatabase database;
  testing::RecordingDesktop desktop;
  TaskContext context;
  std::unique_ptr<PlanForm> window;
};

const ProgramVariant* const kVariants[] = {&BandVariant(), &RadialVariant()};

// The context's mirror of each setting.
double StartOf(const TaskContext& context) { return context.d_start; }
double FinishOf(const TaskContext& context) { return context.d_fin; }
double DepthOf(const TaskContext& context) { return context.depth; }
double KerfOf(const TaskContext& context) { return context.w_cutt; }

TEST(PlanFormTest, ActivationShowsTheTaskAndMirrorsTheSettings) {
  static const struct {
    const ProgramVariant* variant;
    const char* caption;
    int context_depth;
  } cases[] = {{&BandVariant(), "(for band saws) Optimization task № 15", 3},
               {&RadialVariant(), "(for radial method) Optimization task № 15", 2}};
  for (const auto& c : cases) {
    OpenWindow open(*c.variant);
    PlanForm& window = open.Show();
    const char* name = c.variant->program_name;
    EXPECT_EQ(window.windowTitle().toStdString(), c.caption) << name;
    EXPECT_EQ(open.Text("ll1").toStdString(), c.variant->version_line) << name;
    EXPECT_EQ(open.Text("ll6").toStdString(), build_settings::kWebAddress) << name;
    EXPECT_EQ(open.Text("diam_start"), "200") << name;
    EXPECT_EQ(open.Text("diam_fin"), "240") << name;
    EXPECT_EQ(open.Text("dep"), "3") << name;
    EXPECT_EQ(open.Text("w_cutt"), "3") << name;
    EXPECT_EQ(open.Spin("d1").position(), 200) << name;
    EXPECT_EQ(open.Spin("d2").position(), 240) << name;
    EXPECT_EQ(open.Spin("d3").position(), 3) << name;
    EXPECT_EQ(open.Spin("slot").position(), 3) << name;
    EXPECT_EQ(open.context.d_start, 200) << name;
    EXPECT_EQ(open.context.d_fin, 240) << name;
    EXPECT_EQ(open.context.depth, c.context_depth) << name;
    EXPECT_EQ(open.context.w_cutt, 3.0) << name;
    EXPECT_FALSE(window.label6().isVisible()) << name;
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << name;
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint)) << name;
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) << name;
  }
}

TEST(PlanFormTest, ShownWithoutActivationTheWindowHasItsTextsAndValues) {
  // Desktops that do not focus new windows: no activation until a click.
  for (const ProgramVariant* variant : kVariants) {
    OpenWindow open(*variant);
    open.context = LoadTaskContext(*variant, 0, kTask, open.database.path(), kProcessors);
    open.window = std::make_unique<PlanForm>(*variant, open.context, open.desktop);
    open.window->setAttribute(Qt::WA_ShowWithoutActivating);
    open.window->show();
    const char* name = variant->program_name;
    EXPECT_FALSE(open.window->isActiveWindow()) << name;
    EXPECT_EQ(open.Text("ll1").toStdString(), variant->version_line) << name;
    EXPECT_NE(open.window->windowTitle().toStdString().find("15"), std::string::npos) << name;
    EXPECT_EQ(open.Text("diam_start"), "200") << name;
    EXPECT_EQ(open.Spin("d2").position(), 240) << name;
    EXPECT_EQ(open.context.d_start, 200) << name;
  }
}

TEST(PlanFormTest, StoredSettingsOutsideTheRangesOpenAtTheControlsEnds) {
  static const struct {
    const ProgramVariant* variant;
    Settings stored;
    int d1, d2, d3;
  } cases[] = {
      {&BandVariant(), {0, 5000, 100, 3}, 100, 700, 25},
      {&BandVariant(), {50, 90, -7, 0}, 100, 100, 1},
      {&RadialVariant(), {-2147483647, 2147483647, 100, 15}, 100, 700, 99},
  };
  for (const auto& c : cases) {
    OpenWindow open(*c.variant, c.stored);
    open.Show();
    const char* name = c.variant->program_name;
    EXPECT_EQ(open.Spin("d1").position(), c.d1) << name;
    EXPECT_EQ(open.Spin("d2").position(), c.d2) << name;
    EXPECT_EQ(open.Spin("d3").position(), c.d3) << name;
    EXPECT_EQ(open.context.d_start, c.d1) << name;
    EXPECT_EQ(open.context.d_fin, c.d2) << name;
    EXPECT_EQ(open.context.depth, ContextDepth(c.variant->method, c.d3)) << name;
    EXPECT_EQ(open.Stored("d_start"), c.stored.d_start) << name << ": nothing is stored";
  }
}

TEST(PlanFormTest, SpinClicksStoreTheFieldAndMirrorIt) {
  static const struct {
    const char* name;
    const ProgramVariant* variant;
    const char* spin;
    bool up;
    const char* column;
    const char* text;
    int stored;
    double (*mirrored)(const TaskContext&);
    double expected;
  } cases[] = {
      {"band d1 up", &BandVariant(), "d1", true, "d_start", "diam_start", 210, StartOf, 210},
      {"band d2 down", &BandVariant(), "d2", false, "d_fin", "diam_fin", 230, FinishOf, 230},
      {"band d3 up", &BandVariant(), "d3", true, "depth", "dep", 4, DepthOf, 4},
      {"band slot down", &BandVariant(), "slot", false, "w_cutt", "w_cutt", 2, KerfOf, 2},
      {"radial d1 down", &RadialVariant(), "d1", false, "d_start", "diam_start", 190, StartOf, 190},
      {"radial d3 up keeps one less", &RadialVariant(), "d3", true, "depth", "dep", 4, DepthOf, 3},
      {"radial slot up", &RadialVariant(), "slot", true, "w_cutt", "w_cutt", 4, KerfOf, 4},
  };
  for (const auto& c : cases) {
    OpenWindow open(*c.variant);
    open.Show();
    open.Click(c.spin, c.up);
    EXPECT_EQ(open.Stored(c.column), c.stored) << c.name;
    EXPECT_EQ(open.Text(c.text), QString::number(c.stored)) << c.name;
    EXPECT_EQ(c.mirrored(open.context), c.expected) << c.name;
    EXPECT_TRUE(open.desktop.boxes.empty()) << c.name;
  }
}

TEST(PlanFormTest, SpinsStopAtTheirEnds) {
  static const struct {
    const char* name;
    const ProgramVariant* variant;
    Settings settings;
    const char* spin;
    bool up;
    const char* column;
    int stored;
    double (*mirrored)(const TaskContext&);
    double expected;
  } cases[] = {
      {"d1 up at 690", &BandVariant(), {.d_start = 690}, "d1", true, "d_start", 700, StartOf, 700},
      {"radial d3 up at 99", &RadialVariant(), {.depth = 99}, "d3", true, "depth", 99, DepthOf, 98},
      {"radial d3 down at 1", &RadialVariant(), {.depth = 1}, "d3", false, "depth", 1, DepthOf, 0},
      {"band d3 up at 25", &BandVariant(), {.depth = 25}, "d3", true, "depth", 25, DepthOf, 25},
      {"slot down at 0", &BandVariant(), {.w_cutt = 0}, "slot", false, "w_cutt", 0, KerfOf, 0},
  };
  for (const auto& c : cases) {
    OpenWindow open(*c.variant, c.settings);
    open.Show();
    for (int click = 0; click < 2; ++click) {
      open.Click(c.spin, c.up);
      EXPECT_EQ(open.Spin(c.spin).position(), c.stored) << c.name << ", click " << click;
      EXPECT_EQ(open.Stored(c.column), c.stored) << c.name << ", click " << click;
    }
    EXPECT_EQ(c.mirrored(open.context), c.expected) << c.name;
  }
}

TEST(PlanFormTest, CheckBoxStoresTheVariantFlag) {
  static const struct {
    const ProgramVariant* variant;
    const char* box;
    bool TaskContext::*flag;
  } cases[] = {{&BandVariant(), "lafet", &TaskContext::lafet},
               {&RadialVariant(), "board_center", &TaskContext::board_center}};
  for (const auto& c : cases) {
    OpenWindow open(*c.variant);
    open.Show();
    auto* box = open.window->findChild<QCheckBox*>(c.box);
    ASSERT_NE(box, nullptr) << c.box;
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(open.Stored(c.box), 1) << c.box;
    EXPECT_TRUE(open.context.*c.flag) << c.box;
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(open.Stored(c.box), 0) << c.box;
    EXPECT_FALSE(open.context.*c.flag) << c.box;
  }
}

TEST(PlanFormTest, StoredFlagIsCheckedOnActivation) {
  OpenWindow open(RadialVariant());
  open.database.db().exec("update parameters1 set board_center = 1, lafet = 1");
  open.Show();
  EXPECT_TRUE(open.window->findChild<QCheckBox*>("board_center")->isChecked());
  EXPECT_TRUE(open.context.board_center);
  EXPECT_FALSE(open.context.lafet);  // not this program's flag
}

TEST(PlanFormTest, WebAddressOpensThroughTheDesktop) {
  OpenWindow open(BandVariant());
  open.Show();
  auto* link = open.window->findChild<QLabel*>("ll6");
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(link, Qt::LeftButton);
  EXPECT_EQ(open.desktop.addresses, std::vector<std::string>{build_settings::kWebAddress});
}

TEST(PlanFormTest, OneMonitorKeepsThePlaceWhateverTheIndex) {
  ASSERT_EQ(QGuiApplication::screens().size(), 1);
  for (int32_t index : {0, 1, 5, -1}) {
    OpenWindow open(BandVariant());
    PlanForm& window = open.Show();
    window.move(37, 41);
    open.context.task.monitor_index = index;
    window.FormActivate();
    EXPECT_EQ(window.pos(), QPoint(37, 41)) << index;
  }
}

TEST(PlanFormTest, EmptySettingsTableLeavesNothingToEditOrRun) {
  OpenWindow open(BandVariant());
  open.database.db().exec("delete from parameters1");
  PlanForm& window = open.Show();
  EXPECT_FALSE(window.has_settings());
  for (const char* name : {"d1", "d2", "d3", "slot", "lafet", "Button1"}) {
    EXPECT_FALSE(window.findChild<QWidget*>(name)->isEnabled()) << name;
  }
  EXPECT_EQ(open.Text("diam_start"), "");
  EXPECT_EQ(open.context.d_start, 0);
  window.d1Click();  // nothing to store
  EXPECT_TRUE(open.desktop.boxes.empty());
  EXPECT_EQ(window.windowTitle().toStdString(), "(for band saws) Optimization task № 15");
}

TEST(PlanFormTest, FailedEditIsShownAndTheContextKeepsItsValue) {
  OpenWindow open(RadialVariant());
  PlanForm& window = open.Show();
  open.database.db().exec("drop table parameters1");
  open.Click("d1", true);
  ASSERT_EQ(open.desktop.boxes.size(), 1u);
  EXPECT_EQ(open.desktop.boxes[0].message.caption, "Spokeplan");
  EXPECT_NE(open.desktop.boxes[0].message.text.find("no such table"), std::string::npos);
  EXPECT_EQ(open.desktop.boxes[0].owner, &window);
  EXPECT_EQ(open.context.d_start, 200);
  EXPECT_EQ(open.Text("diam_start"), "200");
}

TEST(PlanFormTest, RunButtonCallsTheRunHandler) {
  OpenWindow open(BandVariant());
  PlanForm& window = open.Show();
  auto* run = window.findChild<QPushButton*>("Button1");
  QTest::mouseClick(run, Qt::LeftButton);  // no handler yet: nothing happens
  int runs = 0;
  window.SetRunHandler([&] { ++runs; });
  QTest::mouseClick(run, Qt::LeftButton);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(run->text(), "Run");
  EXPECT_FALSE(run->icon().isNull());
}

TEST(PlanFormTest, RunDisablesEverythingButPlainLabels) {
  for (const ProgramVariant* variant : kVariants) {
    OpenWindow open(*variant);
    PlanForm& window = open.Show();
    window.DisableSettingsControls();
    const char* flag = variant->method == Method::kBand ? "lafet" : "board_center";
    for (const char* name : {"diam_start", "diam_fin", "w_cutt", "d1", "d2", "slot", flag,
                             "Button1", "Panel1", "Panel2", "dep", "d3"}) {
      EXPECT_FALSE(window.findChild<QWidget*>(name)->isEnabled()) << name;
    }
    for (const char* name : {"Label3", "Label4", "Label7", "label6"}) {
      EXPECT_TRUE(window.findChild<QWidget*>(name)->isEnabled()) << name;
    }
    // A later activation leaves the mirror alone.
    open.context.d_start = 123;
    window.FormActivate();
    EXPECT_EQ(open.context.d_start, 123);
  }
}

TEST(PlanFormTest, ProgressLabelsSitBelowTheNoteAndTheWindowGrows) {
  static const struct {
    const ProgramVariant* variant;
    QRect label6;  // left, top as designed
    int height;
  } cases[] = {{&BandVariant(), QRect(23, 280, 0, 0), 301},
               {&RadialVariant(), QRect(22, 285, 0, 0), 310}};
  for (const auto& c : cases) {
    OpenWindow open(*c.variant);
    PlanForm& window = open.Show();
    const char* name = c.variant->program_name;
    EXPECT_EQ(window.label6().pos(), c.label6.topLeft()) << name;
    EXPECT_EQ(window.label6().text(), "Finished diameters are shown in red") << name;
    EXPECT_EQ(window.height(), c.height) << name;

    const int top = window.label6().y() + 16;
    const int first = window.AddProgressLabel(window.label6().x(), top, "250,");
    const QLabel& label = window.progress_label(first);
    const int second = window.AddProgressLabel(label.x() + label.width() + 2, top, "260,");
    EXPECT_EQ(first, 0) << name;
    EXPECT_EQ(second, 1) << name;
    EXPECT_EQ(label.parentWidget(), &window) << name;
    EXPECT_EQ(label.pos(), QPoint(c.label6.left(), top)) << name;
    EXPECT_GT(label.width(), 0) << name;
    EXPECT_EQ(window.progress_label(second).text(), "260,") << name;

    window.ColourProgressLabel(second, Qt::red);
    EXPECT_EQ(window.progress_label(second).palette().color(QPalette::WindowText), QColor(Qt::red))
        << name;
    window.GrowHeight(16);
    EXPECT_EQ(window.height(), c.height + 16) << name;
  }
}

// Pictures of both windows, for a person to look at: written when
// MILLPLAN_PICTURES names a folder.
TEST(PlanFormTest, GrabbedWindowHasTheDesignedSize) {
  static const struct {
    const ProgramVariant* variant;
    QSize size;
  } cases[] = {{&BandVariant(), QSize(406, 301)}, {&RadialVariant(), QSize(402, 310)}};
  for (const auto& c : cases) {
    OpenWindow open(*c.variant, {.d_start = 250, .d_fin = 400, .depth = 5, .w_cutt = 4});
    PlanForm& window = open.Show();
    const QPixmap picture = window.grab();
    EXPECT_EQ(picture.size(), c.size) << c.variant->program_name;
    if (const char* folder = std::getenv("MILLPLAN_PICTURES")) {
      std::filesystem::create_directories(folder);
      const std::string file = std::string(folder) + "/" + c.variant->program_name + ".png";
      EXPECT_TRUE(picture.save(QString::fromStdString(file))) << file;
      // The same window as a run shows it: two rows of progress labels.
      window.DisableSettingsControls();
      window.label6().show();
      int x = window.label6().x();
      const int top = window.label6().y() + 16;
      for (int d = 250; d <= 400; d += 10) {
        const int index =
            window.AddProgressLabel(x, top + (d >= 340 ? 16 : 0), QString::number(d) + ",");
        window.ColourProgressLabel(index, d < 280 ? Qt::red : d < 300 ? Qt::blue : Qt::black);
        x = d == 330 ? window.label6().x() : x + window.progress_label(index).width() + 2;
      }
      window.GrowHeight(32);
      const std::string running = std::string(folder) + "/" + c.variant->program_name + "-run.png";
      EXPECT_TRUE(window.grab().save(QString::fromStdString(running))) << running;
    }
  }
}

}  // namespace
}  // namespace millplan
