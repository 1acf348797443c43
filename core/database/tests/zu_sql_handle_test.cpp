// The SQL layer on real SQLCipher files in a temporary folder: keys, the
// plain form, open failures, typed values both ways, step failures.
#include "core/database/zu_sql_handle.h"

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <any>
#include <string>
#include <vector>

#include "fixtures/temp_folder.h"

namespace ZuFramework {
namespace {

// The tests work on handles and statements directly, without Lua or callbacks, so errors arrive as
// C++ exceptions at the call that caused them.
class ZuSqlHandleTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (folder.path() / name).string(); }
  // std::nullopt stands for no key and gives a plain file. An open failure is raised here, while a
  // wrong key shows only at the first read.
  static std::shared_ptr<ZuSqlHandle> Open(const std::string& path, const std::optional<std::string>& key) {
    return ZuSqlHandle::Open(path, ZuSqlHandle::kOpenFlags, key);
  }
  // The first column of the first row, as text; the step failure raised otherwise.
  static std::string Scalar(ZuSqlHandle& db, const std::string& sql) {
    ZuSqlStatement statement(db, sql);
    int rc = statement.Step();
    // Anything but a row is raised, SQLITE_DONE included, so a query without rows does not return
    // an empty text.
    if (rc != SQLITE_ROW) statement.ThrowStepFailure(rc);
    DictionaryPool::Dictionary row;
    statement.ReadRow(row);
    // The value must be text: for another type any_cast throws std::bad_any_cast.
    return std::any_cast<std::string>(row.begin()->second);
  }

  fixtures::TempFolder folder;
};

TEST_F(ZuSqlHandleTest, KeyedFileReadsOnlyWithItsPassphraseAndANilOneWritesPlainSQLite) {
  // A quote in the passphrase is doubled inside the pragma, not cut short.
  const std::string key = "it's a s3cret!";
  {
    // The inner block ends the handle's life, so the file is written and closed before it is
    // opened again below.
    auto db = Open(Path("keyed"), key);
    db->Execute("CREATE TABLE t(x TEXT); INSERT INTO t VALUES ('kept')");
  }
  EXPECT_EQ(Scalar(*Open(Path("keyed"), key), "SELECT x FROM t"), "kept");
  for (const std::optional<std::string>& other :
       {std::optional<std::string>("it"), std::optional<std::string>()}) {
    // Opening stands outside the try because it succeeds even with the wrong key.
    auto db = Open(Path("keyed"), other);
    try {
      Scalar(*db, "SELECT x FROM t");
      ADD_FAILURE() << "read without the passphrase";
    } catch (const SQLiteException& e) {
      EXPECT_EQ(e.ResultCode(), SQLITE_NOTADB);  // the first statement that reads the file
      EXPECT_STREQ(e.what(), "file is encrypted or is not a database");
    }
  }

  Open(Path("plain"), std::nullopt)->Execute("CREATE TABLE t(x)");
  const std::string header = fixtures::ReadFile(folder.path() / "plain").substr(0, 16);
  EXPECT_EQ(header, std::string("SQLite format 3\0", 16));
  EXPECT_NE(fixtures::ReadFile(folder.path() / "keyed").substr(0, 16), header);
}

TEST_F(ZuSqlHandleTest, OpenFailureNamesThePathAndTheResultCode) {
  const std::string path = Path("missing-folder/db");
  try {
    Open(path, std::string("k"));
    ADD_FAILURE() << "opened";
  } catch (const SQLiteException& e) {
    EXPECT_EQ(ZuDbErrorText(e), "SQLiteException:Could not open database file: " + path + " (CannotOpen)");
  }
}

TEST_F(ZuSqlHandleTest, ValuesBindAndReadBackByColumnType) {
  auto db = Open(Path("values"), std::string("k"));
  db->Execute("CREATE TABLE v(i, r, t, b, n)");
  {
    ZuSqlStatement insert(*db, "INSERT INTO v VALUES (?, ?, ?, ?, ?)");
    // The integer is 2^53 + 1, one more than a double can hold exactly, and the text has a zero
    // byte inside, so its length is passed explicitly. Both would come back changed if the value
    // went through a double or a zero-terminated string.
    insert.Bind({std::int64_t{9007199254740993}, 2.5, std::string("a\0b", 3), ZuDbBlob{0, 255}, ZuDbNull{}});
    ASSERT_EQ(insert.Step(), SQLITE_DONE);
  }
  // r appears twice, first as 2.5 and then as the integer of i, so the row holds five names for
  // six columns.
  ZuSqlStatement select(*db, "SELECT i, r, t, b, n, i AS r FROM v");
  ASSERT_EQ(select.Step(), SQLITE_ROW);
  DictionaryPool::Dictionary row;
  select.ReadRow(row);
  EXPECT_EQ(std::any_cast<std::int64_t>(row["i"]), 9007199254740993);
  EXPECT_EQ(std::any_cast<std::int64_t>(row["r"]), 9007199254740993);  // the later column of a name wins
  EXPECT_EQ(std::any_cast<std::string>(row["t"]), std::string("a\0b", 3));
  EXPECT_EQ(std::any_cast<ZuDbBlob>(row["b"]), (ZuDbBlob{0, 255}));
  // NULL reads back as an empty value at this layer.
  EXPECT_FALSE(row["n"].has_value());
}

TEST_F(ZuSqlHandleTest, RefusedValueFailsBeforeAnythingIsBound) {
  auto db = Open(Path("refused"), std::string("k"));
  db->Execute("CREATE TABLE t(a, b)");
  ZuSqlStatement insert(*db, "INSERT INTO t VALUES (?, ?)");
  try {
    // The first value could be bound and the second cannot; the refusal covers the whole call.
    insert.Bind({std::int64_t{1}, ZuDbUnsupported{"LuaTable"}});
    ADD_FAILURE() << "bound";
  } catch (const NotSupportedException& e) {
    EXPECT_EQ(ZuDbErrorText(e), "NotSupportedException:Cannot store type: LuaTable");
  }
  // The same statement is used again after the refusal. It has two placeholders, so three values
  // fail even though NULL itself is storable.
  EXPECT_THROW(insert.Bind({ZuDbNull{}, ZuDbNull{}, ZuDbNull{}}), SQLiteException);  // one value too many
}

TEST_F(ZuSqlHandleTest, CommandOutcomesAndStepFailureTexts) {
  auto db = Open(Path("steps"), std::string("k"));
  db->Execute("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT NOT NULL); INSERT INTO t VALUES (1, 'a')");
  struct Case {
    const char* sql;
    bool success;
    const char* errorText;  // when it fails
  };
  const Case cases[] = {
      {"UPDATE t SET name = 'b'", true, ""},
      {"PRAGMA integrity_check", true, ""},  // one row: "ok"
      {"SELECT name FROM t", false, "SQLiteException:another row available (Row)"},
      {"INSERT INTO t VALUES (2, NULL)", false,
       "NotNullConstraintViolationException:NOT NULL constraint failed: t.name"},
      {"INSERT INTO t VALUES (1, 'x')", false, "SQLiteException:UNIQUE constraint failed: t.id (Constraint)"},
      {"SELECT abs(-9223372036854775808)", false, "SQLiteException:integer overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // Each statement ends with its pass, so a SELECT stopped at a row is not left open while the
    // next one runs.
    ZuSqlStatement statement(*db, c.sql);
    const int rc = statement.Step();
    EXPECT_EQ(statement.IsCommandSuccess(rc), c.success);
    if (c.success) continue;
    try {
      statement.ThrowStepFailure(rc);
    } catch (const std::exception& e) {
      EXPECT_EQ(ZuDbErrorText(e), c.errorText);
    }
  }
  try {
    // Faulty SQL fails in the constructor, where it is compiled, before any step.
    ZuSqlStatement broken(*db, "SELEC 1");
    ADD_FAILURE() << "compiled";
  } catch (const SQLiteException& e) {
    EXPECT_EQ(ZuDbErrorText(e), "SQLiteException:near \"SELEC\": syntax error");
  }
}

TEST(ZuSqlResultCodeNameTest, NamesEveryCodeTheScriptsCanSee) {
  // 29 has no name in the table and comes back as its digits.
  const std::pair<int, const char*> cases[] = {
      {0, "OK"},         {5, "Busy"},     {14, "CannotOpen"}, {22, "NotImplementedLFS"},
      {26, "NonDBFile"}, {28, "Warning"}, {100, "Row"},       {101, "Done"},
      {29, "29"}};
  for (const auto& [code, name] : cases) EXPECT_EQ(ZuSqlResultCodeName(code), name) << code;
}

TEST(ZuSqlHandleTableTest, OneFilePerPathAndFlagsWhoseLockOutlivesItsHandle) {
  fixtures::TempFolder folder;
  auto& table = ZuSqlHandleTable::Instance();
  const std::string path = (folder.path() / "shared").string();
  auto file = table.File(path, ZuSqlHandle::kOpenFlags);
  EXPECT_EQ(table.File(path, ZuSqlHandle::kOpenFlags), file);
  // The flags are part of the key, so one path opened in two ways gives two entries.
  EXPECT_NE(table.File(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), file);

  // `first` is held on purpose until the end. While it keeps the old handle alive, a new one
  // cannot get the same address, so the EXPECT_NE after DropHandle compares two handles that
  // really differ.
  auto first = file->Acquire(std::string("k"));
  EXPECT_EQ(file->Acquire(std::string("k")), first);
  file->DropHandle();
  EXPECT_FALSE(file->HasHandle());
  EXPECT_NE(file->Acquire(std::string("k")), first);  // the next operation opens a new one

  // The error wins over an open handle: the file has one from the line above, and Acquire still
  // throws until the error is cleared.
  file->SetFileError("the migration copy could not be made");
  EXPECT_THROW(file->Acquire(std::string("k")), IOException);
  file->ClearFileError();
  // The table is shared by the whole process, so the last handle is let go and the entries are
  // dropped before the temporary folder is removed.
  first.reset();
  table.ResetForTests();
}

}  // namespace
}  // namespace ZuFramework
