// A place holder for the scene's tools: an object template and a tag carried
// on a UI element. It has no behaviour in the client.
//
//   auto* holder = element->AddComponent<ZuFramework::UIKit::TemplatePlaceHolder>();
//   holder->Tag = "reward-slot";          // both are normally set in the scene
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/object_template.h"

namespace ZuFramework::UIKit {

class TemplatePlaceHolder : public engine::Component {
 public:
  // Adds the rect transform it needs.
  void AddRequiredComponents(engine::GameObject& object) override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

  std::shared_ptr<const engine::ObjectTemplate> Template;
  std::string Tag;
};

}  // namespace ZuFramework::UIKit
