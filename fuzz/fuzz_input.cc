#include "fuzz/fuzz_input.h"

#include <SQLiteCpp/Database.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "engine/memory_row_writer.h"
#include "engine/optimiser_runners.h"
#include "engine/run_preparation.h"
#include "host/schema.h"
#include "job/diameter_job.h"
#include "launch/cutting_database.h"
#include "launch/task_loader.h"

namespace millplan::fuzz {
namespace {

// Bounds of the optimisers' run, so that one input takes milliseconds: the
// searches grow steeply with the log and with the number of small sizes.
constexpr std::size_t kMaxRunSizes = 4;
constexpr int32_t kMaxRunDiameter = 250;
constexpr int32_t kMinRunBoard = 16;
constexpr int32_t kMaxRunDepth = 5;
constexpr int32_t kMaxRunDiameters = 1;

const CellValue kHostile[] = {std::monostate{},
                              std::string("abc"),
                              std::string(""),
                              std::string(" 12 "),
                              std::string("1e3"),
                              int64_t{0},
                              int64_t{-1},
                              int64_t{-100},
                              int64_t{-2147483648LL},
                              int64_t{2147483647},
                              int64_t{2147483648LL},
                              int64_t{1000000000000LL},
                              1e308,
                              -1e308,
                              1e-300,
                              0.5,
                              -0.5,
                              int64_t{1},
                              int64_t{3001},
                              int64_t{20001}};

bool SmallEnoughToRun(const TaskContext& context) {
  if (context.sizes.size() > kMaxRunSizes) return false;
  for (const SizeItem& size : context.sizes) {
    if (size.h < kMinRunBoard || size.w < kMinRunBoard) return false;
  }
  return true;
}

// Runs the fast search and the straightforward one on the same job; any
// difference in outcome or rows is a fault the fuzzer must report.
void RunBothSearches(const ProgramVariant& variant, const TaskContext& context,
                     const DiameterJob& job) {
  const DiameterTask task = MakeDiameterTask(context, job);
  const JobResult fast = RunnerFor(variant.method, SearchEngine::kFast)(task);
  const JobResult reference = RunnerFor(variant.method, SearchEngine::kReference)(task);
  if (fast.outcome != reference.outcome || fast.rows != reference.rows) std::abort();
}

void RunBounded(const ProgramVariant& variant, TaskContext context, const SettingsRow& settings) {
  MirrorSettings(variant, settings, context);
  if (settings.depth > kMaxRunDepth) return;
  PrepareRunContext(variant, context);
  int32_t runs = 0;
  for (int32_t d = context.d_start; d <= context.d_fin && runs < kMaxRunDiameters; d += 10) {
    if (d > kMaxRunDiameter) break;
    const std::optional<DiameterJob> job = MakeDiameterJob(context, d);
    if (!job || job->d_ext > kMaxRunDiameter) continue;
    RunBothSearches(variant, context, *job);
    ++runs;
  }
}

}  // namespace

uint8_t ByteReader::Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

int32_t ByteReader::Int32() {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
  return static_cast<int32_t>(v);
}

double ByteReader::Double() {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | Byte();
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

int32_t ByteReader::Between(int32_t low, int32_t high) {
  const uint32_t span = static_cast<uint32_t>(high - low) + 1;
  const uint32_t raw = static_cast<uint32_t>(Byte()) << 8 | Byte();
  return low + static_cast<int32_t>(raw % span);
}

CellValue ColumnValue(ByteReader& in, int32_t low, int32_t high) {
  const uint8_t kind = in.Byte();
  if (kind < 200) return int64_t{in.Between(low, high)};
  if (kind < 240) return kHostile[in.Byte() % std::size(kHostile)];
  if (kind < 248) return int64_t{in.Int32()};
  const double v = in.Double();
  return std::isnan(v) ? CellValue{} : CellValue{v};
}

CellValue PriceValue(ByteReader& in) {
  const uint8_t kind = in.Byte();
  if (kind < 200) return 0.5 + in.Between(0, 300) / 100.0;
  if (kind < 240) return kHostile[in.Byte() % std::size(kHostile)];
  const double v = in.Double();
  return std::isnan(v) ? CellValue{} : CellValue{v};
}

std::string FreshDatabasePath() {
  // In memory when the system offers it: a file on disk costs a sync per transaction.
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                         ? "/dev/shm"
                                         : std::filesystem::temp_directory_path();
  const std::filesystem::path folder = base / ("millplan-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / "millstock.db";
  std::filesystem::remove(path);
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  host::CreateTables(db);
  return path.string();
}

void LoadAndRunBounded(const std::string& path, int32_t nn_task) {
  for (const ProgramVariant* variant : {&BandVariant(), &RadialVariant()}) {
    try {
      TaskContext context =
          LoadTaskContext(*variant, 0, nn_task, path, 1, std::chrono::milliseconds(0));
      if (!context.has_sizes() || !SmallEnoughToRun(context)) continue;
      const bool band = variant->method == Method::kBand;
      const std::optional<SettingsRow> settings = context.database->ReadSettings(band, !band);
      if (!settings) continue;
      RunBounded(*variant, std::move(context), *settings);
    } catch (const SQLite::Exception&) {
      // Refused with a message (DataError included): the outcome wanted.
    }
  }
}

}  // namespace millplan::fuzz
