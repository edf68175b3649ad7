/*
 * Attaches MeshShape components to scene objects and returns them for further tuning; the two
 * specialised helpers go through the general one.
 */
#include "scene/Shapes.h"

#include "platform/SceneObject.h"

namespace loopline {

MeshShape& AddShape(SceneObject& object, MeshShape::Kind kind, glm::vec3 size, glm::vec4 color,
                    glm::vec3 offset, std::string label) {
    auto& shape = object.AddComponent<MeshShape>();
    shape.kind = kind;
    shape.size = size;
    shape.color = color;
    shape.offset = offset;
    shape.label = std::move(label);
    return shape;
}

MeshShape& AddModelOnly(SceneObject& object, std::string model) {
    MeshShape& shape = AddShape(object, MeshShape::Kind::kBox, glm::vec3(0.0f), glm::vec4(1.0f));
    shape.model = std::move(model);
    return shape;
}

MeshShape& AddZoneMark(SceneObject& zone, glm::vec3 zone_size, glm::vec4 color, std::string label) {
    // The mark's offset is relative to the zone, so subtracting the zone's height puts the band at
    // 0.15 wherever the zone's centre is: a zone at y 3 gives -2.85. Place the zone before
    // calling.
    constexpr float kBedTop = 0.15f;  ///< height of the ballast's top above the ground
    constexpr float kWidth = 4.4f;
    constexpr float kThickness = 0.03f;
    MeshShape& mark = AddShape(zone, MeshShape::Kind::kBox, {kWidth, kThickness, zone_size.z},
                               color, {0.0f, kBedTop - zone.position().y, 0.0f}, std::move(label));
    mark.casts_shadow = false;
    return mark;
}

}  // namespace loopline
