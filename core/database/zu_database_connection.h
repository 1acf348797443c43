// ZuDatabaseConnection: one encrypted database file as the scripts use it.
// Commands, queries and batches return at once; the database work runs on
// pool threads and every callback runs on the main thread.
//
//   auto db = std::make_shared<ZuDatabaseConnection>(path, passphrase);   // no file touched yet
//   db->ExecuteCommand(onDone, "INSERT INTO t(name) VALUES (?)", {ZuDbValue(std::string("a"))});
//   db->ExecuteQuery(onDone, onRow, "SELECT * FROM t", {});               // onDone(true, rows)
//   db->AddBatchToThreadLocal("DELETE FROM t", std::nullopt);
//   db->ExecuteBatchCommandInThreadLocal(onDone);                          // one transaction
//   db->Close();
//
// Operations are started on the main thread (batch statements may be added
// on any). Each holds its file's lock from its start to its last step, so
// operations on one file never interleave; they run in the order they were
// started. The main thread never waits for that lock.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/database/zu_sql_handle.h"
#include "core/zu_logger.h"
#include "lua/lua_ref.h"

namespace ZuFramework {

class ZuDatabaseConnection {
 public:
  // A batch statement: SQL text and its parameters (none: nothing bound).
  using BatchStatement = std::pair<std::string, std::optional<std::vector<ZuDbValue>>>;
  // The settings of the handle, fixed at construction. The time settings of
  // a connection string have no values the scripts could pass, so none here.
  struct ConnectionString {
    std::string databasePath;
    int openFlags = ZuSqlHandle::kOpenFlags;
    std::optional<std::string> passphrase;  // none: a plain SQLite file, no key pragma
  };

  // Used where a batch statement has no parameters.
  static const std::vector<ZuDbValue> EMPTY_PARAM;

  // Logs "open db -> <path>" at Debug level; touches no file.
  ZuDatabaseConnection(std::string databasePath, std::optional<std::string> passphrase);
  ZuDatabaseConnection(const ZuDatabaseConnection&) = delete;
  ZuDatabaseConnection& operator=(const ZuDatabaseConnection&) = delete;

  // f(true, changedRows) or, for SQL text holding "INSERT INTO",
  // f(true, changedRows, lastInsertRowId); f(false, errorText) on failure.
  void ExecuteCommand(lua::LuaFunctionPtr f, std::string sql, std::vector<ZuDbValue> args);
  // r(rowTable) per row (returning false stops the query), then
  // f(true, rowList); f(false, errorText) on failure, a failed step included.
  void ExecuteQuery(lua::LuaFunctionPtr f, lua::LuaFunctionPtr r, std::string sql,
                    std::vector<ZuDbValue> args);
  // Any thread: appends the statement to the calling thread's list.
  void AddBatchToThreadLocal(std::string sql, std::optional<std::vector<ZuDbValue>> args);
  // Runs the calling thread's list (emptied at once) in one transaction:
  // f(true, {{affectedRows=, lastInsertRowID=}, ...}) or f(false, message),
  // with every statement rolled back.
  void ExecuteBatchCommandInThreadLocal(lua::LuaFunctionPtr f);
  // Queues the release of the file's handle behind the operations in flight,
  // marks the connection closed and drops it from the database service's
  // table. Later operations report "connection closed".
  void Close();
  bool IsClosed() const { return connection.load() == nullptr; }

  const std::string& databasePath() const { return connectionString->databasePath; }

  // "null" for no parameters, else how many values are bound ("[2 values]"):
  // the values themselves never reach the log.
  static std::string ArgsToString(const std::vector<ZuDbValue>* args);

  static IZuLogger& s_logger();

 private:
  std::shared_ptr<const ConnectionString> connectionString;
  // The file the operations run on; null once closed. Published atomically:
  // a batch may be started from any thread.
  std::atomic<std::shared_ptr<ZuSqlFile>> connection;
  std::mutex batchMutex_;
  std::unordered_map<std::thread::id, std::vector<BatchStatement>>
      sqlBatchForCurrentThread;  // guarded by batchMutex_
};

}  // namespace ZuFramework
