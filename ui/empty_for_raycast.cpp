/*
 * Only clears the helper; the base class's mesh is not built.
 */
#include "ui/empty_for_raycast.h"

#include "engine/ui/vertex_helper.h"

namespace ZuFramework::UIKit {

void EmptyForRaycast::OnPopulateMesh(ui::VertexHelper& vh) {
  vh.Clear();
}

}  // namespace ZuFramework::UIKit
