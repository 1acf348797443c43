#include "engine/ui/layout_rebuilder.h"

namespace ui {

namespace {
LayoutRebuilder::Rebuild& Current() {
  static LayoutRebuilder::Rebuild rebuild;
  return rebuild;
}
}  // namespace

void LayoutRebuilder::SetRebuild(Rebuild rebuild) {
  Current() = std::move(rebuild);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
  if (const Rebuild& rebuild = Current()) rebuild(root);
}

}  // namespace ui
