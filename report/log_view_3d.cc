#include "report/log_view_3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <set>
#include <span>
#include <sstream>

#include "report/drawing_parts.h"

namespace millplan::report {
namespace {

struct Vec3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The direction toward the viewer: points along it project onto one another,
// and a face is seen when its outward normal has a component along it.
Vec3 TowardViewer(const ObliqueView& view) { return {view.depth_x, view.depth_y, -1.0}; }

// The light comes from above, a little from the right and from the front.
constexpr Vec3 kTowardLight{0.3, 0.85, -0.55};
// The share of light every face gets: boards show their edges clearly, the
// log's shell stays in the background.
constexpr double kBoardAmbient = 0.5;
constexpr double kShellAmbient = 0.78;

// How bright a face with this outward normal is lit, from `ambient` (unlit) to 1.
double Brightness(const Vec3& normal, double ambient) {
  const double lit = Dot(normal, kTowardLight) /
                     (std::sqrt(Dot(normal, normal)) * std::sqrt(Dot(kTowardLight, kTowardLight)));
  return ambient + (1.0 - ambient) * std::max(0.0, lit);
}

// "#rrggbb" darkened to `brightness` of itself.
std::string Shade(const std::string& colour, double brightness) {
  unsigned r = 0xdd, g = 0xdd, b = 0xdd;
  if (colour.size() == 7) std::sscanf(colour.c_str() + 1, "%2x%2x%2x", &r, &g, &b);
  const auto scaled = [&](unsigned c) {
    return static_cast<unsigned>(std::lround(std::clamp(c * brightness, 0.0, 255.0)));
  };
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", scaled(r), scaled(g), scaled(b));
  return text;
}

constexpr char kWood[] = "#e8cfa0";
constexpr char kFlagFill[] = "#e8463c";
constexpr int kShellFacets = 120;
constexpr double kRulerGap = 10.0;  // mm below the lowest point of the section
constexpr double kRulerFont = 4.5;

std::string Points(const ObliqueView& view, std::span<const Point3> corners) {
  std::string text;
  for (const Point3& corner : corners) {
    const Point2 p = Project(view, corner);
    if (!text.empty()) text += ' ';
    text += SvgNumber(p.x) + "," + SvgNumber(p.y);
  }
  return text;
}

// The open range of t for which t times d lies strictly between lo and hi, as
// its two ends; empty when the first is not below the second.
std::array<double, 2> TimesWithin(double lo, double hi, double d) {
  constexpr double kEndless = std::numeric_limits<double>::infinity();
  if (d > 0.0) return {lo / d, hi / d};
  if (d < 0.0) return {hi / d, lo / d};
  return lo < 0.0 && 0.0 < hi ? std::array<double, 2>{-kEndless, kEndless}
                              : std::array<double, 2>{kEndless, -kEndless};
}

// Whether `front` can hide part of `back`: moving `back`'s section toward the
// viewer sweeps through the interior of `front`'s section.
bool CanHide(const ObliqueView& view, const BoardRect& front, const BoardRect& back) {
  const double slack = kGeometryTolerance;
  const auto across =
      TimesWithin(front.x0 - back.x1 + slack, front.x1 - back.x0 - slack, view.depth_x);
  const auto up = TimesWithin(front.y0 - back.y1 + slack, front.y1 - back.y0 - slack, view.depth_y);
  return std::max({0.0, across[0], up[0]}) < std::min(across[1], up[1]);
}

// Larger is nearer the viewer, along the section.
double Nearness(const ObliqueView& view, const BoardRect& r) {
  return view.depth_x * (r.x0 + r.x1) + view.depth_y * (r.y0 + r.y1);
}

struct Face {
  const char* name;
  Vec3 normal;
  std::array<Point3, 4> corners;
};

// The six faces of a board standing on the large end, `length` long.
std::array<Face, 6> BoxFaces(const BoardRect& r, double length) {
  const double l = length;
  // clang-format off
  return {{
    {"front",  {0, 0, -1}, {{{r.x0, r.y0, 0}, {r.x1, r.y0, 0}, {r.x1, r.y1, 0}, {r.x0, r.y1, 0}}}},
    {"back",   {0, 0, 1},  {{{r.x0, r.y0, l}, {r.x1, r.y0, l}, {r.x1, r.y1, l}, {r.x0, r.y1, l}}}},
    {"top",    {0, 1, 0},  {{{r.x0, r.y1, 0}, {r.x1, r.y1, 0}, {r.x1, r.y1, l}, {r.x0, r.y1, l}}}},
    {"bottom", {0, -1, 0}, {{{r.x0, r.y0, 0}, {r.x1, r.y0, 0}, {r.x1, r.y0, l}, {r.x0, r.y0, l}}}},
    {"right",  {1, 0, 0},  {{{r.x1, r.y0, 0}, {r.x1, r.y1, 0}, {r.x1, r.y1, l}, {r.x1, r.y0, l}}}},
    {"left",   {-1, 0, 0}, {{{r.x0, r.y0, 0}, {r.x0, r.y1, 0}, {r.x0, r.y1, l}, {r.x0, r.y0, l}}}},
  }};
  // clang-format on
}

// The log as the optimisers model it.
// A task stored with no length (which a run refuses) gives a flat disc.
struct Frustum {
  double large_radius = 0.0;  // at z = 0
  double small_radius = 0.0;  // at z = length
  double length = 0.0;        // not negative

  // How much the radius shrinks per millimetre along the log.
  double Slope() const { return length > 0.0 ? (large_radius - small_radius) / length : 0.0; }
  Point3 At(double angle, double z) const {
    const double radius = large_radius - Slope() * z;
    return {radius * std::cos(angle), radius * std::sin(angle), z};
  }
  // Outward normal of the mantle at this angle, not normalised.
  Vec3 Normal(double angle) const { return {std::cos(angle), std::sin(angle), Slope()}; }
};

// The far side of the log seen from inside: the small end, then the facets of
// the mantle that face away from the viewer, each lit as seen from within.
void FarShell(std::ostream& svg, const ObliqueView& view, const Frustum& log) {
  const Point2 small_centre = Project(view, {0, 0, log.length});
  const std::string end_fill = Shade(kWood, Brightness({0, 0, -1}, kShellAmbient));
  svg << "<g class=\"log-shell\">\n<circle cx=\"" << SvgNumber(small_centre.x) << "\" cy=\""
      << SvgNumber(small_centre.y) << "\" r=\"" << SvgNumber(log.small_radius * view.scale)
      << "\" fill=\"" << end_fill << "\"/>\n";
  const Vec3 viewer = TowardViewer(view);
  const double step = 2.0 * std::numbers::pi / kShellFacets;
  for (int i = 0; i < kShellFacets; ++i) {
    const double a0 = i * step;
    const double a1 = a0 + step;
    const Vec3 n = log.Normal(a0 + step / 2.0);
    if (Dot(n, viewer) > 0.0) continue;
    // The stroke in the fill's colour closes the hairline gaps between facets.
    const std::string fill = Shade(kWood, Brightness({-n.x, -n.y, -n.z}, kShellAmbient));
    svg << "<polygon points=\""
        << Points(view, std::array{log.At(a0, 0), log.At(a1, 0), log.At(a1, log.length),
                                   log.At(a0, log.length)})
        << "\" fill=\"" << fill << "\" stroke=\"" << fill
        << "\" stroke-width=\"0.4\" stroke-linejoin=\"round\"/>\n";
  }
  svg << "</g>\n";
}

// The frustum's outline behind the boards: the small end and the two lines
// along the mantle where it turns away from the viewer. A board sticking out
// of the log covers them, as it would.
void FarOutline(std::ostream& svg, const ObliqueView& view, const Frustum& log) {
  const Point2 small_centre = Project(view, {0, 0, log.length});
  svg << "<g class=\"log-outline\" fill=\"none\" stroke=\"" << kLogStroke << "\">\n"
      << "<circle class=\"small-end\" cx=\"" << SvgNumber(small_centre.x) << "\" cy=\""
      << SvgNumber(small_centre.y) << "\" r=\"" << SvgNumber(log.small_radius * view.scale)
      << "\" stroke-width=\"0.5\" stroke-dasharray=\"4 3\"/>\n";
  // The mantle turns away where depth_x cos a + depth_y sin a equals its slope.
  const double reach = std::hypot(view.depth_x, view.depth_y);
  const double slope = log.Slope();
  if (reach > std::abs(slope)) {
    const double middle = std::atan2(view.depth_y, view.depth_x);
    const double spread = std::acos(slope / reach);
    for (const double angle : {middle - spread, middle + spread}) {
      svg << "<polyline class=\"silhouette\" points=\""
          << Points(view, std::array{log.At(angle, 0), log.At(angle, log.length)})
          << "\" stroke-width=\"0.6\"/>\n";
    }
  }
  svg << "</g>\n";
}

// The rim of the large end lies nearest the viewer: nothing hides it.
void LargeEnd(std::ostream& svg, const ObliqueView& view, const Frustum& log) {
  svg << "<circle class=\"large-end\" cx=\"0\" cy=\"0\" r=\""
      << SvgNumber(log.large_radius * view.scale) << "\" fill=\"none\" stroke=\"" << kLogStroke
      << "\" stroke-width=\"0.6\"/>\n";
}

void Board(std::ostream& svg, const ObliqueView& view, const PlacedBoard& board,
           const std::string& colour, bool flagged) {
  const BoardRect& r = board.rect;
  svg << "<g class=\"board\" data-nn=\"" << board.row.nn << "\" stroke=\""
      << (flagged ? kFlagStroke : kBoardStroke) << "\" stroke-width=\"" << (flagged ? "0.8" : "0.3")
      << "\" stroke-linejoin=\"round\"><title>row " << board.row.nn << ": "
      << SizeText(board.size, " × ") << " mm, x " << SvgNumber(r.x0) << " to " << SvgNumber(r.x1)
      << ", y " << SvgNumber(r.y0) << " to " << SvgNumber(r.y1) << ", from the large end to "
      << board.size.l << " mm</title>\n";
  const Vec3 viewer = TowardViewer(view);
  for (const Face& face : BoxFaces(r, board.size.l)) {
    if (Dot(face.normal, viewer) <= 0.0) continue;
    svg << "<polygon class=\"face " << face.name << "\" points=\"" << Points(view, face.corners)
        << "\" fill=\"" << Shade(colour, Brightness(face.normal, kBoardAmbient)) << "\"/>\n";
  }
  svg << "</g>\n";
}

// Mark spacing of the length ruler: at most ten marks along the log.
double RulerStep(double length) {
  static constexpr double kNextStep[] = {2.0, 2.5, 2.0};  // 100, 200, 500, 1000, 2000, ...
  double step = 100.0;
  for (int i = 0; length / step > 10.0; ++i) step *= kNextStep[i % 3];
  return step;
}

// A ruler along the log under the section's lowest point y, marked in metres
// from the large end.
void LengthRuler(std::ostream& svg, const ObliqueView& view, double y, double length) {
  const Point2 start = Project(view, {0, y, 0});
  const Point2 end = Project(view, {0, y, length});
  svg << "<g class=\"length-ruler\" stroke=\"" << kBoardStroke << "\" stroke-width=\"0.4\">\n"
      << "<line x1=\"" << SvgNumber(start.x) << "\" y1=\"" << SvgNumber(start.y) << "\" x2=\""
      << SvgNumber(end.x) << "\" y2=\"" << SvgNumber(end.y) << "\"/>\n";
  const double step = RulerStep(length);
  for (double z = 0.0; z <= length + kGeometryTolerance; z += step) {
    const Point2 mark = Project(view, {0, y, z});
    svg << "<line x1=\"" << SvgNumber(mark.x) << "\" y1=\"" << SvgNumber(mark.y) << "\" x2=\""
        << SvgNumber(mark.x) << "\" y2=\"" << SvgNumber(mark.y + 2.5) << "\"/>\n";
    SvgText(svg, mark.x, mark.y + 7.5, kRulerFont, SvgNumber(z / 1000.0) + " m",
            " stroke=\"none\" text-anchor=\"middle\"");
  }
  svg << "</g>\n";
}

// The drawing's extent: the log's two ends, every board and the ruler.
struct Extent {
  double x0 = std::numeric_limits<double>::infinity();
  double y0 = std::numeric_limits<double>::infinity();
  double x1 = -std::numeric_limits<double>::infinity();
  double y1 = -std::numeric_limits<double>::infinity();

  void Add(const Point2& p, double around = 0.0) {
    x0 = std::min(x0, p.x - around);
    x1 = std::max(x1, p.x + around);
    y0 = std::min(y0, p.y - around);
    y1 = std::max(y1, p.y + around);
  }
};

}  // namespace

Point2 Project(const ObliqueView& view, const Point3& p) {
  return {view.scale * (p.x + view.depth_x * p.z), -view.scale * (p.y + view.depth_y * p.z)};
}

std::vector<size_t> PaintOrder(const ObliqueView& view, const std::vector<BoardRect>& sections) {
  const size_t n = sections.size();
  // behind[i]: how many boxes not yet painted box i can hide part of; box i
  // waits until they are painted.
  std::vector<int> behind(n, 0);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      if (i != j && CanHide(view, sections[i], sections[j])) ++behind[i];
    }
  }
  std::vector<bool> painted(n, false);
  std::vector<size_t> order;
  while (order.size() < n) {
    // The farthest box with nothing unpainted behind it; on a cycle, the farthest box.
    size_t next = n;
    for (const bool free_only : {true, false}) {
      for (size_t i = 0; i < n; ++i) {
        if (painted[i] || (free_only && behind[i] > 0)) continue;
        if (next == n || Nearness(view, sections[i]) < Nearness(view, sections[next])) next = i;
      }
      if (next != n) break;
    }
    painted[next] = true;
    order.push_back(next);
    for (size_t i = 0; i < n; ++i) {
      if (!painted[i] && CanHide(view, sections[i], sections[next])) --behind[i];
    }
  }
  return order;
}

std::string LogView3dSvg(Method method, const DiameterJob& job, const OptionReport& report,
                         const SizePalette& palette) {
  const ObliqueView& view = kLogView;
  const Frustum log{job.d_ext / 2.0, job.sapwood_diameter / 2.0, std::max(0.0, 1.0 * job.l)};
  const std::vector<PlacedBoard>& boards = report.option.boards;

  double lowest = -std::max(log.large_radius, log.small_radius);
  Extent extent;
  extent.Add(Project(view, {0, 0, 0}), log.large_radius * view.scale);
  extent.Add(Project(view, {0, 0, log.length}), log.small_radius * view.scale);
  std::vector<BoardRect> sections;
  for (const PlacedBoard& board : boards) {
    sections.push_back(board.rect);
    lowest = std::min(lowest, board.rect.y0);
    for (const Face& face : BoxFaces(board.rect, board.size.l)) {
      for (const Point3& corner : face.corners) extent.Add(Project(view, corner));
    }
  }
  const double ruler_y = lowest - kRulerGap;
  extent.Add(Project(view, {0, ruler_y, 0}), 2.0 * kLegendLineStep);
  extent.Add(Project(view, {0, ruler_y, log.length}), 2.0 * kLegendLineStep);

  const double left = extent.x0 - kDrawingMargin / 2.0;
  const double top = extent.y0 - kDrawingMargin / 2.0 - kHeaderHeight;
  const double width = std::max(extent.x1 + kDrawingMargin / 2.0 - left, kDrawingMinWidth);
  const double text_left = left + kDrawingMargin / 2.0;
  std::ostringstream legend;
  const double bottom =
      DrawingLegend(legend, text_left, extent.y1 + kLegendLineStep, job, report, palette,
                    {.core = false, .flagged = "shown in red", .scale_units_per_mm = view.scale}) +
      2.0;

  const std::string title = DrawingTitle(method, job, report.option.vers, "3-D view");
  std::ostringstream svg;
  OpenDrawing(svg, {left, top, width, bottom - top}, title);
  DrawingHeader(svg, text_left, top, title, report.measures);
  FarShell(svg, view, log);
  FarOutline(svg, view, log);
  const std::set<int32_t> flagged = FlaggedRows(report.findings);
  for (const size_t i : PaintOrder(view, sections)) {
    const bool bad = flagged.count(boards[i].row.nn) > 0;
    Board(svg, view, boards[i], bad ? kFlagFill : FillOf(palette, boards[i].size.nn), bad);
  }
  LargeEnd(svg, view, log);
  LengthRuler(svg, view, ruler_y, log.length);
  svg << legend.str() << "</svg>\n";
  return svg.str();
}

}  // namespace millplan::report
