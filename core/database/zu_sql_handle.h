// The thin SQL layer under the database connections: SQLCipher handles,
// prepared statements, the errors they raise, and the process-wide table
// that gives every (path, open flags) one shared handle and one lock.
//
//   auto file = ZuSqlHandleTable::Instance().File(path, ZuSqlHandle::kOpenFlags);
//   auto held = co_await file->lock().LockAsync();     // one operation at a time
//   std::shared_ptr<ZuSqlHandle> db = file->Acquire(passphrase);  // opened when needed
//   ZuSqlStatement st(*db, "INSERT INTO t VALUES (?)");
//   st.Bind({ZuDbValue(std::int64_t{5})});
//   int rc = st.Step();
//   if (!st.IsCommandSuccess(rc)) st.ThrowStepFailure(rc);
//
// Handles and statements are used by the operation that holds the file's
// lock, on any thread (SQLite's serialized mode also guards each call).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/dictionary_pool.h"
#include "tasks/async_lock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ZuFramework {

// ---- Errors. Their type names are part of the texts the scripts receive
// ("SQLiteException:no such table: t"); ZuDbErrorTypeName gives them.

// An SQLite failure: the file cannot be opened, the SQL does not compile or
// a step fails. ResultCode is SQLite's primary result code.
class SQLiteException : public std::runtime_error {
 public:
  SQLiteException(int resultCode, const std::string& message)
      : std::runtime_error(message), resultCode_(resultCode) {}
  int ResultCode() const { return resultCode_; }

 private:
  int resultCode_;
};

// A step that failed on a NOT NULL constraint.
class NotNullConstraintViolationException : public SQLiteException {
 public:
  explicit NotNullConstraintViolationException(const std::string& message) : SQLiteException(19, message) {}
};

// A parameter of a type that cannot be stored ("Cannot store type: LuaTable").
class NotSupportedException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A database file that a copy or a move of the database service could not
// make; the operations on it fail with this until the file is made again.
class IOException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "SQLiteException", "NotNullConstraintViolationException",
// "NotSupportedException", "IOException" (also for file-system errors), else
// "Exception".
std::string ZuDbErrorTypeName(const std::exception& error);
// The type name, ":" and the message: what a command or query reports.
std::string ZuDbErrorText(const std::exception& error);

// The name of an SQLite result code: "OK" ... "Warning" for 0 to 28, "Row"
// for 100, "Done" for 101, the number for any other.
std::string ZuSqlResultCodeName(int code);

// ---- Values

struct ZuDbNull {
  bool operator==(const ZuDbNull&) const = default;
};
// A parameter the scripts passed that no column type can hold; binding it
// fails with NotSupportedException naming the type.
struct ZuDbUnsupported {
  std::string typeName;
  bool operator==(const ZuDbUnsupported&) const = default;
};
using ZuDbBlob = std::vector<std::uint8_t>;
// A statement parameter: NULL, INTEGER, REAL, TEXT, BLOB, or a refused value.
using ZuDbValue = std::variant<ZuDbNull, std::int64_t, double, std::string, ZuDbBlob, ZuDbUnsupported>;

// ---- Handle and statement

class ZuSqlHandle {
 public:
  // Read-write, create, full mutex (serialized) and shared cache.
  static constexpr int kOpenFlags = 0x30006;
  static constexpr int kBusyTimeoutMs = 1000;

  // Opens (creating the file when missing), sets the busy time-out and,
  // when there is a passphrase, applies it with the key pragma. An open
  // failure is SQLiteException "Could not open database file: <path>
  // (<result code name>)". The passphrase is never logged.
  static std::shared_ptr<ZuSqlHandle> Open(const std::string& path, int flags,
                                           const std::optional<std::string>& passphrase);
  ~ZuSqlHandle();
  ZuSqlHandle(const ZuSqlHandle&) = delete;
  ZuSqlHandle& operator=(const ZuSqlHandle&) = delete;

  // Runs SQL text without results ("begin transaction"); SQLiteException on failure.
  void Execute(const char* sql);
  int Changes() const;
  std::int64_t LastInsertRowId() const;
  std::string ErrorMessage() const;
  int ExtendedErrorCode() const;
  sqlite3* raw() const { return db_; }

 private:
  explicit ZuSqlHandle(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

class ZuSqlStatement {
 public:
  // Prepares the first statement of sql; SQLiteException with the handle's
  // message when it does not compile. Text of only blanks or comments makes
  // an empty statement, whose step is SQLITE_DONE.
  ZuSqlStatement(ZuSqlHandle& handle, const std::string& sql);
  ~ZuSqlStatement();  // finalizes
  ZuSqlStatement(const ZuSqlStatement&) = delete;
  ZuSqlStatement& operator=(const ZuSqlStatement&) = delete;

  // Value k binds parameter k (from 1). A refused value is
  // NotSupportedException; more values than parameters SQLiteException.
  void Bind(const std::vector<ZuDbValue>& values);
  // sqlite3_step's primary result code.
  int Step();
  // A command succeeded: SQLITE_DONE, or a row whose first column is the text "ok".
  bool IsCommandSuccess(int resultCode) const;
  // Raises the failure of a step: NotNullConstraintViolationException for a
  // NOT NULL constraint, else SQLiteException with the handle's message (and,
  // for a result other than SQLITE_ERROR, its code name).
  [[noreturn]] void ThrowStepFailure(int resultCode) const;
  // The current row: each column's name to its value (INTEGER std::int64_t,
  // FLOAT double, TEXT std::string, BLOB ZuDbBlob, NULL an empty value); a
  // later column of the same name replaces an earlier one.
  void ReadRow(DictionaryPool::Dictionary& row) const;

 private:
  ZuSqlHandle& handle_;
  sqlite3_stmt* stmt_ = nullptr;
};

// ---- The handle table

// One database file as the table knows it: its lock, its handle while open,
// and the error of a copy or move that failed to make it.
class ZuSqlFile {
 public:
  ZuSqlFile(std::string path, int flags) : path_(std::move(path)), flags_(flags) {}

  const std::string& path() const { return path_; }
  int flags() const { return flags_; }
  // Held by every operation on the file from its start to its last step, and
  // by the service's copies and moves of the file. It outlives the handle,
  // so a handle opened after a close queues behind the release of the old one.
  tasks::AsyncLock& lock() { return lock_; }

  // For the lock's holder: the open handle, opened with the passphrase when
  // there is none. Raises the recorded file error instead when there is one.
  std::shared_ptr<ZuSqlHandle> Acquire(const std::optional<std::string>& passphrase);
  // For the lock's holder: forgets the handle; it closes once no operation
  // uses it (on this thread when this was the last use).
  void DropHandle();
  bool HasHandle() const;

  void SetFileError(std::string message);
  void ClearFileError();
  std::optional<std::string> FileError() const;

  // Queues the release of the handle behind every operation that holds or
  // waits for the lock now; it runs on a pool thread. Any thread; nothing waits.
  static void ReleaseInBackground(const std::shared_ptr<ZuSqlFile>& file);

 private:
  const std::string path_;
  const int flags_;
  tasks::AsyncLock lock_;
  mutable std::mutex mutex_;
  std::shared_ptr<ZuSqlHandle> handle_;   // guarded by mutex_
  std::optional<std::string> fileError_;  // guarded by mutex_
};

class ZuSqlHandleTable {
 public:
  static ZuSqlHandleTable& Instance();

  // The file of (path, flags), made on first use; the same object for the
  // life of the process.
  std::shared_ptr<ZuSqlFile> File(const std::string& path, int flags);
  // The file when the table knows it, else null.
  std::shared_ptr<ZuSqlFile> Find(const std::string& path, int flags) const;
  // How many files have an open handle.
  std::size_t OpenHandleCount() const;
  // How many files have their lock held or waited for: 0 once every
  // operation and file job has ended.
  std::size_t BusyCount() const;

  // Forgets every file and its handle; for tests, once no operation runs.
  void ResetForTests();

 private:
  mutable std::mutex tableMutex_;
  std::unordered_map<std::string, std::shared_ptr<ZuSqlFile>> files_;  // guarded by tableMutex_
};

}  // namespace ZuFramework
