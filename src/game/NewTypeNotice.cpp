/*
 * Compares the platform's type count with the last one seen at each update, shows a card when it
 * grows and hides it after Seconds.
 */
#include "game/NewTypeNotice.h"

#include "passengers/PlaceController.h"
#include "platform/SceneObject.h"
#include "platform/Text.h"
#include "platform/World.h"

namespace loopline {

std::string NewTypeNotice::Announcement(int type) const {
    const std::size_t index = static_cast<std::size_t>(type - 1);
    const std::string name =
        type >= 1 && index < TypeNames.size() ? TypeNames[index] : "type " + std::to_string(type);
    return "New passengers: " + name + ", stop " + std::to_string(type);
}

void NewTypeNotice::Update() {
    if (Card == nullptr || Platform == nullptr) return;
    const double now = world().clock().seconds();
    const int open = Platform->PlatformCount;
    // The first nonzero count becomes the baseline, so types already open are not announced.
    if (known_ == 0) known_ = open;
    if (open > known_) {
        known_ = open;
        if (CardText != nullptr) CardText->text = Announcement(open);
        Card->SetActive(true);
        // A further opening restarts the time; if two types open between updates, only the higher
        // is named.
        shown_at_ = now;
    }
    if (shown_at_ >= 0.0 && now - shown_at_ >= Seconds) {
        Card->SetActive(false);
        shown_at_ = -1.0;
    }
}

void NewTypeNotice::RemapReferences(const CloneMap& map) {
    map.Remap(Card);
    map.Remap(CardText);
    map.Remap(Platform);
}

}  // namespace loopline
