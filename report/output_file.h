// The one way the commands write their files (drawings, pages, CSV files and
// workbooks) and make the folder `--out` names. A file is written whole or
// not at all: its bytes go to a new file beside it, which then takes its
// name, so a full disk leaves the earlier file (or none) and no half file.
// Every failure is an OutputError that names the path and says why in words
// ("the disk is full", "permission denied", "... is not a folder").
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace millplan::report {

class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The reason an errno gives, in words.
std::string ReasonOf(int error_number);

// Whether `folder` can be an output folder, without making anything: refused
// are an empty path and a part of it that is a file or a link to nothing.
void CheckOutputFolder(const std::filesystem::path& folder);

// Makes `folder` and the folders above it that are missing; refused as above,
// and where a folder cannot be made.
void MakeOutputFolder(const std::filesystem::path& folder);

// Writes `bytes` as the file `path` (in a folder that exists), replacing the
// file there.
void WriteOutputFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace millplan::report
