// Fuzz target: the yard's files of `millplan yard` and `plan --yard`, a
// harvester's production file (XML) or a scanner's per-log table (CSV). The
// first byte picks the reader, the rest is the file. A file is either read
// into logs whose figures keep to the readers' bounds, or refused with a
// short printable message naming the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_message.h"
#include "harvest/log_table.h"
#include "harvest/production_file.h"

namespace {

using namespace millplan;

bool WithinBounds(const std::optional<double>& diameter) {
  return !diameter || (*diameter > 0.0 && *diameter <= 3000.0);
}

void CheckLog(const harvest::YardLog& log) {
  if (!(log.length_mm > 0.0 && log.length_mm <= 100000.0) || log.id.empty()) std::abort();
  const harvest::LogDiameters& d = log.diameters;
  for (const auto* diameter :
       {&d.butt_ob, &d.butt_ub, &d.mid_ob, &d.mid_ub, &d.top_ob, &d.top_ub}) {
    if (!WithinBounds(*diameter)) std::abort();
  }
  double z = -1.0;
  for (const harvest::ProfilePoint& point : log.profile) {
    if (!(point.z_mm > z && point.z_mm <= log.length_mm && point.d_mm > 0.0 &&
          point.d_mm <= 3000.0)) {
      std::abort();
    }
    z = point.z_mm;
  }
  if (!log.profile.empty() && (log.profile.front().z_mm != 0.0 || z != log.length_mm)) std::abort();
  for (const char c : log.species + log.product) {
    if (static_cast<unsigned char>(c) < 0x20) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool xml = (data[0] & 1) == 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string file = xml ? "job.hpr" : "scan.csv";
  harvest::ReadLimits limits;
  limits.most_bytes = 1 << 20;
  limits.most_logs = 10000;
  try {
    const std::vector<harvest::YardLog> logs =
        xml ? harvest::ReadProductionFile(std::move(bytes), file, limits).logs
            : harvest::ReadLogTable(bytes, file, limits);
    if (logs.empty()) std::abort();
    for (const harvest::YardLog& log : logs) CheckLog(log);
  } catch (const harvest::LogFileError& e) {
    const std::string message = e.what();
    if (!message.starts_with(file)) std::abort();
    fuzz::RequireShortPrintable(message);
  }
  return 0;
}
