// Fuzz target: the scan file of `millplan saw` (shaped logs of ellipses and
// outlines). A file is either read into logs whose sections keep to the
// reader's bounds, or refused with a short printable message naming the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_message.h"
#include "shaped/scan_file.h"

namespace {

using namespace millplan;

void CheckShapedLog(const shaped::ShapedLog& log) {
  if (log.id.empty() || !(log.length_mm > 0.0 && log.length_mm <= 100000.0)) std::abort();
  if (log.sections.size() < 2 || log.sections.front().z_mm != 0.0 ||
      log.sections.back().z_mm != log.length_mm) {
    std::abort();
  }
  double z = -1.0;
  for (const shaped::ShapeSection& section : log.sections) {
    const shaped::Ellipse& e = section.under_bark;
    if (!(section.z_mm > z) ||
        !(e.minor_mm > 0.0 && e.minor_mm <= e.major_mm + 1e-9 && e.major_mm <= 3000.0)) {
      std::abort();
    }
    if (!std::isfinite(e.angle_rad) || !std::isfinite(e.x_mm) || !std::isfinite(e.y_mm))
      std::abort();
    z = section.z_mm;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  harvest::ReadLimits limits;
  limits.most_bytes = 1 << 20;
  limits.most_logs = 10000;
  try {
    for (const shaped::ShapedLog& log : shaped::ReadScanFile(bytes, "scan.csv", limits)) {
      CheckShapedLog(log);
    }
  } catch (const harvest::LogFileError& e) {
    const std::string message = e.what();
    if (!message.starts_with("scan.csv")) std::abort();
    fuzz::RequireShortPrintable(message);
  }
  return 0;
}
