/*
 * Rewrites the sign's look on every update from two animator flags. The panel's progress sets the
 * plate's size, and the rise of the shortfall flag starts a timed shake, flash and note. The
 * moment of that rise and the text made then are kept between updates, so a flag that stays up
 * does not restart the answer.
 */
#include "junctions/PriceSignLook.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "game/NumberFormat.h"
#include "junctions/CostSC.h"
#include "platform/Animator.h"
#include "platform/Look.h"
#include "platform/World.h"
#include "train/PlayerController.h"

namespace loopline {

void PriceSignLook::Update() {
    if (LooksUnread()) return;
    if (MyLook == nullptr) return;
    Swell();
    AnswerShortfall(static_cast<float>(world().clock().seconds()));
}

void PriceSignLook::Swell() {
    const float up = Panel != nullptr ? Panel->FlagProgress("Active") : 0.0f;
    // Progress 0.5 gives a scale of 1.125; without a panel the plate keeps its own size.
    MyLook->Part("PricePlate").scale = glm::vec3(1.0f + 0.25f * up);
}

void PriceSignLook::AnswerShortfall(float now) {
    const bool is_short = Shortfall != nullptr && Shortfall->GetBool("Active");
    if (is_short && !was_short_) {
        short_at_ = now;
        need_ = NeedText();
    }
    was_short_ = is_short;
    // Until the first shortfall short_at_ is negative, and t then takes a value that leaves both
    // shake and note off.
    const float t = short_at_ < 0.0f ? kNoteSeconds : now - short_at_;
    PartLook& plate = MyLook->Part("PricePlate");
    plate.turn = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    plate.flash = 0.0f;
    float flash = 0.0f;
    glm::quat shake(1.0f, 0.0f, 0.0f, 0.0f);
    if (t < kShakeSeconds) {
        // A quick head shake that dies away, flashing red all the while.
        const float fade = 1.0f - t / kShakeSeconds;
        shake =
            glm::angleAxis(glm::radians(16.0f * fade * std::sin(t * 48.0f)), glm::vec3(0, 1, 0));
        flash = 0.55f + 0.45f * std::cos(t * 30.0f);
    }
    plate.turn = shake;
    plate.flash = flash;
    if (BoardLook != nullptr) {
        BoardLook->rotation = shake;
        BoardLook->flash = flash;
    }
    MyLook->note = t < kNoteSeconds ? need_ : std::string();
}

std::string PriceSignLook::NeedText() const {
    if (Price == nullptr || PC == nullptr) return {};
    // The cast drops the fraction of Money, so a cost of 500 against 499.6 leaves 1 missing.
    const int missing = std::max(0, Price->Cost - static_cast<int>(PC->Money));
    // The prices' own short form, so the number reads like the one on the plate.
    const std::string amount =
        missing < 1000 ? std::to_string(missing) : FormatFixed(missing / 1000.0, 1) + "K";
    return "need " + amount + " more";
}

void PriceSignLook::RemapReferences(const CloneMap& map) {
    map.Remap(MyLook);
    map.Remap(BoardLook);
    map.Remap(Shortfall);
    map.Remap(Panel);
    map.Remap(Price);
    map.Remap(PC);
}

}  // namespace loopline
