/*
 * Runs web requests and local file reads on a background worker while the owning thread polls for
 * the result. Each WebRequest is a handle on a shared State; Send checks the URL and posts Begin,
 * which tries the download cache, then a local file, then a libcurl transfer. A body that arrived
 * goes through FinishBody for checking and decoding, and Publish stores the result under
 * publishMutex. Report then sets done, and until that moment the getters return empty values.
 * Abort writes its own result under the same lock, after which anything the worker still publishes
 * is dropped.
 */
#include "engine/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <optional>

#include "engine/console.h"
#include "engine/curl_worker.h"
#include "engine/image_encoding.h"
#include "engine/local_work.h"
#include "engine/read_whole_file.h"
#include "engine/web_url.h"

namespace engine {

namespace {

constexpr const char* kAbortedError = "Request aborted";
constexpr const char* kTimeoutError = "Request timeout";

std::mutex g_settingsMutex;
std::string g_extraCaFile;                                            // guarded by g_settingsMutex
std::shared_ptr<const WebRequestSettings::LocalReadHook> g_readHook;  // guarded by g_settingsMutex

// Runs the test hook, if one is set, before a local read on the worker.
void BeforeLocalRead(const std::string& path) {
  // The shared pointer is copied under the lock and the hook is called after it is let go. A hook
  // that sleeps therefore doesn't block the settings, and SetLocalReadHook can replace the hook
  // during a call without destroying the one in use.
  std::shared_ptr<const WebRequestSettings::LocalReadHook> hook;
  {
    std::lock_guard lock(g_settingsMutex);
    hook = g_readHook;
  }
  if (hook && *hook) (*hook)(path);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for a negative char, which a byte above 0x7F can
    // be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // Line ends are stripped at the back only. OnHeader relies on this: the "\r\n" that closes a
  // header block becomes an empty line.
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// Standard reflected CRC-32, one table lookup per byte. Empty data gives 0, because the start
// value and the final XOR cancel out.
std::uint32_t Crc32(std::string_view data) {
  // Built on the first call; C++ makes the initialization of a function's static variable
  // thread-safe.
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  // The low byte of crc ^ b picks the table entry for the eight bits that the shift drops.
  for (unsigned char b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Decodes PNG or JPEG (engine/image_encoding.h); the empty text on success.
std::string DecodeTexture(std::string_view data, WebTexture& texture) {
  // The texture is filled only after a successful decode, so on failure it keeps its defaults.
  std::string error;
  std::optional<DecodedImage> image = DecodeImage(data, &error);
  if (!image) return error;
  texture.width = image->width;
  texture.height = image->height;
  texture.rgba = std::move(image->rgba);
  return {};
}

bool IsHeaderTextSafe(std::string_view text) {
  // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the view
  // would end before it. A CR or LF let through would end the header line and turn the rest of the
  // text into another header.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool IsHeaderNameSafe(std::string_view name) {
  if (name.empty() || !IsHeaderTextSafe(name)) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // The test u <= 0x20 covers the blank and the control characters below it, and 0x7F is DEL.
    // Bytes from 0x80 up pass.
    if (c == ':' || u <= 0x20 || u == 0x7F) return false;
  }
  return true;
}

}  // namespace

std::string WebRequestSettings::ExtraCaFile() {
  std::lock_guard lock(g_settingsMutex);
  return g_extraCaFile;
}

void WebRequestSettings::SetExtraCaFile(std::string path) {
  std::lock_guard lock(g_settingsMutex);
  g_extraCaFile = std::move(path);
}

void WebRequestSettings::SetLocalReadHook(LocalReadHook hook) {
  std::lock_guard lock(g_settingsMutex);
  // An empty hook is stored as a null pointer, so BeforeLocalRead skips it.
  g_readHook = hook ? std::make_shared<const LocalReadHook>(std::move(hook)) : nullptr;
}

void WebRequestSettings::Reset() {
  SetExtraCaFile({});
  SetLocalReadHook({});
}

// Shared by the request object (its owner's thread) and the worker.
struct WebRequest::State {
  // Set up by the owner before Send; read by the worker only after Send handed
  // the state over through the worker's queue lock.
  std::string url;
  std::string method = "GET";
  Kind kind = Kind::Data;
  std::string body;
  std::vector<std::pair<std::string, std::string>> requestHeaders;
  // Holds the first refusal only; SetRequestHeader doesn't overwrite it.
  std::string refusal;  // a refused header: the request fails at Send and sends nothing
  int timeoutSeconds = 0;
  bool useCache = false;
  Hash128 hash;
  std::uint32_t crc = 0;
  bool sent = false;  // owner's thread only
  // A file read or a cache lookup: local work of the frame that sent it (see
  // engine/local_work.h). Set in Send, before the worker sees the state.
  LocalWork localWork;

  // Progress and results. The worker writes them only under publishMutex and only
  // while the request is not finished, so once finished (done or aborted) nothing
  // changes any more and the owner reads results without a lock.
  std::mutex publishMutex;
  bool finished = false;  // guarded by publishMutex
  // Can trail finished for local work that is held for the next frame: finished stops the worker
  // from writing, done lets the owner read. Between the two, Abort can still replace the result.
  std::atomic<bool> done{false};
  // Updated while a body arrives, so the owner can read it before done. It is atomic because that
  // read takes no lock.
  std::atomic<std::uint64_t> received{0};
  std::atomic<std::int64_t> expected{-1};  // -1: no length known

  long responseCode = 0;
  std::string error;
  std::string data;
  std::vector<std::pair<std::string, std::string>> responseHeaders;
  std::optional<WebTexture> texture;
};

namespace {

using State = WebRequest::State;

// A result being put together outside the lock, so that the CRC check, the cache store and the
// image decode don't make the owner wait in Abort. Publish moves it into the State in one step.
struct Outcome {
  long responseCode = 0;
  std::string error;
  std::string data;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<WebTexture> texture;
};

// Makes a finished request read as done. For local work on the virtual clock
// this runs when the next frame begins, so nothing of the result (not even its
// byte count) shows earlier; otherwise at once.
void Report(State& state) {
  // After an error the counter keeps what OnBody last stored, so a transfer cut off after 500
  // bytes still shows 500.
  if (state.error.empty()) state.received.store(state.data.size(), std::memory_order_relaxed);
  // The release store pairs with the acquire load in isDone. An owner that sees true also sees the
  // plain result fields written before it, which is why the getters need no lock.
  state.done.store(true, std::memory_order_release);
}

// Publishes the final result unless the request finished already (aborted).
void Publish(State& state, Outcome outcome) {
  {
    std::lock_guard lock(state.publishMutex);
    // The first result wins; a late one from the worker is dropped here.
    if (state.finished) return;
    state.responseCode = outcome.responseCode;
    state.error = std::move(outcome.error);
    state.data = std::move(outcome.data);
    state.responseHeaders = std::move(outcome.headers);
    state.texture = std::move(outcome.texture);
    state.finished = true;
    // Without a held frame the result is reported while the lock is still held, so Abort can't
    // slip in between finished and done.
    if (!state.localWork.holdsFrame()) {
      Report(state);
      return;
    }
  }
  // The result is stored but done is still false. The callback that Send gave to LocalWork::Begin
  // calls Report when the frame allows it.
  state.localWork.Finish();
}

Outcome Failure(std::string error, long code = 0) {
  Outcome outcome;
  outcome.responseCode = code;
  outcome.error = std::move(error);
  return outcome;
}

// The steps after the body arrived, shared by network, file and cache reads:
// CRC check, cache store, texture decode.
void FinishBody(State& state, Outcome outcome, bool fromCache) {
  // A crc of 0 means no check. The check comes before the store, so bytes that fail it don't enter
  // the cache, and it covers cached bytes as well. Bytes that came from the cache are not stored
  // again.
  if (outcome.error.empty() && state.kind == WebRequest::Kind::Bundle) {
    if (state.crc != 0 && Crc32(outcome.data) != state.crc) {
      outcome.error = "CRC mismatch of " + state.url;
    } else if (state.useCache && !fromCache) {
      if (auto name = DownloadCache::CacheNameOfUrl(state.url)) {
        const std::string storeError = DownloadCache::Shared().Store(*name, state.hash, outcome.data);
        // The caller still gets its bytes; only the next fetch will not be a hit.
        if (!storeError.empty()) Console::Warning(storeError);
      }
    }
  }
  // A decode failure sets the error but leaves the status and body in place, so a reply with
  // status 200 can still end as a failed request.
  if (outcome.error.empty() && state.kind == WebRequest::Kind::Texture) {
    WebTexture texture;
    std::string decodeError = DecodeTexture(outcome.data, texture);
    if (decodeError.empty()) {
      outcome.texture = std::move(texture);
    } else {
      outcome.error = std::move(decodeError);
    }
  }
  Publish(state, std::move(outcome));
}

// One network transfer of a request; lives on the worker thread only.
struct Transfer : CurlTransfer {
  // The raw State pointer given to the base is the key that Abort later passes to Cancel. Bases
  // are initialized before members, so s.get() runs before s is moved from.
  explicit Transfer(std::shared_ptr<State> s) : CurlTransfer(s.get()), state(std::move(s)) {}
  ~Transfer() override {
    // The easy handle goes first, since it was given pointers to the header list and to this
    // object's buffers. The list may be freed only once the handle no longer uses it.
    ReleaseEasy();
    if (headerList) curl_slist_free_all(headerList);
  }
  void OnDone(CURLcode result) override;

  std::shared_ptr<State> state;
  curl_slist* headerList = nullptr;
  std::string body;
  std::string statusLine;
  std::vector<std::pair<std::string, std::string>> headers;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

// libcurl calls this for each piece of the body.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  State& state = *transfer->state;
  std::lock_guard lock(state.publishMutex);
  // Returning fewer bytes than were offered makes libcurl fail the transfer with a write error.
  // OnDone then calls Publish, which drops that result because the abort came first.
  if (state.finished) return 0;  // aborted: stop the transfer
  transfer->body.append(data, bytes);
  state.received.store(transfer->body.size(), std::memory_order_relaxed);
  return bytes;
}

// libcurl calls this once per header line, including the status line and the blank line that ends
// the block. It returns the full byte count in each case, as a smaller one would stop the
// transfer.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  std::string_view line = Trim(std::string_view(data, bytes));
  if (line.substr(0, 5) == "HTTP/") {
    // A new response (after a redirect or a 100 Continue): only the last one counts.
    transfer->statusLine = std::string(line);
    transfer->headers.clear();
    State& state = *transfer->state;
    std::lock_guard lock(state.publishMutex);
    if (!state.finished) state.expected.store(-1, std::memory_order_relaxed);
    return bytes;
  }
  // The blank line ends the header block, so the body length is known now if the server gave one.
  // Both 0 and "unknown" are stored as -1, which downloadProgress reads as no progress to show.
  if (line.empty()) {
    curl_off_t length = -1;
    if (curl_easy_getinfo(transfer->easy(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
      length = -1;
    State& state = *transfer->state;
    std::lock_guard lock(state.publishMutex);
    if (!state.finished) state.expected.store(length > 0 ? length : -1, std::memory_order_relaxed);
    return bytes;
  }
  const std::size_t colon = line.find(':');
  if (colon != std::string_view::npos) {
    transfer->headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                   std::string(Trim(line.substr(colon + 1))));
  }
  return bytes;
}

std::string TransferError(CURLcode code, const char* errorBuffer) {
  // The time-out gets a fixed text, whatever detail libcurl wrote. Other errors prefer the
  // detailed buffer and fall back to the general text for the code.
  if (code == CURLE_OPERATION_TIMEDOUT) return kTimeoutError;
  if (errorBuffer && errorBuffer[0] != '\0') return errorBuffer;
  return curl_easy_strerror(code);
}

CurlWorker& Worker() {
  return CurlWorker::Instance();
}

void ReadFile(State& state, const std::string& path) {
  BeforeLocalRead(path);
  // The cache and network paths don't pass here, so this check concerns file targets alone: a POST
  // to a file URL fails without reading the file.
  if (state.method != "GET") {
    Publish(state, Failure("Only GET can read a file: " + state.url));
    return;
  }
  std::error_code ec;
  // The error_code overload doesn't throw; a failed lookup counts as no file. Folders are turned
  // away here too.
  if (!std::filesystem::is_regular_file(path, ec)) {
    Publish(state, Failure("Cannot read file " + path + ": no such file"));
    return;
  }
  auto content = ReadWholeFile(path);
  if (!content) {
    Publish(state, Failure("Cannot read file " + path));
    return;
  }
  Outcome outcome;
  // A file that was read reports 200, as does a cache hit, so callers can treat local and HTTP
  // results alike.
  outcome.responseCode = 200;
  outcome.data = std::move(*content);
  FinishBody(state, std::move(outcome), false);
}

void StartTransfer(std::shared_ptr<State> state) {
  // Takes a copy of the shared pointer, so state stays usable for the failure messages below, even
  // after the transfer has been moved away.
  auto transfer = std::make_unique<Transfer>(state);
  CURL* easy = transfer->easy();
  if (!easy) {
    Publish(*state, Failure("Cannot create a transfer"));
    return;
  }
  if (std::string error = transfer->ApplyTrust(); !error.empty()) {
    Publish(*state, Failure(error));
    return;
  }
  curl_easy_setopt(easy, CURLOPT_URL, state->url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
  // Left unset for 0, which libcurl takes as no limit. The limit spans the whole transfer,
  // redirects included.
  if (state->timeoutSeconds > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, long{state->timeoutSeconds});
  if (state->method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying the bytes. They stay valid because the Transfer
    // owns a reference to the State and body doesn't change after Send. The explicit size lets the
    // body hold NUL bytes or be empty.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, state->body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(state->body.size()));
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  bool expectSet = false;
  for (const auto& [name, value] : state->requestHeaders) {
    if (EqualsIgnoreCase(name, "Expect")) expectSet = true;
    // "Name;" is how curl sends a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    // curl_slist_append copies the text, so line may go out of scope.
    transfer->headerList = curl_slist_append(transfer->headerList, line.c_str());
  }
  // No "Expect: 100-continue" wait before a body unless the caller asks for it.
  if (!expectSet) transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
  // Moving the unique_ptr doesn't move the Transfer, so the raw pointers set above stay valid.
  if (!Worker().Start(std::move(transfer)))
    Publish(*state, Failure("Cannot start the transfer of " + state->url));
}

// Worker thread: a cache lookup, a file read or a network transfer.
void Begin(std::shared_ptr<State> state) {
  {
    std::lock_guard lock(state->publishMutex);
    if (state->finished) return;  // aborted before the worker saw it
  }
  if (state->useCache) {
    auto name = DownloadCache::CacheNameOfUrl(state->url);
    if (!name) {
      Publish(*state, Failure("Bundle URL has no valid cache name: " + state->url));
      return;
    }
    BeforeLocalRead(state->url);
    if (auto cached = DownloadCache::Shared().Read(*name, state->hash)) {
      Outcome outcome;
      outcome.responseCode = 200;
      outcome.data = std::move(*cached);
      FinishBody(*state, std::move(outcome), true);
      return;
    }
  }
  // Send has already turned away refused URLs, so what isn't a file here is HTTP.
  WebTarget target = ParseWebTarget(state->url);
  if (target.kind == WebTargetKind::File) {
    ReadFile(*state, target.path);
    return;
  }
  // Not in the cache: a network fetch, which keeps real time.
  state->localWork.Release();
  StartTransfer(std::move(state));
}

void Transfer::OnDone(CURLcode result) {
  Outcome outcome;
  curl_easy_getinfo(easy(), CURLINFO_RESPONSE_CODE, &outcome.responseCode);
  outcome.headers = std::move(headers);
  // A transfer can succeed for libcurl and still carry an HTTP error. A 404 becomes the status
  // line, such as "HTTP/1.1 404 Not Found", or "HTTP error 404" if no status line was seen.
  if (result != CURLE_OK) {
    outcome.error = TransferError(result, errorBuffer);
  } else if (outcome.responseCode >= 400) {
    outcome.error = statusLine.empty() ? "HTTP error " + std::to_string(outcome.responseCode) : statusLine;
  }
  outcome.data = std::move(body);
  // A failed reply skips the CRC check, the cache and the decoder, but its headers and body are
  // still published, so the caller can read a server's error page.
  if (!outcome.error.empty()) {
    Publish(*state, std::move(outcome));
    return;
  }
  FinishBody(*state, std::move(outcome), false);
}

std::shared_ptr<State> MakeState(std::string url, WebRequest::Kind kind) {
  auto state = std::make_shared<State>();
  state->url = std::move(url);
  state->kind = kind;
  return state;
}

}  // namespace

WebRequest::WebRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}
// The source is left without a State. After the move it may only be destroyed or assigned to,
// since its other methods use state_ unchecked.
WebRequest::WebRequest(WebRequest&&) noexcept = default;

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
  if (this != &other) {
    // The request being overwritten is aborted, just as if it had been destroyed.
    if (state_) Abort();
    state_ = std::move(other.state_);
  }
  return *this;
}

WebRequest::~WebRequest() {
  if (state_) Abort();
}

WebRequest WebRequest::Get(std::string url) {
  return WebRequest(MakeState(std::move(url), Kind::Data));
}

WebRequest WebRequest::Post(std::string url, std::string body) {
  auto state = MakeState(std::move(url), Kind::Data);
  state->method = "POST";
  state->body = std::move(body);
  return WebRequest(std::move(state));
}

WebRequest WebRequest::PostForm(std::string url,
                                const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    // Each field adds at least "=", so an empty body means that this is the first field. The
    // fields a=1 and b=2 give "a=1&b=2".
    if (!body.empty()) body += '&';
    body += FormUrlEncode(name) + "=" + FormUrlEncode(value);
  }
  WebRequest request = Post(std::move(url), std::move(body));
  request.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  return request;
}

WebRequest WebRequest::GetTexture(std::string url) {
  return WebRequest(MakeState(std::move(url), Kind::Texture));
}

WebRequest WebRequest::GetAssetBundle(std::string url) {
  return WebRequest(MakeState(std::move(url), Kind::Bundle));
}

WebRequest WebRequest::GetAssetBundle(std::string url, const Hash128& hash, std::uint32_t crc) {
  auto state = MakeState(std::move(url), Kind::Bundle);
  // An invalid hash turns the cache off, but the crc is still checked.
  state->useCache = hash.isValid();
  state->hash = hash;
  state->crc = crc;
  return WebRequest(std::move(state));
}

const std::string& WebRequest::url() const {
  return state_->url;
}
const std::string& WebRequest::method() const {
  return state_->method;
}
WebRequest::Kind WebRequest::kind() const {
  return state_->kind;
}

bool WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  if (state_->sent) return false;  // the worker owns the headers now
  if (!IsHeaderNameSafe(name) || !IsHeaderTextSafe(value)) {
    if (state_->refusal.empty()) {
      // Only the part of the name before a line break is quoted: "Foo\r\nBar" shows as "Foo",
      // which keeps the message on one line.
      state_->refusal = "Refused request header \"" +
                        std::string(name.substr(0, name.find_first_of("\r\n"))) +
                        "\": names and values must not contain CR, LF or NUL";
    }
    return false;
  }
  state_->requestHeaders.emplace_back(std::string(name), std::string(value));
  return true;
}

void WebRequest::SetTimeout(int seconds) {
  if (state_->sent) return;
  state_->timeoutSeconds = seconds > 0 ? seconds : 0;
}
int WebRequest::timeout() const {
  return state_->timeoutSeconds;
}

void WebRequest::Send() {
  if (state_->sent) return;
  // Set before the checks, so a request that fails below can't be changed or sent again either.
  state_->sent = true;
  if (!state_->refusal.empty()) {
    // No local work has begun yet, so this failure is reported at once and the request is done
    // when Send returns.
    Publish(*state_, Failure(state_->refusal));
    return;
  }
  WebTarget target = ParseWebTarget(state_->url);
  if (target.kind == WebTargetKind::Refused) {
    Publish(*state_, Failure(target.reason));
    return;
  }
  // A cache lookup is local until the worker finds the version missing.
  if (target.kind == WebTargetKind::File || state_->useCache) {
    // A weak pointer, because the State owns the LocalWork and a strong one in its callback could
    // keep the State alive through itself. This must be set before the post below, since the
    // worker reads localWork.
    state_->localWork = LocalWork::Begin([weak = std::weak_ptr<State>(state_)] {
      if (auto state = weak.lock()) Report(*state);
    });
  }
  // The task holds its own reference, so the State outlives a WebRequest that is destroyed while
  // the worker is busy.
  Worker().Post([state = state_]() mutable { Begin(std::move(state)); });
}

void WebRequest::Abort() {
  {
    std::lock_guard lock(state_->publishMutex);
    // A local result held for the next frame has not been reported: the abort
    // still wins over it.
    if (state_->done.load(std::memory_order_acquire)) return;
    // Marking it finished under the lock makes OnBody and Publish give up from here on. The result
    // fields are then replaced, so nothing of a partial or held reply shows.
    state_->finished = true;
    state_->responseCode = 0;
    state_->error = kAbortedError;
    state_->data.clear();
    state_->responseHeaders.clear();
    state_->texture.reset();
    state_->done.store(true, std::memory_order_release);
  }
  state_->localWork.Release();
  // Cancel runs as a task on the worker, which owns the transfers. Capturing the shared pointer
  // keeps the State's address, used as the key, from being reused by a new request before then.
  if (state_->sent) Worker().Post([state = state_] { Worker().Cancel(state.get()); });
}

bool WebRequest::isDone() const {
  return state_->done.load(std::memory_order_acquire);
}

float WebRequest::downloadProgress() const {
  // A request that ended in an error shows how far it got: 50 of 200 bytes gives 0.25, not 1.
  if (isDone() && state_->error.empty()) return 1.0f;
  const std::int64_t expected = state_->expected.load(std::memory_order_relaxed);
  if (expected <= 0) return 0.0f;
  const double fraction =
      static_cast<double>(state_->received.load(std::memory_order_relaxed)) / static_cast<double>(expected);
  return static_cast<float>(std::min(fraction, 1.0));
}

std::uint64_t WebRequest::downloadedBytes() const {
  return state_->received.load(std::memory_order_relaxed);
}

long WebRequest::responseCode() const {
  return isDone() ? state_->responseCode : 0;
}

const std::string& WebRequest::error() const {
  // A reference taken before done is to this shared empty string and won't change later; call
  // again once isDone is true.
  static const std::string kNone;
  return isDone() ? state_->error : kNone;
}

const std::string& WebRequest::data() const {
  static const std::string kNone;
  return isDone() ? state_->data : kNone;
}

std::string WebRequest::text() const {
  return data();
}

const std::vector<std::pair<std::string, std::string>>& WebRequest::responseHeaders() const {
  static const std::vector<std::pair<std::string, std::string>> kNone;
  return isDone() ? state_->responseHeaders : kNone;
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
  // Stays empty if the header is absent, which differs from a header with an empty value. Two
  // headers with values a and b give "a, b".
  std::optional<std::string> joined;
  for (const auto& [key, value] : responseHeaders()) {
    if (!EqualsIgnoreCase(key, name)) continue;
    if (joined) {
      *joined += ", " + value;
    } else {
      joined = value;
    }
  }
  return joined;
}

const WebTexture* WebRequest::texture() const {
  if (!isDone() || !state_->texture) return nullptr;
  // Points into the State, so it stays valid when the WebRequest is moved, and ends when that
  // State is destroyed.
  return &*state_->texture;
}

}  // namespace engine
