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

}  // namespace loopline
