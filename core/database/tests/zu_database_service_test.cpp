// ZuDatabaseService from the scripts: the folder and its names, version
// discovery beside journals and look-alike names, and the migration road.
#include "core/database/zu_database_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "database_fixture.h"

namespace ZuFramework {
namespace {

using ::testing::HasSubstr;

// The tests call the Lua global SERVICE and then look at the folder on disk, so the expected names
// do not rest on the service's own view of its files.
class ZuDatabaseServiceTest : public testing::DatabaseTest {
 protected:
  // Only regular files are listed. A folder standing in the database folder stays out of the set,
  // which the failed-copy test below depends on.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(DbFolder())) {
      if (entry.is_regular_file()) names.insert(entry.path().filename().string());
    }
    return names;
  }
  // The content is no database. That is enough for tests where the service only goes by names and
  // never opens the files.
  void Touch(const std::vector<std::string>& names) const {
    for (const std::string& name : names) fixtures::WriteFile(DbFolder() / name, "x");
  }
  void Clear() const {
    for (const auto& entry : std::filesystem::directory_iterator(DbFolder()))
      std::filesystem::remove_all(entry);
  }
  // Copies, moves and deletes are queued, so a call from Lua returns before the disk has changed.
  // The engine is ticked until none is pending, for 30 seconds at most; check this before reading
  // Files().
  bool FileJobsDone() {
    return engine.TickUntil([] { return ZuDatabaseService::Instance()->PendingFileJobs() == 0; }, 30.0);
  }
};

TEST_F(ZuDatabaseServiceTest, VersionDiscoveryCountsOnlyNamesWhoseVersionIsAllDigits) {
  struct Case {
    std::vector<std::string> files;
    int version;
  };
  // In the third case only save_v2 fits: what follows "save_v" must be digits to the end, which
  // rules out "ip_v9", "8x", "2-journal" and "7.migrating", and the case of the name counts too.
  // In the last case 99999999999 exceeds a 32-bit integer (at most 2147483647), so that file is
  // passed over, not capped, and 4 wins.
  const Case cases[] = {
      {{}, 0},
      {{"save_v1", "save_v3", "save_v3.migrating"}, 3},
      {{"save_v2", "save_v2-journal", "save_v7.migrating", "save_vip_v9", "save_v8x", "savegame_v9",
        "Save_v9"},
       2},
      {{"save_v9", "save_v12"}, 12},  // by number, not by text
      {{"save_v99999999999", "save_v4"}, 4},
  };
  for (const Case& c : cases) {
    // All cases share one folder, so a file left from the case before could raise the maximum.
    Clear();
    Touch(c.files);
    EXPECT_EQ(Eval<int>("SERVICE:GetMaxVersionForDatabase('save')"), c.version)
        << ::testing::PrintToString(c.files);
  }
  // The line comes from the first case, where the folder is empty. The capture keeps its lines
  // through the loop, so it can still be found here.
  std::vector<std::string> lines = capture->texts();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("[Debug][Zu][ZuDatabaseService] Max version for save is 0") != std::string::npos;
  }));
}

TEST_F(ZuDatabaseServiceTest, OneConnectionPerFileUntilItIsClosed) {
  EXPECT_FALSE(folderBeforeService);                       // the start-up made no service
  EXPECT_TRUE(std::filesystem::is_directory(DbFolder()));  // its first use did, with the folder
  // The name with its version, "save_v3", and the pair "save", 3 lead to the same connection.
  // Closing it makes the service hand out a new one next time. RemoveConnection closes what the
  // service handed out, but leaves `mine` open: it was made directly, even though it is on the
  // same file.
  Lua(R"lua(
    local a = SERVICE:GetConnection("save", 3)
    SAME_SERVICE = rawequal(SERVICE, ZuFramework.ZuDatabaseService.Instance)
    SAME = rawequal(a, SERVICE:GetConnection("save", 3)) and rawequal(a, SERVICE:GetConnection("save_v3"))
    a:Close()
    local b = SERVICE:GetConnection("save", 3)
    NEW_AFTER_CLOSE = not rawequal(a, b) and not b.IsClosed
    SERVICE:RemoveConnection(b)
    REMOVED_CLOSES = b.IsClosed
    local mine = ZuFramework.ZuDatabaseConnection.New(PathOf("save_v3"), "pw")
    SERVICE:RemoveConnection(mine)
    MINE_OPEN = not mine.IsClosed
    mine:Close()
  )lua");
  for (const char* flag : {"SAME_SERVICE", "SAME", "NEW_AFTER_CLOSE", "REMOVED_CLOSES", "MINE_OPEN"})
    EXPECT_TRUE(Eval<bool>(flag)) << flag;
}

// The service keys its files with the settings section's password: a
// connection of the same file opens it with that value only.
TEST_F(ZuDatabaseServiceTest, FilesAreKeyedWithTheSettingsPassword) {
  // The raw string is split to set the C++ password constant into the Lua text. Each connection is
  // closed before the next is made, because connections of one path share its handle and a later
  // passphrase would otherwise not be tried.
  Lua(std::string(R"lua(
    local saved = SERVICE:GetConnection("save", 1)
    saved:ExecuteCommand(rec("made"), "CREATE TABLE t(x)")
    saved:Close()
    local right = ZuFramework.ZuDatabaseConnection.New(PathOf("save_v1"), ")lua") +
      testing::kTestPassword + R"lua(")
    right:ExecuteQuery(rec("right"), nil, "SELECT * FROM t")
    right:Close()
    ZuFramework.ZuDatabaseConnection.New(PathOf("save_v1"), "pw"):ExecuteQuery(rec("wrong"), nil, "SELECT * FROM t")
  )lua");
  ASSERT_TRUE(WaitCalls("wrong", 1));
  EXPECT_EQ(CallOf("made"), "{true,0}");
  EXPECT_EQ(CallOf("right"), "{true,{}}");
  // The file opens with the settings value and not with "pw", so the service must have used the
  // former when it created the file.
  EXPECT_EQ(CallOf("wrong"), "{false,\"SQLiteException:file is encrypted or is not a database\"}");
}

// Without the section there is no password to fall back on: handing out a
// connection fails and names the section; nothing is made.
class ZuDatabaseServiceWithoutPasswordTest : public ZuDatabaseServiceTest {
 protected:
  // Replaces the settings the fixture would load with a document that has no ZuDatabaseSetting
  // section.
  std::string SettingsDocument() const override { return ::ZuFramework::testing::kScriptSettings; }
};

TEST_F(ZuDatabaseServiceWithoutPasswordTest, GetConnectionFailsNamingTheSettingsSection) {
  // Both forms of GetConnection and the start of a migration hand out a connection, so each has to
  // fail by itself.
  for (const char* call : {"SERVICE:GetConnection('save', 1)", "SERVICE:GetConnection('save_v1')",
                           "SERVICE:BeginMigrationWithCopy('save', 1)"}) {
    SCOPED_TRACE(call);
    try {
      Lua(call);
      // Reached only when the call raised nothing. Without it, a connection handed out by mistake
      // would pass unnoticed.
      ADD_FAILURE() << "handed out";
    } catch (const std::exception& e) {
      EXPECT_THAT(e.what(), HasSubstr("settings section ZuDatabaseSetting, field EncryptPassword"));
    }
  }
  // A copy queued before the failure could still create a file, so the folder is read only once
  // the queue is empty.
  EXPECT_TRUE(FileJobsDone());
  EXPECT_TRUE(Files().empty());
}

TEST_F(ZuDatabaseServiceTest, NamesThatCannotBeFileNamesAreRefusedAndNothingIsMade) {
  // These are Lua literals inside C++ ones, so they are unescaped twice: 'a\\\\b' ends as a, one
  // backslash, b, and 'a\\0b' holds a zero byte in its middle. With 8 names and 7 calls, 56
  // combinations are tried.
  const char* names[] = {"''", "'a/b'", "'a\\\\b'", "'..'", "'a..b'", "'sa*'", "'s?ve'", "'a\\0b'"};
  const char* calls[] = {"GetConnection(%s, 1)",         "GetConnection(%s)",
                         "GetMaxVersionForDatabase(%s)", "BeginMigrationWithCopy(%s, 1)",
                         "MigrationSuccess(%s, 1, 2)",   "MigrationFailed(%s)",
                         "DeleteOldDatabase(%s, 1)"};
  for (const char* name : names) {
    for (const char* call : calls) {
      std::string text(call);
      // The name is put in as text, quotes included, which is why each call holds exactly one %s.
      // The trace then shows the very Lua call that went wrong.
      text.replace(text.find("%s"), 2, name);
      SCOPED_TRACE(text);
      try {
        Lua("SERVICE:" + text);
        ADD_FAILURE() << "accepted";
      } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("cannot name a database file"));
      }
    }
  }
  EXPECT_TRUE(FileJobsDone());
  EXPECT_TRUE(Files().empty());
}

TEST_F(ZuDatabaseServiceTest, DeleteOldDatabaseKeepsTheCurrentFileItsJournalAndOtherDatabases) {
  // "Old" means every version but the one named, not just the lower ones: save_v4 goes too, as do
  // the journal of version 1 and the unfinished copy save_v3.migrating. save_vip_v1 starts with
  // the same letters but belongs to another database.
  Touch({"save_v1", "save_v1-journal", "save_v3", "save_v3-journal", "save_v3.migrating", "save_v4",
         "save_vip_v1", "other_v1"});
  Lua("SERVICE:DeleteOldDatabase('save', 3) AFTER = SERVICE:GetMaxVersionForDatabase('save')");
  EXPECT_EQ(Eval<int>("AFTER"), 3);  // the queued delete already counts
  ASSERT_TRUE(FileJobsDone());
  EXPECT_EQ(Files(), (std::set<std::string>{"save_v3", "save_v3-journal", "save_vip_v1", "other_v1"}));
}

// Write version 1, migrate it on a copy to version 2 while version 1's last
// batch is still running, then drop version 1: every step is issued at once,
// in the order a script writes it, and each waits for the file work before it.
TEST_F(ZuDatabaseServiceTest, MigrationRoadSucceedsOnTheCopyAndLeavesOnlyTheNewVersion) {
  // The second half runs inside the UPDATE's callback, since the move may only be asked for once
  // the copy is fully migrated. MigrationSuccess("save", 1, 2) closes COPY and makes the copy
  // version 2, so the next GetConnection("save", 2) opens the migrated rows. MAX_AFTER is read
  // right after the delete was issued and must already be 2.
  Lua(R"lua(
    local v1 = SERVICE:GetConnection("save", 1)
    v1:ExecuteCommand(rec("v1made"), "CREATE TABLE item(id INTEGER PRIMARY KEY, name TEXT)")
    for i = 1, 50 do v1:AddBatchToThreadLocal("INSERT INTO item(name) VALUES (?)", {"n" .. i}) end
    v1:ExecuteBatchCommandInThreadLocal(rec("v1filled"))
    COPY = SERVICE:BeginMigrationWithCopy("save", 1)     -- copied once the batch has committed
    COPY:ExecuteCommand(rec("altered"), "ALTER TABLE item ADD COLUMN level INTEGER")
    COPY:ExecuteCommand(function(...)
      rec("migrated")(...)
      v1:ExecuteQuery(rec("v1"), nil, "SELECT level FROM item")   -- the old version never saw the migration
      SERVICE:MigrationSuccess("save", 1, 2)
      SERVICE:GetConnection("save", 2):ExecuteQuery(rec("v2"), nil,
        "SELECT count(*) AS n, sum(level) AS levels FROM item")
      SERVICE:DeleteOldDatabase("save", 2)
      MAX_AFTER = SERVICE:GetMaxVersionForDatabase("save")
    end, "UPDATE item SET level = 1")
  )lua");
  ASSERT_TRUE(WaitCalls("v2", 1));
  ASSERT_TRUE(FileJobsDone());
  EXPECT_EQ(CallOf("migrated"), "{true,50}");
  // Each of the 50 rows got level 1, so the sum equals the count. A smaller count would mean the
  // copy was taken before version 1's batch had committed.
  EXPECT_EQ(CallOf("v2"), "{true,{{levels=50,n=50}}}");
  // The missing column is the proof wanted here: the ALTER reached the copy and left version 1 as
  // it was.
  EXPECT_EQ(CallOf("v1"), "{false,\"SQLiteException:no such column: level\"}");
  EXPECT_EQ(Eval<int>("MAX_AFTER"), 2);
  EXPECT_TRUE(Eval<bool>("COPY.IsClosed"));
  // Neither version 1, the .migrating copy nor a journal of either remains.
  EXPECT_EQ(Files(), (std::set<std::string>{"save_v2"}));
  EXPECT_EQ(Eval<int>("SERVICE:GetMaxVersionForDatabase('save')"), 2);
}

TEST_F(ZuDatabaseServiceTest, MigrationFailedDropsItsCopiesAndOrphansButNotAnotherDatabasesCopyInUse) {
  Touch({"old_v1.migrating", "old_v1.migrating-journal"});  // left by a crash
  // MigrationFailed("save") closes and drops the copy of "save" and also clears copies nobody
  // uses, whichever database they belong to, so the old_v1 leftovers go. CFG's copy is in use and
  // stays. There is no cfg version 1 to copy, yet the migration still yields a working connection
  // on a new file.
  Lua(R"lua(
    local v2 = SERVICE:GetConnection("save", 2)
    v2:ExecuteCommand(rec("made"), "CREATE TABLE item(name TEXT)")
    v2:ExecuteCommand(rec("made"), "INSERT INTO item VALUES ('kept')")
    CFG = SERVICE:BeginMigrationWithCopy("cfg", 1)          -- another database, mid-migration
    CFG:ExecuteCommand(rec("cfg"), "CREATE TABLE c(x)")
    COPY = SERVICE:BeginMigrationWithCopy("save", 2)
    COPY:ExecuteCommand(function(...)
      rec("broken")(...)
      SERVICE:MigrationFailed("save")
      AGAIN = SERVICE:BeginMigrationWithCopy("save", 2)
      AGAIN:ExecuteQuery(rec("again"), nil, "SELECT * FROM item")
      v2:ExecuteQuery(rec("v2"), nil, "SELECT * FROM item")
    end, "DELETE FROM item")
  )lua");
  // Three files are involved and their answers have no fixed order among each other, so each is
  // awaited.
  ASSERT_TRUE(WaitCalls("again", 1));
  ASSERT_TRUE(WaitCalls("v2", 1));
  ASSERT_TRUE(WaitCalls("cfg", 1));
  ASSERT_TRUE(FileJobsDone());
  EXPECT_EQ(CallOf("broken"), "{true,1}");  // the copy lost its row, the file did not
  EXPECT_EQ(CallOf("v2"), "{true,{{name=\"kept\"}}}");
  EXPECT_EQ(CallOf("again"), "{true,{{name=\"kept\"}}}");  // a fresh copy, on a new connection
  EXPECT_TRUE(Eval<bool>("COPY.IsClosed and not rawequal(COPY, AGAIN) and not CFG.IsClosed"));
  // save_v2.migrating is the second copy, made after the first was dropped.
  EXPECT_EQ(Files(), (std::set<std::string>{"save_v2", "save_v2.migrating", "cfg_v1.migrating"}));
}

// A copy that cannot be made (a folder stands where it goes) fails every
// operation on it, the move after it, and keeps the old version on disk.
TEST_F(ZuDatabaseServiceTest, FailedCopyFailsTheMigrationAndLosesNothing) {
  // With a folder under the copy's name, the file copy has nowhere to go.
  std::filesystem::create_directories(DbFolder() / "save_v1.migrating");
  // The script issues the whole road without looking at any answer, as it would when all goes
  // well. The failed copy must therefore stop the steps after it: the move hands the error on to
  // version 2, and DeleteOldDatabase, which would normally remove version 1, has to leave it.
  Lua(R"lua(
    local v1 = SERVICE:GetConnection("save", 1)
    v1:ExecuteCommand(rec("made"), "CREATE TABLE item(name TEXT)")
    local copy = SERVICE:BeginMigrationWithCopy("save", 1)
    copy:ExecuteCommand(rec("copy"), "ALTER TABLE item ADD COLUMN level INTEGER")
    SERVICE:MigrationSuccess("save", 1, 2)
    SERVICE:GetConnection("save", 2):ExecuteQuery(rec("v2"), nil, "SELECT * FROM item")
    SERVICE:DeleteOldDatabase("save", 2)
  )lua");
  ASSERT_TRUE(WaitCalls("v2", 1));
  ASSERT_TRUE(FileJobsDone());
  // Only the start of the message is compared; what follows the colon gives the cause and is left
  // open.
  EXPECT_THAT(CallOf("copy"), HasSubstr("{false,\"IOException:the migration copy could not be made: "));
  EXPECT_THAT(CallOf("v2"), HasSubstr("{false,\"IOException:the migration copy could not be made: "));
  // The blocking folder is still there but is not a regular file, so it is not listed.
  EXPECT_EQ(Files(), (std::set<std::string>{"save_v1"}));
  EXPECT_EQ(Eval<int>("SERVICE:GetMaxVersionForDatabase('save')"), 1);
}

}  // namespace
}  // namespace ZuFramework
