#include "text/input_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace millplan::text {

std::string ReadInputFile(const std::string& path) {
  const auto refuse = [&path](const std::string& why) {
    return InputFileError("cannot read " + path + ": " + why);
  };
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) throw refuse("no such file");
  // A folder opens as a stream on Linux and fails only at the first read.
  if (status.type() == std::filesystem::file_type::directory) throw refuse("it is a folder");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw refuse(std::strerror(errno));
  std::ostringstream bytes;
  try {
    bytes << in.rdbuf();
  } catch (const std::exception& e) {
    throw refuse(e.what());
  }
  if (in.bad()) throw refuse("a read failed");
  return bytes.str();
}

}  // namespace millplan::text
