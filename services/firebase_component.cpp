/*
 * Carries push start-up, tokens and messages from the push kit to Lua as custom events, and sends
 * analytics events the other way. Awake starts the dependency check; a good answer attaches two
 * messaging handlers, and from then on the kit's threads reach the component through SharedState,
 * whose mutex and owner pointer decide whether it may still be called. A token comes from
 * TryGetToken or from the token handler; both store it in one static slot under s_tokenMutex, then
 * raise the same event. The onFirebaseLogEvent overloads use none of this state.
 */
#include "services/firebase_component.h"

#include <exception>
#include <utility>
#include <vector>

#include "core/native_utility.h"
#include "engine/console.h"
#include "lua/lua_api.h"
#include "script/lua_func_manager.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace push = kits::push;

namespace {

// The text form of the value at idx: booleans as "True"/"False", as the
// host's log lines write them; everything else as Lua's tostring gives it.
std::string TextOf(lua_State* L, int idx) {
  if (lua_type(L, idx) == LUA_TBOOLEAN) return lua_toboolean(L, idx) ? "True" : "False";
  // idx has to be an absolute stack index, because the pushes below would shift a relative one.
  // The stack ends as it began: lua_pcall leaves one value, the result or the error message, and
  // lua_pop removes it.
  lua_getglobal(L, "tostring");
  lua_pushvalue(L, idx);
  std::string text;
  if (lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1)) {
    std::size_t length = 0;
    const char* s = lua_tolstring(L, -1, &length);
    text.assign(s, length);
  } else {
    text = luaL_typename(L, idx);
  }
  lua_pop(L, 1);
  return text;
}

}  // namespace

IZuLogger& FirebaseComponent::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("FirebaseComponent");
  return *logger;
}

FirebaseComponent::FirebaseComponent() : state_(std::make_shared<SharedState>()) {
  state_->owner = this;
}

void FirebaseComponent::Awake() {
  s_instance = this;
  Initialize();
}

// The kit outlives the component: its handlers and a late dependency answer
// must not reach it afterwards.
void FirebaseComponent::OnDestroy() {
  {
    // Handlers call the owner with this lock held, so taking it waits for one that is running;
    // once owner is null, a later one does nothing. A handler value of 0 means none was attached.
    std::lock_guard lock(state_->mutex);
    state_->owner = nullptr;
    auto& events = push::Push().messaging();
    if (state_->messageHandler) events.messageReceived.Remove(state_->messageHandler);
    if (state_->tokenHandler) events.tokenReceived.Remove(state_->tokenHandler);
    state_->messageHandler = state_->tokenHandler = 0;
  }
  // A component that woke later stays the instance.
  if (s_instance == this) s_instance = nullptr;
}

void FirebaseComponent::Initialize() {
  ZU_DCHECK_MAIN_THREAD();
  if (!NativeUtility::IsNotificationsEnabled()) return;
  // The callback holds the shared state and not this, so an answer that comes after OnDestroy
  // still finds valid memory.
  push::Push().CheckAndFixDependenciesAsync(
      [state = state_](push::DependencyStatus status) { OnDependencies(state, status); });
}

// Any thread.
void FirebaseComponent::OnDependencies(const std::shared_ptr<SharedState>& state,
                                       push::DependencyStatus status) {
  if (status != push::DependencyStatus::Available) {
    s_logger().Warn("Could not resolve Firebase Dependencies : " + push::DependencyStatusName(status));
    return;
  }
  s_logger().Info("Firebase Start Initialize");
  // Set before the event goes out, so that code reacting to it finds isCompleteInit true. On a
  // repeated start-up AttachHandlers returns early, yet the event is raised again.
  state->completeInit = true;
  AttachHandlers(state);
  LuaFuncManager::dispatchCustomEvent(LUA_INIT_COMPLETED, "init");
}

// Once per component: a repeated start-up would otherwise deliver every token
// and message once more for each run.
void FirebaseComponent::AttachHandlers(const std::shared_ptr<SharedState>& state) {
  std::lock_guard lock(state->mutex);
  // A null owner means OnDestroy has already run, and handlers added now would never be removed.
  if (state->handlersAttached || state->owner == nullptr) return;
  state->handlersAttached = true;
  auto& events = push::Push().messaging();
  // With a weak reference the handlers do not keep the state alive; once it is gone they do
  // nothing.
  std::weak_ptr<SharedState> weak = state;
  state->messageHandler =
      events.messageReceived.Add([weak](const void* sender, const push::MessageReceivedEventArgs* args) {
        if (auto s = weak.lock()) {
          std::lock_guard lock(s->mutex);
          if (s->owner) s->owner->OnMessageReceived(sender, args);
        }
      });
  state->tokenHandler =
      events.tokenReceived.Add([weak](const void* sender, const push::TokenReceivedEventArgs* args) {
        if (auto s = weak.lock()) {
          std::lock_guard lock(s->mutex);
          if (s->owner) s->owner->OnTokenReceived(sender, args);
        }
      });
}

tasks::Task<void> FirebaseComponent::TryGetToken() {
  ZU_DCHECK_MAIN_THREAD();
  return GetTokenRoutine();
}

// Static: the routine touches nothing of a component that may end meanwhile.
tasks::Task<void> FirebaseComponent::GetTokenRoutine() {
  std::string token;
  std::exception_ptr error;
  try {
    token = co_await push::Push().GetTokenAsync();
  } catch (...) {
    error = std::current_exception();
  }
  // Reached when the request fails to start as well as when it fails while waiting; the stored
  // token stays as it was and no event is raised.
  if (error) {
    engine::Console::Error(engine::Console::Describe(error));
    co_return;
  }
  StoreToken(token);
  engine::Console::Log("[Firebase]GetTokenAsync token:" + token);
  LuaFuncManager::dispatchCustomEvent(LUA_GET_TOKEN_FUNC, token);
}

void FirebaseComponent::StoreToken(const std::string& token) {
  std::lock_guard lock(s_tokenMutex);
  messageToken = token;
}

std::string FirebaseComponent::getMessageToken() const {
  // The copy is made under the lock, as a kit thread may replace the token at the same time.
  std::lock_guard lock(s_tokenMutex);
  return messageToken.value_or("");
}

void FirebaseComponent::OnTokenReceived(const void*, const push::TokenReceivedEventArgs* token) {
  if (token == nullptr) {
    s_logger().Info("Received Registration Token : null");
    return;
  }
  s_logger().Info("Received Registration Token : " + token->Token);
  // An empty token neither overwrites the stored one nor raises the event.
  if (token->Token.empty()) return;
  StoreToken(token->Token);
  engine::Console::Log("[Firebase]receive token:" + token->Token);
  LuaFuncManager::dispatchCustomEvent(LUA_GET_TOKEN_FUNC, token->Token);
}

void FirebaseComponent::OnMessageReceived(const void*, const push::MessageReceivedEventArgs* args) {
  if (args == nullptr) {
    s_logger().Info("Received a new message args : null");
    return;
  }
  if (args->Message == nullptr) {
    s_logger().Info("Received a new message : null");
    return;
  }
  // A message without data raises no event, while data without a push_stat entry raises it with
  // empty text: an entry push_stat = 7 gives "7", a lone entry a = 1 gives "".
  if (!args->Message->Data) return;
  std::string pushStat;
  for (const auto& [key, value] : *args->Message->Data) {
    if (key != "push_stat") continue;
    s_logger().Info("Received FCM Message item _pushStat : " + value);
    pushStat = value;
  }
  LuaFuncManager::dispatchCustomEvent(LUA_GET_MSG_FUNC, pushStat);
}

template <class F>
void FirebaseComponent::Guarded(F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    s_logger().Error(e);
  } catch (...) {
    s_logger().Error("unknown error");
  }
}

void FirebaseComponent::onFirebaseLogEvent(const std::string& name) {
  s_logger().Debug("onFirebaseLogEvent name : " + name);
  Guarded([&] { push::Push().LogEvent(name); });
}

void FirebaseComponent::onFirebaseLogEvent(const std::string& name, const std::string& parameterName,
                                           std::int32_t parameterValue) {
  Guarded([&] { push::Push().LogEvent(name, {parameterName, std::int64_t{parameterValue}}); });
}

void FirebaseComponent::onFirebaseLogEvent(const std::string& name, const std::string& parameterName,
                                           double parameterValue) {
  Guarded([&] { push::Push().LogEvent(name, {parameterName, parameterValue}); });
}

void FirebaseComponent::onFirebaseLogEvent(const std::string& name, const std::string& parameterName,
                                           const std::string& parameterValue) {
  Guarded([&] { push::Push().LogEvent(name, {parameterName, parameterValue}); });
}

// A Lua number is a double, so every number entry is a floating parameter.
void FirebaseComponent::onFirebaseLogEvent(const std::string& name, const lua::LuaTablePtr& parameters) {
  // The list is built inside the guard too, so an exception thrown there is logged and the event
  // is not sent. A null table sends the event with an empty list.
  Guarded([&] {
    std::vector<push::AnalyticsParameter> list;
    if (parameters) {
      lua::LuaTableEnumerator entries(*parameters);
      lua_State* L = entries.L();
      while (entries.MoveNext()) {
        push::AnalyticsParameter p;
        p.name = TextOf(L, entries.keyIndex());  // a copy is converted: the key stays as it is
        // The type is tested because lua_isnumber would also accept numeric strings: level = 3
        // becomes 3.0, while level = "3" stays text.
        if (lua_type(L, entries.valueIndex()) == LUA_TNUMBER)
          p.value = static_cast<double>(lua_tonumber(L, entries.valueIndex()));
        else
          p.value = TextOf(L, entries.valueIndex());
        list.push_back(std::move(p));
      }
    }
    push::Push().LogEvent(name, list);
  });
}

void FirebaseComponent::ResetForTests() {
  s_instance = nullptr;
  std::lock_guard lock(s_tokenMutex);
  messageToken.reset();
}

}  // namespace ZuFramework
