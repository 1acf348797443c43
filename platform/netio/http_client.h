// The service platform's HTTP client: POSTs with a raw body or a multipart
// form over libcurl (the process's one transfer worker, engine/curl_worker.h),
// their completion handed to the main thread, and libcurl's process-wide
// set-up and shut-down.
//
//   netio::HttpClient::GlobalSetup();                       // load hook; a second call does nothing
//   netio::HttpClient::Send(netio::HttpRequest::Post(url, body),
//                           [](const netio::HttpRequest&, const netio::HttpResult& r) { ... });
//   netio::HttpResult r = co_await netio::HttpClient::Send(std::move(request));
//   netio::HttpClient::GlobalShutdown();                    // quit: requests in flight end as "no response"
//
// TLS peers and host names are always verified, against the system's
// certificates and the file engine::WebRequestSettings::SetExtraCaFile names.
// Every member may be called from any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include "netio/http_request.h"
#include "tasks/task.h"

namespace netio {

// Runs on the main thread once the request has ended, whatever the outcome.
using HttpCallback = std::function<void(const HttpRequest& request, const HttpResult& response)>;

class HttpClient {
 public:
  // Defaults of every request: a connection must be made within the connect
  // time-out, and a transfer that moves no byte for the stall time-out ends,
  // so a hung service always ends as "no response".
  static constexpr std::chrono::seconds kConnectTimeout{30};
  static constexpr std::chrono::seconds kStallTimeout{60};

  // Prepares libcurl unless it is prepared already. Throws std::runtime_error
  // when libcurl refuses.
  static void GlobalSetup();
  // Ends every request in flight as "no response" (NoResponse::ShutDown) and
  // releases what GlobalSetup prepared; nothing when it is not set up.
  static void GlobalShutdown();
  static bool IsSetUp();
  // Sends whose completion (onFinished, then the task) has not run yet on
  // the main thread; a completion the main loop dropped unrun counts as run.
  // Tests on the virtual clock wait for zero before they let time pass.
  static std::size_t InFlightCount();

  // Sends the request. `onFinished` (may be empty) runs on the main thread
  // when the request has ended, in the main loop's next drain of posted work
  // (the next frame); the task then completes with the same result, or fails
  // with what `onFinished` threw. A request sent while the client is not set
  // up ends as NoResponse::ShutDown without being sent.
  static tasks::Task<HttpResult> Send(HttpRequest request, HttpCallback onFinished = {});
};

}  // namespace netio
