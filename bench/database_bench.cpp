// 10,000 inserts into an encrypted file, two ways, each beside the same
// statements through the SQLCipher C API on one thread (prepare, bind, step,
// finalize per statement, as the connection does):
//   - one batch: one transaction (ExecuteBatchCommandInThreadLocal);
//   - single commands: 10,000 ExecuteCommand calls, each its own transaction.
// The connection's side counts until the last callback has run on the main
// thread, which the loop ticks flat out. Files go to /dev/shm when it exists,
// so the numbers show the work around SQLite more than the disk's syncs.
#include <benchmark/benchmark.h>

#include <sqlcipher/sqlite3.h>

#include <filesystem>
#include <string>

#include "core/database/zu_database_connection.h"
#include "core/database/zu_sql_handle.h"
#include "core/zu_logger.h"
#include "engine/engine.h"
#include "lua/lua_state.h"

namespace {

namespace fs = std::filesystem;
using ZuFramework::ZuDatabaseConnection;
using ZuFramework::ZuDbValue;

constexpr int kRows = 10000;
constexpr const char* kKey = "bench-passphrase";
constexpr const char* kInsert = "INSERT INTO t(n, name) VALUES (?, ?)";

fs::path Folder() {
  fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  fs::path folder = base / ("zu-db-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

std::string FreshFile(const char* name) {
  static const fs::path folder = Folder();
  const fs::path path = folder / name;
  for (const char* suffix : {"", "-journal"}) fs::remove(path.string() + suffix);
  return path.string();
}

sqlite3* OpenRaw(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, ZuFramework::ZuSqlHandle::kOpenFlags, nullptr);
  sqlite3_busy_timeout(db, 1000);
  sqlite3_exec(db, (std::string("pragma key = '") + kKey + "'").c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS t(n REAL, name TEXT)", nullptr, nullptr, nullptr);
  return db;
}

void RawInserts(sqlite3* db, bool oneTransaction) {
  if (oneTransaction) sqlite3_exec(db, "begin transaction", nullptr, nullptr, nullptr);
  for (int i = 0; i < kRows; ++i) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kInsert, -1, &st, nullptr);
    sqlite3_bind_double(st, 1, i);
    sqlite3_bind_text(st, 2, "row", 3, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_changes(db);
    sqlite3_last_insert_rowid(db);
    sqlite3_finalize(st);
  }
  if (oneTransaction) sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
}

void BM_RawBatch(benchmark::State& bench) {
  sqlite3* db = OpenRaw(FreshFile("raw-batch"));
  for (auto _ : bench) RawInserts(db, true);
  sqlite3_close_v2(db);
  bench.SetItemsProcessed(bench.iterations() * kRows);
}
BENCHMARK(BM_RawBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawSingleCommands(benchmark::State& bench) {
  sqlite3* db = OpenRaw(FreshFile("raw-single"));
  for (auto _ : bench) RawInserts(db, false);
  sqlite3_close_v2(db);
  bench.SetItemsProcessed(bench.iterations() * kRows);
}
BENCHMARK(BM_RawSingleCommands)->Unit(benchmark::kMillisecond)->UseRealTime();

// The connection with a Lua VM for its callbacks, and the frame loop.
struct Host {
  Host() {
    ZuFramework::ZuLogger::ClearLoggerOutputsForTests();  // lines are made, not written
    state.DoString("DONE = 0 function done() DONE = DONE + 1 end");
    done = state.GetFunction("done");
    db = std::make_shared<ZuDatabaseConnection>(FreshFile("ours"), std::string(kKey));
    db->ExecuteCommand(done, "CREATE TABLE IF NOT EXISTS t(n REAL, name TEXT)", {});
    RunUntil(1);
  }
  ~Host() {
    ZuFramework::ZuSqlHandleTable::Instance().ResetForTests();
    ZuFramework::ZuLogger::ResetForTests();
  }
  int Done() {
    lua_getglobal(state.L(), "DONE");
    int n = static_cast<int>(lua_tonumber(state.L(), -1));
    lua_pop(state.L(), 1);
    return n;
  }
  void RunUntil(int count) {
    while (Done() < count) engine.Tick();
  }
  static std::vector<ZuDbValue> Values(int i) { return {static_cast<double>(i), std::string("row")}; }

  engine::Engine engine;
  lua::LuaState state;
  lua::LuaFunctionPtr done;
  std::shared_ptr<ZuDatabaseConnection> db;
};

void BM_ConnectionBatch(benchmark::State& bench) {
  Host host;
  int expected = host.Done();
  for (auto _ : bench) {
    for (int i = 0; i < kRows; ++i) host.db->AddBatchToThreadLocal(kInsert, Host::Values(i));
    host.db->ExecuteBatchCommandInThreadLocal(host.done);
    host.RunUntil(++expected);
  }
  bench.SetItemsProcessed(bench.iterations() * kRows);
}
BENCHMARK(BM_ConnectionBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConnectionSingleCommands(benchmark::State& bench) {
  Host host;
  int expected = host.Done();
  for (auto _ : bench) {
    for (int i = 0; i < kRows; ++i) host.db->ExecuteCommand(host.done, kInsert, Host::Values(i));
    expected += kRows;
    host.RunUntil(expected);
  }
  bench.SetItemsProcessed(bench.iterations() * kRows);
}
BENCHMARK(BM_ConnectionSingleCommands)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
