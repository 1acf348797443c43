// The HTTP client's process-wide set-up and shut-down (libcurl's global
// state). The service-platform kit sets it up at load and shuts it down at
// quit; requests need it set up.
//
//   netio::HttpClient::GlobalSetup();      // a second call does nothing
//   bool ready = netio::HttpClient::IsSetUp();
//   netio::HttpClient::GlobalShutdown();   // a later GlobalSetup serves again
//
// Any thread; the calls are serialised.
#pragma once

namespace netio {

class HttpClient {
 public:
  // Prepares libcurl unless it is prepared already. Throws std::runtime_error
  // when libcurl refuses.
  static void GlobalSetup();
  // Releases what GlobalSetup prepared; nothing when it is not set up.
  static void GlobalShutdown();
  static bool IsSetUp();
};

}  // namespace netio
