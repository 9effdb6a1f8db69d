#include "report/task_report.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>

namespace millplan::report {
namespace {

// Light fills that stay apart from each other and from the log's colour.
constexpr std::array<const char*, 12> kFills = {"#8dd3c7", "#ffffb3", "#bebada", "#fb8072",
                                                "#80b1d3", "#fdb462", "#b3de69", "#fccde5",
                                                "#bc80bd", "#ccebc5", "#ffed6f", "#a6cee3"};

// The sizes the schemes use, each once.
std::vector<SizeItem> SizesOfTask(const TaskSchemes& schemes) {
  std::map<int32_t, SizeItem> sizes;
  for (const DiameterSchemes& diameter : schemes.diameters) {
    for (const SchemeOption& option : diameter.options) {
      for (const PlacedBoard& board : option.boards) sizes[board.size.nn] = board.size;
    }
  }
  std::vector<SizeItem> used;
  for (const auto& [nn, size] : sizes) used.push_back(size);
  return used;
}

}  // namespace

SizePalette MakeSizePalette(std::vector<SizeItem> sizes) {
  std::sort(sizes.begin(), sizes.end(), SizeBefore);
  SizePalette palette;
  for (size_t i = 0; i < sizes.size(); ++i) palette[sizes[i].nn] = kFills[i % kFills.size()];
  return palette;
}

bool SizeBefore(const SizeItem& a, const SizeItem& b) {
  return std::tie(a.h, a.w, a.l, a.nn) < std::tie(b.h, b.w, b.l, b.nn);
}

std::string PictureFileName(int32_t d_main, int32_t vers) {
  return "d" + std::to_string(d_main) + "_v" + std::to_string(vers) + ".svg";
}

std::string View3dFileName(const std::string& picture) {
  constexpr std::string_view kSvg = ".svg";
  std::string stem = picture;
  if (stem.ends_with(kSvg)) stem.resize(stem.size() - kSvg.size());
  return stem + "_3d.svg";
}

TaskReport MakeTaskReport(const TaskSchemes& schemes, const CheckRules& rules,
                          const sawtime::MachineSettings& machine) {
  TaskReport report;
  report.method = schemes.method;
  report.task = schemes.task;
  report.without_rows = schemes.without_rows;
  report.palette = MakeSizePalette(SizesOfTask(schemes));
  for (const DiameterSchemes& diameter : schemes.diameters) {
    DiameterReport& entry = report.diameters.emplace_back();
    entry.job = diameter.job;
    for (const SchemeOption& option : diameter.options) {
      const OptionMeasures measures = MeasureOption(option, diameter.job, schemes.task);
      entry.options.push_back(
          {option, measures, CheckOptionFully(option, diameter.job, rules),
           PictureFileName(diameter.job.d_main, option.vers),
           SawTimeOf(schemes.method, option, diameter.job, rules.kerf, machine, measures.value)});
    }
  }
  return report;
}

}  // namespace millplan::report
