// AssetManager: the asset-bundle manager of the launch table. For now it
// has what the launch relies on: Instance, set when the engine wakes it.
//
//   AssetManager* assets = AssetManager::Instance();
#pragma once

#include "core/zu_component.h"

namespace ZuFramework {

class AssetManager : public ZuComponent {
 public:
  // The component the engine woke last; null before and once it is destroyed.
  static AssetManager* Instance() { return s_instance; }

  void Awake() override;
  void OnDestroy() override;

  static void ResetForTests() { s_instance = nullptr; }

 private:
  static inline AssetManager* s_instance = nullptr;
};

}  // namespace ZuFramework
