#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace loopline {

/// A long rectangle of straight track, its first 1000 units running along +x at z = 100.
inline std::vector<glm::vec3> LongLoop() {
    std::vector<glm::vec3> points;
    for (float x = 100; x < 1100; x += 50)
        points.emplace_back(x, 0, 100);
    for (float z = 100; z < 500; z += 50)
        points.emplace_back(1100, 0, z);
    for (float x = 1100; x > 100; x -= 50)
        points.emplace_back(x, 0, 500);
    for (float z = 500; z > 100; z -= 50)
        points.emplace_back(100, 0, z);
    return points;
}

}  // namespace loopline
