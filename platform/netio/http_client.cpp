#include "netio/http_client.h"

#include <curl/curl.h>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "engine/curl_worker.h"
#include "tasks/main_loop.h"

namespace netio {

namespace {

// Sends whose completion has not run yet (see InFlightCount).
std::atomic<std::size_t> g_unfinishedCalls{0};

// One Send: what was asked, who waits, and whether it has ended.
struct Call {
  Call() { g_unfinishedCalls.fetch_add(1); }
  // A completion dropped unrun (the main loop reset) counts as run.
  ~Call() { CountDelivered(); }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  void CountDelivered() {
    if (!delivered.exchange(true)) g_unfinishedCalls.fetch_sub(1);
  }

  HttpRequest request;
  HttpCallback onFinished;
  tasks::CompletionSource<HttpResult> done;
  std::atomic<bool> finished{false};
  std::atomic<bool> delivered{false};
};

struct GlobalState {
  std::mutex mutex;
  bool setUp = false;                                  // guarded by mutex
  std::unordered_set<std::shared_ptr<Call>> inFlight;  // guarded by mutex
};

GlobalState& Global() {
  static GlobalState state;
  return state;
}

// Runs the caller's completion on the main thread, then completes the task.
void Deliver(const std::shared_ptr<Call>& call, const HttpResult& result) {
  struct CountOnExit {
    Call& call;
    ~CountOnExit() { call.CountDelivered(); }
  } count{*call};
  try {
    if (call->onFinished) call->onFinished(call->request, result);
  } catch (...) {
    call->done.TrySetException(std::current_exception());
    return;
  }
  call->done.TrySetResult(result);
}

// The first end of a call counts (its transfer, a failure to start it, or a
// shut-down); later ones do nothing.
void Finish(const std::shared_ptr<Call>& call, HttpResult result) {
  if (call->finished.exchange(true)) return;
  {
    GlobalState& g = Global();
    std::lock_guard lock(g.mutex);
    g.inFlight.erase(call);
  }
  tasks::MainLoop::Main().Post([call, result = std::move(result)] { Deliver(call, result); });
}

// "HTTP/1.1 404 Not Found" gives "Not Found"; a line without a phrase gives "".
std::string ReasonPhrase(std::string_view statusLine) {
  const std::size_t first = statusLine.find(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t second = statusLine.find(' ', first + 1);
  if (second == std::string_view::npos) return {};
  return std::string(statusLine.substr(second + 1));
}

std::string_view TrimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
    line.remove_suffix(1);
  return line;
}

class Transfer : public engine::CurlTransfer {
 public:
  explicit Transfer(std::shared_ptr<Call> call) : CurlTransfer(call.get()), call_(std::move(call)) {}
  ~Transfer() override {
    // The handle points into the form and the header list: it goes first.
    ReleaseEasy();
    if (mime_) curl_mime_free(mime_);
    if (headers_) curl_slist_free_all(headers_);
  }

  // Empty on success, else why the request cannot be sent.
  std::string Prepare() {
    CURL* easy = this->easy();
    if (!easy) return "Cannot create a transfer";
    if (std::string error = ApplyTrust(); !error.empty()) return error;
    const HttpRequest& request = call_->request;
    curl_easy_setopt(easy, CURLOPT_URL, request.url().c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                     long{CURL_HTTP_VERSION_1_1});  // its status line has the text
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);    // URLs carry access tokens
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long{HttpClient::kConnectTimeout.count() * 1000});
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long{HttpClient::kStallTimeout.count()});
    if (request.timeout().count() > 0)
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout().count()));
    // No "Expect: 100-continue" round trip before a body.
    headers_ = curl_slist_append(headers_, "Expect:");
    if (const MultipartForm* form = request.form()) {
      if (std::string error = BuildForm(*form); !error.empty()) return error;
    } else {
      headers_ = curl_slist_append(headers_, "Content-Type: application/octet-stream");
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body().data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body().size()));
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
    return {};
  }

  void OnDone(CURLcode result) override {
    if (result != CURLE_OK) {
      const std::string text = errorBuffer_[0] != '\0' ? errorBuffer_ : curl_easy_strerror(result);
      Finish(call_, HttpResult::Failure(
                        result == CURLE_OPERATION_TIMEDOUT ? NoResponse::Timeout : NoResponse::TransportError,
                        text));
      return;
    }
    HttpResponse response;
    curl_easy_getinfo(easy(), CURLINFO_RESPONSE_CODE, &response.statusCode);
    response.statusText = ReasonPhrase(statusLine_);
    if (!body_.empty()) response.body = std::move(body_);
    Finish(call_, HttpResult::Answer(std::move(response)));
  }

 private:
  std::string BuildForm(const MultipartForm& form) {
    mime_ = curl_mime_init(easy());
    if (!mime_) return "Cannot create a multipart form";
    for (const MultipartForm::Part& part : form.parts()) {
      curl_mimepart* mimePart = curl_mime_addpart(mime_);
      if (!mimePart || curl_mime_name(mimePart, part.name.c_str()) != CURLE_OK ||
          curl_mime_data(mimePart, part.value.data(), part.value.size()) != CURLE_OK ||
          (part.fileName && curl_mime_filename(mimePart, part.fileName->c_str()) != CURLE_OK))
        return "Cannot build the multipart form";
    }
    curl_easy_setopt(easy(), CURLOPT_MIMEPOST, mime_);
    return {};
  }

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    // A request the shut-down ended stops here.
    if (self->call_->finished.load(std::memory_order_relaxed)) return 0;
    self->body_.append(data, size * count);
    return size * count;
  }

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    // A new response (after a 100 Continue): only the last one counts.
    if (line.starts_with("HTTP/")) self->statusLine_ = std::string(TrimLineEnd(line));
    return size * count;
  }

  std::shared_ptr<Call> call_;
  curl_mime* mime_ = nullptr;
  curl_slist* headers_ = nullptr;
  std::string body_;
  std::string statusLine_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
};

// Worker thread.
void Start(const std::shared_ptr<Call>& call) {
  if (call->finished.load()) return;  // shut down before the worker saw it
  auto transfer = std::make_unique<Transfer>(call);
  if (std::string error = transfer->Prepare(); !error.empty()) {
    Finish(call, HttpResult::Failure(NoResponse::TransportError, std::move(error)));
    return;
  }
  if (!engine::CurlWorker::Instance().Start(std::move(transfer)))
    Finish(call, HttpResult::Failure(NoResponse::TransportError, "Cannot start the transfer"));
}

}  // namespace

// libcurl counts its global set-ups and releases only on the last matching
// clean-up, so other users of libcurl in the process (the engine's web
// requests and their worker) keep theirs whatever this client does.
void HttpClient::GlobalSetup() {
  GlobalState& g = Global();
  std::lock_guard lock(g.mutex);
  if (g.setUp) return;
  const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (code != CURLE_OK)
    throw std::runtime_error(std::string("libcurl set-up failed: ") + curl_easy_strerror(code));
  g.setUp = true;
}

void HttpClient::GlobalShutdown() {
  GlobalState& g = Global();
  std::unordered_set<std::shared_ptr<Call>> ended;
  {
    std::lock_guard lock(g.mutex);
    if (!g.setUp) return;
    g.setUp = false;
    ended.swap(g.inFlight);
    curl_global_cleanup();
  }
  for (const auto& call : ended) {
    Finish(call, HttpResult::Failure(NoResponse::ShutDown, "The HTTP client was shut down"));
    engine::CurlWorker::Instance().Post([call] { engine::CurlWorker::Instance().Cancel(call.get()); });
  }
}

std::size_t HttpClient::InFlightCount() {
  return g_unfinishedCalls.load();
}

bool HttpClient::IsSetUp() {
  GlobalState& g = Global();
  std::lock_guard lock(g.mutex);
  return g.setUp;
}

tasks::Task<HttpResult> HttpClient::Send(HttpRequest request, HttpCallback onFinished) {
  auto call = std::make_shared<Call>();
  call->request = std::move(request);
  call->onFinished = std::move(onFinished);
  tasks::Task<HttpResult> task = call->done.GetTask();
  GlobalState& g = Global();
  bool setUp = false;
  {
    std::lock_guard lock(g.mutex);
    setUp = g.setUp;
    if (setUp) g.inFlight.insert(call);
  }
  if (!setUp) {
    Finish(call, HttpResult::Failure(NoResponse::ShutDown, "The HTTP client is not set up"));
    return task;
  }
  engine::CurlWorker::Instance().Post([call] { Start(call); });
  return task;
}

}  // namespace netio
