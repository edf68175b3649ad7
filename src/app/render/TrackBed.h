#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace loopline {

class TrackPath;

/// One piece of the track's look: which part it is and where it goes. The placement stands on
/// the path at the ground with the path's heading; a bed or a pair of rails is stretched along
/// its length (z) to its stretch of the path, one unit long before that; a sleeper is not
/// scaled. The track model's parts are made to that measure.
struct TrackPiece {
    enum class Part { kBallast, kSleeper, kRail };
    Part part;
    glm::mat4 placement;
};

/// Lays the ballast bed, the sleepers and the pair of rails along the path. The closed path runs
/// over the main line twice where a junction's bypass leaves and rejoins it; a stretch that
/// lies on ground an earlier stretch already covered gets no pieces, so nothing is drawn twice.
std::vector<TrackPiece> LayTrack(const TrackPath& path);

}  // namespace loopline
