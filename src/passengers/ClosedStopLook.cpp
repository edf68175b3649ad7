/*
 * Greys the stop and shows its lock on every update while its type number exceeds the platform's
 * count.
 */
#include "passengers/ClosedStopLook.h"

#include "platform/World.h"

#include "passengers/PlaceController.h"
#include "platform/Look.h"

namespace loopline {

bool ClosedStopLook::closed() const {
    // A count of 2 leaves type 3 closed; without a platform the stop counts as open.
    return Platform != nullptr && Type > Platform->PlatformCount;
}

void ClosedStopLook::Update() {
    if (LooksUnread()) return;
    if (MyLook == nullptr) return;
    const bool shut = closed();
    MyLook->grey = shut ? kGrey : 0.0f;
    MyLook->picture = shut ? LockPicture : std::string();
}

void ClosedStopLook::RemapReferences(const CloneMap& map) {
    map.Remap(MyLook);
    map.Remap(Platform);
}

}  // namespace loopline
