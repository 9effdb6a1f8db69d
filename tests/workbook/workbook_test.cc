// The workbook floor: what a sheet holds as a spreadsheet reads it back
// (Debian's openpyxl, through workbook_reader.py), and the failures it names.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "workbook/table.h"
#include "workbook/workbook.h"

namespace millplan::workbook {
namespace {

using nlohmann::json;

class WorkbookTest : public ::testing::Test {
 protected:
  WorkbookTest() {
    std::string name = (std::filesystem::temp_directory_path() / "workbook_test.XXXXXX").string();
    folder_ = mkdtemp(name.data());
  }
  ~WorkbookTest() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path Path(const std::string& name) const { return folder_ / name; }

  // Every sheet of the file as workbook_reader.py gives it.
  static json Read(const std::filesystem::path& path) {
    const std::string command = std::string(MILLPLAN_PYTHON) + " " + MILLPLAN_SOURCE_DIR +
                                "/tests/workbook/workbook_reader.py '" + path.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, n);
    return json::parse(text);
  }

  // The workbook's bytes as the file its path names.
  static void Save(Workbook& book) {
    const std::string bytes = book.Close();
    std::ofstream(book.path(), std::ios::binary) << bytes;
  }

  static json WrittenTable(const std::filesystem::path& path, const Table& table) {
    Workbook book(path);
    WriteTable(book, table);
    Save(book);
    return Read(path).at(0);
  }

  std::filesystem::path folder_;
};

// Three option lines: logs, value per log, and value as a formula of both.
Table OptionTable() {
  Table table;
  table.sheet = "Plan";
  table.title = "Plan for task 7";
  table.columns = {{"d_main", "Ø, mm"},
                   {"logs", "logs", 0, "", Total::kSum},
                   {"value_per_log", "value per log, price × m³", 3},
                   {"value", "value, price × m³", 3, "{logs}*{value_per_log}", Total::kSum},
                   {"note", "note"}};
  table.rows = {{200.0, 3.0, 0.1, 0.30000000000000004, std::string("three")},
                {220.0, 10.0, 0.25, 2.5, Cell{}},
                {240.0, 0.0, 1.0 / 3.0, 0.0, std::string("Ø 240 — none")}};
  return table;
}

TEST_F(WorkbookTest, CellsKeepTheirTypeAndFullNumberAndTheTitleAndHeaderStayInView) {
  const json sheet = WrittenTable(Path("plan.xlsx"), OptionTable());
  EXPECT_EQ(sheet["name"], "Plan");
  EXPECT_EQ(sheet["freeze"], "A3");
  const json& cells = sheet["cells"];
  ASSERT_EQ(cells.size(), 6u);  // title, header, three rows, totals
  EXPECT_EQ(cells[0][0]["value"], "Plan for task 7 — Plan");
  EXPECT_TRUE(cells[0][0]["bold"]);
  EXPECT_EQ(cells[1][0]["value"], "Ø, mm");
  EXPECT_TRUE(cells[1][3]["bold"]);
  EXPECT_TRUE(cells[1][3]["wrap"]);
  EXPECT_EQ(cells[1][3]["value"], "value, price × m³");
  EXPECT_EQ(cells[2][0]["value"].get<double>(), 200.0);
  // The shown format has three decimals; the cell keeps the number to 16
  // significant digits, as much as a spreadsheet holds.
  EXPECT_DOUBLE_EQ(cells[4][2]["value"].get<double>(), 1.0 / 3.0);
  EXPECT_EQ(cells[2][4]["value"], "three");
  EXPECT_FALSE(cells[2][4]["wrap"]);
  EXPECT_TRUE(cells[3][4].is_null());  // an empty cell stays empty
  EXPECT_EQ(cells[2][1]["format"], "0");
  EXPECT_EQ(cells[2][2]["format"], "0.000");
  EXPECT_EQ(cells[4][4]["value"], "Ø 240 — none");
}

TEST_F(WorkbookTest, ASheetPrintsOnePageWideWithItsHeaderRowAndKeyOnEveryPage) {
  Table narrow = OptionTable();
  Table wide = OptionTable();
  wide.title = "Task 7 & 8";
  // Twelve more columns of 22 characters, 24 wide: 24 × 7 + 5 pixels each,
  // far beyond the 717 pixels across a portrait A4 page.
  for (int c = 0; c < 12; ++c) {
    wide.columns.push_back({"more" + std::to_string(c), "more"});
    for (std::vector<Cell>& row : wide.rows) row.push_back(std::string(22, 'x'));
  }
  Table untitled = OptionTable();
  untitled.title.clear();
  const struct {
    const char* name;
    const Table& table;
    const char* orientation;
    const char* header;
    const char* title;
  } cases[] = {
      {"narrow", narrow, "portrait", "Plan for task 7", "Plan for task 7 — Plan"},
      {"wide, with an ampersand", wide, "landscape", "Task 7 && 8", "Task 7 & 8 — Plan"},
      {"untitled", untitled, "portrait", "Plan", "Plan"},
  };
  for (const auto& c : cases) {
    const json sheet = WrittenTable(Path(std::string(c.name) + ".xlsx"), c.table);
    const json& print = sheet["print"];
    EXPECT_EQ(print["paper"], 9) << c.name;  // A4
    EXPECT_EQ(print["orientation"], c.orientation) << c.name;
    EXPECT_TRUE(print["fit"]) << c.name;
    EXPECT_EQ(print["wide"], 1) << c.name;
    EXPECT_EQ(print["long"], 0) << c.name;  // as many pages as it takes
    EXPECT_EQ(print["rows"], "$2:$2") << c.name;
    EXPECT_EQ(print["columns"], "$A:$A") << c.name;
    EXPECT_EQ(print["header"], json::array({c.header, "&A"})) << c.name;
    EXPECT_EQ(print["footer"], "Page &P of &N") << c.name;
    EXPECT_EQ(sheet["cells"][0][0]["value"], c.title) << c.name;
  }
}

TEST_F(WorkbookTest, RowFormulasAndTotalsAreFormulasWithTheValuesAsWritten) {
  const json cells = WrittenTable(Path("plan.xlsx"), OptionTable())["cells"];
  const struct {
    size_t row, col;
    const char* formula;
    double value;
  } cases[] = {
      {2, 3, "=B3*C3", 0.30000000000000004},
      {3, 3, "=B4*C4", 2.5},
      {4, 3, "=B5*C5", 0.0},
      {5, 1, "=SUM(B3:B5)", 13.0},
      {5, 3, "=SUM(D3:D5)", 0.30000000000000004 + 2.5},
  };
  for (const auto& c : cases) {
    const json& cell = cells[c.row][c.col];
    EXPECT_EQ(cell["formula"], c.formula) << c.formula;
    EXPECT_DOUBLE_EQ(cell["value"].get<double>(), c.value) << c.formula;
  }
  EXPECT_EQ(cells[5][0]["value"], "Total");
  EXPECT_TRUE(cells[5][1]["bold"]);
  // Columns without a sum stay empty in the totals row.
  EXPECT_TRUE(cells[5][2].is_null());
  EXPECT_TRUE(cells[5][4].is_null());
}

TEST_F(WorkbookTest, AnEmptyTableTotalsZeroWithoutSummingItsOwnRow) {
  Table table = OptionTable();
  table.rows.clear();
  const json cells = WrittenTable(Path("empty.xlsx"), table)["cells"];
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_TRUE(cells[2][1]["formula"].is_null());
  EXPECT_EQ(cells[2][1]["value"].get<double>(), 0.0);
}

TEST_F(WorkbookTest, ColumnsAreAsWideAsTheirWidestCellOrHeaderWordAndTheHeaderRowAsItsLines) {
  Table table = OptionTable();
  table.columns[1].header = "logs-of-the-option sawn";
  const json sheet = WrittenTable(Path("plan.xlsx"), table);
  const json& widths = sheet["widths"];
  // Two characters beside the widest, and the part of a character a
  // spreadsheet adds for the cell's margins; no column under 8 characters,
  // and the title widens none. A header wraps at its spaces: its longest
  // word ("logs-of-the-option", 18 characters) widens its column, the rest
  // run on over more lines. "Ø 240 — none" is 12 characters in 16 bytes.
  const struct {
    const char* column;
    double width;
  } cases[] = {{"A", 8 + 2}, {"B", 18 + 2}, {"C", 8 + 2}, {"D", 8 + 2}, {"E", 12 + 2}};
  for (const auto& c : cases) {
    EXPECT_GE(widths[c.column].get<double>(), c.width) << c.column;
    EXPECT_LT(widths[c.column].get<double>(), c.width + 1) << c.column;
  }
  // "value per log, price × m³" in 10 characters less one for bold letters:
  // "value per" / "log," / "price ×" / "m³", four lines of 15 points.
  EXPECT_EQ(sheet["heights"]["2"], 60.0);
}

TEST_F(WorkbookTest, MakeTableFillsARowPerRecordAColumnAtATime) {
  struct Record {
    int logs;
    double value;
  };
  const std::vector<ColumnOf<Record>> columns{
      {{"logs", "logs", 0, "", Total::kSum}, [](const Record& r) { return Cell{double(r.logs)}; }},
      {{"value", "value", 3}, [](const Record& r) { return Cell{r.value}; }},
  };
  const Table table = MakeTable("Records", columns, std::vector<Record>{{2, 0.5}, {3, 1.5}});
  ASSERT_EQ(table.columns.size(), 2u);
  EXPECT_EQ(table.columns[1].header, "value");
  EXPECT_EQ(table.rows, (std::vector<std::vector<Cell>>{{2.0, 0.5}, {3.0, 1.5}}));
  EXPECT_TRUE(HasTotals(table));
}

TEST_F(WorkbookTest, ColumnLettersRunAsASpreadsheetNamesThem) {
  const struct {
    uint16_t col;
    const char* letters;
  } cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}};
  for (const auto& c : cases) EXPECT_EQ(ColumnLetters(c.col), c.letters) << c.col;
}

TEST_F(WorkbookTest, FaultsAreNamedAndAWorkbookNotClosedWritesNothing) {
  const std::filesystem::path path = Path("faults.xlsx");
  auto message = [&](auto&& write) -> std::string {
    try {
      Workbook book(path);
      write(book);
      Save(book);
    } catch (const WorkbookError& e) {
      return e.what();
    }
    return "";
  };
  Table short_row = OptionTable();
  short_row.rows[1].pop_back();
  const std::string long_name(32, 'x');
  Table unknown_key = OptionTable();
  unknown_key.columns[3].formula = "{logs}*{price}";
  const struct {
    const char* name;
    std::function<void(Workbook&)> write;
    const char* said;
  } cases[] = {
      {"row of the wrong length", [&](Workbook& b) { WriteTable(b, short_row); },
       "sheet Plan: row 2 has 4 cells for 5 columns"},
      {"formula naming no column", [&](Workbook& b) { WriteTable(b, unknown_key); },
       "sheet Plan, column value: the formula names no column price"},
      {"sheet name too long", [&](Workbook& b) { b.AddSheet(long_name); }, long_name.c_str()},
      {"two sheets of one name",
       [&](Workbook& b) {
         b.AddSheet("Plan");
         b.AddSheet("Plan");
       },
       "sheet name \"Plan\""},
  };
  for (const auto& c : cases) {
    const std::string said = message(c.write);
    EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
    EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
  }
}

TEST_F(WorkbookTest, CloseGivesTheFileOnceAndWritesNothingItself) {
  const std::filesystem::path path = Path("missing-folder") / "plan.xlsx";
  Workbook book(path);
  WriteTable(book, OptionTable());
  const std::string bytes = book.Close();
  EXPECT_TRUE(bytes.starts_with("PK\x03\x04")) << "not a zip file";
  EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
  EXPECT_THROW(book.AddSheet("Later"), WorkbookError);
  EXPECT_THROW((void)book.Close(), WorkbookError);
}

}  // namespace
}  // namespace millplan::workbook
