// What the service platform's HTTP client sends and what it gets back: a POST
// with a raw body or a multipart form, and either a response (status code,
// status text, body) or "no response".
//
//   auto request = netio::HttpRequest::Post(url, bytes);
//   netio::MultipartForm form;
//   form.AddText("UID", uid).AddFile("LogFile", "2024010108_00.qz", fileBytes);
//   auto upload = netio::HttpRequest::PostForm(url, std::move(form)).SetTimeout(std::chrono::minutes(5));
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace netio {

// The parts of a "multipart/form-data" body, sent in the order added.
class MultipartForm {
 public:
  struct Part {
    std::string name;
    std::string value;                    // UTF-8 text, or the file's bytes
    std::optional<std::string> fileName;  // set for a file part
  };

  // A text part; the value is sent as it is (UTF-8).
  MultipartForm& AddText(std::string name, std::string value);
  // A file part: the bytes under a file name, with no content type of its own.
  MultipartForm& AddFile(std::string name, std::string fileName, std::string bytes);

  const std::vector<Part>& parts() const { return parts_; }

 private:
  std::vector<Part> parts_;
};

class HttpRequest {
 public:
  // A POST of a raw body (sent as "application/octet-stream"; empty posts an
  // empty body).
  static HttpRequest Post(std::string url, std::string body);
  // A POST of a multipart form.
  static HttpRequest PostForm(std::string url, MultipartForm form);

  // The longest the whole request may take; zero (the default) for no limit
  // beyond the client's connect and stall time-outs.
  HttpRequest& SetTimeout(std::chrono::milliseconds total);

  const std::string& url() const { return url_; }
  const std::string& body() const { return body_; }
  // The form of a form POST, else null.
  const MultipartForm* form() const { return form_ ? &*form_ : nullptr; }
  std::chrono::milliseconds timeout() const { return timeout_; }

 private:
  std::string url_;
  std::string body_;
  std::optional<MultipartForm> form_;
  std::chrono::milliseconds timeout_{0};
};

struct HttpResponse {
  long statusCode = 0;
  std::string statusText;           // the status line's reason phrase ("Not Found")
  std::optional<std::string> body;  // the bytes; absent when the reply had none

  // 200 to 299, or 304: the codes the service platform's callers take as an answer.
  bool IsSuccessStatus() const { return (statusCode >= 200 && statusCode <= 299) || statusCode == 304; }
};

// Why a request ended without a response.
enum class NoResponse {
  None,            // there is a response
  TransportError,  // refused, reset, TLS failure, a reply cut short, ...
  Timeout,         // the total, connect or stall time-out
  ShutDown,        // the client was shut down, or not set up, while it was sent
};

struct HttpResult {
  std::optional<HttpResponse> response;  // absent: no response
  NoResponse noResponse = NoResponse::None;
  std::string error;  // libcurl's text for a transport error or a time-out

  static HttpResult Answer(HttpResponse response);
  static HttpResult Failure(NoResponse why, std::string error = {});
};

}  // namespace netio
