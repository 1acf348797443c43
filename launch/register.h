// The launch subsystem's registration: the settings section ZuLaunchSetting
// and the screen adapters' component types (CanvasAdapter, ImageBGAdapter)
// in the framework module for the start-up scan, and for the scripts
// ZuFramework.AssetPackageHelper with the asset package's operation classes
// (AssetPackage.Operation, .UpdateCheckOperation, .DownloadSizeOperation,
// .DownloadOperation, .FileEntry), ZuFramework.ConfigFileLoader,
// ZuFramework.PatchManager, ZuFramework.AssetManager with
// ZuFramework.AssetGroupRequest and ZuFramework.IEditorAssetLoader, and the
// scripts' downloads and sends: ZuFramework.FileDownloader,
// ZuFramework.TextureDownloader and ZuFramework.HTTPRequestSender.
//
//   ZuFramework::Launch::RegisterTypes(registry);   // game/game_module.cpp, last of the framework
//   ZuFramework::Launch::RegisterLuaApi(state);     // game/lua_binder.cpp
#pragma once

#include "di/type_registry.h"
#include "lua/lua_fwd.h"

namespace ZuFramework::Launch {

void RegisterTypes(di::TypeRegistry& registry);
void RegisterLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::Launch
