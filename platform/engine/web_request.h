// The engine's web requests: HTTP(S) GET and POST, texture and bundle fetches,
// and reads of local files, run on one background worker (libcurl).
//
//   auto req = engine::WebRequest::Get("https://host/file.bin");
//   req.SetTimeout(10);
//   req.Send();
//   // each frame, on the main thread:
//   if (req.isDone()) { if (req.error().empty()) Use(req.text()); }
//
// A request belongs to the thread that made it (the main thread in the engine);
// results are read once isDone() is true and never change after that. Destroying
// a request that is still running aborts it. On the engine's virtual clock a
// local read (a file, a download-cache hit) sent in one frame is done when the
// next frame begins, never earlier or later (engine/local_work.h); network
// transfers keep real time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/download_cache.h"

namespace engine {

// Process-wide settings read by every request when it is sent.
class WebRequestSettings {
 public:
  // A PEM file of certificates trusted in addition to the system's; empty for
  // none. TLS peers are always verified; there is no way to turn that off.
  static std::string ExtraCaFile();
  static void SetExtraCaFile(std::string path);

  // For tests: called on the worker before each local read (a file, or a
  // lookup in the download cache) with its path or URL; a hook that sleeps
  // makes the disk slow. Empty for none.
  using LocalReadHook = std::function<void(const std::string& pathOrUrl)>;
  static void SetLocalReadHook(LocalReadHook hook);

  // Back to the defaults; for tests.
  static void Reset();
};

// The picture a texture request decodes: 8-bit RGBA pixels, rows top to bottom.
struct WebTexture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

class WebRequest {
 public:
  enum class Kind { Data, Texture, Bundle };

  // GET of a URL, the body kept in memory.
  static WebRequest Get(std::string url);
  // POST of a raw body (empty: an empty body).
  static WebRequest Post(std::string url, std::string body);
  // POST of a form: the fields as "name=value&..." (each FormUrlEncode'd, in
  // the order given), content type application/x-www-form-urlencoded.
  static WebRequest PostForm(std::string url, const std::vector<std::pair<std::string, std::string>>& fields);
  // GET whose body is decoded as PNG or JPEG into texture().
  static WebRequest GetTexture(std::string url);
  // GET of a bundle file. With a valid hash the fetch goes through the shared
  // download cache: a cached version is returned without a request, a fetched one
  // is stored. A crc other than 0 is checked against the file's CRC-32.
  static WebRequest GetAssetBundle(std::string url);
  static WebRequest GetAssetBundle(std::string url, const Hash128& hash, std::uint32_t crc);

  WebRequest(WebRequest&&) noexcept;
  WebRequest& operator=(WebRequest&&) noexcept;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;
  ~WebRequest();

  const std::string& url() const;
  const std::string& method() const;
  Kind kind() const;

  // Before Send (later calls are ignored and return false). A name or value with CR, LF or NUL (or a name
  // that is empty or holds ':' or white space) is refused: the call returns false and the request, once sent,
  // finishes at once with an error and sends nothing.
  bool SetRequestHeader(std::string_view name, std::string_view value);
  // Before Send. Whole seconds for the whole request; 0 (or less) for none.
  void SetTimeout(int seconds);
  int timeout() const;

  // Starts the request; a second call does nothing.
  void Send();
  // Ends a running request: it is done at once with the error "Request aborted",
  // its connection is closed, and no progress, body or status arrives after it.
  void Abort();

  bool isDone() const;
  // 0 to 1 while the body arrives; 0 until the end when the reply has no length;
  // 1 once done without error.
  float downloadProgress() const;
  std::uint64_t downloadedBytes() const;

  // Valid once done. The error is empty on success; an HTTP error status, a
  // transfer cut short, a time-out, a missing file and an abort are errors.
  long responseCode() const;
  const std::string& error() const;
  const std::string& data() const;  // body bytes (any bytes)
  std::string text() const;         // the same bytes as text
  const std::vector<std::pair<std::string, std::string>>& responseHeaders() const;
  // Case-insensitive; repeated headers are joined with ", ".
  std::optional<std::string> GetResponseHeader(std::string_view name) const;
  // For texture requests that succeeded.
  const WebTexture* texture() const;

  struct State;

 private:
  explicit WebRequest(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace engine
