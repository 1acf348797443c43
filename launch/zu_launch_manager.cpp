#include "launch/zu_launch_manager.h"

#include <algorithm>
#include <exception>

#include "assetpkg/asset_package.h"
#include "assetpkg/package_components.h"
#include "core/coroutine_proxy.h"
#include "core/game_settings.h"
#include "core/lua_binding_proxies.h"
#include "core/thread_loom.h"
#include "engine/console.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "launch/asset_manager.h"
#include "launch/asset_package_custom_loader.h"
#include "launch/asset_package_helper.h"
#include "launch/config_file_loader.h"
#include "launch/downloader_manager.h"
#include "launch/http_request_sender.h"
#include "launch/native_receiver.h"
#include "launch/patch_manager.h"
#include "launch/zu_launch_setting.h"
#include "lua/lua_state.h"
#include "net/net_stream_client.h"
#include "script/android_back_dispatcher.h"
#include "script/asset_bundle_setting.h"
#include "script/event_trigger_manager.h"
#include "script/lua_func_manager.h"
#include "script/lua_function_helper.h"
#include "script/lua_manager.h"
#include "script/touch_bridge.h"
#include "script/u_behaviour_s_protecter.h"
#include "services/advertisement_component.h"
#include "services/ai_help_component.h"
#include "services/apple_component.h"
#include "services/crash_sight_component.h"
#include "services/facebook_component.h"
#include "services/firebase_component.h"
#include "services/local_notification_component.h"
#include "services/purchasing_component.h"
#include "services/zu_help_sdk_component.h"
#include "tasks/main_thread_check.h"
#include "tween/tween.h"
#include "ui/audio_player.h"
#include "ui/font_manager.h"
#include "ui/safe_area_adaptiver.h"

namespace ZuFramework {

namespace {

// The Lua host when it exists and its VM has started (the base script ran);
// before that no script global can exist to call.
LuaManager* LiveLuaManager() {
  LuaManager* lua = LuaManager::Instance();
  if (lua == nullptr || lua->IsDestroyed() || lua->LuaState() == nullptr || !lua->LuaState()->started())
    return nullptr;
  return lua;
}

// Holds a restart's place in the line; leaving the line (ended, failed or
// stopped) lets the next one run.
class RestartTurn {
 public:
  RestartTurn(std::deque<std::uint64_t>& line, std::uint64_t id) : line_(line), id_(id) {
    line_.push_back(id);
  }
  ~RestartTurn() {
    auto found = std::find(line_.begin(), line_.end(), id_);
    if (found != line_.end()) line_.erase(found);
  }
  RestartTurn(const RestartTurn&) = delete;
  RestartTurn& operator=(const RestartTurn&) = delete;
  bool ready() const { return !line_.empty() && line_.front() == id_; }

 private:
  std::deque<std::uint64_t>& line_;
  std::uint64_t id_;
};

// The Lua global "RestartGame": no arguments, no results. A failure to start
// the restart reaches the calling script as a Lua error (the binding converts
// the exception).
int RestartGameFromLua(lua_State* L) {
  if (lua_gettop(L) != 0) return luaL_error(L, "invalid arguments to method: RestartGame");
  ZuLaunchManager::RestartGame();
  return 0;
}

}  // namespace

IZuLogger& ZuLaunchManager::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("ZuLaunchManager");
  return *logger;
}

void ZuLaunchManager::Awake() {
  s_instance = this;
  engine::DontDestroyOnLoad(gameObject());
  // The Lua-bound behaviours' protector lives on the launch object.
  UBehaviourSProtecter::SetHostObject(gameObject());
  StartRoutine(InitSetting());
}

void ZuLaunchManager::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

engine::Routine ZuLaunchManager::InitSetting() {
  // Step 1: the log viewer only in non-release builds, then the asset package.
  s_logger().Event("Start");
  if (engine::Transform* reporter = transform()->Find(kReporterName);
      reporter != nullptr && reporter->parent() == transform()) {
    reporter->gameObject()->SetActive(!GameSettings::IsRelease());
  }
  co_await InitAssetPackage();

  // Step 2: native receiver, tweens, delegate factories, the components,
  // the built-in configuration list.
  InitNative();
  tween::Tween::Init();
  DelegateFactory::Init();
  AddComponents();
  co_await ConfigFileLoader::Instance()->Initialize();

  // Step 3: the safe area, "RestartGame", the main script.
  SafeAreaAdaptiver::Initialize();
  LuaManager* lua = LuaManager::Instance();
  lua->LuaState()->RegisterGlobal(kRestartGameGlobal, &RestartGameFromLua);
  lua->InitStart();
}

void ZuLaunchManager::AddComponents() {
  AddComponent<ThreadLoom>();
  AddComponent<PatchManager>();
  AddComponent<LuaManager>();
  AddComponent<LuaFuncManager>();
  AddComponent<AssetManager>();
  AddComponent<AndroidBackDispatcher>();
  AddComponent<EventTriggerManager>();
  AddComponent<FontManager>();
  AddComponent<AudioPlayer>();
  AddComponent<TouchBridge>();
  AddComponent<DownloaderManager>();
  AddComponent<ConfigFileLoader>();
  AddComponent<HTTPRequestSender>();
  AddComponent<NetStreamClient>();
  AddComponent<LocalNotificationComponent>();
  AddComponent<PurchasingComponent>();
  AddComponent<AppleComponent>();
  AddComponent<FacebookComponent>();
  AddComponent<AdvertisementComponent>();
  AddComponent<FirebaseComponent>();
  AddComponent<AIHelpComponent>();
  AddComponent<ZuHelpSdkComponent>();
  AddComponent<CrashSightComponent>();
}

engine::Routine ZuLaunchManager::InitAssetPackage() {
  engine::GameObject* holder = engine::GameObject::Find(kAssetPackageName);
  if (holder == nullptr) holder = engine::GameObject::Create(kAssetPackageName);
  if (holder->GetComponent<assetpkg::AssetUpdater>() == nullptr)
    holder->AddComponent<assetpkg::AssetUpdater>();
  if (holder->GetComponent<assetpkg::AssetDownloader>() == nullptr) {
    // Only a downloader made here gets the root; one from the scene keeps its own.
    holder->AddComponent<assetpkg::AssetDownloader>()->SetDownloadRoot(ZuLaunchSetting::ContentHost() +
                                                                       ZuLaunchSetting::kAssetPackagePath);
  }
  if (holder->GetComponent<AssetPackageCustomLoader>() == nullptr)
    holder->AddComponent<AssetPackageCustomLoader>();
  if (holder->GetComponent<AssetPackageHelper>() == nullptr) holder->AddComponent<AssetPackageHelper>();
  engine::DontDestroyOnLoad(holder);

  co_await AssetPackageHelper::RestoreBackupVersionFile();
  s_logger().Event("AssetPackage start init...");
  assetpkg::AssetPackage::SetVerifyMode(assetpkg::VerifyMode::Hash);
  assetpkg::AssetPackage::SetDownloadOnLoad(true);
  std::shared_ptr<assetpkg::Operation> versions = assetpkg::AssetPackage::InitializeVersions();
  co_await *versions;
  // Said here, at boot, with the file and the reason: later the scripts only
  // see that their files cannot be opened.
  if (!versions->succeeded()) s_logger().Error("AssetPackage: " + versions->error());
  std::shared_ptr<assetpkg::LoadOperation> bootstrap =
      assetpkg::AssetPackage::LoadTextAsync(lua::LuaState::kBaseScript);
  co_await *bootstrap;
  if (!bootstrap->succeeded()) s_logger().Error("AssetPackage: " + bootstrap->error());
  bootstrap->Release();
  s_logger().Event("AssetPackage finished init...");
}

void ZuLaunchManager::InitNative() {
  engine::GameObject* native = engine::GameObject::Find(NativeReceiver::kObjectName);
  if (native == nullptr) native = engine::GameObject::Create(NativeReceiver::kObjectName);
  if (native->GetComponent<NativeReceiver>() == nullptr) native->AddComponent<NativeReceiver>();
}

engine::Routine ZuLaunchManager::InitZuAsset() {
  if (AssetBundleSetting::SimulateAssetBundleInEditor()) co_return;
  co_await PatchManager::Instance()->Initialize();
}

void ZuLaunchManager::RestartGame() {
  ZU_DCHECK_MAIN_THREAD();
  ZuLaunchManager* launch = s_instance;
  try {
    if (launch == nullptr) throw std::logic_error("RestartGame: the launch component does not exist");
    CoroutineProxy::Start(launch->RestartInCoroutine());
  } catch (const std::exception& e) {
    engine::Console::Exception(e);
    throw;  // the binding raises it in the calling script
  }
}

engine::Routine ZuLaunchManager::RestartInCoroutine() {
  RestartTurn turn(s_restartLine, s_nextRestart++);
  if (!turn.ready()) co_await engine::WaitUntil{[&turn] { return turn.ready(); }};

  LuaManager* lua = LuaManager::Instance();
  lua->ClearSearchBundle();
  lua->CallFunction("DestroyGame");
  RestartAllComponents();
  co_await InitZuAsset();
  LuaManager::Instance()->RestartMain();
}

void ZuLaunchManager::CallAtNextFrame(std::function<void()> callback) {
  ZU_DCHECK_MAIN_THREAD();
  if (gameObject() == nullptr || !gameObject()->activeInHierarchy()) {
    s_logger().Error("CallAtNextFrame调用失败, 此时ZuLaunchManager未激活");
    return;
  }
  StartRoutine(CallAtEndOfFrame(std::move(callback)));
}

engine::Routine ZuLaunchManager::CallAtEndOfFrame(std::function<void()> callback) {
  ZU_DCHECK_MAIN_THREAD();
  co_await engine::WaitForEndOfFrame{};
  if (callback) callback();
}

void ZuLaunchManager::OnApplicationPause(bool paused) {
  LuaManager* lua = LiveLuaManager();
  if (lua == nullptr) return;
  lua::LuaFunctionPtr onPause = lua->GetFunction("OnApplicationPause");
  if (!onPause) return;
  LuaFunctionHelper::Call(onPause, paused);
  onPause->Release();  // the call has returned; keep the helper's record of its error
}

void ZuLaunchManager::OnApplicationQuit() {
  if (LuaManager* lua = LiveLuaManager()) lua->CallFunction("OnApplicationQuit");
}

void ZuLaunchManager::ResetForTests() {
  s_instance = nullptr;
  s_restartLine.clear();
  s_nextRestart = 0;
}

}  // namespace ZuFramework
