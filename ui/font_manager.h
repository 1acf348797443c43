// FontManager: the UI kit's font component, added eighth by the launch. For
// now it only has what the launch relies on: Instance, set at wake, and the
// restart that lets go of its font asset and its font table.
//
//   FontManager::Instance()->Restart();
#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/zu_component.h"

namespace ZuFramework {

class FontManager : public ZuComponent {
 public:
  // The component the engine woke last; null before.
  static FontManager* Instance() { return s_instance; }

  void Awake() override { s_instance = this; }
  void OnDestroy() override;
  // Releases the font asset it holds and forgets its font table.
  void Restart() override;

  bool holdsFontAsset() const { return fontAsset_ != nullptr; }
  std::size_t fontCount() const { return _fonts.size(); }

  static void ResetForTests() { s_instance = nullptr; }

 private:
  std::shared_ptr<void> fontAsset_;
  std::map<std::string, std::string> _fonts;

  static inline FontManager* s_instance = nullptr;
};

}  // namespace ZuFramework
