/*
 * Looks up the graphic on the effect's own object at each call and marks its vertices dirty;
 * without a graphic nothing happens.
 */
#include "engine/ui/base_mesh_effect.h"

#include "engine/game_object.h"
#include "engine/ui/graphic.h"

namespace ui {

Graphic* BaseMeshEffect::graphic() const {
  return gameObject() != nullptr ? gameObject()->GetComponent<Graphic>() : nullptr;
}

bool BaseMeshEffect::IsActive() const {
  return isActiveAndEnabled() && !IsDestroyPending();
}

void BaseMeshEffect::SetGraphicDirty() const {
  if (Graphic* g = graphic()) g->SetVerticesDirty();
}

}  // namespace ui
