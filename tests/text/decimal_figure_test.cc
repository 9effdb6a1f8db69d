#include "text/decimal_figure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace millplan::text {
namespace {

TEST(DecimalFigureTest, RoundsTheDecimalFigureHalfAwayFromZeroAsASpreadsheetShowsIt) {
  static const struct {
    double figure;
    int decimals;
    const char* shown;
  } cases[] = {
      // Held as 1369.48349999999993…: printf's "%.3f" gives 1369.483.
      {1369.4835, 3, "1369.484"},
      {0.285, 2, "0.29"},    // 0.28499999999999998…
      {-0.285, 2, "-0.29"},  // away from zero on both sides
      {2.5, 0, "3"},
      {0.0005, 3, "0.001"},
      {0.00049999, 3, "0.000"},
      {-0.0004, 3, "0.000"},  // no "-0.000"
      {-0.0, 2, "0.00"},
      {9.9996, 3, "10.000"},  // the carry adds a digit
      {999999.5, 0, "1000000"},
      {12.0, 0, "12"},
      {0.1 + 0.2, 1, "0.3"},
      {123456789012.345, 3, "123456789012.345"},
      {1e20, 2, "100000000000000000000.00"},
      {1.5e-10, 4, "0.0000"},
      {36.71775, 4, "36.7178"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FixedDecimals(c.figure, c.decimals), c.shown) << c.shown;
  }
}

// Two sums of the same terms in another order, a last bit apart on either
// side of a half, read the same.
TEST(DecimalFigureTest, FiguresALastBitApartReadTheSame) {
  const double half = 36.71775;
  EXPECT_EQ(FixedDecimals(std::nextafter(half, 0.0), 4),
            FixedDecimals(std::nextafter(half, 99.0), 4));
  EXPECT_EQ(FixedDecimals(std::nextafter(1369.4835, 0.0), 3), "1369.484");
}

TEST(DecimalFigureTest, WritesWhatIsNoNumberAsPrintfDoes) {
  EXPECT_EQ(FixedDecimals(std::numeric_limits<double>::infinity(), 3), "inf");
  EXPECT_EQ(FixedDecimals(-std::numeric_limits<double>::infinity(), 3), "-inf");
  EXPECT_EQ(FixedDecimals(std::numeric_limits<double>::quiet_NaN(), 3), "nan");
}

}  // namespace
}  // namespace millplan::text
