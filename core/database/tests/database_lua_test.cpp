// Many connections of one file driven from Lua through the real binding:
// the file's lock keeps their operations apart, every callback comes once on
// the main thread, and a close never frees the handle under another's query.
#include <gtest/gtest.h>

#include <string>

#include "database_fixture.h"

namespace ZuFramework {
namespace {

using DatabaseLuaTest = testing::DatabaseTest;

TEST_F(DatabaseLuaTest, EightConnectionsOfOneFileEachIssueAThousandCommands) {
  Lua(R"lua(
    CONNS = {}
    for c = 1, 8 do CONNS[c] = ZuFramework.ZuDatabaseConnection.New(PathOf("shared"), "pw") end
    CONNS[1]:ExecuteCommand(rec("setup"), "PRAGMA synchronous = OFF")   -- the test's speed, not the result
    CONNS[1]:ExecuteCommand(rec("setup"),
      "CREATE TABLE log(conn INTEGER NOT NULL, seq INTEGER NOT NULL, UNIQUE(conn, seq))")
    ANSWERS, DONE, BAD = {}, 0, 0
    local function answer(c, seq)
      return function(ok, changes, rowId)
        local key = c * 100000 + seq
        ANSWERS[key] = (ANSWERS[key] or 0) + 1
        if not ok or changes ~= 1 or type(rowId) ~= "number" then BAD = BAD + 1 end
        if not TEST_ON_MAIN_THREAD() then OFF_MAIN = (OFF_MAIN or 0) + 1 end
        DONE = DONE + 1
      end
    end
    for seq = 1, 1000 do
      for c = 1, 8 do
        CONNS[c]:ExecuteCommand(answer(c, seq), "INSERT INTO log(conn, seq) VALUES (?, ?)", c, seq)
      end
      if seq == 500 then  -- a batch in the middle of it all fails on its third statement
        CONNS[3]:AddBatchToThreadLocal("INSERT INTO log(conn, seq) VALUES (?, ?)", {3, 5001})
        CONNS[3]:AddBatchToThreadLocal("INSERT INTO log(conn, seq) VALUES (?, ?)", {3, 5002})
        CONNS[3]:AddBatchToThreadLocal("INSERT INTO log(conn, seq) VALUES (?, ?)", {nil, 5003})
        CONNS[3]:ExecuteBatchCommandInThreadLocal(rec("batch"))
      end
    end
    CONNS[8]:ExecuteQuery(rec("rows"), nil,
      "SELECT count(*) AS n, count(DISTINCT conn * 100000 + seq) AS distinct_rows, max(seq) AS top FROM log")
  )lua");
  ASSERT_TRUE(WaitCalls("rows", 1));
  EXPECT_EQ(Eval<int>("DONE"), 8000);
  EXPECT_EQ(Eval<int>("BAD"), 0);
  EXPECT_EQ(Eval<int>("OFF_MAIN or 0"), 0);
  EXPECT_TRUE(Eval<bool>(R"lua((function()
    for c = 1, 8 do for seq = 1, 1000 do if ANSWERS[c * 100000 + seq] ~= 1 then return false end end end
    return true
  end)())lua"));
  EXPECT_EQ(CallOf("setup", 2), "{true,0}");
  EXPECT_EQ(CallOf("batch"), "{false,\"NOT NULL constraint failed: log.conn\"}");
  EXPECT_EQ(CallOf("rows"), "{true,{{distinct_rows=8000,n=8000,top=1000}}}");  // none of the batch's rows
}

TEST_F(DatabaseLuaTest, CloseDuringAnotherConnectionsQueryWaitsForItAndTheNextOperationReopens) {
  Lua(R"lua(
    A = ZuFramework.ZuDatabaseConnection.New(PathOf("shared"), "pw")
    B = ZuFramework.ZuDatabaseConnection.New(PathOf("shared"), "pw")
    A:ExecuteCommand(rec("made"), "CREATE TABLE t(id INTEGER PRIMARY KEY)")
    for i = 1, 5 do A:AddBatchToThreadLocal("INSERT INTO t(id) VALUES (?)", {i}) end
    A:ExecuteBatchCommandInThreadLocal(rec("filled"))
    A:ExecuteCommand(rec("mark"), "CREATE TEMP TABLE mark(x)")   -- lives as long as this handle
    A:ExecuteQuery(rec("query"), function(row)
      if row.id == 1 then
        B:Close()                  -- the release queues behind this query
        B:ExecuteCommand(rec("closed"), "SELECT 1")
        A:ExecuteQuery(rec("reopened"), nil, "SELECT * FROM mark")   -- queued behind the release
        A:ExecuteCommand(rec("after"), "INSERT INTO t(id) VALUES (6)")
      end
    end, "SELECT id FROM t ORDER BY id")
  )lua");
  ASSERT_TRUE(WaitCalls("after", 1));
  ASSERT_TRUE(WaitCalls("closed", 1));
  EXPECT_EQ(CallOf("query"), "{true,{{id=1},{id=2},{id=3},{id=4},{id=5}}}");
  EXPECT_EQ(CallOf("reopened"), "{false,\"SQLiteException:no such table: mark\"}");  // a new handle
  EXPECT_EQ(CallOf("after"), "{true,1,6}");
  EXPECT_EQ(CallOf("closed"), "{false,\"connection closed\"}");
}

}  // namespace
}  // namespace ZuFramework
