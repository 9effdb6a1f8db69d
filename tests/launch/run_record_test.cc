// The record of the run that wrote a task's rows, held against the rows as
// they stand: whatever changed them since (a program's rerun, the host)
// makes it outdated, and a damaged record is no record.
#include "launch/run_record.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_database.h"

namespace millplan {
namespace {

using Kind = RowsSource::Kind;

// Task 1's run: rows 11, 12, 13 after the highest nn 10, band saw, kerf 3.
void RecordRun(SQLite::Database& db) {
  RunRecord record;
  record.nn_task = 1;
  record.w_cutt = 3;
  record.depth = 5;
  record.after_nn = 10;
  StartRunRecord(db, record);
  db.exec(
      "insert into moving (nn, nn_task, nn_mov, d_main) values (11, 1, 1, 400), "
      "(12, 1, 1, 400), (13, 1, 1, 400)");
  AddRecordedRows(db, 1, 13, 3);
}

TEST(RunRecordTest, ARecordDescribesTheRowsUntilAnythingChangesThem) {
  static const struct {
    const char* name;
    bool record;
    const char* change;  // SQL after the run, or ""
    Kind kind;
    const char* why;  // in RowsSource::why, or ""
  } cases[] = {
      {"no record: bandplan's rows", false, "", Kind::kUnknown, ""},
      {"as the run left them", true, "", Kind::kRecorded, ""},
      {"another task's rows beside them", true,
       "insert into moving (nn, nn_task, nn_mov, d_main) values (14, 2, 1, 400)", Kind::kRecorded,
       ""},
      {"a program's rerun: deleted and numbered after them", true,
       "delete from moving where nn_task = 1; insert into moving (nn, nn_task, nn_mov, d_main) "
       "values (14, 1, 1, 400), (15, 1, 1, 400), (16, 1, 1, 400)",
       Kind::kOutdated, ""},
      {"the host cleared them", true, "delete from moving where nn_task = 1", Kind::kOutdated, ""},
      {"the host added one", true,
       "insert into moving (nn, nn_task, nn_mov, d_main) values (20, 1, 1, 400)", Kind::kOutdated,
       ""},
      {"a method the record cannot name", true, "update millplan_runs set method = 'saw\x1b'",
       Kind::kUnknown, "column method is neither band nor radial"},
      {"text for the kerf", true, "update millplan_runs set w_cutt = 'x'", Kind::kUnknown,
       "column w_cutt is not a whole number from 0 to 2147483647"},
      {"terminal escapes for the options", true, "update millplan_runs set depth = 'x\x1b[31m'",
       Kind::kUnknown, "column depth is not a whole number"},
      {"a column dropped", true, "alter table millplan_runs drop column best", Kind::kUnknown,
       "table millplan_runs has no column best"},
  };
  for (const auto& c : cases) {
    testing::TempDatabase temp;
    temp.ImportTask(testing::SmallTaskJson(1));
    if (c.record) {
      RecordRun(temp.db());
    } else {
      temp.db().exec("insert into moving (nn, nn_task, nn_mov, d_main) values (11, 1, 1, 400)");
    }
    if (*c.change) temp.db().exec(c.change);
    const RowsSource source = ReadRowsSource(temp.db(), 1);
    EXPECT_EQ(source.kind, c.kind) << c.name;
    EXPECT_NE(source.why.find(c.why), std::string::npos) << c.name << ": " << source.why;
    // Whatever the record holds, what is said of it is never echoed raw.
    for (const char byte : source.why) EXPECT_GE(static_cast<unsigned char>(byte), 0x20) << c.name;
    if (c.kind == Kind::kRecorded) {
      ASSERT_TRUE(source.record) << c.name;
      EXPECT_EQ(source.record->row_count, 3) << c.name;
      EXPECT_EQ(source.record->last_nn, 13) << c.name;
    }
  }
}

TEST(RunRecordTest, RowsOfTheOtherMethodAreRefusedAndUnknownOnesReadWithANote) {
  RunRecord record;
  record.nn_task = 4;
  record.method = Method::kRadial;
  record.variant_flag = true;
  record.w_cutt = 3;
  record.depth = 5;
  const RowsSource recorded{Kind::kRecorded, record, ""};
  const SourceVerdict refused = JudgeRowsSource(recorded, 4, Method::kBand);
  ASSERT_TRUE(refused.refusal);
  EXPECT_EQ(*refused.refusal,
            "task 4's rows in moving were written by millplan run radial (centre board on, kerf "
            "3 mm, 5 options): they are not band rows; name radial (or run the task again with "
            "band)");
  EXPECT_FALSE(JudgeRowsSource(recorded, 4, Method::kRadial).refusal);
  EXPECT_FALSE(JudgeRowsSource(recorded, 4, Method::kRadial).note);

  const SourceVerdict unknown = JudgeRowsSource(RowsSource{}, 4, Method::kBand);
  EXPECT_FALSE(unknown.refusal);
  ASSERT_TRUE(unknown.note);
  EXPECT_NE(unknown.note->find("carry no record of the run that wrote them"), std::string::npos);
  const SourceVerdict outdated =
      JudgeRowsSource(RowsSource{Kind::kOutdated, record, ""}, 4, Method::kBand);
  EXPECT_FALSE(outdated.refusal);  // a later run of either method may have written them
  ASSERT_TRUE(outdated.note);
  EXPECT_NE(outdated.note->find("changed after millplan run radial"), std::string::npos);
}

}  // namespace
}  // namespace millplan
