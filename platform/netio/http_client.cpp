#include "netio/http_client.h"

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace netio {

namespace {

struct GlobalState {
  std::mutex mutex;
  bool setUp = false;  // guarded by mutex
};

GlobalState& Global() {
  static GlobalState state;
  return state;
}

}  // namespace

// libcurl counts its global set-ups and releases only on the last matching
// clean-up, so other users of libcurl in the process (the engine's web
// requests) keep theirs whatever this client does.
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
  std::lock_guard lock(g.mutex);
  if (!g.setUp) return;
  curl_global_cleanup();
  g.setUp = false;
}

bool HttpClient::IsSetUp() {
  GlobalState& g = Global();
  std::lock_guard lock(g.mutex);
  return g.setUp;
}

}  // namespace netio
