#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/Component.h"

namespace loopline {

/// What the renderer draws for an object: one low-poly primitive in a flat colour. Draw calls
/// are batched by kind and colour.
class MeshShape final : public Cloneable<MeshShape> {
  public:
    enum class Kind { kBox, kCylinder, kSphere, kCone, kCapsule };

    Kind kind = Kind::kBox;
    glm::vec3 size{1.0f};    ///< full extents in the object's space
    glm::vec3 offset{0.0f};  ///< from the object's origin, in the object's space
    glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
    /// A digit or short label drawn on the shape (passenger types), empty for none.
    std::string label;
    /// A model the renderer has loaded under this name, drawn instead of the primitive at the
    /// same size; empty, or a name it does not know, draws the primitive.
    std::string model;
};

}  // namespace loopline
