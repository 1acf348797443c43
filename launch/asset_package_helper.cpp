#include "launch/asset_package_helper.h"

#include <stdexcept>
#include <utility>

#include "engine/console.h"
#include "engine/preferences.h"
#include "engine/routine.h"
#include "lua/coroutines.h"
#include "lua/lua_state.h"
#include "script/lua_function_helper.h"
#include "tasks/frame_waits.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {

void Release(const lua::LuaFunctionPtr& func) {
  if (func && func->IsAlive()) func->Release();
}

// The conditions capture plain pointers: the routine's own locals keep the
// operations alive, and g++ 12 mishandles temporaries with non-trivial
// captures inside co_await expressions.
engine::WaitUntil Until(const assetpkg::Operation* op) {
  return engine::WaitUntil{[op] { return op->isDone(); }};
}

engine::Routine WaitOprRoutine(std::shared_ptr<assetpkg::Operation> opr, lua::LuaFunctionPtr luaCallback) {
  if (!opr->isDone()) co_await Until(opr.get());
  co_await engine::WaitForSeconds{1.0};
  LuaFunctionHelper::Call(luaCallback, opr);
  Release(luaCallback);
}

engine::Routine CheckUpdateRoutine(std::string url, std::string hash, lua::LuaFunctionPtr luaCallback) {
  std::shared_ptr<assetpkg::UpdateCheckOperation> check =
      assetpkg::AssetPackage::CheckUpdate(std::move(url), std::move(hash));
  co_await Until(check.get());
  if (check->succeeded()) {
    engine::Console::Log("[cs]CheckUpdate done");
    std::shared_ptr<assetpkg::DownloadOperation> download = check->DownloadAsync();
    co_await Until(download.get());
    if (download->succeeded()) {
      engine::Console::Log("[cs]CheckUpdate downloadAsync done");
      LuaFunctionHelper::Call(luaCallback, true, check);
      Release(luaCallback);
      co_return;
    }
  }
  LuaFunctionHelper::Call(luaCallback, false);
  Release(luaCallback);
}

engine::Routine SizeRoutine(std::shared_ptr<assetpkg::DownloadSizeOperation> size, const char* doneLine,
                            lua::LuaFunctionPtr luaCallback) {
  co_await Until(size.get());
  if (size->succeeded()) {
    if (doneLine != nullptr) engine::Console::Log(doneLine);
    LuaFunctionHelper::Call(luaCallback, true, size);
  } else {
    LuaFunctionHelper::Call(luaCallback, false);
  }
  Release(luaCallback);
}

engine::Routine DownloadRoutine(std::shared_ptr<assetpkg::DownloadOperation> download,
                                lua::LuaFunctionPtr luaCallback, lua::LuaFunctionPtr luaUpdateCallback) {
  download->progressChanged().Add([luaUpdateCallback](std::uint64_t, std::uint64_t, double) {
    LuaFunctionHelper::Call(luaUpdateCallback, static_cast<float>(assetpkg::AssetPackage::downloadedBytes()),
                            static_cast<float>(assetpkg::AssetPackage::totalDownloadBytes()),
                            static_cast<float>(assetpkg::AssetPackage::bandwidth()));
  });
  std::weak_ptr<assetpkg::DownloadOperation> weak = download;  // the event lives in the operation
  download->completed().Add([weak, luaCallback, luaUpdateCallback](assetpkg::DownloadOperation& op) {
    if (op.succeeded()) {
      LuaFunctionHelper::Call(luaCallback, true, weak.lock());
    } else {
      LuaFunctionHelper::Call(luaCallback, false);
    }
    Release(luaCallback);
    Release(luaUpdateCallback);
  });
  co_await Until(download.get());
}

}  // namespace

void AssetPackageHelper::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

void AssetPackageHelper::WaitOpr(std::shared_ptr<assetpkg::Operation> opr, lua::LuaFunctionPtr luaCallback) {
  ZU_DCHECK_MAIN_THREAD();
  if (!opr) throw std::invalid_argument("AssetPackageHelper.WaitOpr: no operation");
  StartRoutine(WaitOprRoutine(std::move(opr), std::move(luaCallback)));
}

bool AssetPackageHelper::IsOprSuccess(const assetpkg::Operation* opr) {
  return opr != nullptr && opr->status() == assetpkg::OperationStatus::Success;
}

bool AssetPackageHelper::Contains(const std::string& path) {
  return assetpkg::AssetPackage::Contains(assetpkg::AssetPackage::GetActualPath(path));
}

void AssetPackageHelper::CheckUpdate(std::string url, std::string hash, lua::LuaFunctionPtr luaCallback) {
  ZU_DCHECK_MAIN_THREAD();
  StartRoutine(CheckUpdateRoutine(std::move(url), std::move(hash), std::move(luaCallback)));
}

void AssetPackageHelper::GetDownloadSizeWithDirectory(lua::LuaFunctionPtr luaCallback, std::string dir,
                                                      bool /*recursion*/) {
  ZU_DCHECK_MAIN_THREAD();
  StartRoutine(SizeRoutine(assetpkg::AssetPackage::GetDownloadSizeWithDirectory(dir), nullptr,
                           std::move(luaCallback)));
}

void AssetPackageHelper::GetDownloadSizeWithManifest(lua::LuaFunctionPtr luaCallback,
                                                     std::string manifestName) {
  ZU_DCHECK_MAIN_THREAD();
  StartRoutine(SizeRoutine(assetpkg::AssetPackage::GetDownloadSizeWithManifest(manifestName),
                           "[cs]getDownloadSizeWithManifest done", std::move(luaCallback)));
}

void AssetPackageHelper::GetDownloadSizeWithManifests(lua::LuaFunctionPtr luaCallback,
                                                      std::vector<std::string> manifestNames) {
  ZU_DCHECK_MAIN_THREAD();
  StartRoutine(SizeRoutine(assetpkg::AssetPackage::GetDownloadSizeWithManifests(manifestNames),
                           "[cs]getDownloadSizeWithManifests done", std::move(luaCallback)));
}

void AssetPackageHelper::DownloadAsync(std::shared_ptr<assetpkg::DownloadSizeOperation> downloadSize,
                                       lua::LuaFunctionPtr luaCallback,
                                       lua::LuaFunctionPtr luaUpdateCallback) {
  ZU_DCHECK_MAIN_THREAD();
  if (!downloadSize)
    throw std::invalid_argument("AssetPackageHelper.DownloadAsync: no download-size operation");
  StartRoutine(DownloadRoutine(assetpkg::AssetPackage::DownloadAsync(*downloadSize), std::move(luaCallback),
                               std::move(luaUpdateCallback)));
}

void AssetPackageHelper::BackupVersionFile() {
  engine::Preferences::SetInt(BackupVersionFileFlag, 1);
  engine::Preferences::Save();
}

void AssetPackageHelper::DeleteBackupVersionFile() {
  engine::Preferences::DeleteKey(BackupVersionFileFlag);
  engine::Preferences::Save();
}

tasks::Task<void> AssetPackageHelper::RestoreBackupVersionFile() {
  if (engine::Preferences::GetInt(BackupVersionFileFlag, 0) > 0) {
    std::shared_ptr<assetpkg::ClearOperation> clear = assetpkg::AssetPackage::ClearDownloadedFiles({});
    const assetpkg::ClearOperation* clearing = clear.get();
    co_await tasks::WaitUntil([clearing] { return clearing->isDone(); });
    // Deleted whatever the clearing gave, so an interrupted clean-up is not
    // repeated at every start.
    engine::Preferences::DeleteKey(BackupVersionFileFlag);
    engine::Preferences::Save();
  } else {
    engine::Console::Log("no need to restore backup version file.");
  }
}

}  // namespace ZuFramework
