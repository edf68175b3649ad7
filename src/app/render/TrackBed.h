#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace loopline {

class TrackPath;

/// One box of the track's look: which part it is and where the unit box goes.
struct TrackPiece {
    enum class Part { kBallast, kSleeper, kRail };
    Part part;
    glm::mat4 placement;
};

/// Lays the ballast bed, the sleepers and the two rails along the path. The closed path runs
/// over the main line twice where a junction's bypass leaves and rejoins it; a stretch that
/// lies on ground an earlier stretch already covered gets no pieces, so nothing is drawn twice.
std::vector<TrackPiece> LayTrack(const TrackPath& path);

}  // namespace loopline
