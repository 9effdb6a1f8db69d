// Small logs, sizes and patterns the shaped logs' tests share.
#pragma once

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "report/task_schemes.h"
#include "shaped/log_shape.h"
#include "yard/recovery.h"

namespace millplan::shaped::testing {

inline SizeItem Size(int32_t nn, int32_t h, int32_t w, int32_t l, double price) {
  SizeItem size;
  size.nn = nn;
  size.h = h;
  size.w = w;
  size.l = l;
  size.stoim = price;
  return size;
}

inline report::PlacedBoard Board(const SizeItem& size, double x0, double x1, double y0, double y1) {
  return {MovingRow{}, size, {x0, x1, y0, y1}};
}

// A log of `length` whose sections are `ellipses` evenly along it.
inline ShapedLog LogOf(double length, std::vector<Ellipse> ellipses) {
  ShapedLog log;
  log.id = "test";
  log.length_mm = length;
  for (size_t i = 0; i < ellipses.size(); ++i) {
    log.sections.push_back({length * static_cast<double>(i) / (ellipses.size() - 1), ellipses[i]});
  }
  return log;
}

// No allowance (sapwood = d_main), no core, the task's length.
inline DiameterJob NoAllowance(int32_t d_main, int32_t length) {
  return {d_main, d_main + 20, d_main, 0, length, 0.0};
}

inline double Degrees(double rad) { return rad * 180.0 / std::numbers::pi; }

}  // namespace millplan::shaped::testing
