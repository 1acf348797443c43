// FirebaseComponent: push messages and analytics for the scripts, a component
// of the launch table over the push kit. Where notifications are enabled it
// starts the messaging service and hands the registration token, incoming
// messages and the end of its start-up to the scripts as custom events
// ("Firebase:initCompleted", "Firebase:reportFirebaseToken",
// "Firebase:messageReceived"); analytics calls pass straight through.
//
//   local fb = ZuFramework.FirebaseComponent.Instance
//   fb:onFirebaseLogEvent("level_up", { level = 3, mode = "hard" })
//   local token = fb:getMessageToken()   -- "" before any token arrived
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/zu_component.h"
#include "engine/event.h"
#include "kits/push/push_kit.h"
#include "lua/lua_ref.h"
#include "tasks/task.h"

namespace ZuFramework {

class FirebaseComponent : public ZuComponent {
 public:
  static constexpr const char* LUA_INIT_COMPLETED = "Firebase:initCompleted";
  static constexpr const char* LUA_GET_TOKEN_FUNC = "Firebase:reportFirebaseToken";
  static constexpr const char* LUA_GET_MSG_FUNC = "Firebase:messageReceived";

  // The component the engine woke last; null before and once it is destroyed.
  static FirebaseComponent* Instance() { return s_instance; }
  // The class logger, tagged "FirebaseComponent" with the framework's prefix tag "Zu".
  static IZuLogger& s_logger();

  FirebaseComponent();

  // Starts the dependency check when notifications are enabled; its answer
  // (on any thread) attaches the messaging handlers, once per component, and
  // raises "Firebase:initCompleted". Run again, it checks again. Main thread only.
  void Initialize();
  // Asks for the token; on success stores it and raises
  // "Firebase:reportFirebaseToken". A failure is written to the console and
  // ends the routine; the task itself never fails. Main thread only.
  tasks::Task<void> TryGetToken();

  // The messaging service's handlers; any thread.
  virtual void OnTokenReceived(const void* sender, const kits::push::TokenReceivedEventArgs* token);
  virtual void OnMessageReceived(const void* sender, const kits::push::MessageReceivedEventArgs* args);

  // The last token received, "" before any.
  std::string getMessageToken() const;
  bool isCompleteInit() const { return state_->completeInit.load(); }

  // Analytics events. Each catches the service's error and logs it at Error.
  void onFirebaseLogEvent(const std::string& name);
  void onFirebaseLogEvent(const std::string& name, const std::string& parameterName,
                          std::int32_t parameterValue);
  void onFirebaseLogEvent(const std::string& name, const std::string& parameterName, double parameterValue);
  void onFirebaseLogEvent(const std::string& name, const std::string& parameterName,
                          const std::string& parameterValue);
  // One parameter per table entry, in the table's order: numbers floating,
  // everything else text (booleans "True"/"False").
  void onFirebaseLogEvent(const std::string& name, const lua::LuaTablePtr& parameters);

  void Awake() override;
  void OnDestroy() override;

  // Forgets the instance and the token (which otherwise lives for the process).
  static void ResetForTests();

 private:
  // What the kit's threads share with the component: it outlives the
  // component, and owner is cleared (under the lock) when the component ends.
  struct SharedState {
    std::atomic<bool> completeInit{false};
    std::mutex mutex;  // guards the fields below
    FirebaseComponent* owner = nullptr;
    bool handlersAttached = false;
    engine::EventToken tokenHandler = 0;
    engine::EventToken messageHandler = 0;
  };

  static void OnDependencies(const std::shared_ptr<SharedState>& state, kits::push::DependencyStatus status);
  static void AttachHandlers(const std::shared_ptr<SharedState>& state);
  static tasks::Task<void> GetTokenRoutine();
  static void StoreToken(const std::string& token);
  // Runs a call of the analytics service; its error is logged, not passed on.
  template <class F>
  static void Guarded(F&& call);

  std::shared_ptr<SharedState> state_;

  static inline FirebaseComponent* s_instance = nullptr;
  static inline std::mutex s_tokenMutex;                  // guards messageToken
  static inline std::optional<std::string> messageToken;  // none before the first token
};

}  // namespace ZuFramework
