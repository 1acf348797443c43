// One log-service endpoint: a POST of request message T to the service root
// plus a path, whose reply R a handler judges. The result is the pair
// (success flag, reply); callers that ask while a send is pending share it,
// and an object that keeps successes gives a success to every later caller.
//
//   auto login = std::make_shared<TesselRequest<LogSrvLoginReq, LogSrvLoginRsp>>("TesselLogin", "login",
//   true);
//   login->RequestParam(MakeLoginReq).ResponseParser(&proto::Parse<LogSrvLoginRsp>).OnResponse(OnLogin);
//   auto [ok, rsp] = co_await login->GetResultAsync(token);   // rsp: the reply, or null
//
// Own the object by std::shared_ptr. GetResultAsync runs on the main thread
// (its shared source is touched there only); the handler runs on a pool thread.
// A send never ends in an error: every failure is (false, reply or null).
#pragma once

#include <google/protobuf/message.h>

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "netio/http_client.h"
#include "tasks/cancellation.h"
#include "tasks/task.h"
#include "tessel/async_utils.h"
#include "tessel/tessel_core_config.h"
#include "tessel/zu_logger.h"
#include "tessel/zu_proto_utils.h"

namespace Zuvanti::Tessel::Core {

namespace detail {
// The message's JSON text for a log line, with the values of its "AppSecret"
// and "AccessToken" fields left out (cleared on a copy).
std::string TextWithoutSecrets(const google::protobuf::Message& message);
// The URL with what follows each "AccessToken=" up to the next "&" left out.
std::string UrlWithoutToken(std::string_view url);
}  // namespace detail

template <class T, class R>
requires std::derived_from<T, google::protobuf::Message> && std::derived_from<R, google::protobuf::Message>
class TesselRequest : public std::enable_shared_from_this<TesselRequest<T, R>> {
 public:
  // The success flag and the reply; the reply is null when none was decoded.
  using Result = std::pair<bool, std::shared_ptr<const R>>;
  using Parser = std::function<R(std::string_view body)>;
  using RequestFactory = std::function<tasks::Task<T>(tasks::CancellationToken)>;
  using QueryFactory = std::function<std::string()>;
  using Handler = std::function<tasks::Task<bool>(const R&)>;
  using Source = tasks::CompletionSource<Result>;

  TesselRequest(std::string tag, std::string urlPath, bool cacheSuccessResult)
      : tag(std::move(tag)), urlPath(std::move(urlPath)), cacheSuccessResult(cacheSuccessResult) {}

  // Builds the request message of one send; the token reaches it and nothing else.
  TesselRequest& RequestParam(RequestFactory factory) {
    reqDataFactory = std::move(factory);
    return *this;
  }
  TesselRequest& ResponseParser(Parser replyParser) {
    parser = std::move(replyParser);
    return *this;
  }
  // The query, without "?", asked at each send; none set: the URL has no "?".
  TesselRequest& QueryString(QueryFactory factory) {
    queryStringFactory = std::move(factory);
    return *this;
  }
  // Judges a decoded reply on a pool thread; its result is the success flag.
  TesselRequest& OnResponse(Handler handler) {
    rspHandler = std::move(handler);
    return *this;
  }

  // Main thread. Joins the pending send, returns the kept success, or sends.
  // An error of the request factory (or of building or encoding the request)
  // reaches the caller that started the send; callers that joined it get
  // (false, null).
  tasks::Task<Result> GetResultAsync(tasks::CancellationToken cancellationToken = {});

  // Main thread: the HTTP client's completion of the send whose result is
  // `source`. Completes it with (false, null) for no response, a status other
  // than 200 to 299 and 304, or no body; else decodes the body and hands the
  // reply to the handler on a pool thread, which completes it.
  void OnRequestFinished(const netio::HttpRequest& request, const netio::HttpResult& response,
                         std::shared_ptr<Source> source);

  // Tag "TesselRequest", prefix "Tessel"; one per request class.
  static IZuLogger& s_logger() {
    static IZuLogger& logger = ZuLogger::ClassLogger("TesselRequest");
    return logger;
  }

 private:
  static Result Failure(std::shared_ptr<const R> reply = nullptr) { return Result{false, std::move(reply)}; }

  void LogTagged(std::string_view text) {
    s_logger().Debug([&] { return "[" + tag + std::string(text); });
  }
  // Drops the shared source when it is still the one given.
  void DropSource(const std::shared_ptr<Source>& source) {
    if (taskCompletionSource == source) taskCompletionSource.reset();
  }
  tasks::Task<void> Send(std::shared_ptr<Source> source, tasks::CancellationToken token);
  static tasks::Task<void> HandleReply(std::shared_ptr<TesselRequest> self, std::shared_ptr<Source> source,
                                       std::shared_ptr<const R> reply);

  const std::string tag;
  const std::string urlPath;
  const bool cacheSuccessResult;
  RequestFactory reqDataFactory;
  QueryFactory queryStringFactory;
  Parser parser;
  Handler rspHandler;
  std::shared_ptr<Source> taskCompletionSource;  // main thread only
};

// Every awaited task below is a named local: g++ 12 destroys a lambda
// temporary with copied captures inside a co_await operand twice.

template <class T, class R>
requires std::derived_from<T, google::protobuf::Message> && std::derived_from<R, google::protobuf::Message>
    tasks::Task<typename TesselRequest<T, R>::Result> TesselRequest<T, R>::GetResultAsync(
        tasks::CancellationToken cancellationToken) {
  auto self = this->shared_from_this();  // alive across the waits
  if (!cacheSuccessResult && taskCompletionSource && taskCompletionSource->IsCompleted())
    taskCompletionSource.reset();
  if (taskCompletionSource && taskCompletionSource->IsCompleted()) {
    Result kept = taskCompletionSource->GetTask().Result();
    if (kept.first) co_return kept;
  }

  std::shared_ptr<Source> source = taskCompletionSource;
  if (source) {
    LogTagged("] reuse completion source");
  } else {
    LogTagged("] create completion source");
    source = std::make_shared<Source>();
    taskCompletionSource = source;
    LogTagged("] send request...");
    std::exception_ptr error;
    try {
      tasks::Task<void> sending = Send(source, cancellationToken);
      co_await sending;
    } catch (...) {
      error = std::current_exception();
    }
    if (error) {
      source->TrySetResult(Failure());
      DropSource(source);
      std::rethrow_exception(error);
    }
    LogTagged("] request sent.");
  }

  const tasks::Task<Result> shared = source->GetTask();
  Result result = co_await shared;
  if (!cacheSuccessResult || !result.first) DropSource(source);
  co_return result;
}

template <class T, class R>
requires std::derived_from<T, google::protobuf::Message> && std::derived_from<R, google::protobuf::Message>
    tasks::Task<void> TesselRequest<T, R>::Send(std::shared_ptr<Source> source,
                                                tasks::CancellationToken token) {
  if (!reqDataFactory) throw std::logic_error(tag + " has no request factory");
  const tasks::Task<T> building = reqDataFactory(std::move(token));
  T message = co_await building;
  if (s_logger().canLogInfo()) {
    s_logger().Info("[" + tag + "] send request... " + message.GetDescriptor()->name() + ": " +
                    detail::TextWithoutSecrets(message));
  }
  std::string url = TesselCoreConfig::CGI_ROOT() + "/" + urlPath;
  if (queryStringFactory) url += "?" + queryStringFactory();
  if (s_logger().canLogDebug()) s_logger().Debug("[" + tag + "] url " + detail::UrlWithoutToken(url));
  std::string body = ZuProtoUtils::EncodeMessage(message);
  netio::HttpCallback onFinished = [self = this->shared_from_this(), source](
                                       const netio::HttpRequest& request, const netio::HttpResult& response) {
    self->OnRequestFinished(request, response, source);
  };
  const tasks::Task<netio::HttpResult> sending = netio::HttpClient::Send(
      netio::HttpRequest::Post(std::move(url), std::move(body)), std::move(onFinished));
  co_await sending;
}

template <class T, class R>
requires std::derived_from<T, google::protobuf::Message> && std::derived_from<R, google::protobuf::Message>
void TesselRequest<T, R>::OnRequestFinished(const netio::HttpRequest& /*request*/,
                                            const netio::HttpResult& response,
                                            std::shared_ptr<Source> source) {
  if (!response.response) {
    s_logger().Warn(tag + " response is null");
    source->TrySetResult(Failure());
    return;
  }
  const netio::HttpResponse& answer = *response.response;
  if (!answer.IsSuccessStatus() || !answer.body) {
    // The status text is the server's: appended, never used as a pattern.
    s_logger().Warn(tag + " failed. status code: " + std::to_string(answer.statusCode) +
                    ", msg: " + answer.statusText);
    source->TrySetResult(Failure());
    return;
  }
  std::shared_ptr<const R> reply;
  try {
    if (s_logger().canLogDebug())
      s_logger().Debug(tag + " response length: " + std::to_string(answer.body->size()));
    if (!parser) throw std::logic_error(tag + " has no response parser");
    reply = std::make_shared<const R>(parser(*answer.body));
    if (s_logger().canLogInfo())
      s_logger().Info(tag + " response decoded: " + detail::TextWithoutSecrets(*reply));
    auto self = this->shared_from_this();
    AsyncUtils::RunAsync([self, source, reply] { return HandleReply(self, source, reply); });
  } catch (const std::exception& error) {
    s_logger().Warn(tag, error);
    source->TrySetResult(Failure(reply));
  } catch (...) {
    s_logger().Warn(tag + " failed with an unknown error");
    source->TrySetResult(Failure(reply));
  }
}

template <class T, class R>
requires std::derived_from<T, google::protobuf::Message> && std::derived_from<R, google::protobuf::Message>
    tasks::Task<void> TesselRequest<T, R>::HandleReply(std::shared_ptr<TesselRequest> self,
                                                       std::shared_ptr<Source> source,
                                                       std::shared_ptr<const R> reply) {
  bool success = false;
  std::exception_ptr error;
  try {
    if (!self->rspHandler) throw std::logic_error(self->tag + " has no response handler");
    const tasks::Task<bool> judging = self->rspHandler(*reply);
    success = co_await judging;
  } catch (...) {
    error = std::current_exception();
  }
  source->TrySetResult(Result{error ? false : success, reply});
  // The background run logs the handler's failure.
  if (error) std::rethrow_exception(error);
}

}  // namespace Zuvanti::Tessel::Core
