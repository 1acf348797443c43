#include "netio/http_request.h"

#include <utility>

namespace netio {

MultipartForm& MultipartForm::AddText(std::string name, std::string value) {
  parts_.push_back(Part{std::move(name), std::move(value), std::nullopt});
  return *this;
}

MultipartForm& MultipartForm::AddFile(std::string name, std::string fileName, std::string bytes) {
  parts_.push_back(Part{std::move(name), std::move(bytes), std::move(fileName)});
  return *this;
}

HttpRequest HttpRequest::Post(std::string url, std::string body) {
  HttpRequest request;
  request.url_ = std::move(url);
  request.body_ = std::move(body);
  return request;
}

HttpRequest HttpRequest::PostForm(std::string url, MultipartForm form) {
  HttpRequest request;
  request.url_ = std::move(url);
  request.form_ = std::move(form);
  return request;
}

HttpRequest& HttpRequest::SetTimeout(std::chrono::milliseconds total) {
  timeout_ = total.count() > 0 ? total : std::chrono::milliseconds(0);
  return *this;
}

HttpResult HttpResult::Answer(HttpResponse response) {
  HttpResult result;
  result.response = std::move(response);
  return result;
}

HttpResult HttpResult::Failure(NoResponse why, std::string error) {
  HttpResult result;
  result.noResponse = why;
  result.error = std::move(error);
  return result;
}

}  // namespace netio
