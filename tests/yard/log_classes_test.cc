#include "yard/log_classes.h"

#include <gtest/gtest.h>

namespace millplan::yard {
namespace {

harvest::YardLog Log(std::string id, double length, std::optional<double> top_ub,
                     harvest::ProductKind kind = harvest::ProductKind::kSawLog) {
  harvest::YardLog log;
  log.id = std::move(id);
  log.length_mm = length;
  log.diameters.top_ub = top_ub;
  log.kind = kind;
  return log;
}

TEST(LogClassesTest, ClassesBySmallEndUnderBarkAndKeepsEveryOtherLogApartWithItsReason) {
  // Task diameters 200, 210, 220 and 240 (230 missing); options at 200, 210, 240.
  const std::vector<harvest::YardLog> logs{Log("a", 4000, 200.0),
                                           Log("b", 4200, 209.9),
                                           Log("c", 4000, 210),
                                           Log("d", 4000, 199.9),
                                           Log("e", 4000, 235),
                                           Log("f", 4000, 250),
                                           Log("g", 3999, 215),
                                           Log("h", 4000, std::nullopt),
                                           Log("i", 4000, 215, harvest::ProductKind::kOther),
                                           Log("j", 4000, 225),
                                           Log("k", 4100, 249.5)};
  const ClassedYard yard = ClassLogs(logs, {200, 210, 220, 240}, {200, 210, 240}, 4000);
  const auto ids = [](const std::vector<ClassedLog>& classed) {
    std::string text;
    for (const ClassedLog& log : classed) text += log.log->id;
    return text;
  };
  EXPECT_EQ(ids(yard.classes.at(200)), "ab");
  EXPECT_EQ(ids(yard.classes.at(210)), "c");
  EXPECT_EQ(ids(yard.classes.at(240)), "k");
  const auto apart = [&](Apart reason) {
    std::string text;
    if (yard.apart.contains(reason)) {
      for (const harvest::YardLog* log : yard.apart.at(reason)) text += log->id;
    }
    return text;
  };
  EXPECT_EQ(apart(Apart::kBelowClasses), "d");
  EXPECT_EQ(apart(Apart::kBetweenClasses), "e");
  EXPECT_EQ(apart(Apart::kAboveClasses), "f");
  EXPECT_EQ(apart(Apart::kShorterThanTask), "g");
  EXPECT_EQ(apart(Apart::kNoSmallEnd), "h");
  EXPECT_EQ(apart(Apart::kOtherProduct), "i");
  EXPECT_EQ(apart(Apart::kClassWithoutOptions), "j");
  EXPECT_EQ(yard.classed() + yard.kept_apart(), static_cast<int32_t>(logs.size()));
}

}  // namespace
}  // namespace millplan::yard
