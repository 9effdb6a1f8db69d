#include "sawtime/saw_work.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace millplan::sawtime {
namespace {

// Faces meant to share a cut may each lie up to half a millimetre from where
// the search put them; a board's own two faces lie at least 1 mm plus a kerf
// apart, so a slack below 1 mm never joins them.
constexpr double kSlack = 1.0;

// A face that asks for a cut: the kerf band it needs starts at `start` (a low
// face at c needs [c - kerf, c], a high face [c, c + kerf]); lo and hi are its
// span along the line.
struct Face {
  double start = 0.0;
  double lo = 0.0;
  double hi = 0.0;
};

void AddFaces(std::vector<Face>& faces, double low, double high, double span_lo, double span_hi,
              double kerf) {
  faces.push_back({low - kerf, span_lo, span_hi});
  faces.push_back({high, span_lo, span_hi});
}

// The faces grouped by the cut they ask for, in ascending position: a face
// joins the group of the face before it when their bands start within the slack.
std::vector<std::vector<Face>> GroupByLine(std::vector<Face> faces) {
  std::sort(faces.begin(), faces.end(),
            [](const Face& a, const Face& b) { return a.start < b.start; });
  std::vector<std::vector<Face>> lines;
  for (const Face& face : faces) {
    if (lines.empty() || face.start - lines.back().back().start >= kSlack) lines.emplace_back();
    lines.back().push_back(face);
  }
  return lines;
}

int32_t CountLines(std::vector<Face> faces) {
  return static_cast<int32_t>(GroupByLine(std::move(faces)).size());
}

double Centre(double low, double high) { return 0.5 * (low + high); }

// The face of a board nearest the axis along one direction, which the
// boards of one layer (or one column) share.
double InnerFace(double low, double high) { return Centre(low, high) >= 0.0 ? low : high; }

// Boards grouped by a key that boards of one piece share up to the slack.
template <typename Key>
std::vector<std::vector<SawnBoard>> GroupBoards(std::vector<SawnBoard> boards, Key key) {
  std::sort(boards.begin(), boards.end(),
            [&](const SawnBoard& a, const SawnBoard& b) { return key(a) < key(b); });
  std::vector<std::vector<SawnBoard>> groups;
  for (const SawnBoard& board : boards) {
    if (groups.empty() || key(board) - key(groups.back().back()) >= kSlack) groups.emplace_back();
    groups.back().push_back(board);
  }
  return groups;
}

// One turn fewer than the sides the log is sawn from.
int32_t TurnsFor(int32_t sides) { return std::max(0, sides - 1); }

SawWork BandWork(const std::vector<SawnBoard>& boards, double kerf) {
  std::vector<SawnBoard> flat;     // width horizontal: the layers above and below the block
  std::vector<SawnBoard> upright;  // width vertical: the block and the layers beside it
  std::vector<Face> across;        // headrig lines y = c, from the flat boards
  std::vector<Face> down;          // headrig lines x = c, from the upright boards
  for (const SawnBoard& board : boards) {
    if (board.turn) {
      upright.push_back(board);
      AddFaces(down, board.x0, board.x1, board.y0, board.y1, kerf);
    } else {
      flat.push_back(board);
      AddFaces(across, board.y0, board.y1, board.x0, board.x1, kerf);
    }
  }
  const std::vector<std::vector<Face>> across_lines = GroupByLine(across);
  const std::vector<std::vector<Face>> down_lines = GroupByLine(down);

  SawWork work;
  work.passes = static_cast<int32_t>(across_lines.size() + down_lines.size());
  // Sides: top, bottom, right, left; a line belongs to the side of its centre.
  std::array<bool, 4> sides{};
  for (const auto& line : across_lines)
    sides[line.front().start + 0.5 * kerf >= 0.0 ? 0 : 1] = true;
  for (const auto& line : down_lines) sides[line.front().start + 0.5 * kerf >= 0.0 ? 2 : 3] = true;
  work.turns = TurnsFor(static_cast<int32_t>(std::count(sides.begin(), sides.end(), true)));

  // The edger: each layer's boards along it...
  for (const auto& layer :
       GroupBoards(flat, [](const SawnBoard& b) { return InnerFace(b.y0, b.y1); })) {
    std::vector<Face> edges;
    for (const SawnBoard& board : layer) AddFaces(edges, board.x0, board.x1, 0.0, 0.0, kerf);
    work.edging_lines += CountLines(edges);
  }
  // ...and each column's boards up it, but for the faces a headrig line across
  // the log has cut already.
  for (const auto& column :
       GroupBoards(upright, [](const SawnBoard& b) { return InnerFace(b.x0, b.x1); })) {
    std::vector<Face> edges;
    for (const SawnBoard& board : column) AddFaces(edges, board.y0, board.y1, 0.0, 0.0, kerf);
    for (const auto& line : GroupByLine(edges)) {
      const bool cut =
          std::any_of(across_lines.begin(), across_lines.end(), [&](const auto& other) {
            return std::abs(other.front().start - line.front().start) < kSlack;
          });
      if (!cut) ++work.edging_lines;
    }
  }
  return work;
}

// Faces on one line whose spans meet across a kerf are one cut.
int32_t CountCuts(const std::vector<Face>& faces, double kerf) {
  int32_t cuts = 0;
  for (std::vector<Face> line : GroupByLine(faces)) {
    std::sort(line.begin(), line.end(), [](const Face& a, const Face& b) { return a.lo < b.lo; });
    double reach = 0.0;
    for (size_t i = 0; i < line.size(); ++i) {
      if (i == 0 || line[i].lo - reach >= kerf + kSlack) ++cuts;
      reach = i == 0 ? line[i].hi : std::max(reach, line[i].hi);
    }
  }
  return cuts;
}

SawWork RadialWork(const std::vector<SawnBoard>& boards, double kerf) {
  std::vector<Face> across;
  std::vector<Face> down;
  std::array<bool, 4> quadrants{};
  for (const SawnBoard& board : boards) {
    AddFaces(across, board.y0, board.y1, board.x0, board.x1, kerf);
    AddFaces(down, board.x0, board.x1, board.y0, board.y1, kerf);
    const bool right = Centre(board.x0, board.x1) >= 0.0;
    const bool up = Centre(board.y0, board.y1) >= 0.0;
    quadrants[(right ? 0 : 1) + (up ? 0 : 2)] = true;
  }
  SawWork work;
  work.passes = CountCuts(across, kerf) + CountCuts(down, kerf);
  work.turns = TurnsFor(static_cast<int32_t>(std::count(quadrants.begin(), quadrants.end(), true)));
  return work;
}

}  // namespace

SawWork WorkOf(Method method, const std::vector<SawnBoard>& boards, double kerf,
               int32_t log_length) {
  if (boards.empty()) return {};
  SawWork work = method == Method::kBand ? BandWork(boards, kerf) : RadialWork(boards, kerf);
  work.boards = static_cast<int32_t>(boards.size());
  work.trim_cuts = static_cast<int32_t>(std::count_if(
      boards.begin(), boards.end(), [&](const SawnBoard& b) { return b.length < log_length; }));
  return work;
}

double SecondsPerLog(const SawWork& work, const SawSettings& saw, int32_t log_length) {
  if (work.boards == 0) return 0.0;
  constexpr double kSecondsPerMinute = 60.0;
  const double metres = log_length / 1000.0;
  const double pass = metres / saw.feed * kSecondsPerMinute +
                      metres / saw.return_speed * kSecondsPerMinute + saw.set_seconds;
  const double seconds = saw.load_seconds + work.turns * saw.turn_seconds + work.passes * pass;
  if (!(seconds < kMostSecondsPerLog)) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << seconds / 3600.0 << " h per log (" << work.passes
         << " passes, " << work.turns << " turns of a " << metres << " m log at "
         << SettingsText(saw) << "): a log would take a day or more; "
         << "no mill saws that slowly";
    throw SettingError(text.str());
  }
  return seconds;
}

}  // namespace millplan::sawtime
