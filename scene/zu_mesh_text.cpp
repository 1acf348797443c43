#include "scene/zu_mesh_text.h"

#include "engine/game_object.h"
#include "engine/material.h"

namespace ZuFramework {

const int ZuMeshText::baseColorId = engine::Material::PropertyToID("_OutlineColor");
const int ZuMeshText::baseWidthId = engine::Material::PropertyToID("_OutlineWidth");
const int ZuMeshText::baseOpenId = engine::Material::PropertyToID("_OutlineOpen");

void ZuMeshText::OnValidate() {
  if (!block) block = std::make_shared<engine::MaterialPropertyBlock>();
  block->SetFloat(baseOpenId, outlineEnable ? 1.0f : -1.0f);
  block->SetColor(baseColorId, outlineColor);
  block->SetFloat(baseWidthId, outlineThickness);
  if (auto* renderer = GetComponent<engine::MeshRenderer>()) renderer->SetPropertyBlock(*block);
}

}  // namespace ZuFramework
