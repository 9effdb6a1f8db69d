#include "harvest/log_files.h"

#include <filesystem>

#include "harvest/log_table.h"
#include "harvest/production_file.h"
#include "text/input_file.h"

namespace millplan::harvest {

bool LooksLikeXml(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && bytes[first] == '<';
}

YardFiles ReadYardFiles(const std::vector<std::string>& paths, const ReadLimits& limits) {
  YardFiles yard;
  for (const std::string& path : paths) {
    // The size first: a file far past the limit is not read into memory.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > limits.most_bytes) {
      throw LogFileError(path, "",
                         "holds " + std::to_string(size) + " bytes, more than the " +
                             std::to_string(limits.most_bytes >> 20) + " MiB a file is read up to");
    }
    std::string bytes = text::ReadInputFile(path);
    std::vector<YardLog> logs;
    if (LooksLikeXml(bytes)) {
      ProductionFile production = ReadProductionFile(std::move(bytes), path, limits);
      yard.stems += production.stems;
      yard.felled_without_logs += production.felled_without_logs;
      logs = std::move(production.logs);
    } else {
      logs = ReadLogTable(bytes, path, limits);
    }
    if (yard.logs.size() + logs.size() > limits.most_logs) {
      throw LogFileError(
          path, "",
          "the files hold more than " + std::to_string(limits.most_logs) + " logs together");
    }
    yard.logs.insert(yard.logs.end(), std::make_move_iterator(logs.begin()),
                     std::make_move_iterator(logs.end()));
  }
  return yard;
}

}  // namespace millplan::harvest
