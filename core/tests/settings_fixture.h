// A container with the framework's types, the settings reader over a text
// the test sets, and the settings installer; shared by the settings tests.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/register_types.h"
#include "core/zu_framework_setting.h"
#include "core/zu_initialize_proxy.h"
#include "core/zu_settings.h"
#include "di/container.h"
#include "di/register_types.h"
#include "engine/console.h"
#include "test_support.h"

namespace ZuFramework::testing {

inline const char* kFrameworkSection = R"(
ZuFrameworkSetting:
  luaDir: Lua
  designResolution: [1080, 1920]
  fullScreenTargetResolution: [1440, 2560]
)";

class SettingsTextFixture : public LoggerStateTest {
 protected:
  void SetUp() override {
    LoggerStateTest::SetUp();
    SetDocument(kFrameworkSection);
    ZuSettingsReaderRuntime::SetTextResourceSource(
        [this](std::string_view name) -> std::optional<std::string> {
          if (name != "active_config" || !document_) return std::nullopt;
          return *document_;
        });
  }
  void TearDown() override {
    ZuSettingsReaderRuntime::SetTextResourceSource(nullptr);
    ZuSettings::SetApplicationDataPath(std::nullopt);
    LoggerStateTest::TearDown();
  }
  void SetDocument(std::optional<std::string> text) { document_ = std::move(text); }

  // The framework's registry plus whatever the test adds before Build.
  di::TypeRegistry& Registry() {
    if (!registered_) {
      di::RegisterTypes(registry_);
      ZuFramework::RegisterTypes(registry_);
      registered_ = true;
    }
    return registry_;
  }

  // A container with the logger, the runtime reader and the section bindings.
  di::Container& Build() {
    container_ = std::make_unique<di::Container>(Registry());
    container_->Install<ZuLogger::Installer>();
    ZuRuntimeInstaller::BindComponent(
        *container_, *Registry().Find<ZuSettingsReaderRuntime>(),
        *Registry().Find<ZuSettingsReaderRuntime>()->FindAttribute<ZuComponentAttribute>());
    container_->Install<ZuSettingsInstaller>();
    return *container_;
  }

  std::shared_ptr<ZuSettings> Settings() { return container_->Resolve<ZuSettings>(); }

  di::TypeRegistry registry_;
  bool registered_ = false;
  std::unique_ptr<di::Container> container_;
  std::optional<std::string> document_;
};

}  // namespace ZuFramework::testing
