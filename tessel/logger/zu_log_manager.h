// The log manager of the logger plugin: it owns the log receiver, keeps the
// game player and the upload window, and runs the two background tasks: the
// file writer (WorkerLoop), which drains the receiver into scrambled hourly
// files per player, and the uploader (CheckUploadWorkerLoop), which sends the
// finished files of the upload window to "/client_log_report" and deletes
// each one the service accepts.
//
//   auto manager = ZuLogManager::Create(ctx);          // receives at once; the uploader starts
//   manager->StartWorker();                            // the writer starts
//   manager->OnGamePlayerLogin("u1", "android", "");   // main thread
//   manager->FlushToFile();                            // the open file gets everything queued
//   manager->SetUploadWindow(start, end);              // UTC ms, then:
//   manager->RequestUploadFile();                      // a pass over the window's hours
//   manager->Destroy();                                // waits (2 s at most) for the writer to finish
//
// Files: <persistent data>/Logs[/<uid>]/<yyyyMMddHH>_<index, two digits or more>.qz, each byte XOR the
// key byte of its offset modulo 32 (docs/tessel.md). The player fields, the
// window and writingFileName are read and written under locks from any
// thread; the triggers are thread-safe. Create, StartWorker, Destroy, the
// login calls and the flush run on the main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "netio/http_request.h"
#include "tasks/cancellation.h"
#include "tasks/task.h"
#include "tessel/logger/zu_log_receiver.h"
#include "tessel/logger/zu_trigger.h"
#include "tessel/tessel_lifecycle_observer.h"

namespace Zuvanti::Tessel::Core {
class IZuLogger;
class TesselContext;
}  // namespace Zuvanti::Tessel::Core

namespace Zuvanti::Tessel::Logger {

class ZuLogFileStream;

class ZuLogManager : public std::enable_shared_from_this<ZuLogManager> {
 public:
  struct PlayerFields {
    std::optional<std::string> gamePlayerUID;
    std::optional<std::string> gamePlatform;
    std::optional<std::string> gameEnvironment;
  };
  // UTC milliseconds; 0 = not set.
  struct UploadWindow {
    std::int64_t uploadTimeStart = 0;
    std::int64_t uploadTimeEnd = 0;
  };
  struct LogFileName {
    std::string hour;  // yyyyMMddHH
    std::int32_t index = 0;
  };

  static constexpr const char* LOG_FILE_EXTENSION = ".qz";
  static constexpr std::size_t WRITE_BUFFER_SIZE = 16384;
  static constexpr std::int32_t MAX_FILES_PER_HOUR = 100;
  static constexpr double WRITE_CHECK_SECONDS = 1.0;
  static constexpr double FULL_HOUR_RETRY_SECONDS = 10.0;
  static constexpr double FORCED_PASS_PAUSE_SECONDS = 15.0;
  // The whole upload request, connecting included.
  static constexpr std::int64_t UPLOAD_TIMEOUT_MS = 300000;
  static constexpr const char* UPLOAD_PATH = "/client_log_report";
  static constexpr std::int64_t FORCE_UPLOAD_SPAN_MS = 86400000;
  // How long Destroy waits for the writer, on the system's clock.
  static constexpr int DESTROY_WAIT_MS = 2000;

  // Keeps the context (weakly: it owns the plugin that owns this), makes the
  // triggers and the receiver and starts it, sets uploadFilesTrigger, starts
  // the uploader and subscribes to the context's pause and quit. Main thread.
  static std::shared_ptr<ZuLogManager> Create(const std::shared_ptr<Core::TesselContext>& ctx);
  ~ZuLogManager();
  ZuLogManager(const ZuLogManager&) = delete;
  ZuLogManager& operator=(const ZuLogManager&) = delete;

  void StartReceiving();
  void StopReceiveing();
  // Starts the writer once.
  void StartWorker();
  // Stops the writer (and the uploader with it) when it runs.
  void StopWorker();
  // Stops receiving, stops both tasks, leaves the lifecycle events, then
  // waits (DESTROY_WAIT_MS at most) until the writer has written what was
  // queued and closed its file. Main thread.
  void Destroy();
  // The open file gets everything queued; dropped while no file is open.
  void FlushToFile();
  void OnGamePlayerLogin(const std::string& uid, const std::string& platform, const std::string& environment);
  void OnGamePlayerLogout();
  void RequestUploadFile();

  PlayerFields player() const;
  UploadWindow uploadWindow() const;
  // Both ends at once.
  void SetUploadWindow(std::int64_t uploadTimeStart, std::int64_t uploadTimeEnd);
  // The file being written, or the last one; empty before the first.
  std::string writingFileName() const;
  bool isWorkerRunning() const { return isWorkerRunning_.load(); }
  std::shared_ptr<Core::TesselContext> ctx() const { return ctx_.lock(); }
  const std::shared_ptr<IZuLogReceiver>& logReceiver() const { return logReceiver_; }
  const std::shared_ptr<tasks::CancellationTokenSource>& cts() const { return cts_; }

  // True while the writer is suspended in one of its waits (a trigger, the
  // clock, a frame or the main thread); for tests that step the clock.
  bool isWriterWaiting() const { return writerWaiting_.load(); }
  // True once a started writer has ended (or never ran).
  bool hasWriterEnded() const;
  // True while the uploader waits for a trigger or on the clock (not for a
  // frame, the main thread or a reply); for tests that step the clock.
  bool isUploaderWaiting() const { return uploaderWaiting_.load(); }
  // True once the uploader has ended.
  bool hasUploaderEnded() const { return uploaderEnded_.load(); }

  ZuTriggerSlot loginStatuesChangeTrigger;
  ZuTriggerSlot flushToFileTrigger{false};  // none while no file is open
  ZuTriggerSlot uploadFilesTrigger;
  ZuTriggerSlot forceUploadAllLogsTrigger;  // never replaced
  ZuTriggerSlot forceWriteToNewFileTrigger;

  // ---- The file writer's steps (zu_log_writer.cpp, zu_log_files.cpp)
  // The next name from the stored hour and index, both stored again. Main thread.
  static LogFileName GenerateNextFileName();
  // "{0}_{1:D2}.qz".
  static std::string FormatLogFileName(std::string_view hour, std::int32_t index);
  static std::filesystem::path GetOrCreateDirectory(const std::filesystem::path& path);
  static void DeleteIfExpiredOrEmpty(const std::filesystem::path& file, std::int64_t keepAfterHour);
  static void DeleteLogFileForReason(const std::filesystem::path& file, std::string_view reason);
  // Moves every "*.qz" file of root into dir; a name taken there moves on
  // to the next free index of its hour.
  static void MoveAllNoOwnerLogFilesToDirectory(const std::filesystem::path& root,
                                                const std::filesystem::path& dir);
  // The first "(\d{10})_(\d+)" in the name without its extension.
  static bool ParseLoggerFileName(const std::filesystem::path& file, std::int64_t& hourNumber,
                                  std::int32_t& index);
  static bool IsLogInHourTime(std::int64_t timeUtcMs, std::string_view hour);
  // The UTC hour of the time as yyyyMMddHH, and that read as a number.
  static std::string HourString(std::int64_t timeUtcMs);
  static std::int64_t HourNumber(std::int64_t timeUtcMs);
  // Whole UTF-8 sequences of at most buffer.size() bytes at a time, each
  // scrambled at the file's offset and written.
  static void WriteLogMessage(std::string_view text, ZuLogFileStream& file, std::span<std::uint8_t> buffer,
                              std::span<const std::uint8_t> key);
  static void EncryptText(std::span<std::uint8_t> buffer, std::int64_t count,
                          std::span<const std::uint8_t> key, std::int64_t offset);
  // The regular "*.qz" files of a folder, listed before any is touched.
  static std::vector<std::filesystem::path> LogFilesIn(const std::filesystem::path& folder);
  // Where a file moved into dir lands: its own name while that is free, else
  // the next free index of its hour; none for a taken name that is no log
  // file name.
  static std::optional<std::filesystem::path> FreeTarget(const std::filesystem::path& dir,
                                                         const std::filesystem::path& name);
  // A uid that may name a player folder: not empty, ".", "..", and free of
  // "/", "\" and control characters.
  static bool IsUsableFolderName(std::string_view uid);

  // ---- The uploader's steps (zu_log_uploader.cpp)
  // The UTC hour of the time as the number yyyyMMddHH; a time before 1970 is
  // ZuArgumentError.
  static std::int64_t ToCompareNumber(std::int64_t timeUtcMs);
  // Sends one file under the uid (the stored last uid when empty): true when
  // the service accepted it. Never throws.
  tasks::Task<bool> UploadSingleLogFileAsync(std::string uid, std::filesystem::path file);
  // Whether a reply means the service took the file: a success status, a
  // body that decodes with Head.Code 0.
  static bool IsUploadAccepted(const netio::HttpResult& result);

  // The class's logger (tag "ZuLogManager", prefix "Tessel").
  static Core::IZuLogger& s_logger();

 private:
  struct WriterState;
  enum class FileEnd { Continue, Stopped };
  // Whose waits a wait marks (isWriterWaiting, isUploaderWaiting).
  enum class Waiter { None, Writer, Uploader };

  explicit ZuLogManager(const std::shared_ptr<Core::TesselContext>& ctx);
  void Subscribe();
  void Unsubscribe();
  void OnAppPause(bool paused);
  void OnAppQuit();

  tasks::Task<void> WorkerLoop(tasks::CancellationToken token);
  tasks::Task<void> RunWriter(tasks::CancellationToken token);
  static tasks::Task<void> WatchWriter(std::shared_ptr<ZuLogManager> self, tasks::Task<void> writer);
  tasks::Task<void> CheckUploadWorkerLoop(tasks::CancellationToken token);
  tasks::Task<void> RunUploadChecks(tasks::CancellationToken token);
  // One pass over the player folders; a stop ends it with TaskCanceled.
  tasks::Task<void> UploadPass(tasks::CancellationToken token);
  tasks::Task<void> UploadFileOfPass(std::string uid, std::filesystem::path file,
                                     tasks::CancellationToken token);
  // The form of one file, built on the main thread (it reads stored values).
  netio::MultipartForm UploadForm(const std::string& uid, const std::filesystem::path& file,
                                  std::string checkSum, std::string bytes) const;
  std::string UploadUrl() const;
  // The stored failure count of the file (main thread), or the new one stored.
  tasks::Task<std::int32_t> ReadFailedCount(std::string fileName);
  tasks::Task<void> StoreFailedCount(std::string fileName, std::int32_t count);
  // Seconds of real time unless the stop comes first (TaskCanceled).
  tasks::Task<void> UploaderDelay(double seconds);

  tasks::Task<void> DeleteExpiredAndEmptyLogFilesAsync(std::filesystem::path root);
  tasks::Task<std::optional<std::string>> EvalOwnerPlayerUID();
  std::optional<std::string> UsableOwner(const std::optional<std::string>& uid);
  tasks::Task<std::optional<LogFileName>> NextFileName();
  tasks::Task<void> WriteOneFile(WriterState& w, tasks::CancellationToken token);
  bool IsWriteDue(const WriterState& w, const tasks::CancellationToken& token) const;
  void WriteQueuedEntries(WriterState& w);
  // The manager's uid becomes the owner (step 3 of the file loop).
  void AdoptPlayerAsOwner(WriterState& w);
  // After a login: true when the file ends because the owner changed.
  bool TakeOwnerChange(WriterState& w);
  tasks::Task<void> EndFile(WriterState& w, tasks::CancellationToken token);

  // The first of the triggers, the time-out (-1) or the stop (kStopped);
  // goes on on a pool thread.
  static constexpr int kStopped = -2;
  // With markWaiting (the writer's waits) isWriterWaiting holds for the
  // wait and is cleared where it resumes, before the switch.
  tasks::Task<int> WaitForAny(std::vector<std::shared_ptr<ZuTrigger>> triggers, std::optional<double> timeout,
                              Waiter waiter = Waiter::None);
  // Awaits the work unless the stop comes first (false); the work's error
  // reaches the caller.
  tasks::Task<bool> UnlessStopped(tasks::Task<void> work);
  // The next frame's Update (true, on the main thread) unless the stop comes first.
  tasks::Task<bool> NextFrameUnlessStopped(Waiter waiter = Waiter::None);
  // Runs the step on the main thread at the next frame and goes on on a
  // pool thread, unless the stop comes first (false).
  tasks::Task<bool> OnMainThreadUnlessStopped(std::function<void()> step, Waiter waiter = Waiter::Writer);
  std::atomic<bool>* WaitingFlag(Waiter waiter);
  void SetWritingFileName(std::string name);
  void MarkWriterEnded();

  const std::weak_ptr<Core::TesselContext> ctx_;
  const std::shared_ptr<tasks::CancellationTokenSource> cts_;
  const std::shared_ptr<IZuLogReceiver> logReceiver_;
  // Set (from a pool thread) when the tasks are to stop, so waits end
  // without a frame of the main thread.
  ZuTriggerSlot stopTrigger_;
  std::atomic<bool> isWorkerRunning_{false};
  std::atomic<bool> writerWaiting_{false};
  std::atomic<bool> uploaderWaiting_{false};
  std::atomic<bool> uploaderEnded_{false};

  mutable std::mutex playerMutex_;
  PlayerFields player_;          // guarded by playerMutex_
  std::string writingFileName_;  // guarded by playerMutex_
  mutable std::mutex windowMutex_;
  UploadWindow window_;  // guarded by windowMutex_

  mutable std::mutex writerMutex_;
  std::condition_variable writerEnded_;
  bool writerActive_ = false;  // guarded by writerMutex_

  std::mutex lifecycleMutex_;
  engine::Handle<Core::TesselLifecycleObserver> observer_;  // guarded by lifecycleMutex_
  engine::EventToken pauseToken_ = 0;                       // guarded by lifecycleMutex_
  engine::EventToken quitToken_ = 0;                        // guarded by lifecycleMutex_
  std::optional<std::string> rejectedUid_;  // the last uid refused as a folder name; writer only
};

}  // namespace Zuvanti::Tessel::Logger
