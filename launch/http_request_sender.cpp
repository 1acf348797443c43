#include "launch/http_request_sender.h"

#include <utility>

#include "engine/web_request.h"
#include "script/lua_function_helper.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

void HTTPRequestSender::Awake() {
  s_instance = this;
}

void HTTPRequestSender::OnDestroy() {
  ReleaseCallbacks();
  if (s_instance == this) s_instance = nullptr;
}

void HTTPRequestSender::Restart() {
  ZU_DCHECK_MAIN_THREAD();
  ReleaseCallbacks();
  // Stopping a send destroys its request, which aborts it: no reply of a
  // request made before the restart reaches the restarted scripts.
  StopAllRoutines();
}

void HTTPRequestSender::ReleaseCallbacks() {
  LuaFunctionHelper::Dispose(_onSuccess);
  LuaFunctionHelper::Dispose(_onError);
  _onSuccess = nullptr;
  _onError = nullptr;
}

void HTTPRequestSender::Initialize(LuaFunction onSuccess, LuaFunction onError) {
  ZU_DCHECK_MAIN_THREAD();
  _onSuccess = std::move(onSuccess);
  _onError = std::move(onError);
}

void HTTPRequestSender::Send(std::string url, std::optional<std::vector<std::string>> headers,
                             std::optional<std::string> data, int timeout, int requestIndex,
                             long long /*connId*/, int /*retriedTimes*/) {
  ZU_DCHECK_MAIN_THREAD();
  StartRoutine(SendTask(std::move(url), std::move(headers), std::move(data), timeout, requestIndex));
}

engine::Routine HTTPRequestSender::SendTask(std::string url, std::optional<std::vector<std::string>> headers,
                                            std::optional<std::string> data, int timeout, int requestIndex) {
  engine::WebRequest request = engine::WebRequest::Post(std::move(url), data.value_or(std::string()));
  request.SetTimeout(timeout);
  if (headers) {
    // A name or value holding CR, LF or NUL is refused by the request, which
    // then fails at Send without sending anything; its error reaches _onError.
    for (std::size_t i = 0; i + 1 < headers->size(); i += 2)
      request.SetRequestHeader((*headers)[i], (*headers)[i + 1]);
  }
  request.Send();
  co_await request;
  // The pair registered now, when the reply is in, answers.
  if (request.error().empty()) {
    LuaFunctionHelper::Call(_onSuccess, requestIndex, request.data());
  } else {
    LuaFunctionHelper::Call(_onError, requestIndex, request.error());
  }
}

}  // namespace ZuFramework
