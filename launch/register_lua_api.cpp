// The launch subsystem as the scripts see it.
#include "launch/register.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture2d.h"
#include "launch/asset_manager.h"
#include "launch/asset_package_helper.h"
#include "launch/config_file_loader.h"
#include "launch/downloader_manager.h"
#include "launch/file_downloader.h"
#include "launch/http_request_sender.h"
#include "launch/patch_manager.h"
#include "launch/texture_downloader.h"
#include "lua/class_builder.h"
#include "lua/coroutines.h"
#include "lua/lua_state.h"
#include "tasks/frame_waits.h"
#include "tasks/task.h"

namespace ZuFramework::Launch {

namespace {

// A host object argument that the routine keeps alive: shares the owner of
// the script's userdata.
template <class T>
std::shared_ptr<T> SharedArg(lua_State* L, int idx) {
  // GetPointer yields the typed object behind the argument. A null result ends the function with
  // an empty pointer, so whatever receives the argument must cope with null.
  T* object = lua::detail::GetPointer<T>(L, idx, true);
  if (object == nullptr) return nullptr;
  lua::detail::Box* box = lua::detail::ToBox(L, idx);
  // Without an owner in the box there is nothing to share. The aliasing constructor with an empty
  // owner gives a pointer that is non-null but has a use count of 0: it neither deletes the object
  // nor keeps it alive, so the object must outlive its use by other means.
  if (box == nullptr || !box->owner) return std::shared_ptr<T>(std::shared_ptr<void>(), object);
  // Aliasing again, this time with the real owner: the result points at the T that GetPointer
  // found but counts on the owner of the userdata. The object therefore survives a collection of
  // the script's userdata for as long as the operation holds this pointer.
  return std::shared_ptr<T>(box->owner, object);
}

// Receiver of the raw methods below. A raw method reads the Lua stack itself, so the helper sits
// at index 1 and the script's own arguments start at 2.
AssetPackageHelper& HelperSelf(lua_State* L) {
  return lua::Stack<AssetPackageHelper>::Get(L, 1);
}

// Raw because the operation has to arrive as a shared pointer through SharedArg. A typed method
// such as IsOprSuccess takes a bare pointer, which is enough for a check that ends with the call
// but not for a wait that goes on after it.
int LuaWaitOpr(lua_State* L) {
  // Stack layout: 1 the helper, 2 the operation, 3 the callback. Both reads use absolute indices,
  // so the order in which C++ evaluates the two arguments makes no difference.
  HelperSelf(L).WaitOpr(SharedArg<assetpkg::Operation>(L, 2), lua::Stack<lua::LuaFunctionPtr>::Get(L, 3));
  // The count of values returned to Lua: the script gets nothing back and learns of the end
  // through its callback.
  return 0;
}

// Takes the finished size query, not a list of files: index 2 must hold a DownloadSizeOperation,
// and indices 3 and 4 hold two callbacks that are passed on in that order. The size operation is
// shared with its userdata, so the script may drop its own reference after the call.
int LuaDownloadAsync(lua_State* L) {
  HelperSelf(L).DownloadAsync(SharedArg<assetpkg::DownloadSizeOperation>(L, 2),
                              lua::Stack<lua::LuaFunctionPtr>::Get(L, 3),
                              lua::Stack<lua::LuaFunctionPtr>::Get(L, 4));
  return 0;
}

// ZuFramework.AssetPackageHelper and the asset package's operation classes
// (AssetPackage.Operation, .UpdateCheckOperation, .DownloadSizeOperation,
// .DownloadOperation, .FileEntry).
void RegisterAssetPackageHelper(lua::LuaState& state) {
  using assetpkg::DownloadOperation;
  using assetpkg::DownloadSizeOperation;
  using assetpkg::FileEntry;
  using assetpkg::Operation;
  using assetpkg::UpdateCheckOperation;

  // The size is handed over as a double, which is exact for whole numbers up to 2^53. The same
  // holds for the other byte counts cast in this function.
  lua::ClassBuilder<FileEntry>(state, "AssetPackage.FileEntry")
      .Field("name", &FileEntry::name)
      .Field("hash", &FileEntry::hash)
      .Property("size", [](FileEntry& e) { return static_cast<double>(e.size); });
  // Common base of the three operation classes that follow, which reach status, isDone and error
  // through Base. Keep it registered ahead of them. The script receives status as a plain integer,
  // so renumbering the C++ values changes what script comparisons mean.
  lua::ClassBuilder<Operation>(state, "AssetPackage.Operation")
      .Property("status", [](Operation& op) { return static_cast<int>(op.status()); })
      .Property("isDone", [](Operation& op) { return op.isDone(); })
      .Property("error", [](Operation& op) { return op.error(); });
  lua::ClassBuilder<UpdateCheckOperation>(state, "AssetPackage.UpdateCheckOperation")
      .Base<Operation>()
      .Property("changedManifests", [](UpdateCheckOperation& op) { return op.changedManifests(); });
  lua::ClassBuilder<DownloadSizeOperation>(state, "AssetPackage.DownloadSizeOperation")
      .Base<Operation>()
      .Property("totalSize", [](DownloadSizeOperation& op) { return static_cast<double>(op.totalSize()); })
      .Property("changedFiles", [](DownloadSizeOperation& op) { return op.changedFiles(); });
  // The byte counts and the bandwidth are computed by a getter call at each read, so a script can
  // poll one operation object for its progress instead of fetching a new one.
  lua::ClassBuilder<DownloadOperation>(state, "AssetPackage.DownloadOperation")
      .Base<Operation>()
      .Property("downloadedBytes",
                [](DownloadOperation& op) { return static_cast<double>(op.downloadedBytes()); })
      .Property("totalBytes", [](DownloadOperation& op) { return static_cast<double>(op.totalBytes()); })
      .Property("bandwidth", [](DownloadOperation& op) { return op.bandwidth(); });

  // IsOprSuccess, Contains, BackupVersionFile and DeleteBackupVersionFile are static in C++ and
  // ignore the receiver, yet the scripts call them on an instance. RestoreBackupVersionFile is
  // bound as a static method and so needs no helper object.
  lua::ClassBuilder<AssetPackageHelper>(state, "ZuFramework.AssetPackageHelper")
      .StaticProperty("Instance", [] { return AssetPackageHelper::Instance(); })
      .RawMethod("WaitOpr", &LuaWaitOpr)
      .Method("IsOprSuccess",
              [](AssetPackageHelper&, Operation* op) { return AssetPackageHelper::IsOprSuccess(op); })
      .Method("Contains",
              [](AssetPackageHelper&, std::string path) { return AssetPackageHelper::Contains(path); })
      .Method("CheckUpdate",
              [](AssetPackageHelper& h, std::string url, std::string hash, lua::LuaFunctionPtr cb) {
                h.CheckUpdate(std::move(url), std::move(hash), std::move(cb));
              })
      .Method("BackupVersionFile", [](AssetPackageHelper&) { AssetPackageHelper::BackupVersionFile(); })
      .Method("DeleteBackupVersionFile",
              [](AssetPackageHelper&) { AssetPackageHelper::DeleteBackupVersionFile(); })
      .StaticMethod("RestoreBackupVersionFile", [] { return AssetPackageHelper::RestoreBackupVersionFile(); })
      .Method("GetDownloadSizeWithDirectory",
              [](AssetPackageHelper& h, lua::LuaFunctionPtr cb, std::string dir, bool recursion) {
                // In the three GetDownloadSize methods the callback comes first and the selection
                // after it, the reverse of CheckUpdate, where the callback is last.
                h.GetDownloadSizeWithDirectory(std::move(cb), std::move(dir), recursion);
              })
      .Method("GetDownloadSizeWithManifest",
              [](AssetPackageHelper& h, lua::LuaFunctionPtr cb, std::string name) {
                h.GetDownloadSizeWithManifest(std::move(cb), std::move(name));
              })
      .Method("GetDownloadSizeWithManifests",
              [](AssetPackageHelper& h, lua::LuaFunctionPtr cb, std::vector<std::string> names) {
                // The script's table has been copied into a vector by now, so later changes to
                // that table do not affect the query.
                h.GetDownloadSizeWithManifests(std::move(cb), std::move(names));
              })
      .RawMethod("DownloadAsync", &LuaDownloadAsync);
}

// ZuFramework.ConfigFileLoader.
void RegisterConfigFileLoader(lua::LuaState& state) {
  using Fn = lua::LuaFunctionPtr;
  using Names = std::vector<std::string>;
  // Defaults fills parameters from the end of the list, so just the trailing ones can be left out.
  // The values belong to the binding: changing one here changes every script call that omits the
  // argument.
  lua::ClassBuilder<ConfigFileLoader>(state, "ZuFramework.ConfigFileLoader")
      .StaticProperty("Instance", [] { return ConfigFileLoader::Instance(); })
      // The scripts cannot wait for the routine; they get nothing back.
      .Method("Initialize", [](ConfigFileLoader& loader) { loader.Initialize(); })
      .Method(
          "InitializeParams",
          [](ConfigFileLoader& loader, std::string rootURL, std::string manifestFileName, Names required,
             int requestTimeout) {
            // A call with root, manifest name and required list alone arrives here with
            // requestTimeout 10.
            loader.InitializeParams(std::move(rootURL), std::move(manifestFileName), std::move(required),
                                    requestTimeout);
          },
          lua::Defaults(10))
      .Method("SetMaxLoadingFileCount", &ConfigFileLoader::SetMaxLoadingFileCount)
      .Method("LoadManifest",
              [](ConfigFileLoader& loader, Fn onComplete) { loader.LoadManifest(onComplete); })
      .Method(
          "LoadConfigs",
          [](ConfigFileLoader& loader, Names names, bool isLoadLocal, Fn onComplete, Fn onFile,
             bool deleteUnused) {
            // A script that stops after the two callbacks gets deleteUnused as true. One that
            // wants it off has to pass false as the fifth argument.
            loader.LoadConfigs(std::move(names), isLoadLocal, onComplete, onFile, deleteUnused);
          },
          lua::Defaults(true))
      .Method("LoadLocalConfig", [](ConfigFileLoader& loader, std::string key,
                                    Fn onComplete) { loader.LoadLocalConfig(std::move(key), onComplete); })
      .Method("UpdateConfig",
              [](ConfigFileLoader& loader, std::string fileKey, std::string fileName, Fn onComplete) {
                loader.UpdateConfig(std::move(fileKey), std::move(fileName), onComplete);
              })
      .Method(
          "Send",
          [](ConfigFileLoader& loader, std::string url, Fn onComplete, int timeout) {
            // The default of 3000 applies to this call alone; it is not taken from the
            // requestTimeout given to InitializeParams.
            loader.Send(std::move(url), onComplete, timeout);
          },
          lua::Defaults(3000));
}

// Ends once the routine has ended; one that failed fails the wait.
tasks::Task<void> WaitForRoutine(engine::RoutineHandle routine) {
  // The handle is captured by value, and both the predicate and the wait live in the coroutine
  // frame, so they stay valid over the suspension. The task merely watches the routine and does
  // not drive it.
  auto ended = [routine] { return routine.IsDone(); };
  auto wait = tasks::WaitUntil(ended);
  co_await wait;
  // Reached only after IsDone has turned true, so a failed routine must report itself done as
  // well, or the wait would not end. The text is fixed: the script learns that the operation
  // failed, not why.
  if (routine.Failed()) throw std::runtime_error("the operation failed");
}

// The update roads of ZuFramework.PatchManager and its three switches.
void RegisterPatchRoads(lua::LuaState& state) {
  using Fn = lua::LuaFunctionPtr;
  using Paths = std::vector<std::string>;
  // Unlike Initialize, which returns something to wait for, the loading and updating steps here
  // return at once and report through callbacks. The usual order for a patch is InitializePatch,
  // LoadPatchManifest, UpdatePatch, then ApplyPatch when applyPatchManually is set; the remote
  // methods mirror it. Set the switches before starting, since the running steps read them.
  lua::ClassBuilder<PatchManager>(state, "ZuFramework.PatchManager")
      .Property(
          "progressTimeout", [](PatchManager& patch) { return patch.progressTimeout; },
          [](PatchManager& patch, float seconds) { patch.progressTimeout = seconds; })
      .Property(
          "applyPatchManually", [](PatchManager& patch) { return patch.applyPatchManually; },
          [](PatchManager& patch, bool value) { patch.applyPatchManually = value; })
      .Property(
          "applyRemoteManually", [](PatchManager& patch) { return patch.applyRemoteManually; },
          [](PatchManager& patch, bool value) { patch.applyRemoteManually = value; })
      .Method("InitializePatch", [](PatchManager& patch, std::string sign,
                                    bool onlyLua) { return patch.InitializePatch(sign, onlyLua); })
      .Method("IsNeedUpdatePatch", [](PatchManager& patch) { return patch.IsNeedUpdatePatch(); })
      .Method("LoadPatchManifest",
              [](PatchManager& patch, Fn onComplete) { patch.LoadPatchManifest(onComplete); })
      .Method("UpdatePatch", [](PatchManager& patch, Fn onComplete,
                                Fn updateProgress) { patch.UpdatePatch(onComplete, updateProgress); })
      .Method("IsPatchUpdateSuccess", [](PatchManager& patch) { return patch.IsPatchUpdateSuccess(); })
      .Method("ApplyPatch", [](PatchManager& patch) { patch.ApplyPatch(); })
      .Method("InitializeRemote", [](PatchManager& patch, std::string sign,
                                     bool force) { return patch.InitializeRemote(sign, force); })
      .Method("IsNeedUpdateRemote", [](PatchManager& patch) { return patch.IsNeedUpdateRemote(); })
      .Method("LoadRemoteManifest",
              [](PatchManager& patch, Fn onComplete) { patch.LoadRemoteManifest(onComplete); })
      .Method("UpdateRemote",
              [](PatchManager& patch, Paths paths, Fn onComplete, Fn updateProgress) {
                // The paths are passed by reference to a vector that dies when this lambda
                // returns, so UpdateRemote has to copy whatever it needs after the call. The
                // callbacks go by value and carry their own reference.
                patch.UpdateRemote(paths, onComplete, updateProgress);
              })
      .Method("IsRemoteUpdateSuccess", [](PatchManager& patch) { return patch.IsRemoteUpdateSuccess(); })
      .Method("ApplyRemote", [](PatchManager& patch) { patch.ApplyRemote(); })
      .Method("IsRemoteFileDownloaded",
              [](PatchManager& patch, std::string path) { return patch.IsRemoteFileDownloaded(path); })
      .Method("GetRemoteFileDownloadBytes",
              [](PatchManager& patch, Paths paths) { return patch.GetRemoteFileDownloadBytes(paths); })
      .Method("DownloadRemoteFile", [](PatchManager& patch, Paths paths, Fn onComplete, Fn updateProgress) {
        // The 64-bit result becomes a double for the script, exact up to 2^53.
        // GetRemoteFileDownloadBytes already returns a double and needs no cast.
        return static_cast<double>(patch.DownloadRemoteFile(paths, onComplete, updateProgress));
      });
}

// ZuFramework.PatchManager.
void RegisterPatchManager(lua::LuaState& state) {
  // Instance is looked up at each read, so a script sees the component that is current then, or
  // nothing once it is destroyed. In Initialize the inner call runs before the waiting task is
  // made: the initialisation is started by the call, even if the script never waits for it, and
  // each further call starts another.
  lua::ClassBuilder<PatchManager>(state, "ZuFramework.PatchManager")
      .StaticProperty("Instance", [] { return PatchManager::Instance(); })
      .Method("Initialize", [](PatchManager& patch) { return WaitForRoutine(patch.Initialize()); })
      .Method("SetRootURL", [](PatchManager& patch, std::string rootURL) { patch.SetRootURL(rootURL); })
      .Method("GetBuildTimestamp", [](PatchManager& patch) { return patch.GetBuildTimestamp(); })
      .Method(
          "IsFileExistsInManifest",
          [](PatchManager& patch, std::string fileName) { return patch.IsFileExistsInManifest(fileName); })
      .Method("GetExistsPathIn", [](PatchManager& patch, std::vector<std::string> paths) {
        // The matching paths come back as a new array; the script's own table is left as it was.
        return patch.GetExistsPathIn(paths);
      });
  // Opens the same class name a second time, relying on the builder to add to a class that is
  // already registered. The part above therefore goes first.
  RegisterPatchRoads(state);
}

// ZuFramework.FileDownloader, ZuFramework.TextureDownloader and
// ZuFramework.HTTPRequestSender.
void RegisterDownloads(lua::LuaState& state) {
  using Fn = lua::LuaFunctionPtr;
  // Both callbacks of Download default to empty functions, so a script may start a download
  // without listening to it. retryTimes can be written by the scripts, while maxRetryTimes and
  // connSid have no setter and are read-only to them.
  lua::ClassBuilder<FileDownloader>(state, "ZuFramework.FileDownloader")
      .StaticMethod(
          "New",
          [](std::string url, std::optional<std::string> savePath) {
            // A save path that is omitted or nil reaches the constructor as an empty string. The
            // object is created by make_shared, so the script's userdata holds shared ownership
            // from the start.
            return std::make_shared<FileDownloader>(std::move(url), savePath.value_or(std::string()));
          },
          lua::Defaults(std::optional<std::string>()))
      .Method(
          "Download",
          [](FileDownloader& d, Fn onComplete, Fn onProgress) {
            d.Download(std::move(onComplete), std::move(onProgress));
          },
          lua::Defaults(Fn(), Fn()))
      // The scripts cannot hold a routine that has not started: it starts on
      // the manager here and the script may wait for its end.
      .Method("DownloadInCoroutine",
              [](FileDownloader& d, int retryTime) {
                DownloaderManager* manager = DownloaderManager::Instance();
                // Checked before the routine is created, so a missing manager gives the script an
                // error and leaves no download half started.
                if (manager == nullptr)
                  throw std::logic_error("FileDownloader.DownloadInCoroutine: there is no DownloaderManager");
                // Three steps, innermost first: the downloader makes the routine, the manager
                // starts it and returns a handle, and the task watches that handle. Dropping the
                // task does not stop the download, which belongs to the manager.
                return WaitForRoutine(manager->StartRoutine(d.DownloadInCoroutine(retryTime)));
              })
      .Method("GetBytes", [](FileDownloader& d) { return d.GetBytes(); })
      .Method("Destroy", [](FileDownloader& d) { d.Destroy(); })
      .Method("SetTimeout", [](FileDownloader& d, float seconds) { d.SetTimeout(seconds); })
      .StaticMethod("SetDefaultTimeout", [](float seconds) { FileDownloader::SetDefaultTimeout(seconds); })
      .Property(
          "retryTimes", [](FileDownloader& d) { return d.retryTimes; },
          [](FileDownloader& d, int times) { d.retryTimes = times; })
      .Property("maxRetryTimes", [](FileDownloader& d) { return d.maxRetryTimes; })
      .Property("connSid", [](FileDownloader& d) { return static_cast<double>(d.connSid); });
  // Inherits the downloading methods from FileDownloader. New is bound again so that it creates
  // the derived type, and Destroy is bound again so that it is called on a TextureDownloader
  // rather than through the base binding.
  lua::ClassBuilder<TextureDownloader>(state, "ZuFramework.TextureDownloader")
      .Base<FileDownloader>()
      .StaticMethod(
          "New",
          [](std::string url, std::optional<std::string> savePath) {
            return std::make_shared<TextureDownloader>(std::move(url), savePath.value_or(std::string()));
          },
          lua::Defaults(std::optional<std::string>()))
      .Method("GetTexture", [](TextureDownloader& d) { return d.GetTexture(); })
      .Method("GetSprite", [](TextureDownloader& d) { return d.GetSprite(); })
      .Method("Destroy", [](TextureDownloader& d) { d.Destroy(); });
  // Headers and data may be nil but still take up their places, because timeout and requestIndex
  // after them are required. For example, Send(url, nil, nil, 10, 1) passes two empty optionals,
  // timeout 10, requestIndex 1, connId 0 and retriedTimes 0.
  lua::ClassBuilder<HTTPRequestSender>(state, "ZuFramework.HTTPRequestSender")
      .StaticProperty("Instance", [] { return HTTPRequestSender::Instance(); })
      .Method("Initialize", [](HTTPRequestSender& sender, Fn onSuccess,
                               Fn onError) { sender.Initialize(std::move(onSuccess), std::move(onError)); })
      .Method(
          "Send",
          [](HTTPRequestSender& sender, std::string url, std::optional<std::vector<std::string>> headers,
             std::optional<std::string> data, int timeout, int requestIndex, double connId,
             int retriedTimes) {
            // connId travels as a double and is cut to a whole number here: 42.0 becomes 42, and a
            // fraction would be lost. Identifiers above 2^53 cannot all be told apart in a double,
            // so they must stay below that.
            sender.Send(std::move(url), std::move(headers), std::move(data), timeout, requestIndex,
                        static_cast<long long>(connId), retriedTimes);
          },
          lua::Defaults(0.0, 0));
}

// SetActiveVariants(names): the script's array holds the lower-case names afterwards.
int LuaSetActiveVariants(lua_State* L) {
  // Bound raw because a typed method would hand over a copy of the array and could not write back
  // into the script's own table at index 2.
  AssetManager& assets = lua::Stack<AssetManager>::Get(L, 1);
  std::vector<std::string> variants = lua::Stack<std::vector<std::string>>::Get(L, 2);
  // Takes the vector by reference and changes the names in place; the loop below depends on that.
  assets.SetActiveVariants(variants);
  // Writes each name back one place up, since Lua arrays count from 1: {"HD", "Zh"} ends as t[1] =
  // "hd" and t[2] = "zh". An empty array skips the loop.
  for (std::size_t i = 0; i < variants.size(); ++i) {
    lua::Stack<std::string>::Push(L, variants[i]);
    // Pops the string just pushed, so the stack is level again after each pass and index 2 still
    // means the table. The raw write does not trigger a __newindex metamethod.
    lua_rawseti(L, 2, static_cast<int>(i + 1));
  }
  return 0;
}

// The asset type a script names ("TextAsset", "GameObject", ...); an unknown
// name is an error to the script.
engine::AssetType AssetTypeArg(const std::string& name) {
  const std::optional<engine::AssetType> type = engine::AssetTypeFromName(name);
  // The message carries the name as the script wrote it, which makes a misspelt type easy to find.
  if (!type) throw std::invalid_argument("unknown asset type: " + name);
  return *type;
}

// ZuFramework.AssetGroupRequest and ZuFramework.IEditorAssetLoader.
void RegisterAssetRequests(lua::LuaState& state) {
  // The index goes to C++ unchanged; nothing here shifts between Lua's counting from 1 and C++'s
  // from 0.
  lua::ClassBuilder<AssetGroupRequest>(state, "ZuFramework.AssetGroupRequest")
      .Method("GetAsset", [](AssetGroupRequest& group, int index) { return group.GetAsset(index).Shared(); })
      .Method("Unload", [](AssetGroupRequest& group) { group.Unload(); });
  // SetActiveVariants is an ordinary typed method here, so the script's array keeps its spelling,
  // in contrast to the one on AssetManager.
  lua::ClassBuilder<IEditorAssetLoader>(state, "ZuFramework.IEditorAssetLoader")
      .Method("LoadAsset",
              [](IEditorAssetLoader& loader, std::string path, std::string typeName) {
                // The type name is resolved before the loader is called, so an unknown type raises
                // the error without any load being tried.
                return loader.LoadAsset(path, AssetTypeArg(typeName)).Shared();
              })
      .Method("SetActiveVariants", [](IEditorAssetLoader& loader,
                                      std::vector<std::string> names) { loader.SetActiveVariants(names); })
      .Method("OnDestroy", [](IEditorAssetLoader& loader) { loader.OnDestroy(); });
}

// ZuFramework.AssetManager.
void RegisterAssetManager(lua::LuaState& state) {
  using Fn = lua::LuaFunctionPtr;
  using Paths = std::vector<std::string>;
  // Registers IEditorAssetLoader before the manager whose editorAssetLoader property passes such
  // objects in both directions.
  RegisterAssetRequests(state);
  // LoadAsset and LoadPrefab are each bound twice, once for an array of paths and once for a
  // single string; the first argument decides which one runs. Keep both forms in step when a
  // parameter changes.
  lua::ClassBuilder<AssetManager>(state, "ZuFramework.AssetManager")
      .StaticProperty("Instance", [] { return AssetManager::Instance(); })
      .StaticMethod("GetBundleNameByPath",
                    [](std::string path) { return AssetManager::GetBundleNameByPath(path); })
      .StaticMethod("GetBundleNameByFloderPath",
                    [](std::string path) { return AssetManager::GetBundleNameByFloderPath(path); })
      .StaticMethod("GetAssetNameByPath",
                    [](std::string path) { return AssetManager::GetAssetNameByPath(path); })
      .Method("LoadManifest", [](AssetManager& assets) { return WaitForRoutine(assets.LoadManifest()); })
      .Method("LoadLuaBundle", [](AssetManager& assets) { return WaitForRoutine(assets.LoadLuaBundle()); })
      .RawMethod("SetActiveVariants", &LuaSetActiveVariants)
      .Property(
          "editorAssetLoader", [](AssetManager& assets) { return assets.editorAssetLoader(); },
          [](AssetManager& assets, std::shared_ptr<IEditorAssetLoader> loader) {
            // The loader arrives as a shared pointer and is moved on, so ownership is shared with
            // the script rather than taken from it.
            assets.SetEditorAssetLoader(std::move(loader));
          })
      .Method("LoadAsset",
              [](AssetManager& assets, Paths paths, std::string typeName, Fn onLoaded) {
                // The script gets the return value at once and the callback besides; the type name
                // is checked before any loading starts.
                return assets.LoadAsset(paths, AssetTypeArg(typeName), std::move(onLoaded));
              })
      .Method("LoadAsset",
              [](AssetManager& assets, std::string path, std::string typeName, Fn onLoaded) {
                return assets.LoadAsset(path, AssetTypeArg(typeName), std::move(onLoaded));
              })
      .Method("LoadPrefab", [](AssetManager& assets, Paths paths,
                               Fn onLoaded) { return assets.LoadPrefab(paths, std::move(onLoaded)); })
      .Method("LoadPrefab", [](AssetManager& assets, std::string path,
                               Fn onLoaded) { return assets.LoadPrefab(path, std::move(onLoaded)); })
      .Method("UnloadCachedUnusedAssets", [](AssetManager& assets) { assets.UnloadCachedUnusedAssets(); })
      .Method("TryUnloadUnusedAssets", [](AssetManager& assets) { assets.TryUnloadUnusedAssets(); })
      .Method("ForceUnloadUnusedAssets", [](AssetManager& assets) { assets.ForceUnloadUnusedAssets(); })
      .Method("SetMaxCacheCount", [](AssetManager& assets, int count) { assets.SetMaxCacheCount(count); })
      .Method("SetMaxCacheTime", [](AssetManager& assets, float seconds) { assets.SetMaxCacheTime(seconds); })
      .Method("SetMaxSimultaneousLoadingCount",
              [](AssetManager& assets, int count) { assets.SetMaxSimultaneousLoadingCount(count); })
      .Method("SetUnloadUnusedAssetsInterval",
              [](AssetManager& assets, float seconds) { assets.SetUnloadUnusedAssetsInterval(seconds); });
}

}  // namespace

// Only binds names and functions. The Instance properties are lambdas evaluated when a script
// reads them, so this can run before any of the managers exists.
void RegisterLuaApi(lua::LuaState& state) {
  RegisterAssetPackageHelper(state);
  RegisterConfigFileLoader(state);
  RegisterPatchManager(state);
  RegisterAssetManager(state);
  RegisterDownloads(state);
}

}  // namespace ZuFramework::Launch
