#include "core/database/zu_database_connection.h"

#include <sqlcipher/sqlite3.h>

#include <any>
#include <exception>

#include "core/database/zu_database_service.h"
#include "lua/stack.h"
#include "script/lua_function_helper.h"
#include "script/lua_manager.h"
#include "tasks/main_loop.h"
#include "tasks/task.h"
#include "tasks/thread_switch.h"

namespace ZuFramework {

namespace {

// What a row callback answered: only false stops the query.
struct RowAnswer {
  bool stop = false;
};

}  // namespace
}  // namespace ZuFramework

namespace lua {
// Reads any result without error: nil, true, a number or no result all go on.
template <>
struct Stack<ZuFramework::RowAnswer> {
  static ZuFramework::RowAnswer Get(lua_State* L, int idx) {
    return {lua_type(L, idx) == LUA_TBOOLEAN && lua_toboolean(L, idx) == 0};
  }
};
}  // namespace lua

namespace ZuFramework {

namespace {

using Releaser = tasks::AsyncLock::Releaser;
using Grant = tasks::Task<Releaser>;
using Dictionary = DictionaryPool::Dictionary;
using ConnectionString = ZuDatabaseConnection::ConnectionString;

constexpr const char* kClosedText = "connection closed";

bool OnMainThread() {
  return tasks::MainLoop::Main().IsMainThread();
}

bool IsInsert(const std::string& sql) {
  return sql.find("INSERT INTO") != std::string::npos;
}

void LogCommand(const std::string& sql, const std::vector<ZuDbValue>* args) {
  ZuDatabaseConnection::s_logger().Debug(
      [&] { return "Executing Command: " + sql + " " + ZuDatabaseConnection::ArgsToString(args); });
}

// Logs the failure in the exception form and gives what the script receives:
// "Type:message", or the message alone for a batch.
std::string Report(const std::exception_ptr& error, bool withTypeName) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    ZuDatabaseConnection::s_logger().Error(e);
    return withTypeName ? ZuDbErrorText(e) : std::string(e.what());
  } catch (...) {
    ZuDatabaseConnection::s_logger().Error("unknown failure");
    return withTypeName ? "Exception:unknown failure" : "unknown failure";
  }
}

// ---- Lua tables, main thread, made in the VM of the callback that receives
// them: the host's (LuaManager) in the client. Without a live callback there
// is nobody to hand them to.

lua_State* TableState(const lua::LuaFunctionPtr& receiver) {
  return receiver && receiver->IsAlive() ? receiver->state() : nullptr;
}

lua::LuaTablePtr NewTable(const lua::LuaFunctionPtr& receiver) {
  lua_State* L = TableState(receiver);
  if (L == nullptr) return nullptr;
  LuaManager* host = LuaManager::Instance();
  if (host != nullptr && host->LuaState() != nullptr && host->LuaState()->L() == L) return host->NewTable();
  lua_newtable(L);  // Stack: ..., table
  lua::LuaTablePtr table = lua::Stack<lua::LuaTablePtr>::Get(L, lua_gettop(L));
  lua_pop(L, 1);  // Stack: ...
  return table;
}

// INTEGER values become Lua numbers: exact up to 2^53.
void PushValue(lua_State* L, const std::any& value) {
  if (const auto* i = std::any_cast<std::int64_t>(&value)) {
    lua_pushnumber(L, static_cast<lua_Number>(*i));
  } else if (const auto* d = std::any_cast<double>(&value)) {
    lua_pushnumber(L, *d);
  } else if (const auto* s = std::any_cast<std::string>(&value)) {
    lua_pushlstring(L, s->data(), s->size());
  } else if (const auto* b = std::any_cast<ZuDbBlob>(&value)) {
    lua_pushlstring(L, reinterpret_cast<const char*>(b->data()), b->size());
  } else {
    lua_pushnil(L);
  }
}

// Pushes a new table of the row's non-NULL columns.
void PushRow(lua_State* L, const Dictionary& row) {
  lua_createtable(L, 0, static_cast<int>(row.size()));  // Stack: ..., row
  for (const auto& [name, value] : row) {
    if (!value.has_value()) continue;  // NULL: the key stays out
    lua_pushlstring(L, name.data(), name.size());
    PushValue(L, value);
    lua_rawset(L, -3);  // Stack: ..., row
  }
}

lua::LuaTablePtr RowTable(const Dictionary& row, const lua::LuaFunctionPtr& receiver) {
  lua_State* L = TableState(receiver);
  if (L == nullptr) return nullptr;
  PushRow(L, row);  // Stack: ..., row
  lua::LuaTablePtr table = lua::Stack<lua::LuaTablePtr>::Get(L, lua_gettop(L));
  lua_pop(L, 1);  // Stack: ...
  return table;
}

void SetItem(const lua::LuaTablePtr& list, int index, const lua::LuaTablePtr& item) {
  lua_State* L = list->state();
  list->Push(L);  // Stack: ..., list
  item->Push(L);  // Stack: ..., list, item
  lua_rawseti(L, -2, index);
  lua_pop(L, 1);  // Stack: ...
}

lua::LuaTablePtr RowList(const std::vector<Dictionary>& rows, const lua::LuaFunctionPtr& receiver) {
  lua::LuaTablePtr list = NewTable(receiver);
  if (!list) return nullptr;
  lua_State* L = list->state();
  list->Push(L);  // Stack: ..., list
  for (std::size_t i = 0; i < rows.size(); ++i) {
    PushRow(L, rows[i]);  // Stack: ..., list, row
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
  lua_pop(L, 1);  // Stack: ...
  return list;
}

struct BatchResult {
  int affectedRows = 0;
  std::int64_t lastInsertRowID = 0;
};

lua::LuaTablePtr ResultList(const std::vector<BatchResult>& results, const lua::LuaFunctionPtr& receiver) {
  lua::LuaTablePtr list = NewTable(receiver);
  if (!list) return nullptr;
  lua_State* L = list->state();
  list->Push(L);  // Stack: ..., list
  for (std::size_t i = 0; i < results.size(); ++i) {
    lua_createtable(L, 0, 2);  // Stack: ..., list, result
    lua_pushnumber(L, results[i].affectedRows);
    lua_setfield(L, -2, "affectedRows");
    lua_pushnumber(L, static_cast<lua_Number>(results[i].lastInsertRowID));
    lua_setfield(L, -2, "lastInsertRowID");
    lua_rawseti(L, -2, static_cast<int>(i + 1));  // Stack: ..., list
  }
  lua_pop(L, 1);  // Stack: ...
  return list;
}

// ---- Operations. Each is started on the calling thread with its grant of
// the file's lock already requested, so operations run in the order they
// were started; it then runs on pool threads, visiting the main thread for
// its callbacks. The lock may be handed over on the main thread (a batch
// releases it there), so the first step after the grant may have to hop.

tasks::Task<void> ReportClosed(lua::LuaFunctionPtr f) {
  co_await tasks::SwitchToThreadPool();
  co_await tasks::SwitchToMainThread();
  LuaFunctionHelper::Call(f, false, std::string(kClosedText));
}

tasks::Task<void> RunCommand(std::shared_ptr<ZuSqlFile> file,
                             std::shared_ptr<const ConnectionString> settings, Grant grant,
                             lua::LuaFunctionPtr f, std::string sql, std::vector<ZuDbValue> args) {
  co_await tasks::SwitchToThreadPool();
  Releaser held = co_await grant;
  if (OnMainThread()) co_await tasks::SwitchToThreadPool();

  std::exception_ptr error;
  std::shared_ptr<ZuSqlHandle> db;
  std::optional<ZuSqlStatement> statement;
  int changes = 0;
  try {
    db = file->Acquire(settings->passphrase);
    LogCommand(sql, &args);
    statement.emplace(*db, sql);
    statement->Bind(args);
    const int rc = statement->Step();
    if (!statement->IsCommandSuccess(rc)) statement->ThrowStepFailure(rc);
    changes = db->Changes();
  } catch (...) {
    error = std::current_exception();
  }

  if (error) {
    statement.reset();
    db.reset();
    held.Release();
    const std::string text = Report(error, true);
    co_await tasks::SwitchToMainThread();
    LuaFunctionHelper::Call(f, false, text);
    co_return;
  }

  co_await tasks::SwitchToMainThread();
  if (IsInsert(sql)) {
    LuaFunctionHelper::Call(f, true, changes, db->LastInsertRowId());
  } else {
    LuaFunctionHelper::Call(f, true, changes);
  }
  f.reset();  // released here, on the main thread
  co_await tasks::SwitchToThreadPool();
  statement.reset();
  db.reset();
}

tasks::Task<void> RunQuery(std::shared_ptr<ZuSqlFile> file, std::shared_ptr<const ConnectionString> settings,
                           Grant grant, lua::LuaFunctionPtr f, lua::LuaFunctionPtr r, std::string sql,
                           std::vector<ZuDbValue> args) {
  co_await tasks::SwitchToThreadPool();
  Releaser held = co_await grant;
  if (OnMainThread()) co_await tasks::SwitchToThreadPool();

  std::exception_ptr error;
  std::shared_ptr<ZuSqlHandle> db;
  std::optional<ZuSqlStatement> statement;
  std::vector<Dictionary> kept;
  lua::LuaTablePtr rowList;  // made by the first row callback
  int rowCount = 0;
  try {
    db = file->Acquire(settings->passphrase);
    statement.emplace(*db, sql);
    statement->Bind(args);
  } catch (...) {
    error = std::current_exception();
  }

  if (!error) {
    int rc = statement->Step();
    bool stopped = false;
    while (rc == SQLITE_ROW) {
      Dictionary row = DictionaryPool::Retrive();
      statement->ReadRow(row);
      if (r) {
        // The first row brings the query to the main thread; it stays there.
        if (!OnMainThread()) co_await tasks::SwitchToMainThread();
        if (!rowList) rowList = NewTable(r);
        lua::LuaTablePtr rowTable = RowTable(row, r);
        if (rowList && rowTable) SetItem(rowList, ++rowCount, rowTable);
        if (LuaFunctionHelper::Invoke<lua::LuaTablePtr, RowAnswer>(r, rowTable).stop) {
          DictionaryPool::Recycle(row);
          stopped = true;
          break;
        }
      }
      kept.push_back(std::move(row));
      rc = statement->Step();
    }
    // A failed step is a failed query, whatever rows came before it.
    if (!stopped && rc != SQLITE_DONE) {
      try {
        statement->ThrowStepFailure(rc);
      } catch (...) {
        error = std::current_exception();
      }
    }
  }

  if (error) {
    if (OnMainThread()) co_await tasks::SwitchToThreadPool();
    statement.reset();
    DictionaryPool::Recycle(kept);
    db.reset();
    held.Release();
    const std::string text = Report(error, true);
    co_await tasks::SwitchToMainThread();
    rowList.reset();
    LuaFunctionHelper::Call(f, false, text);
    co_return;
  }

  co_await tasks::SwitchToMainThread();
  if (f && !f->IsReleased()) {
    lua::LuaTablePtr result = r && rowList ? rowList : RowList(kept, f);
    LuaFunctionHelper::Call(f, true, result);
  }
  rowList.reset();
  f.reset();
  r.reset();
  co_await tasks::SwitchToThreadPool();
  statement.reset();
  DictionaryPool::Recycle(kept);
  db.reset();
}

tasks::Task<void> RunBatch(std::shared_ptr<ZuSqlFile> file, std::shared_ptr<const ConnectionString> settings,
                           Grant grant, lua::LuaFunctionPtr f,
                           std::vector<ZuDatabaseConnection::BatchStatement> batch) {
  co_await tasks::SwitchToThreadPool();
  Releaser held = co_await grant;
  if (OnMainThread()) co_await tasks::SwitchToThreadPool();

  std::exception_ptr error;
  std::shared_ptr<ZuSqlHandle> db;
  bool begun = false;
  std::vector<BatchResult> results;
  results.reserve(batch.size());
  try {
    db = file->Acquire(settings->passphrase);
    db->Execute("begin transaction");
    begun = true;
  } catch (...) {
    error = std::current_exception();
  }

  for (std::size_t i = 0; i < batch.size() && !error; ++i) {
    const auto& [sql, args] = batch[i];
    std::optional<ZuSqlStatement> statement;
    int changes = 0;
    try {
      LogCommand(sql, args ? &*args : nullptr);
      statement.emplace(*db, sql);
      statement->Bind(args ? *args : ZuDatabaseConnection::EMPTY_PARAM);
      const int rc = statement->Step();
      if (!statement->IsCommandSuccess(rc)) statement->ThrowStepFailure(rc);
      changes = db->Changes();
    } catch (...) {
      error = std::current_exception();
    }
    if (error) break;  // the statement is finalized here, on this pool thread
    // Every statement visits the main thread, where its row id is read.
    co_await tasks::SwitchToMainThread();
    results.push_back({changes, IsInsert(sql) ? db->LastInsertRowId() : 0});
    co_await tasks::SwitchToThreadPool();
  }

  if (!error) {
    try {
      db->Execute("commit");
    } catch (...) {
      error = std::current_exception();
    }
  }

  if (error) {
    const std::string message = Report(error, false);
    if (begun) {
      try {
        db->Execute("rollback");
      } catch (const std::exception& e) {
        ZuDatabaseConnection::s_logger().Error(e);
      }
    }
    co_await tasks::SwitchToMainThread();
    LuaFunctionHelper::Call(f, false, message);
  } else {
    co_await tasks::SwitchToMainThread();
    if (f && !f->IsReleased()) LuaFunctionHelper::Call(f, true, ResultList(results, f));
  }
  f.reset();
  // The lock is released here, on the main thread after the callback. The
  // handle is still the table's, so dropping this use closes nothing.
  db.reset();
  held.Release();
}

}  // namespace

const std::vector<ZuDbValue> ZuDatabaseConnection::EMPTY_PARAM;

IZuLogger& ZuDatabaseConnection::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("ZuDatabaseConnection");
  return *logger;
}

ZuDatabaseConnection::ZuDatabaseConnection(std::string databasePath, std::optional<std::string> passphrase)
    : connectionString(std::make_shared<const ConnectionString>(
          ConnectionString{databasePath, ZuSqlHandle::kOpenFlags, std::move(passphrase)})),
      connection(ZuSqlHandleTable::Instance().File(databasePath, ZuSqlHandle::kOpenFlags)) {
  s_logger().Debug("open db -> " + databasePath);
}

void ZuDatabaseConnection::ExecuteCommand(lua::LuaFunctionPtr f, std::string sql,
                                          std::vector<ZuDbValue> args) {
  std::shared_ptr<ZuSqlFile> file = connection.load();
  if (!file) {
    ReportClosed(std::move(f));
    return;
  }
  RunCommand(file, connectionString, file->lock().LockAsync(), std::move(f), std::move(sql), std::move(args));
}

void ZuDatabaseConnection::ExecuteQuery(lua::LuaFunctionPtr f, lua::LuaFunctionPtr r, std::string sql,
                                        std::vector<ZuDbValue> args) {
  std::shared_ptr<ZuSqlFile> file = connection.load();
  if (!file) {
    ReportClosed(std::move(f));
    return;
  }
  RunQuery(file, connectionString, file->lock().LockAsync(), std::move(f), std::move(r), std::move(sql),
           std::move(args));
}

void ZuDatabaseConnection::AddBatchToThreadLocal(std::string sql,
                                                 std::optional<std::vector<ZuDbValue>> args) {
  std::lock_guard guard(batchMutex_);
  sqlBatchForCurrentThread[std::this_thread::get_id()].emplace_back(std::move(sql), std::move(args));
}

void ZuDatabaseConnection::ExecuteBatchCommandInThreadLocal(lua::LuaFunctionPtr f) {
  std::vector<BatchStatement> batch;
  {
    std::lock_guard guard(batchMutex_);
    auto found = sqlBatchForCurrentThread.find(std::this_thread::get_id());
    if (found != sqlBatchForCurrentThread.end()) {
      batch.swap(found->second);
      sqlBatchForCurrentThread.erase(found);
    }
  }
  std::shared_ptr<ZuSqlFile> file = connection.load();
  if (!file) {
    ReportClosed(std::move(f));
    return;
  }
  RunBatch(file, connectionString, file->lock().LockAsync(), std::move(f), std::move(batch));
}

void ZuDatabaseConnection::Close() {
  std::shared_ptr<ZuSqlFile> file = connection.exchange(nullptr);
  if (!file) return;
  ZuSqlFile::ReleaseInBackground(file);
  ZuDatabaseService::Instance()->RemoveConnection(*this);
}

std::string ZuDatabaseConnection::ArgsToString(const std::vector<ZuDbValue>* args) {
  if (args == nullptr) return "null";
  return "[" + std::to_string(args->size()) + (args->size() == 1 ? " value]" : " values]");
}

}  // namespace ZuFramework
