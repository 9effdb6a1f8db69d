// One log of a yard as a harvester's production file or a scanner's table
// gives it: what it is (species, product), its length, the diameters the file
// gives, and where the file holds its stem's profile, the log's own part of it.
// Lengths and diameters are millimetres; positions run from the log's butt
// (its large end) toward its top. A reader fills only what the file says and
// names every figure it lacks, so that nothing is made up without a word.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace millplan::harvest {

// What the log was cut for. Saw logs go to the saw; pulpwood and energy wood
// (by the product group's name) and logs of no known product do not.
enum class ProductKind { kSawLog, kOther };

// One diameter of the profile, `z_mm` from the log's butt.
struct ProfilePoint {
  double z_mm = 0.0;
  double d_mm = 0.0;

  friend bool operator==(const ProfilePoint&, const ProfilePoint&) = default;
};

// The diameters measured at the log's butt, middle and top, over bark (ob)
// and under bark (ub), as far as the file gives them.
struct LogDiameters {
  std::optional<double> butt_ob, butt_ub;
  std::optional<double> mid_ob, mid_ub;
  std::optional<double> top_ob, top_ub;
};

struct YardLog {
  std::string id;       // "stem 1042 log 2" (production file) or the table's id
  std::string source;   // file and line where the log is written
  std::string species;  // the species group's name; empty where the file names none
  std::string product;  // the product's name; empty where the file names none
  ProductKind kind = ProductKind::kSawLog;
  double length_mm = 0.0;
  LogDiameters diameters;
  // The log's profile, ascending z from 0 to at most its length; empty where
  // the file holds none. Under bark unless `profile_over_bark`: the reader
  // takes the bark off by the log's own ub/ob ratio and can do so only where
  // the log gives an under-bark diameter.
  std::vector<ProfilePoint> profile;
  bool profile_over_bark = false;
  std::optional<double> volume_sub_m3;  // as the file gives it, under bark
  std::vector<std::string> lacks;       // "Top ub", "a profile", ... in words
};

// A file that cannot be read as logs: where (a line, an element) and why,
// its text quoted only as short printable excerpts.
class LogFileError : public std::runtime_error {
 public:
  LogFileError(const std::string& file, const std::string& where, const std::string& problem);
};

// The bounds every reader keeps to: a file past them is refused before it is
// parsed further.
struct ReadLimits {
  std::size_t most_bytes = std::size_t{64} << 20;  // a job's file holds a few MB
  int most_depth = 64;                             // a production file nests about ten deep
  std::size_t most_logs = 2000000;                 // all the logs of a year's harvests, and more
};

// The log's small end under bark, as logs are scaled: its top ub, else the
// top of an under-bark profile; nothing where the file gives neither.
std::optional<double> SmallEndUnderBark(const YardLog& log);

// A name of the file for pages and workbooks: valid UTF-8 kept, every other
// byte and control character as '?', at most 60 bytes, blanks trimmed.
std::string CleanName(std::string_view name);

// Whether a product's (or its group's) name says pulpwood or energy wood, in
// the languages harvester makers write: pulp, massa, kuitu, energ, fuel, brenn.
bool NamesOtherWood(std::string_view name);

}  // namespace millplan::harvest
