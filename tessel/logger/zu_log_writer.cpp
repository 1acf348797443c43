// The log manager's file writer: names, opens, fills and ends the hourly
// client-log files, on pool threads, with the preferences on the main thread.
#include <functional>
#include <limits>
#include <utility>

#include "engine/preferences.h"
#include "tessel/logger/zu_log_file_stream.h"
#include "tessel/logger/zu_log_manager.h"
#include "tessel/logger/zu_logger_config.h"
#include "tessel/zu_logger.h"
#include "tessel/zu_time_utils.h"

namespace Zuvanti::Tessel::Logger {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kMsOfHour = 3600000;

std::int64_t HourSlot(std::int64_t timeUtcMs) {
  return timeUtcMs >= 0 ? timeUtcMs / kMsOfHour : (timeUtcMs - kMsOfHour + 1) / kMsOfHour;
}

}  // namespace

struct ZuLogManager::WriterState {
  fs::path root;
  std::optional<std::string> owner;  // the uid whose folder gets new files
  std::vector<std::uint8_t> buffer;
  std::vector<std::uint8_t> key;
  LogFileName name;
  fs::path path;
  std::unique_ptr<ZuLogFileStream> file;
  bool shouldMoveFileToOwnerDir = false;
  bool isOutOfTimeSpan = false;
  std::string text;  // each dequeued entry, reusing its capacity
  // The last hour slot tested against the file's hour, and the answer: a
  // batch is mostly of one hour, so the time is formatted once.
  std::int64_t testedSlot = std::numeric_limits<std::int64_t>::min();
  bool testedInHour = false;
};

tasks::Task<void> ZuLogManager::WorkerLoop(tasks::CancellationToken token) {
  try {
    co_await RunWriter(token);
  } catch (const tasks::TaskCanceled&) {
    s_logger().Info("Task cancelled");
    s_logger().Event("worker end");
  }
}

tasks::Task<void> ZuLogManager::RunWriter(tasks::CancellationToken token) {
  s_logger().Event("worker start");
  WriterState w;
  const std::string key = ZuLoggerConfig::LOG_SECRET_KEY();
  if (key.empty()) throw std::logic_error("the client-log key is not set (ZuLoggerConfig::Initialize)");
  w.root = GetOrCreateDirectory(ZuLoggerConfig::LOG_STORAGE_DIR());
  co_await DeleteExpiredAndEmptyLogFilesAsync(w.root);
  if (!token.IsCancellationRequested()) {
    std::optional<std::string> owner = co_await EvalOwnerPlayerUID();
    w.owner = std::move(owner);
    if (w.owner) MoveAllNoOwnerLogFilesToDirectory(w.root, GetOrCreateDirectory(w.root / *w.owner));
  }
  w.buffer.assign(WRITE_BUFFER_SIZE, 0);
  w.key.assign(key.begin(), key.end());

  while (isWorkerRunning_.load() && !token.IsCancellationRequested()) {
    const std::optional<LogFileName> name = co_await NextFileName();
    if (!name) break;  // stopped while waiting for the main thread
    if (name->hour.empty() || name->index > MAX_FILES_PER_HOUR) {
      std::vector<std::shared_ptr<ZuTrigger>> none;
      tasks::Task<int> hourWait = WaitForAny(std::move(none), FULL_HOUR_RETRY_SECONDS, Waiter::Writer);
      co_await hourWait;
      continue;
    }
    AdoptPlayerAsOwner(w);
    w.name = *name;
    const std::string fileName = FormatLogFileName(name->hour, name->index);
    SetWritingFileName(fileName);
    w.path = (w.owner ? GetOrCreateDirectory(w.root / *w.owner) : w.root) / fileName;
    s_logger().Event("Start writing to " + w.path.string());
    w.shouldMoveFileToOwnerDir = false;
    w.file = ZuLogFileStream::CreateNew(w.path);
    if (!w.file) {
      // A name the stored index gave out before (the preferences were
      // wiped): that file stays as it is, and the next index is tried.
      s_logger().Event("Keep existing log file " + w.path.string());
      continue;
    }
    flushToFileTrigger.Renew();
    co_await WriteOneFile(w, token);
  }
  s_logger().Event("worker end");
}

tasks::Task<std::optional<ZuLogManager::LogFileName>> ZuLogManager::NextFileName() {
  auto made = std::make_shared<LogFileName>();
  std::function<void()> step = [made] { *made = GenerateNextFileName(); };
  tasks::Task<bool> onMain = OnMainThreadUnlessStopped(std::move(step));
  const bool done = co_await onMain;
  if (!done) co_return std::nullopt;
  co_return *made;
}

tasks::Task<std::optional<std::string>> ZuLogManager::EvalOwnerPlayerUID() {
  const std::optional<std::string> uid = player().gamePlayerUID;
  if (uid && !uid->empty()) co_return UsableOwner(uid);
  s_logger().Info("player not logged in.");
  auto stored = std::make_shared<std::string>();
  std::function<void()> step = [stored] {
    *stored = engine::Preferences::GetString(ZuLoggerConfig::PERSIST_KEY_LAST_LOGIN_PLAYER_UID);
  };
  tasks::Task<bool> onMain = OnMainThreadUnlessStopped(std::move(step));
  const bool read = co_await onMain;
  if (!read || stored->empty()) co_return std::nullopt;
  s_logger().Info("use last login player uid -> " + *stored);
  co_return UsableOwner(*stored);
}

std::optional<std::string> ZuLogManager::UsableOwner(const std::optional<std::string>& uid) {
  if (!uid) return std::nullopt;
  if (IsUsableFolderName(*uid)) return uid;
  // Once per uid: such a uid would name a folder outside "Logs", or none.
  if (rejectedUid_ != uid) {
    s_logger().Warn("the player uid cannot name a log folder; its lines are written without an owner");
    rejectedUid_ = uid;
  }
  return std::nullopt;
}

void ZuLogManager::AdoptPlayerAsOwner(WriterState& w) {
  const std::optional<std::string> uid = player().gamePlayerUID;
  if (uid && uid != w.owner) w.owner = UsableOwner(uid);
}

bool ZuLogManager::TakeOwnerChange(WriterState& w) {
  const std::optional<std::string> uid = player().gamePlayerUID;
  if (!uid) return false;  // a logout leaves the owner as it is
  std::optional<std::string> next = UsableOwner(uid);
  if (next == w.owner) return false;
  if (!w.owner) w.shouldMoveFileToOwnerDir = true;
  w.owner = std::move(next);
  return true;
}

bool ZuLogManager::IsWriteDue(const WriterState& w, const tasks::CancellationToken& token) const {
  return logReceiver_->receivedMessageCount() > ZuLoggerConfig::RECEIVER_MAX_CACHE_COUNT - 1 ||
         w.file->length() + logReceiver_->receivedMessageSize() >=
             ZuLoggerConfig::MAX_SINGLE_LOG_FILE_LENGTH ||
         flushToFileTrigger.IsSet() || token.IsCancellationRequested();
}

void ZuLogManager::WriteQueuedEntries(WriterState& w) {
  s_logger().Debug("flushing");
  std::int64_t time = 0;
  std::int32_t size = 0;
  while (logReceiver_->DequeueLogEntry(time, w.text, size)) {
    const std::int64_t slot = HourSlot(time);
    if (slot != w.testedSlot) {
      w.testedSlot = slot;
      w.testedInHour = IsLogInHourTime(time, w.name.hour);
    }
    if (!w.testedInHour) w.isOutOfTimeSpan = true;
    WriteLogMessage(w.text, *w.file, w.buffer, w.key);
  }
  w.file->Flush();
  if (flushToFileTrigger.IsSet()) flushToFileTrigger.Renew();
}

tasks::Task<void> ZuLogManager::WriteOneFile(WriterState& w, tasks::CancellationToken token) {
  w.testedSlot = std::numeric_limits<std::int64_t>::min();
  for (;;) {
    w.isOutOfTimeSpan = false;
    if (IsWriteDue(w, token)) WriteQueuedEntries(w);
    if (w.isOutOfTimeSpan) {
      s_logger().Event("stop writing due to out of time span");
      break;
    }
    if (w.file->length() >= ZuLoggerConfig::MAX_SINGLE_LOG_FILE_LENGTH) {
      s_logger().Event("stop writing due to out of file size limit");
      break;
    }
    if (token.IsCancellationRequested()) {
      s_logger().Event("stop writing due to cancel requested");
      break;
    }
    // Built before the await: g++ 12 rejects a braced list of them inside a coroutine.
    std::vector<std::shared_ptr<ZuTrigger>> triggers;
    triggers.push_back(loginStatuesChangeTrigger.Get());
    triggers.push_back(flushToFileTrigger.Get());
    triggers.push_back(forceWriteToNewFileTrigger.Get());
    tasks::Task<int> checkWait = WaitForAny(std::move(triggers), WRITE_CHECK_SECONDS, Waiter::Writer);
    const int which = co_await checkWait;
    if (which == 0) {
      loginStatuesChangeTrigger.Renew();
      if (TakeOwnerChange(w)) {
        s_logger().Event("stop writing due to login user change");
        break;
      }
    } else if (which == 2) {
      forceWriteToNewFileTrigger.Renew();
      s_logger().Event("stop writing due to force writing new file requested");
      break;
    }
    // The flush trigger, the clock or the stop: the write check again.
  }
  co_await EndFile(w, token);
}

tasks::Task<void> ZuLogManager::EndFile(WriterState& w, tasks::CancellationToken token) {
  w.file->Close();
  w.file.reset();
  s_logger().Info("writing done. " + w.path.string());
  if (w.shouldMoveFileToOwnerDir && w.owner) {
    const fs::path dir = GetOrCreateDirectory(w.root / *w.owner);
    // Our own names always parse, so a free index is always found.
    const fs::path target = FreeTarget(dir, w.path.filename()).value_or(dir / w.path.filename());
    s_logger().Event("Move writing file " + w.path.string() + " -> " + target.string());
    fs::rename(w.path, target);
    w.path = target;
  }
  std::error_code error;
  if (fs::is_regular_file(w.path, error) && fs::file_size(w.path, error) == 0 && !error) fs::remove(w.path);
  flushToFileTrigger.Clear();
  // A stopping writer goes straight on to its end: Destroy holds the main
  // thread while it waits for that.
  if (!token.IsCancellationRequested()) co_await NextFrameUnlessStopped(Waiter::Writer);
}

tasks::Task<void> ZuLogManager::DeleteExpiredAndEmptyLogFilesAsync(fs::path root) {
  const std::int64_t keepAfterHour =
      HourNumber(Core::ZuTimeUtils::CurrentUnixMs() - ZuLoggerConfig::MAX_LOG_FILE_KEEP_AGE);
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.is_directory()) folders.push_back(entry.path());
  }
  folders.push_back(root);  // the root's own files come last
  for (const fs::path& folder : folders) {
    for (const fs::path& file : LogFilesIn(folder)) {
      DeleteIfExpiredOrEmpty(file, keepAfterHour);
      // One file a frame.
      const bool reached = co_await NextFrameUnlessStopped(Waiter::Writer);
      if (!reached) co_return;
    }
  }
}

}  // namespace Zuvanti::Tessel::Logger
