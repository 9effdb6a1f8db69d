// What the fuzz targets share: a reader that turns the fuzzer's bytes into
// values, a millstock.db of the process's own to write them into, and a
// bounded run of both optimisers on a task that passed the launch checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace millplan::fuzz {

// Consumes the input from the front; past its end every read gives 0.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  uint8_t Byte();
  int32_t Int32();
  double Double();
  // An integer in [low, high].
  int32_t Between(int32_t low, int32_t high);
  bool empty() const { return pos_ >= size_; }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A stored value as the host may leave it: NULL, an integer, a real or text.
using CellValue = std::variant<std::monostate, int64_t, double, std::string>;

// A value for a column: now and then a hostile one (NULL, text, an extreme
// number), mostly one from the column's sound range [low, high].
CellValue ColumnValue(ByteReader& in, int32_t low, int32_t high);
CellValue PriceValue(ByteReader& in);

// A fresh millstock.db with the host's tables, private to this process.
std::string FreshDatabasePath();

// Loads task nn_task of the database at path as both programs would at launch (the
// checks included) and, when it passes and is small enough to finish quickly,
// runs both optimisers on at most two of its diameters.
void LoadAndRunBounded(const std::string& path, int32_t nn_task);

}  // namespace millplan::fuzz
