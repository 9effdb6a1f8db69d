// What `millplan yard` shows of a yard: the logs read and where they went
// (per class, or apart with the reason), per class the logs by species, their
// lengths, their butt and taper against the task's log of the class, and per
// option its value on the task's log against what the class's real logs
// recover. The same figures land in the terminal, in DIR/yard.html and in
// DIR/yard.xlsx; DIR/LOGS.csv holds the logs per class as `plan --logs`
// reads them, DIR/yard_logs.csv every log read with its class or why it is
// kept apart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "harvest/log_files.h"
#include "yard/log_classes.h"
#include "yard/yard_recovery.h"

namespace millplan::yard {

struct ClassFigures {
  int32_t d_main = 0;
  int32_t logs = 0;
  std::map<std::string, int32_t> species;  // name ("" unnamed) -> logs
  double mean_length_mm = 0.0;
  double shortest_mm = 0.0;
  double longest_mm = 0.0;
  double mean_butt_mm = 0.0;         // under bark, as sawn (profile or diameters)
  double mean_taper_mm_per_m = 0.0;  // butt to top over the log's length
  int32_t with_profile = 0;
  int32_t d_ext = 0;                 // the task's log of the class
  double task_taper_mm_per_m = 0.0;  // d_ext to d_main over the task's length
};

struct YardReport {
  int32_t nn_task = 0;
  std::vector<std::string> files;
  int32_t logs_read = 0;
  int32_t stems = 0;
  int32_t felled_without_logs = 0;
  std::map<Apart, int32_t> apart;
  std::map<std::string, int32_t> lacks;  // what the logs lack -> logs lacking it
  std::vector<ClassFigures> classes;     // ascending d_main
  YardRecovery recovery;
};

YardReport MakeYardReport(int32_t nn_task, const std::vector<std::string>& files,
                          const harvest::YardFiles& read, const ClassedYard& classed,
                          const report::TaskSchemes& schemes, YardRecovery recovery);

std::string YardText(const YardReport& report);

// LOGS.csv, yard_logs.csv, yard.html and, with `workbook`, yard.xlsx into `out_dir`; the
// page's path. A file that cannot be written is thrown, naming it.
std::filesystem::path WriteYardFiles(const YardReport& report, const ClassedYard& classed,
                                     const std::filesystem::path& out_dir, bool workbook);

}  // namespace millplan::yard
