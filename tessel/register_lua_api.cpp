// The kit's classes for the scripts, under "Zuvanti.Tessel.Core".
#include <memory>
#include <optional>
#include <string>

#include "lua/coroutines.h"
#include "lua/lua.h"
#include "proto/message_helpers.h"
#include "tasks/cancellation.h"
#include "tessel/register.h"
#include "tessel/tessel_context.h"

namespace Zuvanti::Tessel::Core {

namespace {

namespace proto = zuvanti::tessel::proto;

// Copies by iterator range, so zero bytes inside an encoded message survive; a C-string conversion
// would cut the message at the first one.
std::string AsString(const lua::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A service hook called from a script: the message crosses as its encoded
// bytes (a Lua string, as pb writes it); the operation gives the message's
// bytes after the hook, so additions of a request hook reach the script.
template <class Message, class Hook>
tasks::Task<lua::Bytes> RunHook(std::shared_ptr<ZuPlugin> plugin, Message message, Hook hook) {
  // The plugin and the message are by-value parameters and so live in the coroutine's frame. The
  // plugin cannot go away while its hook is suspended, and the code below encodes the same message
  // object that the hook was given.
  co_await ((*plugin).*hook)(message);
  std::string out;
  message.SerializeToString(&out);
  co_return lua::Bytes(out.begin(), out.end());
}

// Message comes first in the template list so that a registration names it and leaves Hook to be
// deduced, as in HookFromBytes<proto::LogSrvPullReq>(&ZuPlugin::OnTesselPullParam).
template <class Message, class Hook>
auto HookFromBytes(Hook hook) {
  return [hook](ZuPlugin& plugin, const lua::Bytes& bytes) {
    // A malformed message is a Lua error of this call, raised before the hook.
    Message message = proto::Parse<Message>(AsString(bytes));
    // The operation can outlast this call, so it gets a shared owner instead of the reference.
    // That needs a plugin already owned by a shared_ptr; a plugin on the stack would make
    // shared_from_this throw.
    return RunHook(plugin.shared_from_this(), std::move(message), hook);
  };
}

// Reduces the script's class value to the registry key that the plugin calls take. An absent class
// stays nullopt and is passed on, so the decision about it is left to AddPlugin or GetPlugin.
std::optional<di::TypeKey> KeyOf(const std::optional<lua::HostClass>& type) {
  if (!type) return std::nullopt;
  return type->type;
}

void RegisterContext(lua::LuaState& state) {
  // Instance is bound to SharedInstance, so a script holds a shared owner and not a bare pointer:
  // a context it keeps past destruction is still a valid object whose calls reach the destroyed
  // checks. Reading Instance may also create the context, which then has to happen on the main
  // thread.
  lua::ClassBuilder<TesselContext>(state, "Zuvanti.Tessel.Core.TesselContext")
      .StaticProperty("Instance", &TesselContext::SharedInstance)
      .StaticMethod(
          "RunOnMainThreadLimited",
          [](std::function<void()> action) { TesselContext::RunOnMainThreadLimited(std::move(action)); })
      .Method("AddPlugin",
              [](TesselContext& c, std::optional<lua::HostClass> type) { return c.AddPlugin(KeyOf(type)); })
      .Method("GetPlugin",
              [](TesselContext& c, std::optional<lua::HostClass> type) { return c.GetPlugin(KeyOf(type)); })
      .Method("StartUp", &TesselContext::StartUp)
      .Method("OnGamePlayerLogin", [](TesselContext& c, const std::string& uid) { c.OnGamePlayerLogin(uid); })
      .Method("OnGamePlayerLogin",
              [](TesselContext& c, const std::string& uid, std::optional<TesselExtraParams> extraParams) {
                // A separate entry from the one-argument form above, because a C++ default
                // argument is not part of a function's type and would be lost in the binding.
                c.OnGamePlayerLogin(uid, extraParams);
              })
      .Method("OnGamePlayerLogout", &TesselContext::OnGamePlayerLogout)
      .Method("OnUpdate", &TesselContext::OnUpdate)
      .Property("config", &TesselContext::config)
      .Property("sessionMgr", &TesselContext::sessionMgr)
      .Property("pluginMgr", &TesselContext::pluginMgr)
      .Property("lifecycleObserver", [](const TesselContext& c) { return c.lifecycleObserver().Get(); })
      .Property("frameCount", &TesselContext::frameCount)
      .Property("MainCancellationTokenSource",
                [](const TesselContext& c) { return c.MainCancellationTokenSource; });
}

// Lifecycle hooks are bound directly, while the four hooks that carry a protobuf message go
// through HookFromBytes, so a script passes encoded bytes and gets an operation that yields bytes.
void RegisterPlugin(lua::LuaState& state) {
  lua::ClassBuilder<ZuPlugin>(state, "Zuvanti.Tessel.Core.ZuPlugin")
      .PushAsRuntimeClass()
      .Constructor<>()
      .Property("ctx", &ZuPlugin::ctx)
      .Method("Initialize", &ZuPlugin::Initialize)
      .Method("Destroy", &ZuPlugin::Destroy)
      .Method("OnStartUp", &ZuPlugin::OnStartUp)
      .Method("OnUpdate", &ZuPlugin::OnUpdate)
      .Method("OnAppFocus", &ZuPlugin::OnAppFocus)
      .Method("OnAppPause", &ZuPlugin::OnAppPause)
      .Method("OnTesselLoginParam", HookFromBytes<proto::LogSrvLoginReq>(&ZuPlugin::OnTesselLoginParam))
      .Method("OnTesselLoginRsp", HookFromBytes<proto::LogSrvLoginRsp>(&ZuPlugin::OnTesselLoginRsp))
      .Method("OnTesselPullParam", HookFromBytes<proto::LogSrvPullReq>(&ZuPlugin::OnTesselPullParam))
      .Method("OnTesselPullRsp", HookFromBytes<proto::LogSrvPullRsp>(&ZuPlugin::OnTesselPullRsp))
      .Method("OnGamePlayerLogin",
              [](ZuPlugin& p, const std::string& uid) { p.OnGamePlayerLogin(uid, std::nullopt); })
      .Method("OnGamePlayerLogin",
              [](ZuPlugin& p, const std::string& uid, std::optional<TesselExtraParams> extraParams) {
                // The short form above passes std::nullopt itself, so the plugin sees the same
                // arguments as after a context login without extra parameters.
                p.OnGamePlayerLogin(uid, extraParams);
              })
      .Method("OnGamePlayerLogout", &ZuPlugin::OnGamePlayerLogout);
}

// The types the context's properties hand out: opaque to the scripts apart
// from what is listed.
void RegisterValues(lua::LuaState& state) {
  // Gives scripts the same text that TesselContext::WakeUp logs after loading the configuration.
  lua::ClassBuilder<TesselCoreConfig>(state, "Zuvanti.Tessel.Core.TesselCoreConfig")
      .ToString([](const TesselCoreConfig& c) { return c.ToString(); });
  lua::ClassBuilder<TesselSessionMgr>(state, "Zuvanti.Tessel.Core.TesselSessionMgr");
  lua::ClassBuilder<TesselPluginMgr>(state, "Zuvanti.Tessel.Core.TesselPluginMgr");
  lua::ClassBuilder<TesselLifecycleObserver>(state, "Zuvanti.Tessel.Core.TesselLifecycleObserver");
  // Scripts can poll for cancellation here but get no member to trigger it. For the context's own
  // source the flag turns true in TesselContext::OnHolderDestroy.
  lua::ClassBuilder<tasks::CancellationTokenSource>(state, "Zuvanti.Tessel.Core.CancellationTokenSource")
      .Property("IsCancellationRequested", &tasks::CancellationTokenSource::IsCancellationRequested);
}

}  // namespace

// Goes from the types that are handed out to the class that hands them out, so the context's
// properties come after the classes of their values.
void RegisterLuaApi(lua::LuaState& state) {
  RegisterValues(state);
  RegisterPlugin(state);
  RegisterContext(state);
}

}  // namespace Zuvanti::Tessel::Core
