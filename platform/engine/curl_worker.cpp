#include "engine/curl_worker.h"

#include <exception>

#include "engine/download_cache.h"
#include "engine/read_whole_file.h"
#include "engine/web_request.h"
#include "tasks/main_loop.h"

namespace engine {

namespace {

constexpr const char* kDefaultSystemCaFile = "/etc/ssl/certs/ca-certificates.crt";

// How a transfer trusts the extra certificate file besides the system's. Where
// libcurl finds the system's certificates in a hashed folder, the extra file
// becomes its certificate file (both are then trusted, and only the small file
// is parsed per connection); otherwise one in-memory bundle holds the system's
// bundle followed by the extra file. False with an error text when the extra
// file cannot be read.
bool TrustExtraCertificates(const std::string& extraFile, std::string& caFile, std::string& caBlob,
                            std::string& error) {
  auto extra = ReadWholeFile(extraFile);
  if (!extra) {
    error = "Cannot read the extra certificate file " + extraFile;
    return false;
  }
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  if (info && info->capath) {
    caFile = extraFile;
    return true;
  }
  static const std::string systemBundle = [info] {
    const char* path = info && info->cainfo ? info->cainfo : kDefaultSystemCaFile;
    return ReadWholeFile(path).value_or(std::string());
  }();
  caBlob = systemBundle + "\n" + *extra + "\n";
  return true;
}

}  // namespace

CurlTransfer::CurlTransfer(const void* key) : key_(key), easy_(curl_easy_init()) {
  if (easy_) curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
}

CurlTransfer::~CurlTransfer() {
  ReleaseEasy();
}

void CurlTransfer::ReleaseEasy() {
  if (easy_) curl_easy_cleanup(easy_);
  easy_ = nullptr;
}

std::string CurlTransfer::ApplyTrust() {
  if (!easy_) return "Cannot create a transfer";
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string extraCa = WebRequestSettings::ExtraCaFile();
  if (extraCa.empty()) return {};
  std::string error;
  if (!TrustExtraCertificates(extraCa, caFile_, caBlob_, error)) return error;
  if (!caFile_.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, caFile_.c_str());
  if (!caBlob_.empty()) {
    curl_blob blob{caBlob_.data(), caBlob_.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(easy_, CURLOPT_CAINFO_BLOB, &blob);
  }
  return {};
}

CurlWorker& CurlWorker::Instance() {
  static CurlWorker worker;
  return worker;
}

CurlWorker::CurlWorker() {
  // Made first so that it outlives the worker at process exit: bundle
  // requests use it on the worker thread.
  DownloadCache::Shared();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
  thread_ = std::thread([this] { Run(); });
}

CurlWorker::~CurlWorker() {
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  curl_multi_wakeup(multi_);
  thread_.join();
  curl_multi_cleanup(multi_);
}

void CurlWorker::Post(std::function<void()> job) {
  {
    std::lock_guard lock(queueMutex_);
    jobs_.push_back(std::move(job));
  }
  curl_multi_wakeup(multi_);
}

bool CurlWorker::Start(std::unique_ptr<CurlTransfer> transfer) {
  if (!transfer->easy()) return false;
  curl_easy_setopt(transfer->easy(), CURLOPT_PRIVATE, static_cast<void*>(transfer.get()));
  if (curl_multi_add_handle(multi_, transfer->easy()) != CURLM_OK) return false;
  // A second transfer under a live key would lose the first one's handle.
  Cancel(transfer->key());
  transfers_.emplace(transfer->key(), std::move(transfer));
  return true;
}

void CurlWorker::Cancel(const void* key) {
  auto it = transfers_.find(key);
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(multi_, it->second->easy());
  transfers_.erase(it);
}

void CurlWorker::RunJobs(std::deque<std::function<void()>>& jobs) {
  for (auto& job : jobs) {
    try {
      job();
    } catch (...) {
      tasks::ReportUnobservedFailure(std::current_exception());
    }
  }
}

void CurlWorker::Complete(CURL* easy, CURLcode result) {
  void* privateData = nullptr;
  curl_easy_getinfo(easy, CURLINFO_PRIVATE, &privateData);
  auto* transfer = static_cast<CurlTransfer*>(privateData);
  auto it = transfer ? transfers_.find(transfer->key()) : transfers_.end();
  if (it == transfers_.end() || it->second.get() != transfer) {
    curl_multi_remove_handle(multi_, easy);
    return;
  }
  std::unique_ptr<CurlTransfer> owned = std::move(it->second);
  transfers_.erase(it);
  curl_multi_remove_handle(multi_, easy);
  try {
    owned->OnDone(result);
  } catch (...) {
    tasks::ReportUnobservedFailure(std::current_exception());
  }
}

void CurlWorker::Run() {
  for (;;) {
    std::deque<std::function<void()>> jobs;
    {
      std::lock_guard lock(queueMutex_);
      if (stopping_) break;
      jobs.swap(jobs_);
    }
    RunJobs(jobs);

    int running = 0;
    curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
      if (message->msg == CURLMSG_DONE) Complete(message->easy_handle, message->data.result);
    }
    curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }
  for (auto& [key, transfer] : transfers_) curl_multi_remove_handle(multi_, transfer->easy());
  transfers_.clear();
}

}  // namespace engine
