/*
 * Lets the base image build its mesh, then shifts the vertices by index; setters only mark the
 * vertices dirty, so a new offset shows after the next rebuild.
 */
#include "ui/skew_image.h"

#include "engine/ui/vertex_helper.h"

namespace ZuFramework::UIKit {

void SkewImage::Set(engine::Vector3& field, engine::Vector3 offset) {
  field = offset;
  SetVerticesDirty();
}

void SkewImage::OnPopulateMesh(ui::VertexHelper& vh) {
  Image::OnPopulateMesh(vh);
  ui::UIVertex v;
  for (int i = 0; i < vh.currentVertCount(); ++i) {
    vh.PopulateUIVertex(v, i);
    switch (i) {
      case 0:
        v.position += _offsetLeftBottom;
        break;
      case 1:
        v.position += _offsetLeftTop;
        break;
      case 2:
        v.position += _offsetRightTop;
        break;
      default:
        v.position += _offsetRightBottom;
        break;
    }
    // v is a copy, so the moved position must be written back.
    vh.SetUIVertex(v, i);
  }
}

}  // namespace ZuFramework::UIKit
