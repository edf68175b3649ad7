/*
 * Lays track pieces along a closed path in two stages. The path is first sampled at even steps to
 * mark points lying on ground that an earlier stretch occupies; then one walk places rails with
 * ballast and a second places sleepers, both consulting those marks and skipping covered spots.
 */
#include "app/render/TrackBed.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/TrackPath.h"

namespace loopline {

namespace {

constexpr float kRailPiece = 2.5f;       ///< path units per stretch of rails and ballast
constexpr float kSleeperSpacing = 1.6f;  ///< path units between sleepers
constexpr float kProbe = 0.5f;           ///< path units between the points tested for cover

// Scaling applies first, so `length` stretches the piece along its own z before it is turned and
// moved.
glm::mat4 Placement(glm::vec3 position, glm::quat rotation, float length) {
    return glm::scale(glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation),
                      {1.0f, 1.0f, length});
}

/// Per probe point, whether it lies on ground an earlier stretch of the path already covers.
std::vector<bool> CoveredProbes(const TrackPath& path) {
    // Must stay at least kSame: then any point close enough to match lies in the same cell or one
    // of its eight neighbours.
    constexpr float kCell = 4.0f;
    constexpr float kSame = 0.6f;         ///< closer than this is the same track
    constexpr float kNeighbours = 20.0f;  ///< path units that are the point's own stretch
    const float length = path.length();
    const std::size_t count = static_cast<std::size_t>(length / kProbe) + 1;
    std::unordered_map<std::int64_t, std::vector<std::pair<glm::vec2, float>>> cells;
    auto key = [](int x, int z) {
        // The unsigned cast stops a negative z from sign-extending into the half that holds x.
        return (static_cast<std::int64_t>(x) << 32) ^ static_cast<std::uint32_t>(z);
    };
    std::vector<bool> covered(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        const float d = static_cast<float>(i) * kProbe;
        const glm::vec3 p3 = path.PointAtDistance(d);
        const glm::vec2 p(p3.x, p3.z);
        const int cx = static_cast<int>(std::floor(p.x / kCell));
        const int cz = static_cast<int>(std::floor(p.y / kCell));
        for (int dz = -1; dz <= 1 && !covered[i]; ++dz)
            for (int dx = -1; dx <= 1 && !covered[i]; ++dx) {
                auto it = cells.find(key(cx + dx, cz + dz));
                if (it == cells.end()) continue;
                for (const auto& [q, dq] : it->second) {
                    // The shorter way round the loop: on a path of 100, points at 2 and 99 are 3
                    // apart, not 97, so the end is not taken as covered by the start.
                    const float apart = std::min(std::abs(d - dq), length - std::abs(d - dq));
                    if (apart > kNeighbours && glm::distance(p, q) < kSame) {
                        covered[i] = true;
                        break;
                    }
                }
            }
        // Stored after the search, covered or not, so a point is compared only with earlier ones.
        cells[key(cx, cz)].push_back({p, d});
    }
    return covered;
}

}  // namespace

std::vector<TrackPiece> LayTrack(const TrackPath& path) {
    std::vector<TrackPiece> pieces;
    const float length = path.length();
    if (!(length > 0.0f)) return pieces;
    const std::vector<bool> covered = CoveredProbes(path);
    auto is_covered = [&](float d) {
        // Takes the nearest probe: 1.25 / 0.5 = 2.5 rounds to index 3. Near the path's end this
        // can pass the last probe, which counts as uncovered.
        const auto i = static_cast<std::size_t>(std::lround(d / kProbe));
        return i < covered.size() && covered[i];
    };
    for (float d = 0.0f; d < length; d += kRailPiece) {
        // The last piece is cut to fit: a length of 11 gives four pieces of 2.5 and one of 1.
        const float piece = std::min(kRailPiece, length - d);
        if (is_covered(d + piece * 0.5f)) continue;
        const glm::vec3 a = path.PointAtDistance(d);
        const glm::vec3 b = path.PointAtDistance(d + piece);
        const glm::quat rotation = path.RotationAtDistance(d + piece * 0.5f);
        const glm::vec3 middle = (a + b) * 0.5f;
        // A little overlap hides the seams where the rails bend.
        const float span = glm::length(b - a) + 0.05f;
        pieces.push_back({TrackPiece::Part::kRail, Placement(middle, rotation, span)});
        pieces.push_back({TrackPiece::Part::kBallast, Placement(middle, rotation, span + 0.1f)});
    }
    for (float d = 0.0f; d < length; d += kSleeperSpacing) {
        if (is_covered(d)) continue;
        pieces.push_back({TrackPiece::Part::kSleeper,
                          Placement(path.PointAtDistance(d), path.RotationAtDistance(d), 1.0f)});
    }
    return pieces;
}

}  // namespace loopline
