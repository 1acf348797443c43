// The log manager's uploader: passes over the player folders that send each
// finished file of the upload window to the log service, one multipart POST
// a file, and delete the files it accepts. It runs on pool threads; the
// stored counts and the form's stored fallbacks are read on the main thread.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "engine/preferences.h"
#include "netio/http_client.h"
#include "netio/query_encoding.h"
#include "proto/logsrv_api.pb.h"
#include "proto/message_helpers.h"
#include "tasks/cancellation.h"
#include "tasks/main_loop.h"
#include "tasks/thread_switch.h"
#include "tessel/logger/zu_log_manager.h"
#include "tessel/logger/zu_logger_config.h"
#include "tessel/tessel_context.h"
#include "tessel/tessel_core_config.h"
#include "tessel/tessel_session_mgr.h"
#include "tessel/zu_crypto_utils.h"
#include "tessel/zu_logger.h"
#include "tessel/zu_time_utils.h"

namespace Zuvanti::Tessel::Logger {

namespace fs = std::filesystem;
namespace pb = zuvanti::tessel::proto;

namespace {

// Attempts of one file in one pass never exceed this minus one.
constexpr std::int32_t kAttemptGuard = 10;
// It is added to the growing wait after each failed attempt, so the first retry of a pass comes 3
// + 1 = 4 seconds after the failure and the second 4 + 1 = 5.
constexpr double kRetryPauseSeconds = 1.0;

// Takes the whole file into memory, in binary mode so that no line-end translation changes the
// scrambled bytes. The exception of a file that won't open is caught in UploadSingleLogFileAsync
// and counts as a failed attempt.
std::string ReadStoredBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file.string());
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + file.string());
  return bytes;
}

// A present value wins even when it is an empty string; only an absent one falls back to the
// preferences. It belongs on the main thread because of that read.
std::string StoredOr(const char* key, const std::optional<std::string>& value, std::string_view fallback) {
  return value ? *value : engine::Preferences::GetString(key, fallback);
}

}  // namespace

// Packs date and hour into one decimal number whose order is the order of time: 2024-03-05 07:40
// gives 2024000000 + 30000 + 500 + 7 = 2024030507. Minutes are dropped. The numbers have gaps at
// the end of each day and month, so they can be compared but not subtracted.
std::int64_t ZuLogManager::ToCompareNumber(std::int64_t timeUtcMs) {
  const Core::ZuDateTime date = Core::ZuTimeUtils::UnixMsToDateTime(timeUtcMs);
  const auto day = std::chrono::floor<std::chrono::days>(date);
  const std::chrono::year_month_day ymd{std::chrono::sys_days(day)};
  const std::int64_t hour = std::chrono::duration_cast<std::chrono::hours>(date - day).count();
  return static_cast<std::int64_t>(static_cast<int>(ymd.year())) * 1000000 +
         static_cast<std::int64_t>(static_cast<unsigned>(ymd.month())) * 10000 +
         static_cast<std::int64_t>(static_cast<unsigned>(ymd.day())) * 100 + hour;
}

// The ended flag is set on both ways out, before the task completes or rethrows, so it can't stay
// false after a failure.
tasks::Task<void> ZuLogManager::CheckUploadWorkerLoop(tasks::CancellationToken token) {
  try {
    co_await RunUploadChecks(token);
  } catch (...) {
    uploaderEnded_.store(true);
    throw;  // RunAsync's error capture reports it
  }
  uploaderEnded_.store(true);
}

// Without a force request each round waits for the upload trigger. The force trigger is not
// renewed here, so once it is set the wait, the login check and the window check are skipped in
// the rounds that follow.
tasks::Task<void> ZuLogManager::RunUploadChecks(tasks::CancellationToken token) {
  while (!token.IsCancellationRequested()) {
    if (!forceUploadAllLogsTrigger.IsSet()) {
      // The stop ends this wait too: the trigger dies with the manager.
      std::vector<std::shared_ptr<ZuTrigger>> triggers(1, uploadFilesTrigger.Get());
      tasks::Task<int> wake = WaitForAny(std::move(triggers), std::nullopt, Waiter::Uploader);
      const int which = co_await wake;
      if (which == kStopped) break;
    }
    s_logger().Debug("checking upload ..");
    // Renewed before the pass rather than after it, so a request that arrives while files are
    // being sent starts another round instead of being lost.
    if (uploadFilesTrigger.IsSet()) uploadFilesTrigger.Renew();
    // Read once per round, so that the checks before the pass and the pause after it agree even if
    // a force request comes in between.
    const bool forced = forceUploadAllLogsTrigger.IsSet();
    if (!forced) {
      const std::optional<std::string> uid = player().gamePlayerUID;
      if (!uid || uid->empty()) {
        s_logger().Debug("player not login");
        continue;
      }
      const UploadWindow window = uploadWindow();
      // A window of 0 and 0 is how the plugin closes it. Going back to the top doesn't spin,
      // because the trigger was renewed above and the next round waits for it.
      if (window.uploadTimeStart <= 0 || window.uploadTimeEnd <= 0) {
        s_logger().Debug("upload time not set");
        continue;
      }
    }
    try {
      co_await UploadPass(token);
    } catch (const tasks::TaskCanceled&) {
      // A failed pass must not end the loop: file system errors and the like cost the rest of this
      // pass, and the files left over are looked at again in a later one.
      s_logger().Debug("task cancelled");
    } catch (const std::exception& error) {
      s_logger().Warn(error);
    }
    if (forced) {
      // With the force trigger still set the next round would start at once, so this pause is what
      // keeps forced passes from running back to back.
      std::vector<std::shared_ptr<ZuTrigger>> none;
      tasks::Task<int> pause = WaitForAny(std::move(none), FORCED_PASS_PAUSE_SECONDS, Waiter::Uploader);
      co_await pause;
    }
  }
}

tasks::Task<void> ZuLogManager::UploadPass(tasks::CancellationToken token) {
  const UploadWindow window = uploadWindow();
  // The two ends may come in either order. Both hours are included whole: a window from 10:20 to
  // 12:05 takes the files of hours 10, 11 and 12.
  const std::int64_t firstHour = ToCompareNumber(std::min(window.uploadTimeStart, window.uploadTimeEnd));
  const std::int64_t lastHour = ToCompareNumber(std::max(window.uploadTimeStart, window.uploadTimeEnd));
  const fs::path root = ZuLoggerConfig::LOG_STORAGE_DIR();
  if (root.empty() || !fs::is_directory(root)) co_return;  // no file was ever written
  // The folders are collected before the first await, so no directory iterator stays open while
  // files are deleted and the writer adds folders.
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.is_directory()) folders.push_back(entry.path());
  }
  // Files directly in the root have no owner and are never sent.
  for (const fs::path& folder : folders) {
    for (const fs::path& file : LogFilesIn(folder)) {
      // The writer publishes this name before it creates the file, and it is asked for again at
      // each file because the writer may have moved on during an upload.
      if (file.filename() == writingFileName()) continue;
      // One file a frame.
      const bool reached = co_await NextFrameUnlessStopped();
      if (!reached) throw tasks::TaskCanceled();
      // Tested before the name and the window, so an empty file is removed whatever its hour.
      if (fs::file_size(file) == 0) {
        DeleteLogFileForReason(file, "empty");
        continue;
      }
      std::int64_t hour = 0;
      std::int32_t index = 0;
      if (!ParseLoggerFileName(file, hour, index) || hour < firstHour || hour > lastHour) continue;
      co_await UploadFileOfPass(folder.filename().string(), file, token);
    }
  }
}

// Tries one file until it is accepted or a limit is reached. The failure count lives in the
// preferences under the file's name, so it carries over to later passes. The arguments are taken
// by value because the coroutine outlives the caller's temporaries.
tasks::Task<void> ZuLogManager::UploadFileOfPass(std::string uid, fs::path file,
                                                 tasks::CancellationToken token) {
  s_logger().Info("Upload log file -> " + file.string());
  const std::string name = file.filename().string();
  std::int32_t failedCount = co_await ReadFailedCount(name);
  std::int32_t guard = kAttemptGuard;
  for (;;) {
    if (token.IsCancellationRequested()) co_return;
    // With the present limits the per-session test below ends a pass after at most three failures;
    // this guard bounds the loop should those limits be changed.
    if (--guard <= 0) co_return;
    tasks::Task<bool> upload = UploadSingleLogFileAsync(uid, file);
    const bool uploaded = co_await upload;
    if (uploaded) {
      DeleteLogFileForReason(file, "uploaded");  // its count goes with it
      co_return;
    }
    ++failedCount;
    // Stored before the wait, so a stop during the pause doesn't lose the failure. A stopped
    // upload also returns false, but if the stop keeps this step from running, it throws and the
    // count stays as it was.
    co_await StoreFailedCount(name, failedCount);
    if (failedCount >= ZuLoggerConfig::UPLOAD_MAX_RETRY_TIMES_TOTAL) {
      s_logger().Info("total retried " + std::to_string(failedCount) + ", skip..");
      co_return;
    }
    // A fresh file fails at counts 1 and 2 with a wait after each, and at 3 the remainder is 0 and
    // the pass leaves it. Later passes take it to 6 and 9, and the tenth failure meets the total
    // limit.
    const std::int32_t retried = failedCount % ZuLoggerConfig::UPLOAD_MAX_RETRY_TIMES_PER_SESSION;
    if (retried == 0) {
      s_logger().Info("out of session retry times, skip..");
      co_return;
    }
    s_logger().Info("session retried " + std::to_string(retried) + ", waitting " +
                    std::to_string(retried + 2) + "s");
    co_await UploaderDelay(static_cast<double>(retried + 2));
    co_await UploaderDelay(kRetryPauseSeconds);
  }
}

tasks::Task<std::int32_t> ZuLogManager::ReadFailedCount(std::string fileName) {
  // Shared with the step rather than captured by reference, since the step may outlive this
  // coroutine's frame when a stop ends the wait early.
  auto count = std::make_shared<std::int32_t>(0);
  std::function<void()> read = [count, key = ZuLoggerConfig::PERSIST_KEY_LOG_UPLOAD_FAILED_COUNT + fileName] {
    *count = engine::Preferences::GetInt(key, 0);
  };
  tasks::Task<bool> onMain = OnMainThreadUnlessStopped(std::move(read), Waiter::None);
  const bool done = co_await onMain;
  if (!done) throw tasks::TaskCanceled();
  co_return *count;
}

tasks::Task<void> ZuLogManager::StoreFailedCount(std::string fileName, std::int32_t count) {
  std::function<void()> store = [count, key = ZuLoggerConfig::PERSIST_KEY_LOG_UPLOAD_FAILED_COUNT +
                                              fileName] { engine::Preferences::SetInt(key, count); };
  tasks::Task<bool> onMain = OnMainThreadUnlessStopped(std::move(store), Waiter::None);
  const bool done = co_await onMain;
  if (!done) throw tasks::TaskCanceled();
}

// With no triggers to wait for, only the time or the stop can end this. The stop becomes
// TaskCanceled, which unwinds the whole pass up to RunUploadChecks.
tasks::Task<void> ZuLogManager::UploaderDelay(double seconds) {
  std::vector<std::shared_ptr<ZuTrigger>> none;
  tasks::Task<int> wait = WaitForAny(std::move(none), seconds, Waiter::Uploader);
  const int which = co_await wait;
  if (which == kStopped) throw tasks::TaskCanceled();
}

// Built anew for each attempt, so a retry uses the session's current token. Without a context,
// session or token the parameter is still sent, but empty.
std::string ZuLogManager::UploadUrl() const {
  std::optional<std::string> token;
  if (auto context = ctx()) {
    if (auto session = context->sessionMgr()) token = session->accessToken();
  }
  // Encoded, so a token can never change the query; URL-safe tokens go out as they are.
  return Core::TesselCoreConfig::CGI_ROOT() + UPLOAD_PATH +
         "?AccessToken=" + netio::EncodeQueryValue(token.value_or(""));
}

// Must run on the main thread, as it reads the preferences. Platform and environment come from one
// snapshot of the current player, while the UID is that of the file's folder.
netio::MultipartForm ZuLogManager::UploadForm(const std::string& uid, const fs::path& file,
                                              std::string checkSum, std::string bytes) const {
  const PlayerFields current = player();
  netio::MultipartForm form;
  form.AddText("UID", uid.empty()
                          ? engine::Preferences::GetString(ZuLoggerConfig::PERSIST_KEY_LAST_LOGIN_PLAYER_UID)
                          : uid);
  form.AddText("Platform",
               StoredOr(ZuLoggerConfig::PERSIST_KEY_LAST_LOGIN_PLATFORM, current.gamePlatform, "unknown"));
  form.AddText("Env",
               StoredOr(ZuLoggerConfig::PERSIST_KEY_LAST_LOGIN_ENV, current.gameEnvironment, "unknown"));
  form.AddText("FileCheckSum", std::move(checkSum));
  form.AddFile("LogFile", file.filename().string(), std::move(bytes));
  return form;
}

// Reads the file on the pool, builds the form on the main thread, then sends and waits.
// Cancellation and standard exceptions all come out as false, so the caller has a single failure
// path.
tasks::Task<bool> ZuLogManager::UploadSingleLogFileAsync(std::string uid, fs::path file) {
  try {
    std::string checkSum = Core::ZuCryptoUtils::MD5File16(file.string());
    std::string bytes = ReadStoredBytes(file);
    const std::string url = UploadUrl();
    auto form = std::make_shared<netio::MultipartForm>();
    std::shared_ptr<const ZuLogManager> self = shared_from_this();
    // The step moves the checksum and the bytes into the form, so it is good for one run only. It
    // holds the manager and the form itself, and so doesn't depend on this coroutine's frame.
    std::function<void()> build = [self, form, uid, file, checkSum = std::move(checkSum),
                                   bytes = std::move(bytes)]() mutable {
      *form = self->UploadForm(uid, file, std::move(checkSum), std::move(bytes));
    };
    // The next frame on the main thread, then back on the pool to send.
    tasks::Task<bool> built = OnMainThreadUnlessStopped(std::move(build), Waiter::None);
    const bool ready = co_await built;
    if (!ready) throw tasks::TaskCanceled();

    // The reply is awaited through a source of our own, completed by the
    // callback: a stop ends the wait and completes it too, so nothing stays
    // suspended on a completion that a quitting engine never runs.
    auto accepted = std::make_shared<bool>(false);
    auto answer = std::make_shared<tasks::CompletionSource<void>>();
    netio::HttpCallback onFinished = [accepted, answer](const netio::HttpRequest&,
                                                        const netio::HttpResult& result) {
      *accepted = IsUploadAccepted(result);
      answer->TrySetResult();
    };
    netio::HttpRequest request = netio::HttpRequest::PostForm(url, std::move(*form));
    request.SetTimeout(std::chrono::milliseconds(UPLOAD_TIMEOUT_MS));
    netio::HttpClient::Send(std::move(request), std::move(onFinished));
    tasks::Task<bool> finished = UnlessStopped(answer->GetTask());
    const bool answered = co_await finished;
    answer->TrySetResult();
    // The wait may resume on the main thread, and the caller goes on to delete the file, which
    // should not hold up a frame.
    if (tasks::MainLoop::Main().IsMainThread()) co_await tasks::SwitchToThreadPool();
    if (!answered) throw tasks::TaskCanceled();
    co_return *accepted;
  } catch (const tasks::TaskCanceled&) {
    s_logger().Debug("task cancelled");
  } catch (const std::exception& error) {
    s_logger().Debug(error);
  }
  co_return false;
}

// A true result gets the file deleted, so anything short of a parsed reply with code 0 counts as a
// refusal. Parse errors are caught here because one that escaped the HTTP callback would skip
// completing the source the uploader waits on.
bool ZuLogManager::IsUploadAccepted(const netio::HttpResult& result) {
  if (!result.response) return false;
  const netio::HttpResponse& answer = *result.response;
  if (!answer.IsSuccessStatus() || !answer.body || answer.body->empty()) return false;
  try {
    const auto reply = pb::Parse<pb::LogSrvClientLogReportRsp>(*answer.body);
    s_logger().Debug([&] { return "upload response: " + pb::ToString(reply); });
    // The head must be tested for: protobuf gives a default head with code 0 when it is absent,
    // which would read as success.
    return reply.has_head() && reply.head().code() == 0;
  } catch (const std::exception& error) {
    s_logger().Debug(error);
    return false;
  }
}

}  // namespace Zuvanti::Tessel::Logger
