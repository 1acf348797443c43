// ZuDatabaseConnection through the real binding, on encrypted files in a
// temporary folder: what each kind of operation hands its callbacks.
#include "core/database/zu_database_connection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database_fixture.h"

namespace ZuFramework {
namespace {

// Each test starts from a Lua global `db`, a connection on the file "main" whose table t already
// exists. Work is issued from Lua with rec(name) as its callback. WaitCalls then holds the test
// until the answers are in, and CallOf returns the n-th answer under that name as text, such as
// "{true,1,1}" for success, one changed row and row id 1.
class ZuDatabaseConnectionTest : public testing::DatabaseTest {
 protected:
  // The fatal checks matter here: when SetUp fails, gtest skips the test body, so no test runs
  // against a table that was never made. "{true,0}" is success with no rows changed, and carries
  // no row id because the statement is not an INSERT.
  void SetUp() override {
    DatabaseTest::SetUp();
    Lua(R"lua(
      db = ZuFramework.ZuDatabaseConnection.New(PathOf("main"), "pw")
      db:ExecuteCommand(rec("made"), "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT NOT NULL, note TEXT)")
    )lua");
    ASSERT_TRUE(WaitCalls("made", 1));
    ASSERT_EQ(CallOf("made"), "{true,0}");
  }
  // Answers are numbered from 1, as Lua counts, so the loop starts there and includes the count
  // itself.
  std::vector<std::string> Calls(const std::string& name) {
    std::vector<std::string> out;
    for (int i = 1; i <= Eval<int>("count('" + name + "')"); ++i) out.push_back(CallOf(name, i));
    return out;
  }
};

// Commands issued one after another run in that order, each answered once.
TEST_F(ZuDatabaseConnectionTest, CommandsAnswerWithChangesRowIdsOrTheErrorText) {
  struct Case {
    const char* call;  // the arguments after the callback
    const char* answer;
  };
  // The cases share one table, so their order is part of the expectation. The first two inserts
  // make rows 1 and 2, which is why the UPDATE without a WHERE reports 2 changes, and why a later
  // insert of id 1 breaks the UNIQUE rule. Moving or adding an insert changes the answers below
  // it.
  const Case cases[] = {
      {"'INSERT INTO t(name) VALUES (?)', 'a'", "{true,1,1}"},
      {"'insert into t(name) values (?)', 'b'", "{true,1}"},  // lower case: no row id
      {"'CREATE TABLE u(x)'", "{true,1}"},                    // SQLite keeps the insert's count
      {"'UPDATE t SET note = ?', 'n'", "{true,2}"},
      {"'SELECT name FROM t'", "{false,\"SQLiteException:another row available (Row)\"}"},
      {"'INSERT INTO t(name) VALUES (?)', nil",
       "{false,\"NotNullConstraintViolationException:NOT NULL constraint failed: t.name\"}"},
      {"'INSERT INTO t(id, name) VALUES (1, ?)', 'dup'",
       "{false,\"SQLiteException:UNIQUE constraint failed: t.id (Constraint)\"}"},
      {"'SELEC 1'", "{false,\"SQLiteException:near \"SELEC\": syntax error\"}"},
  };
  std::string chunk;
  // All the commands go into one chunk under the same callback name, so an answer is matched to
  // its statement by position alone. An answer that came out of order would show up as a mismatch.
  for (const Case& c : cases) chunk += std::string("db:ExecuteCommand(rec('cmd'), ") + c.call + ")\n";
  Lua(chunk);
  ASSERT_TRUE(WaitCalls("cmd", static_cast<int>(std::size(cases))));
  const std::vector<std::string> answers = Calls("cmd");
  // The loop below indexes cases by answer, so one answer too many would read past the end of the
  // array. This check has to be fatal.
  ASSERT_EQ(answers.size(), std::size(cases));
  for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i], cases[i].answer) << cases[i].call;
  // A global that was never set reads as nil in Lua, and `or 0` turns that into a number Eval<int>
  // can return.
  EXPECT_EQ(Eval<int>("OFF_MAIN or 0"), 0);
}

TEST_F(ZuDatabaseConnectionTest, LogShowsTheStatementAndHowManyValuesNeverTheValues) {
  Lua("db:ExecuteCommand(rec('ins'), 'INSERT INTO t(name, note) VALUES (?, ?)', 'alice', 'secret-note')");
  ASSERT_TRUE(WaitCalls("ins", 1));
  // The statement may be on any of the captured lines, so this flag gathers over the whole loop,
  // while the two absence checks must hold for each line by itself.
  bool logged = false;
  for (const std::string& line : capture->texts()) {
    EXPECT_EQ(line.find("secret-note"), std::string::npos) << line;
    EXPECT_EQ(line.find(testing::kTestPassword), std::string::npos) << line;
    logged = logged || line.find("Executing Command: INSERT INTO t(name, note) VALUES (?, ?) [2 values]") !=
                           std::string::npos;
  }
  EXPECT_TRUE(logged);
}

TEST_F(ZuDatabaseConnectionTest, ValuesBindByTypeAndComeBackByColumnType) {
  // A number binds REAL, a boxed 64-bit integer INTEGER (exactly), a boolean 1 or 0.
  Lua(R"lua(
    db:ExecuteCommand(rec("p"), "CREATE TABLE p(v)")
    for _, v in ipairs({ {nil}, {true}, {false}, {2.5}, {7}, {"text"}, {5LL}, {-9007199254740993LL} }) do
      db:ExecuteCommand(rec("p"), "INSERT INTO p(v) VALUES (?)", v[1])
    end
    db:ExecuteQuery(rec("types"), nil, "SELECT typeof(v) AS type, quote(v) || '' AS text FROM p ORDER BY rowid")
    db:ExecuteQuery(rec("back"), nil, "SELECT 7 AS i, 2.5 AS r, 'x' AS t, x'00ff' AS b, NULL AS n")
  )lua");
  // "back" is issued last on the connection, so once it has answered, "types" has as well.
  ASSERT_TRUE(WaitCalls("back", 1));
  EXPECT_EQ(
      CallOf("types"),
      "{true,{{text=\"NULL\",type=\"null\"},{text=\"1\",type=\"integer\"},{text=\"0\",type=\"integer\"},"
      "{text=\"2.5\",type=\"real\"},{text=\"7.0\",type=\"real\"},{text=\"'text'\",type=\"text\"},"
      "{text=\"5\",type=\"integer\"},{text=\"-9007199254740993\",type=\"integer\"}}}");
  EXPECT_EQ(CallOf("back"), "{true,{{b=\"\\0\\255\",i=7,r=2.5,t=\"x\"}}}");  // NULL leaves its key out
}

TEST_F(ZuDatabaseConnectionTest, UnstorableParametersFailTheOperationWithNothingWritten) {
  // Each pair is a Lua expression and the type name its error must carry. The boxed integer 5ULL
  // is refused because it is unsigned; the signed 5LL binds in the test above.
  const std::pair<const char*, const char*> cases[] = {
      {"{}", "LuaTable"},
      {"print", "LuaFunction"},
      {"db", "ZuFramework.ZuDatabaseConnection"},
      {"5ULL", "LuaCData"},
  };
  // Every value goes down both roads, as a single command and as a batch of one. The texts differ
  // on purpose: the command puts the exception's name in front of the message, the batch reports
  // the message alone.
  for (const auto& [value, typeName] : cases) {
    Lua(std::string("db:ExecuteCommand(rec('refused'), 'INSERT INTO t(name) VALUES (?)', ") + value + ")");
    Lua(std::string("db:AddBatchToThreadLocal('INSERT INTO t(name) VALUES (?)', {") + value + "}) " +
        "db:ExecuteBatchCommandInThreadLocal(rec('refusedBatch'))");
  }
  // Issued after all the refused operations on the same connection, so its count covers them all.
  // n=0 shows that neither road left a row behind.
  Lua("db:ExecuteQuery(rec('count'), nil, 'SELECT count(*) AS n FROM t')");
  ASSERT_TRUE(WaitCalls("count", 1));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(CallOf("refused", static_cast<int>(i + 1)),
              std::string("{false,\"NotSupportedException:Cannot store type: ") + cases[i].second + "\"}");
    EXPECT_EQ(CallOf("refusedBatch", static_cast<int>(i + 1)),
              std::string("{false,\"Cannot store type: ") + cases[i].second + "\"}");
  }
  EXPECT_EQ(CallOf("count"), "{true,{{n=0}}}");
}

// The callback raises an error at row 1, returns nil at row 2 and false at row 3. Only the last
// ends the query, and the row it was given still belongs to the result: five rows are stored,
// three come back, and rows 4 and 5 never reach the callback. The query itself still counts as
// successful.
TEST_F(ZuDatabaseConnectionTest, RowCallbackThatReturnsFalseEndsTheQueryAtThatRow) {
  Lua(R"lua(
    for i = 1, 5 do db:AddBatchToThreadLocal("INSERT INTO t(name) VALUES (?)", {"n" .. i}) end
    db:ExecuteBatchCommandInThreadLocal(rec("filled"))
    SEEN = {}
    db:ExecuteQuery(function(ok, rows) RESULT = rows; rec("done")(ok, rows) end,
      function(row)
        SEEN[#SEEN + 1] = row
        if #SEEN == 3 then return false end
        if #SEEN == 2 then return nil end         -- only false stops
        if #SEEN == 1 then error("row callback failed") end
      end,
      "SELECT id, name FROM t ORDER BY id")
  )lua");
  ASSERT_TRUE(WaitCalls("done", 1));
  EXPECT_EQ(CallOf("done"), "{true,{{id=1,name=\"n1\"},{id=2,name=\"n2\"},{id=3,name=\"n3\"}}}");
  // rawequal compares identity, so this holds only when the row callback and the final result
  // receive the same Lua table rather than two equal ones.
  EXPECT_TRUE(Eval<bool>("#SEEN == 3 and rawequal(SEEN[3], RESULT[3])"));
}

TEST_F(ZuDatabaseConnectionTest, QueryResultsEmptyNullAndAFailedStep) {
  // The step fails at the third row: the query fails, with or without a row callback.
  const char* failing =
      "SELECT CASE WHEN id = 3 THEN abs(-9223372036854775808) ELSE id END AS v FROM t ORDER BY id";
  // "empty" is issued before the inserts and therefore sees no rows, although everything is in one
  // chunk. The inserts pass nil as their callback, so nothing reports them.
  Lua(R"lua(
    db:ExecuteQuery(rec("empty"), nil, "SELECT * FROM t")
    for i = 1, 4 do db:ExecuteCommand(nil, "INSERT INTO t(name) VALUES (?)", "n" .. i) end
    db:ExecuteQuery(rec("nulls"), nil, "SELECT id, note, NULL AS gone FROM t WHERE id = 1")
    ROWS_BEFORE_FAILURE = 0
  )lua");
  Lua(std::string("db:ExecuteQuery(rec('failed'), nil, '") + failing + "')");
  Lua(std::string("db:ExecuteQuery(rec('failedWithRows'), function() ROWS_BEFORE_FAILURE = "
                  "ROWS_BEFORE_FAILURE + 1 end, '") +
      failing + "')");
  // The last operation issued on the connection, so its answer means the four before it have
  // theirs.
  ASSERT_TRUE(WaitCalls("failedWithRows", 1));
  EXPECT_EQ(CallOf("empty"), "{true,{}}");
  // note was never set and gone is a literal NULL, so both keys are absent and only id remains.
  EXPECT_EQ(CallOf("nulls"), "{true,{{id=1}}}");
  EXPECT_EQ(CallOf("failed"), "{false,\"SQLiteException:integer overflow\"}");
  EXPECT_EQ(CallOf("failedWithRows"), "{false,\"SQLiteException:integer overflow\"}");
  // The rows with id 1 and 2 were already handed over when the step failed. A row callback may
  // thus have seen rows of a query that ends in failure, and its final callback gets the error
  // without them.
  EXPECT_EQ(Eval<int>("ROWS_BEFORE_FAILURE"), 2);
}

TEST_F(ZuDatabaseConnectionTest, BatchRunsInOneTransactionAndRollsBackWhole) {
  // In the second batch the first insert works and the second fails, so the rollback has something
  // to undo. The nil in {nil, "hole"} must keep its place: if it were skipped, "hole" would become
  // the name and the NOT NULL error would not occur. Running a batch also empties it, success or
  // not, as the third answers for three statements only.
  Lua(R"lua(
    db:ExecuteBatchCommandInThreadLocal(rec("empty"))
    db:AddBatchToThreadLocal("INSERT INTO t(name) VALUES ('a')", nil)
    db:AddBatchToThreadLocal("INSERT INTO t(name, note) VALUES (?, ?)", {nil, "hole"})
    db:ExecuteBatchCommandInThreadLocal(rec("rollback"))
    db:AddBatchToThreadLocal("INSERT INTO t(name) VALUES ('a')", nil)
    db:AddBatchToThreadLocal("UPDATE t SET note = ?", {"x"})
    db:AddBatchToThreadLocal("insert into t(name) values ('b')", {})
    db:ExecuteBatchCommandInThreadLocal(rec("ok"))
    db:ExecuteQuery(rec("rows"), nil, "SELECT name, note FROM t ORDER BY id")
  )lua");
  ASSERT_TRUE(WaitCalls("rows", 1));
  EXPECT_EQ(CallOf("empty"), "{true,{}}");
  EXPECT_EQ(CallOf("rollback"), "{false,\"NOT NULL constraint failed: t.name\"}");  // the message alone
  // Row id 1 is free again because the failed batch's first insert was rolled back. The UPDATE and
  // the lower-case insert report 0, since only an upper-case INSERT yields its row id.
  EXPECT_EQ(CallOf("ok"),
            "{true,{{affectedRows=1,lastInsertRowID=1},{affectedRows=1,lastInsertRowID=0},"
            "{affectedRows=1,lastInsertRowID=0}}}");
  // The UPDATE ran between the two inserts, so it reached 'a' but not 'b'.
  EXPECT_EQ(CallOf("rows"), "{true,{{name=\"a\",note=\"x\"},{name=\"b\"}}}");  // nothing of the failed batch
}

TEST_F(ZuDatabaseConnectionTest, EveryOperationAfterCloseReportsConnectionClosed) {
  // The batch statement is added while the connection is open and run after it has closed, so
  // already having work collected does not help it. Closing twice is allowed.
  Lua(R"lua(
    db:AddBatchToThreadLocal("INSERT INTO t(name) VALUES ('late')", nil)
    db:Close()
    db:Close()
    CLOSED = db.IsClosed
    db:ExecuteCommand(rec("closed"), "INSERT INTO t(name) VALUES ('x')")
    db:ExecuteQuery(rec("closed"), nil, "SELECT * FROM t")
    db:ExecuteBatchCommandInThreadLocal(rec("closed"))
  )lua");
  ASSERT_TRUE(WaitCalls("closed", 3));
  EXPECT_TRUE(Eval<bool>("CLOSED"));
  // All three kinds of operation give the same text, with no exception name in front, and each
  // callback is still answered.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(CallOf("closed", i), "{false,\"connection closed\"}");
}

TEST_F(ZuDatabaseConnectionTest, OpenFailureReportsThePathAndTheCodeName) {
  // The parent folder does not exist, so the file cannot be created either.
  const std::string path = (persistent.path() / "no-such-folder" / "db").string();
  // New itself raises nothing for a bad path. The failure goes to the callback of each operation
  // that needs the file, first the command and then the batch.
  Lua("bad = ZuFramework.ZuDatabaseConnection.New('" + path +
      "', 'pw') bad:ExecuteCommand(rec('open'), 'SELECT 1')");
  Lua("bad:AddBatchToThreadLocal('SELECT 1', nil) bad:ExecuteBatchCommandInThreadLocal(rec('openBatch'))");
  ASSERT_TRUE(WaitCalls("openBatch", 1));
  EXPECT_EQ(CallOf("open"),
            "{false,\"SQLiteException:Could not open database file: " + path + " (CannotOpen)\"}");
  // The same failure as above, without the exception's name, as a batch reports the message alone.
  EXPECT_EQ(CallOf("openBatch"), "{false,\"Could not open database file: " + path + " (CannotOpen)\"}");
}

TEST_F(ZuDatabaseConnectionTest, PassphraseKeysTheFileAndNoneWritesPlainSQLite) {
  Lua(R"lua(
    local one = ZuFramework.ZuDatabaseConnection.New(PathOf("keyed"), "one")
    one:ExecuteCommand(rec("written"), "CREATE TABLE k(x)")
    one:Close()
    -- Connections of one path share its handle: each passphrase gets its own by a close.
    local two = ZuFramework.ZuDatabaseConnection.New(PathOf("keyed"), "two")
    two:ExecuteQuery(rec("other"), nil, "SELECT * FROM k")
    two:Close()
    ZuFramework.ZuDatabaseConnection.New(PathOf("keyed"), "one"):ExecuteQuery(rec("same"), nil, "SELECT * FROM k")
    ZuFramework.ZuDatabaseConnection.New(PathOf("plain")):ExecuteCommand(rec("plain"), "CREATE TABLE k(x)")
  )lua");
  // The operations run on four connections and two files, so each answer is waited for by name
  // instead of relying on the last one.
  for (const char* name : {"written", "other", "same", "plain"}) ASSERT_TRUE(WaitCalls(name, 1)) << name;
  EXPECT_EQ(CallOf("written"), "{true,0}");
  // The wrong passphrase shows at the first read of the file, and arrives as a failed query.
  EXPECT_EQ(CallOf("other"), "{false,\"SQLiteException:file is encrypted or is not a database\"}");
  EXPECT_EQ(CallOf("same"), "{true,{}}");
  const std::string plain = fixtures::ReadFile(DbFolder() / "plain");
  // A plain SQLite file begins with 15 characters and a zero byte. The length is given because a
  // string built from the literal alone would stop at that zero and compare 15 bytes with 16.
  EXPECT_EQ(plain.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_NE(fixtures::ReadFile(DbFolder() / "keyed").substr(0, 16), plain.substr(0, 16));
}

}  // namespace
}  // namespace ZuFramework
