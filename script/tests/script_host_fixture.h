// A whole script host the way the launch starts it: the framework start-up
// over a settings text, the game module's binder, an asset package in a
// temporary folder holding the binding's scripts and the test's own, and an
// engine with a virtual clock. Shared by the script host's tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "assetpkg/asset_package.h"
#include "assetpkg/content_hash.h"
#include "core/lua_binding_proxies.h"
#include "core/zu_async_utils.h"
#include "core/zu_context.h"
#include "core/zu_initialize_proxy.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "fixtures/settings_fixture.h"
#include "fixtures/temp_folder.h"
#include "game/game_module.h"
#include "lua/file_source.h"
#include "script/asset_bundle_setting.h"
#include "script/lua_func_manager.h"
#include "script/lua_manager.h"

namespace ZuFramework::testing {

using ScriptFiles = std::map<std::string, std::string>;  // asset path -> bytes

inline std::string ReadBindingScript(const std::string& name) {
  std::ifstream in(std::filesystem::path(ZU_LUA_SCRIPTS_DIR) / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes a package with one manifest "lua" (the binding's scripts plus files).
inline void WriteLuaPackage(const std::filesystem::path& folder, ScriptFiles files) {
  files.emplace("ZuLua/base.lua", ReadBindingScript("ZuLua/base.lua"));
  files.emplace("ZuLua/profiler.lua", ReadBindingScript("ZuLua/profiler.lua"));
  assetpkg::FileList manifest;
  for (const auto& [path, bytes] : files) {
    fixtures::WriteFile(folder / "files" / path, bytes);
    manifest.Add({path, assetpkg::ContentHash(bytes), bytes.size()});
  }
  std::string text = manifest.ToText();
  fixtures::WriteFile(folder / "manifests" / "lua", text);
  assetpkg::FileList versions;
  versions.Add({"lua", assetpkg::ContentHash(text), text.size()});
  fixtures::WriteFile(folder / assetpkg::kVersionListName, versions.ToText());
}

inline const char* kScriptSettings = R"(
ZuFrameworkSetting:
  luaDir: Lua
  designResolution: [1080, 1920]
  fullScreenTargetResolution: [1440, 2560]
AssetBundleSetting:
  luaBundlePrefix: lua_
)";

class ScriptHostTest : public SettingsTextFixture {
 protected:
  void SetUp() override {
    SettingsTextFixture::SetUp();
    SetDocument(SettingsDocument());
    game::RegisterProgramTypes(registry);
    container = std::make_unique<di::Container>(registry);
    ZuInitializeProxy::Startup(registry, engine, *container);
    assetpkg::AssetPackage::ResetForTests();
    assetpkg::AssetPackage::SetFolders(builtIn.path(), download.path());
  }

  void TearDown() override {
    for (engine::GameObject* root : engine.RootObjects()) engine::DestroyImmediate(root);
    lua::FileSource::SetCurrent(nullptr);
    LuaFuncManager::ClearQueuesForTests();
    assetpkg::AssetPackage::ResetForTests();
    AssetBundleSetting::ResetForTests();
    ZuInitializeProxy::ResetForTests();
    ZuContext::ResetForTests();
    ZuAsyncUtils::ResetForTests();
    LuaBinder::ResetForTests();
    DelegateFactory::ResetForTests();
    container.reset();
    engine::Preferences::ResetForTests();
    SettingsTextFixture::TearDown();
  }

  // The settings document of the start-up; a test may add its own sections.
  virtual std::string SettingsDocument() const { return kScriptSettings; }

  // The package the scripts are read from; call before the host wakes.
  void Package(const ScriptFiles& files) {
    WriteLuaPackage(builtIn.path(), files);
    ASSERT_TRUE(assetpkg::AssetPackage::InitializeVersions()->succeeded());
  }

  // The launch object with the host on it (woken inside this call).
  LuaManager* AddHost() {
    launch = engine::GameObject::Create("Launch");
    return launch->AddComponent<LuaManager>();
  }

  fixtures::TempFolder persistent;
  fixtures::TempFolder builtIn;
  fixtures::TempFolder download;
  // The program's types (filled in SetUp) also name the engine's component types.
  di::TypeRegistry registry;
  engine::Engine engine{
      engine::EngineOptions().WithPersistentDataPath(persistent.path()).WithTypeRegistry(&registry)};
  std::unique_ptr<di::Container> container;
  engine::GameObject* launch = nullptr;
};

}  // namespace ZuFramework::testing
