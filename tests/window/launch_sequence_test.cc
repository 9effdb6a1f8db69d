#include "ui/launch_sequence.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "launch/instance_guard.h"
#include "tests/support/temp_database.h"
#include "tests/window/recording_desktop.h"
#include "ui/plan_form.h"

namespace millplan {
namespace {

constexpr char kToken[] = "Token-of-the-test-0123456789";

// A guard of this test process only, so a real optimiser is never in the way.
std::string TestGuardName() { return "millplan-launch-test-" + std::to_string(getpid()); }

// The windowing side of a launch, recorded: no second application, no event
// loop; the window is shown, activated and closed at once.
class RecordingPlatform : public LaunchPlatform {
 public:
  void StartApplication() override { ++applications_started; }
  Desktop& desktop() override { return desktop_; }
  void RunWindow(PlanForm& window) override {
    window.show();
    window.FormActivate();
    caption = window.windowTitle().toStdString();
    guard_free_while_running = InstanceGuard::Acquire(TestGuardName()).has_value();
    window.close();
  }

  int applications_started = 0;
  std::optional<std::string> caption;
  bool guard_free_while_running = true;
  testing::RecordingDesktop desktop_;
};

class LaunchSequenceTest : public ::testing::Test {
 protected:
  LaunchSequenceTest() : settings_{TestGuardName(), GuardFolder(), kToken, database_.path()} {}

  // A start that the sequence accepts, for task nn.
  static std::vector<std::string> Start(const std::string& nn) {
    return {"bandplan", "0", nn, kToken};
  }

  LaunchOutcome Launch(const std::vector<std::string>& args,
                       const ProgramVariant& variant = BandVariant(),
                       const WindowSetup& setup = {}) {
    return RunLaunchSequence(variant, args, settings_, platform_, setup);
  }

  bool GuardIsFree() const { return InstanceGuard::Acquire(settings_.guard_name).has_value(); }

  testing::TempDatabase database_;
  LaunchSettings settings_;
  RecordingPlatform platform_;
};

TEST_F(LaunchSequenceTest, RefusedStartsEndWithoutAWord) {
  database_.ImportTask(testing::SmallTaskJson(5));
  std::string upper_token = kToken;
  upper_token[0] = 't';
  static const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"no arguments", {"bandplan"}},
      {"two arguments", {"bandplan", "0", "5"}},
      {"four arguments", {"bandplan", "0", "5", kToken, "extra"}},
      {"token differing in case", {"bandplan", "0", "5", upper_token}},
      {"token with a character more", {"bandplan", "0", "5", std::string(kToken) + "x"}},
      {"token cut short", {"bandplan", "0", "5", std::string(kToken).substr(1)}},
      {"empty token", {"bandplan", "0", "5", ""}},
      {"task number 0", {"bandplan", "0", "0", kToken}},
      {"monitor index not an integer", {"bandplan", "one", "5", kToken}},
      {"task number a fraction", {"bandplan", "0", "5.0", kToken}},
      {"task number with a tail", {"bandplan", "0", "5x", kToken}},
      {"task number empty", {"bandplan", "0", "", kToken}},
      {"task number beyond 32 bits", {"bandplan", "0", "4294967301", kToken}},
  };
  for (const auto& c : cases) {
    for (const ProgramVariant* variant : {&BandVariant(), &RadialVariant()}) {
      EXPECT_EQ(Launch(c.args, *variant), LaunchOutcome::kRefused) << c.name;
      EXPECT_TRUE(GuardIsFree()) << c.name;
    }
  }
  EXPECT_EQ(platform_.applications_started, 0);
  EXPECT_TRUE(platform_.desktop_.boxes.empty());
}

TEST_F(LaunchSequenceTest, AnotherRunningOptimiserRefusesTheStart) {
  database_.ImportTask(testing::SmallTaskJson(5));
  {
    const std::optional<InstanceGuard> running = InstanceGuard::Acquire(settings_.guard_name);
    ASSERT_TRUE(running.has_value());
    EXPECT_EQ(Launch(Start("5")), LaunchOutcome::kRefused);
    EXPECT_EQ(Launch(Start("5"), RadialVariant()), LaunchOutcome::kRefused);
    EXPECT_EQ(platform_.applications_started, 0);
  }
  EXPECT_EQ(Launch(Start("5")), LaunchOutcome::kWindowClosed);
}

TEST_F(LaunchSequenceTest, GuardThatCannotBeMadeShowsWhyToTheHostsStartOnly) {
  database_.ImportTask(testing::SmallTaskJson(5));
  settings_.guard_folder = "/nonexistent/millplan-guard";
  // A start that is not the host's still ends without a word.
  EXPECT_EQ(Launch({"bandplan", "0", "5", "wrong token"}), LaunchOutcome::kRefused);
  EXPECT_TRUE(platform_.desktop_.boxes.empty());

  EXPECT_EQ(Launch(Start("5")), LaunchOutcome::kGuardError);
  ASSERT_EQ(platform_.desktop_.boxes.size(), 1u);
  const std::string text = platform_.desktop_.boxes[0].message.text;
  EXPECT_EQ(text.rfind(kGuardErrorPrefix, 0), 0u) << text;
  EXPECT_NE(text.find("cannot create the guard folder /nonexistent/millplan-guard"),
            std::string::npos)
      << text;
  EXPECT_EQ(platform_.desktop_.boxes[0].message.icon, BoxIcon::kError);
  EXPECT_FALSE(platform_.caption.has_value());  // no window
}

TEST_F(LaunchSequenceTest, AcceptedStartShowsTheWindowAndHoldsTheGuardUntilItCloses) {
  database_.ImportTask(testing::SmallTaskJson(15));
  PlanForm* set_up = nullptr;
  EXPECT_EQ(Launch(Start("15"), BandVariant(), [&](PlanForm& window) { set_up = &window; }),
            LaunchOutcome::kWindowClosed);
  EXPECT_NE(set_up, nullptr);
  EXPECT_EQ(platform_.applications_started, 1);
  EXPECT_EQ(platform_.caption, "(for band saws) Optimization task № 15");
  EXPECT_FALSE(platform_.guard_free_while_running);
  EXPECT_TRUE(platform_.desktop_.boxes.empty());
  EXPECT_TRUE(GuardIsFree());

  EXPECT_EQ(Launch(Start("15"), RadialVariant()), LaunchOutcome::kWindowClosed);
  EXPECT_EQ(platform_.caption, "(for radial method) Optimization task № 15");
}

TEST_F(LaunchSequenceTest, TaskWithoutSizesShowsTheBoxAndEnds) {
  // Every size has a zero dimension or price, so none counts.
  database_.ImportTask(R"({"nn": 8, "l": 4000,
      "sizes": [ {"h": 25, "w": 0, "l": 3000, "stoim": 1.0},
                 {"h": 25, "w": 100, "l": 3000, "stoim": 0} ],
      "diameters": [ {"d_main": 200, "d_ext": 232} ]})");
  static const struct {
    const char* name;
    const char* nn;
  } cases[] = {{"sizes all zero", "8"}, {"no such task", "9"}};
  for (const auto& c : cases) {
    for (const ProgramVariant* variant : {&BandVariant(), &RadialVariant()}) {
      platform_.desktop_.boxes.clear();
      platform_.caption.reset();
      EXPECT_EQ(Launch(Start(c.nn), *variant), LaunchOutcome::kNoSizes) << c.name;
      ASSERT_EQ(platform_.desktop_.boxes.size(), 1u) << c.name;
      const BoxMessage expected{
          "Внимание", "Нет размеров для задачи.\nОптимизация будет завершена.", BoxIcon::kError};
      EXPECT_EQ(platform_.desktop_.boxes[0].message, expected) << c.name;
      EXPECT_EQ(platform_.desktop_.boxes[0].owner, nullptr) << c.name;
      EXPECT_FALSE(platform_.caption.has_value()) << c.name;  // no window
      EXPECT_TRUE(GuardIsFree()) << c.name;
    }
  }
}

TEST_F(LaunchSequenceTest, DatabaseErrorsShowOneBoxAndEnd) {
  static const struct {
    const char* name;
    const char* setup_sql;  // run on a database holding task 5
    bool remove_file;
    bool garbage_file;
    const char* message_part;
  } cases[] = {
      {"missing file", "", true, false, "unable to open"},
      {"not a database", "", false, true, "not a database"},
      {"missing table", "drop table circ", false, false, "no such table: circ"},
      {"text in a size", "update mov set h = 'thick'", false, false, "column h"},
      {"text in a task column", "update tasks set l = 'long'", false, false, "column l"},
      {"text in a setting", "update parameters1 set d_start = 'small'", false, false,
       "column d_start"},
  };
  for (const auto& c : cases) {
    testing::TempDatabase database;
    database.ImportTask(testing::SmallTaskJson(5));
    if (*c.setup_sql) database.db().exec(c.setup_sql);
    if (c.remove_file) std::filesystem::remove(database.path());
    if (c.garbage_file) std::ofstream(database.path(), std::ios::trunc) << std::string(4096, 'x');
    settings_.db_path = database.path();
    platform_.desktop_.boxes.clear();

    EXPECT_EQ(Launch(Start("5")), LaunchOutcome::kDatabaseError) << c.name;
    ASSERT_EQ(platform_.desktop_.boxes.size(), 1u) << c.name;
    const BoxMessage& box = platform_.desktop_.boxes[0].message;
    EXPECT_EQ(box.caption, "Bandplan") << c.name;
    EXPECT_EQ(box.text.rfind("Ошибка базы данных: ", 0), 0u) << c.name << ": " << box.text;
    EXPECT_NE(box.text.find(c.message_part), std::string::npos) << c.name << ": " << box.text;
    EXPECT_TRUE(GuardIsFree()) << c.name;
  }
}

TEST_F(LaunchSequenceTest, OtherErrorsShowTheGeneralBox) {
  database_.ImportTask(testing::SmallTaskJson(5));
  EXPECT_EQ(Launch(Start("5"), RadialVariant(),
                   [](PlanForm&) { throw std::runtime_error("no window today"); }),
            LaunchOutcome::kGeneralError);
  ASSERT_EQ(platform_.desktop_.boxes.size(), 1u);
  EXPECT_EQ(platform_.desktop_.boxes[0].message,
            (BoxMessage{"Spokeplan", "Общая ошибка: no window today", BoxIcon::kError}));
  EXPECT_TRUE(GuardIsFree());
}

}  // namespace
}  // namespace millplan
