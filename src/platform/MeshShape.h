#pragma once

#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Component.h"

namespace loopline {

/// What the renderer draws for an object: one low-poly primitive or named model in a flat
/// colour. Draw calls are batched by kind and model.
class MeshShape final : public Cloneable<MeshShape> {
  public:
    /// kFigure is a passenger (body and head); kGround a field of low-poly grass tiles.
    enum class Kind { kBox, kCylinder, kSphere, kCone, kCapsule, kFigure, kGround };

    Kind kind = Kind::kBox;
    glm::vec3 size{1.0f};    ///< full extents in the object's space
    glm::vec3 offset{0.0f};  ///< from the object's origin, in the object's space
    glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
    /// A digit or short label drawn on the shape (passenger types), empty for none.
    std::string label;
    /// A model the renderer has loaded under this name, drawn instead of the primitive at the
    /// object's origin, at the model's own size times `model_scale` (size and offset are the
    /// primitive's); empty, or a name it does not know, draws the primitive.
    std::string model;
    glm::vec3 model_scale{1.0f};
    glm::vec3 model_offset{0.0f};  ///< of the model's origin, in the object's space
    glm::quat model_rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< of the model, in the object's space
    /// A primitive standing in for a part that a loaded model draws itself (a junction's lamps
    /// and barrier): hidden while the renderer has models.
    bool stand_in = false;
    bool casts_shadow = true;  ///< false for flat marks and the ground, which only receive
    bool glows = false;        ///< lamps: drawn at full colour whatever the light
};

}  // namespace loopline
