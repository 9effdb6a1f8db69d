// An input file named on the command line, read whole. A path that is
// missing, a folder, or cannot be read is refused with the same kind of error
// by every reader, so that every subcommand gives it the same exit code.
#pragma once

#include <stdexcept>
#include <string>

namespace millplan::text {

// "cannot read PATH: why" (no such file, a folder, permission denied, ...).
class InputFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of the file at `path`.
std::string ReadInputFile(const std::string& path);

}  // namespace millplan::text
