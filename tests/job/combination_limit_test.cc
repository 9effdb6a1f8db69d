#include "job/combination_limit.h"

#include <gtest/gtest.h>

namespace millplan {
namespace {

TEST(CombinationLimitTest, MessageNamesTheDiameter) {
  EXPECT_EQ(CombinationLimitMessage(320),
            "Для завершения процесса оптимизации требуется слишком много ресурсов и времени "
            "выполнения.\nОптимизация будет завершена на 320 диаметре");
}

}  // namespace
}  // namespace millplan
