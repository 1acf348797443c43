// HTTPRequestSender: the scripts' HTTP POSTs (raw body, headers, time-out),
// any number at once, a component of the launch table. Every outcome comes
// back to the one pair of script functions with the index the script gave.
//
//   sender->Initialize(onSuccess, onError);          // onSuccess(index, body), onError(index, text)
//   sender->Send(url, {{"X-Game", "1"}}, body, 10, 7, 0, 0);
//
// A game restart drops the pair and aborts every send in flight; those never
// call back. Main thread only; each send is a routine on this component.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/zu_component.h"
#include "engine/routine.h"
#include "lua/lua_ref.h"

namespace ZuFramework {

class HTTPRequestSender : public ZuComponent {
 public:
  using LuaFunction = lua::LuaFunctionPtr;

  // The component the engine woke last; null before and once it is destroyed.
  static HTTPRequestSender* Instance() { return s_instance; }

  void Awake() override;
  void OnDestroy() override;
  void Restart() override;

  // Replaces the pair of callbacks (the earlier pair is not released here).
  void Initialize(LuaFunction onSuccess, LuaFunction onError);
  // Starts one POST and returns at once. headers: name, value, name, value, ...
  // (an odd last entry is ignored); data: the raw body, none for an empty one;
  // timeout in whole seconds, 0 for none. connId and retriedTimes are not used.
  void Send(std::string url, std::optional<std::vector<std::string>> headers, std::optional<std::string> data,
            int timeout, int requestIndex, long long connId, int retriedTimes);

  static void ResetForTests() { s_instance = nullptr; }

 private:
  engine::Routine SendTask(std::string url, std::optional<std::vector<std::string>> headers,
                           std::optional<std::string> data, int timeout, int requestIndex);
  void ReleaseCallbacks();

  LuaFunction _onSuccess;
  LuaFunction _onError;
  static inline HTTPRequestSender* s_instance = nullptr;
};

}  // namespace ZuFramework
