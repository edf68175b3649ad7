#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Component.h"
#include "platform/MeshShape.h"

namespace loopline {

/// How one moving node of the object's model (or of a model under it) is drawn: turned and
/// scaled about where it rests in the model, lit or flashed.
struct PartLook {
    std::string node;  ///< the model node's name: "Wheel_1", "Barrier", "Light_Red", "PricePlate"
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    float glow = 0.0f;   ///< 1: lights itself, drawn at full colour whatever the sun
    float flash = 0.0f;  ///< 0..1 towards the look's flash colour
    bool dark = false;   ///< an unlit lamp: drawn in a dull grey
};

/// Something drawn with the object that is no object of the scene: a free seat's pad, a lit
/// rail, an arrow. World placement as of when it was set; it moves with the look's own motion.
struct LookMark {
    MeshShape::Kind kind = MeshShape::Kind::kBox;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 size{1.0f};
    glm::vec4 color{1.0f};
    float glow = 0.0f;
    bool flat = false;  ///< lies on the ground: takes shadows, casts none
};

/// What to draw on an object and everything under it beyond its place in the scene. The game's
/// look behaviours set it every frame from the state they own; the renderer reads nothing
/// else of the game, and no rule ever reads a look.
class Look final : public Cloneable<Look> {
  public:
    glm::vec3 offset{0.0f};                      ///< moves the subtree, in the object's own axes
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< turns it about the object's origin
    glm::vec3 scale{1.0f};                       ///< about the object's origin
    float grey = 0.0f;   ///< 0..1 towards each colour's own grey: something closed
    float flash = 0.0f;  ///< 0..1 towards `flash_color`
    glm::vec4 flash_color{1.0f, 0.12f, 0.10f, 1.0f};
    bool badges = true;   ///< false: no label of a shape under it is drawn (a figure leaving)
    std::string note;     ///< a world label over the object ("need 40 more"); empty for none
    std::string picture;  ///< a world picture over the object (a lock); empty for none
    glm::vec3 note_offset{0.0f, 6.0f, 0.0f};  ///< where the note and picture stand, world axes
    float note_size = 5.0f;                   ///< their height, world units
    std::vector<PartLook> parts;              ///< by node; reach every model under the object
    std::vector<LookMark> marks;

    /// The part look for `node`, added when there is none yet.
    PartLook& Part(std::string_view node);
    /// The part look for `node`, or null.
    const PartLook* FindPart(std::string_view node) const;
};

}  // namespace loopline
