// The process's one libcurl worker: a thread with one multi handle that runs
// every network transfer of the engine's web requests and of the HTTP clients
// above the engine, so they share its connections and its TLS trust.
//
//   engine::CurlWorker::Instance().Post([call] {          // any thread
//     auto transfer = std::make_unique<MyTransfer>(call);  // a CurlTransfer
//     engine::CurlWorker::Instance().Start(std::move(transfer));
//   });
//
// Jobs run on the worker in the order they were posted; a transfer's OnDone
// runs on the worker when libcurl ends it. The worker starts with the first
// use and stops at process exit, dropping jobs that have not run.
#pragma once

#include <curl/curl.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace engine {

// One transfer on the worker. The object owns its easy handle; the worker
// owns the object from Start until it ends (OnDone) or is cancelled.
class CurlTransfer {
 public:
  // `key` finds the transfer for Cancel (the owner's request state, say).
  explicit CurlTransfer(const void* key);
  virtual ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // Null when libcurl could not make a handle.
  CURL* easy() const { return easy_; }
  const void* key() const { return key_; }

  // Worker thread: libcurl ended the transfer with `result`; the handle has
  // left the multi handle already. The transfer is destroyed right after.
  virtual void OnDone(CURLcode result) = 0;

  // Trusts the system's certificates and the extra file that
  // WebRequestSettings::ExtraCaFile names, with peer and host verified (there
  // is no way to turn that off). Empty on success, else why it failed (the
  // extra file cannot be read). The buffers it sets live in this object.
  std::string ApplyTrust();

 protected:
  // Cleans the easy handle up now; for transfers that must free what the
  // handle points into (a mime form) after the handle.
  void ReleaseEasy();

 private:
  const void* key_;
  CURL* easy_ = nullptr;
  std::string caFile_;
  std::string caBlob_;
};

class CurlWorker {
 public:
  static CurlWorker& Instance();

  // Any thread: runs `job` on the worker thread. A job that throws is
  // reported to the task library's unobserved-failure handler.
  void Post(std::function<void()> job);

  // Worker thread only. Takes the transfer and adds it to the multi handle;
  // false (the transfer destroyed, OnDone not called) when that fails.
  bool Start(std::unique_ptr<CurlTransfer> transfer);
  // Worker thread only. Ends the running transfer of `key` without OnDone
  // and destroys it; its connection is closed. Nothing when none runs.
  void Cancel(const void* key);

 private:
  CurlWorker();
  ~CurlWorker();

  void Run();
  void RunJobs(std::deque<std::function<void()>>& jobs);
  void Complete(CURL* easy, CURLcode result);

  CURLM* multi_ = nullptr;
  std::mutex queueMutex_;
  std::deque<std::function<void()>> jobs_;                                    // guarded by queueMutex_
  bool stopping_ = false;                                                     // guarded by queueMutex_
  std::unordered_map<const void*, std::unique_ptr<CurlTransfer>> transfers_;  // worker thread only
  std::thread thread_;
};

}  // namespace engine
