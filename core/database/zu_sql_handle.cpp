/*
 * Opens SQLCipher databases, runs prepared statements on them and turns SQLite result codes into
 * typed exceptions. An operation takes its file object from the process-wide table, awaits that
 * file's lock, acquires the shared handle (opened and keyed on demand), then prepares, binds and
 * steps a statement. The lock orders whole operations, while the small mutexes guard only the
 * handle pointer, the recorded file error and the map. Handles are released behind the work
 * already queued on the lock, and their close is kept off the main thread.
 */
#include "core/database/zu_sql_handle.h"

#include <sqlcipher/sqlite3.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <future>
#include <utility>

#include "tasks/main_loop.h"
#include "tasks/thread_pool.h"
#include "tasks/thread_switch.h"

namespace ZuFramework {

// ---- Errors

std::string ZuDbErrorTypeName(const std::exception& error) {
  // Tested before its base class SQLiteException, whose cast would also match and hide the more
  // specific name.
  if (dynamic_cast<const NotNullConstraintViolationException*>(&error))
    return "NotNullConstraintViolationException";
  if (dynamic_cast<const SQLiteException*>(&error)) return "SQLiteException";
  if (dynamic_cast<const NotSupportedException*>(&error)) return "NotSupportedException";
  if (dynamic_cast<const IOException*>(&error) ||
      dynamic_cast<const std::filesystem::filesystem_error*>(&error))
    return "IOException";
  return "Exception";
}

std::string ZuDbErrorText(const std::exception& error) {
  return ZuDbErrorTypeName(error) + ":" + error.what();
}

std::string ZuSqlResultCodeName(int code) {
  // The position is the result code: 5 gives "Busy", 19 gives "Constraint". Inserting or
  // reordering entries would shift the names after them.
  static constexpr std::array<const char*, 29> kNames = {"OK",
                                                         "Error",
                                                         "Internal",
                                                         "Perm",
                                                         "Abort",
                                                         "Busy",
                                                         "Locked",
                                                         "NoMem",
                                                         "ReadOnly",
                                                         "Interrupt",
                                                         "IOError",
                                                         "Corrupt",
                                                         "NotFound",
                                                         "Full",
                                                         "CannotOpen",
                                                         "LockErr",
                                                         "Empty",
                                                         "SchemaChngd",
                                                         "TooBig",
                                                         "Constraint",
                                                         "Mismatch",
                                                         "Misuse",
                                                         "NotImplementedLFS",
                                                         "AccessDenied",
                                                         "Format",
                                                         "Range",
                                                         "NonDBFile",
                                                         "Notice",
                                                         "Warning"};
  if (code >= 0 && code < static_cast<int>(kNames.size())) return kNames[static_cast<std::size_t>(code)];
  if (code == SQLITE_ROW) return "Row";
  if (code == SQLITE_DONE) return "Done";
  // Extended codes also end here, so 1299 comes out as "1299"; callers that want a name mask with
  // 0xff first.
  return std::to_string(code);
}

// ---- Handle

namespace {

// The passphrase as an SQL string literal: quoted, each single quote doubled.
std::string QuotedPassphrase(const std::string& passphrase) {
  // Example: it's becomes 'it''s'. Without the doubling, a quote in the passphrase would end the
  // literal early.
  std::string out = "'";
  for (char c : passphrase) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Overwrites a text that held the passphrase before it is freed.
void Scrub(std::string& text) {
  // Writes through a volatile pointer must be carried out; plain stores to a string about to be
  // freed could be optimized away.
  volatile char* p = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
}

// The handle's close may be SQLite work (a checkpoint, a journal removed): it
// never runs on the main thread.
void CloseHandle(ZuSqlHandle* handle) {
  // This is the deleter of the shared pointer, so it runs on whichever thread drops the last
  // reference. Off the main thread the close is finished when that drop returns; on the main
  // thread it is only queued.
  if (tasks::MainLoop::Main().IsMainThread()) {
    tasks::ThreadPool::Instance().Enqueue([handle] { delete handle; });
  } else {
    delete handle;
  }
}

}  // namespace

std::shared_ptr<ZuSqlHandle> ZuSqlHandle::Open(const std::string& path, int flags,
                                               const std::optional<std::string>& passphrase) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);  // SQLite hands out a handle even when the open fails
    throw SQLiteException(rc, "Could not open database file: " + path + " (" + ZuSqlResultCodeName(rc) + ")");
  }
  // From here the shared pointer owns the connection, so the throw below closes it through
  // CloseHandle.
  std::shared_ptr<ZuSqlHandle> handle(new ZuSqlHandle(db), &CloseHandle);
  // A call that finds the database busy retries for up to this long before it reports SQLITE_BUSY.
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (passphrase) {
    std::string pragma = "pragma key = " + QuotedPassphrase(*passphrase);
    rc = sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
    Scrub(pragma);
    if (rc != SQLITE_OK) throw SQLiteException(rc, handle->ErrorMessage());
  }
  return handle;
}

ZuSqlHandle::~ZuSqlHandle() {
  // The v2 close tolerates statements not yet finalized: SQLite then frees the connection when the
  // last of them is.
  sqlite3_close_v2(db_);
}

void ZuSqlHandle::Execute(const char* sql) {
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw SQLiteException(rc, ErrorMessage());
}

// Counts the rows of the latest INSERT, UPDATE or DELETE on this connection. The handle is shared,
// so read it, like the last row id, before giving up the file's lock.
int ZuSqlHandle::Changes() const {
  return sqlite3_changes(db_);
}

std::int64_t ZuSqlHandle::LastInsertRowId() const {
  return sqlite3_last_insert_rowid(db_);
}

std::string ZuSqlHandle::ErrorMessage() const {
  // Copied into a string because SQLite may overwrite or free its own text at the next call on the
  // connection.
  return sqlite3_errmsg(db_);
}

int ZuSqlHandle::ExtendedErrorCode() const {
  return sqlite3_extended_errcode(db_);
}

// ---- Statement

ZuSqlStatement::ZuSqlStatement(ZuSqlHandle& handle, const std::string& sql) : handle_(handle) {
  // The null tail argument means any text after the first statement is ignored without an error.
  int rc = sqlite3_prepare_v2(handle.raw(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    // The destructor does not run for a constructor that throws, so cleanup happens here.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    // The low byte is the primary code: 1299 & 0xff is 19, SQLITE_CONSTRAINT.
    throw SQLiteException(rc & 0xff, handle.ErrorMessage());
  }
}

ZuSqlStatement::~ZuSqlStatement() {
  sqlite3_finalize(stmt_);  // a null statement is a no-op
}

namespace {

// Visitor that picks the bind call by the type held in the value; each overload returns SQLite's
// result code for Bind to check.
struct Binder {
  sqlite3_stmt* stmt;
  int index;
  int operator()(const ZuDbNull&) const { return sqlite3_bind_null(stmt, index); }
  int operator()(std::int64_t v) const { return sqlite3_bind_int64(stmt, index, v); }
  int operator()(double v) const { return sqlite3_bind_double(stmt, index, v); }
  int operator()(const std::string& v) const {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's values may go away before
    // the statement is stepped.
    return sqlite3_bind_text64(stmt, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  int operator()(const ZuDbBlob& v) const {
    return sqlite3_bind_blob64(stmt, index, v.data(), v.size(), SQLITE_TRANSIENT);
  }
  int operator()(const ZuDbUnsupported& v) const { Refuse(v); }
  [[noreturn]] static void Refuse(const ZuDbUnsupported& v) {
    throw NotSupportedException("Cannot store type: " + v.typeName);
  }
};

}  // namespace

void ZuSqlStatement::Bind(const std::vector<ZuDbValue>& values) {
  // Every value is looked at before anything is bound, so a refused one
  // fails the same way wherever it stands.
  for (const ZuDbValue& value : values) {
    if (const auto* refused = std::get_if<ZuDbUnsupported>(&value)) Binder::Refuse(*refused);
  }
  // An empty statement has no parameters, so one value is already too many; the error matches the
  // one SQLite gives for an index out of range.
  if (stmt_ == nullptr) {
    if (!values.empty()) throw SQLiteException(SQLITE_RANGE, "bind or column index out of range");
    return;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Parameters count from 1: values[0] goes to index 1. Parameters beyond the last value stay
    // NULL on a fresh statement.
    int rc = std::visit(Binder{stmt_, static_cast<int>(i + 1)}, values[i]);
    if (rc != SQLITE_OK) throw SQLiteException(rc & 0xff, handle_.ErrorMessage());
  }
}

int ZuSqlStatement::Step() {
  if (stmt_ == nullptr) return SQLITE_DONE;
  return sqlite3_step(stmt_) & 0xff;
}

bool ZuSqlStatement::IsCommandSuccess(int resultCode) const {
  if (resultCode == SQLITE_DONE) return true;
  // A row holding the integer 1 or the text "wal" is not a success; the type is checked first
  // because reading the text could convert the value.
  if (resultCode != SQLITE_ROW || sqlite3_column_type(stmt_, 0) != SQLITE_TEXT) return false;
  // The text is fetched before its size, since the fetch may convert the value and change its byte
  // count.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, 0));
  const int size = sqlite3_column_bytes(stmt_, 0);
  return std::string_view(text, static_cast<std::size_t>(size)) == "ok";
}

// Call it right after the failed step: the message and the extended code belong to the
// connection's latest call, and another call on the handle would replace them.
void ZuSqlStatement::ThrowStepFailure(int resultCode) const {
  // A row is no error to the handle, whose message then says nothing useful
  // ("unknown error"); the text is the one newer SQLite versions give.
  const std::string message = resultCode == SQLITE_ROW ? "another row available" : handle_.ErrorMessage();
  if (resultCode == SQLITE_CONSTRAINT && handle_.ExtendedErrorCode() == SQLITE_CONSTRAINT_NOTNULL)
    throw NotNullConstraintViolationException(message);
  // A plain SQL error keeps SQLite's bare message; other codes get their name added, such as
  // "database is locked (Busy)".
  if (resultCode == SQLITE_ERROR) throw SQLiteException(resultCode, message);
  throw SQLiteException(resultCode, message + " (" + ZuSqlResultCodeName(resultCode) + ")");
}

void ZuSqlStatement::ReadRow(DictionaryPool::Dictionary& row) const {
  const int columns = sqlite3_column_count(stmt_);
  for (int c = 0; c < columns; ++c) {
    // The slot is created even for NULL, so the column's key exists with an empty value. Resetting
    // it below also clears what a reused row or an earlier column of the same name left there.
    std::any& slot = row[sqlite3_column_name(stmt_, c)];
    switch (sqlite3_column_type(stmt_, c)) {
      case SQLITE_INTEGER:
        slot = static_cast<std::int64_t>(sqlite3_column_int64(stmt_, c));
        break;
      case SQLITE_FLOAT:
        slot = sqlite3_column_double(stmt_, c);
        break;
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
        slot = std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, c)));
        break;
      }
      case SQLITE_BLOB: {
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, c));
        // A zero-length blob comes back as a null pointer with size 0, which gives an empty
        // vector.
        slot = ZuDbBlob(bytes, bytes + sqlite3_column_bytes(stmt_, c));
        break;
      }
      default:
        slot.reset();  // NULL
    }
  }
}

// ---- File

std::shared_ptr<ZuSqlHandle> ZuSqlFile::Acquire(const std::optional<std::string>& passphrase) {
  std::unique_lock guard(mutex_);
  // Checked before the handle, so a recorded error stops operations even while a handle is still
  // open.
  if (fileError_) throw IOException(*fileError_);
  if (handle_) return handle_;
  guard.unlock();  // opening is slow; only the lock's holder gets here
  // The mutex is free during the open, so HasHandle and FileError do not wait for it. If the open
  // throws, handle_ stays empty and the next Acquire tries again. The passphrase matters only
  // here; a handle already open is returned without looking at it.
  std::shared_ptr<ZuSqlHandle> opened = ZuSqlHandle::Open(path_, flags_, passphrase);
  guard.lock();
  handle_ = opened;
  return opened;
}

void ZuSqlFile::DropHandle() {
  std::shared_ptr<ZuSqlHandle> dropped;
  {
    std::lock_guard guard(mutex_);
    // Moving the pointer out empties handle_ under the mutex, so the next Acquire opens a new
    // handle while operations still holding the old one keep it alive.
    dropped = std::move(handle_);
  }
  // Closed here, outside the mutex, when nothing else holds it.
}

bool ZuSqlFile::HasHandle() const {
  std::lock_guard guard(mutex_);
  return handle_ != nullptr;
}

void ZuSqlFile::SetFileError(std::string message) {
  std::lock_guard guard(mutex_);
  fileError_ = std::move(message);
}

void ZuSqlFile::ClearFileError() {
  std::lock_guard guard(mutex_);
  fileError_.reset();
}

std::optional<std::string> ZuSqlFile::FileError() const {
  std::lock_guard guard(mutex_);
  return fileError_;
}

namespace {

// Both parameters are taken by value: the coroutine outlives its caller, and its frame must keep
// the file, and with it the lock, alive until the releaser is gone.
tasks::Task<void> ReleaseWhenGranted(std::shared_ptr<ZuSqlFile> file,
                                     tasks::Task<tasks::AsyncLock::Releaser> grant) {
  co_await tasks::SwitchToThreadPool();
  tasks::AsyncLock::Releaser held = co_await grant;
  // The lock may pass to us on the main thread (a batch ends there).
  if (tasks::MainLoop::Main().IsMainThread()) co_await tasks::SwitchToThreadPool();
  // Runs while the lock is still held, so the next operation in the queue finds no handle and
  // opens its own.
  file->DropHandle();
}

}  // namespace

void ZuSqlFile::ReleaseInBackground(const std::shared_ptr<ZuSqlFile>& file) {
  // LockAsync is called here, before the coroutine changes threads, so the place in the queue is
  // fixed at the time of this call.
  ReleaseWhenGranted(file, file->lock().LockAsync());
}

// ---- Table

ZuSqlHandleTable& ZuSqlHandleTable::Instance() {
  // Never destroyed: pool threads may still release handles at exit.
  static ZuSqlHandleTable* table = new ZuSqlHandleTable();
  return *table;
}

namespace {
std::string KeyOf(const std::string& path, int flags) {
  // With flags 0x30006 the key is "196614|" followed by the path. The same path under other flags
  // is a separate entry with its own lock and handle.
  return std::to_string(flags) + "|" + path;
}
}  // namespace

std::shared_ptr<ZuSqlFile> ZuSqlHandleTable::File(const std::string& path, int flags) {
  std::lock_guard guard(tableMutex_);
  // Lookup and creation share one hold of the mutex, so two threads asking for a new file get the
  // same object and therefore the same lock.
  auto& slot = files_[KeyOf(path, flags)];
  if (!slot) slot = std::make_shared<ZuSqlFile>(path, flags);
  return slot;
}

std::shared_ptr<ZuSqlFile> ZuSqlHandleTable::Find(const std::string& path, int flags) const {
  std::lock_guard guard(tableMutex_);
  auto found = files_.find(KeyOf(path, flags));
  return found == files_.end() ? nullptr : found->second;
}

std::size_t ZuSqlHandleTable::OpenHandleCount() const {
  std::lock_guard guard(tableMutex_);
  std::size_t open = 0;
  // Takes each file's mutex while holding the table's. Code that holds a file's mutex must not
  // call into the table, or the two orders could deadlock.
  for (const auto& [key, file] : files_) open += file->HasHandle() ? 1 : 0;
  return open;
}

std::size_t ZuSqlHandleTable::BusyCount() const {
  std::lock_guard guard(tableMutex_);
  std::size_t busy = 0;
  // A file counts once, however many operations wait for its lock.
  for (const auto& [key, file] : files_)
    busy += file->lock().IsLocked() || file->lock().WaiterCount() > 0 ? 1 : 0;
  return busy;
}

void ZuSqlHandleTable::ResetForTests() {
  std::unordered_map<std::string, std::shared_ptr<ZuSqlFile>> dropped;
  {
    std::lock_guard guard(tableMutex_);
    dropped.swap(files_);
  }
  // Closed on a pool thread, as always, but waited for: a test's folder goes next.
  std::promise<void> closed;
  // Capturing the locals by reference works because this function waits below until the job has
  // finished with them.
  tasks::ThreadPool::Instance().Enqueue([&] {
    for (auto& [key, file] : dropped) file->DropHandle();
    // Cleared before the signal, so the table's references are gone from the pool thread's side by
    // the time the waiting thread goes on.
    dropped.clear();
    closed.set_value();
  });
  closed.get_future().wait();
}

}  // namespace ZuFramework
