// An image whose corners are shifted by per-corner offsets: the image's mesh
// with vertex 0 moved by the left-bottom offset, 1 by the left-top, 2 by the
// right-top and every later one by the right-bottom offset (for a simple
// image: each corner by its own; docs/ui-engine.md gives the meshes).
//
//   auto* banner = element->AddComponent<ZuFramework::UIKit::SkewImage>();
//   banner->SetOffsetRightTop({20, 0, 0});   // leans the right edge; the mesh is rebuilt
//
// Meant to be the one graphic of its object. Main thread only.
#pragma once

#include <memory>

#include "engine/ui/image.h"
#include "engine/vector.h"

namespace ZuFramework::UIKit {

class SkewImage : public ui::Image {
 public:
  SkewImage() = default;
  engine::Vector3 offsetLeftBottom() const { return _offsetLeftBottom; }
  engine::Vector3 offsetRightBottom() const { return _offsetRightBottom; }
  engine::Vector3 offsetLeftTop() const { return _offsetLeftTop; }
  engine::Vector3 offsetRightTop() const { return _offsetRightTop; }
  // Each marks the whole graphic for rebuilding.
  void SetOffsetLeftBottom(engine::Vector3 offset) { Set(_offsetLeftBottom, offset); }
  void SetOffsetRightBottom(engine::Vector3 offset) { Set(_offsetRightBottom, offset); }
  void SetOffsetLeftTop(engine::Vector3 offset) { Set(_offsetLeftTop, offset); }
  void SetOffsetRightTop(engine::Vector3 offset) { Set(_offsetRightTop, offset); }

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

  // Set in the scene.
  engine::Vector3 _offsetLeftBottom, _offsetRightBottom, _offsetLeftTop, _offsetRightTop;

 protected:
  void OnPopulateMesh(ui::VertexHelper& vh) override;

 private:
  void Set(engine::Vector3& field, engine::Vector3 offset);
};

}  // namespace ZuFramework::UIKit
