#include "junctions/JunctionLook.h"

#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "junctions/PovorotController.h"
#include "platform/Animator.h"
#include "platform/SceneObject.h"
#include "platform/TrackPath.h"
#include "platform/World.h"

namespace loopline {

namespace {

constexpr float kPopSeconds = 0.45f;
constexpr float kScanLength = 160.0f;  ///< how far past a jump's landing the switch may lie
constexpr float kMarkStep = 4.0f;      ///< track units per lit piece of rail
constexpr glm::vec4 kMarkColor{1.0f, 0.86f, 0.25f, 1.0f};

/// How much a lamp swells in the moments after it came on; 1 at rest.
float Pop(float since) {
    if (since < 0.0f || since >= kPopSeconds) return 1.0f;
    const float t = since / kPopSeconds;
    return 1.0f + 0.7f * std::sin(t * 3.14159265f) * (1.0f - t);
}

}  // namespace

void JunctionLook::Update() {
    if (LooksUnread()) return;
    if (MyLook == nullptr || Junction == nullptr) return;
    const float now = static_cast<float>(world().clock().seconds());
    ShowLamps(now);
    ShowBarrierAndPoints();
    MarkRoute(now);
}

void JunctionLook::ShowLamps(float now) {
    const SceneObject* lamps[2] = {Junction->Svetofor_KR, Junction->Svetofor_Zelen};
    const char* nodes[2] = {"Light_Red", "Light_Green"};
    for (int i = 0; i < 2; ++i) {
        // The lamp that is off stays, dark, so the mast always shows two lamps.
        const bool lit = lamps[i] == nullptr || lamps[i]->active_self();
        if (lit && !lamp_was_lit_[i]) lamp_lit_at_[i] = now;
        lamp_was_lit_[i] = lit;
        PartLook& part = MyLook->Part(nodes[i]);
        part.dark = !lit;
        part.glow = lit ? 1.0f : 0.0f;
        part.scale = glm::vec3(lit ? kLitLampSwell * Pop(now - lamp_lit_at_[i]) : 1.0f);
    }
}

void JunctionLook::ShowBarrierAndPoints() {
    const float open =
        Junction->ShlackbaumAnim != nullptr ? Junction->ShlackbaumAnim->FlagProgress("Open") : 0.0f;
    // The model's arm and the stand-in's hinge lie opposite ways.
    MyLook->Part("Barrier").turn = glm::angleAxis(glm::radians(-80.0f * open), glm::vec3(0, 0, 1));
    if (BarrierLook != nullptr)
        BarrierLook->rotation = glm::angleAxis(glm::radians(80.0f * open), glm::vec3(0, 0, 1));
    if (PointsLook != nullptr && Junction->StrelkaAnim != nullptr)
        PointsLook->rotation = glm::angleAxis(
            glm::radians(8.0f * Junction->StrelkaAnim->FlagProgress("Active")), glm::vec3(0, 1, 0));
}

float JunctionLook::SwitchDistance(bool polozjenie) const {
    // The jump lands the locomotive on the route before the switch; it passes the switch where
    // that route comes nearest to it.
    const float landing = polozjenie ? Junction->Pos_1 : Junction->Pos_5;
    const glm::vec3 at = object().position();
    float best = landing;
    float nearest = std::numeric_limits<float>::max();
    for (float d = landing; d <= landing + kScanLength; d += 1.0f) {
        const glm::vec3 p = Track->PointAtDistance(d);
        const float gap = (p.x - at.x) * (p.x - at.x) + (p.z - at.z) * (p.z - at.z);
        if (gap < nearest) {
            nearest = gap;
            best = d;
        }
    }
    return best;
}

void JunctionLook::MarkRoute(float now) {
    if (!Junction->BuyBool || Track == nullptr) {
        marked_ = Marked::kNone;
        MyLook->marks.clear();
        return;
    }
    if (!routes_known_) {
        switch_distance_ = {SwitchDistance(false), SwitchDistance(true)};
        routes_known_ = true;
        shown_polozjenie_ = Junction->Polozjenie;
    }
    const bool polozjenie = Junction->Polozjenie;
    if (polozjenie != shown_polozjenie_) changed_at_ = now;
    shown_polozjenie_ = polozjenie;
    const float from = switch_distance_[polozjenie ? 1 : 0];
    // The route whose far end lies nearer the branch's point is the branch.
    const glm::vec3 end = Track->PointAtDistance(from + kMarkLength);
    const glm::vec3 other =
        Track->PointAtDistance(switch_distance_[polozjenie ? 0 : 1] + kMarkLength);
    marked_ = glm::distance(end, BranchPoint) < glm::distance(other, BranchPoint) ? Marked::kBranch
                                                                                  : Marked::kMain;
    // A tap's change shows at once: the new route flares up, then settles to a steady light.
    const float since = now - changed_at_;
    const float flare =
        changed_at_ >= 0.0f && since < 0.6f ? 1.0f + 0.8f * (1.0f - since / 0.6f) : 1.0f;
    MyLook->marks.clear();
    for (float d = from + kMarkStep * 0.5f; d < from + kMarkLength; d += kMarkStep) {
        const glm::vec3 centre = Track->PointAtDistance(d);
        const glm::quat heading = Track->RotationAtDistance(d);
        for (float side : {-1.0f, 1.0f})
            MyLook->marks.push_back({MeshShape::Kind::kBox,
                                     centre + heading * glm::vec3(side, 0.5f, 0.0f),
                                     heading,
                                     {0.35f * flare, 0.2f, kMarkStep * 0.8f},
                                     kMarkColor,
                                     1.0f,
                                     false});
    }
    // The arrow lies between the rails at the lit stretch's end, pointing the way the train goes.
    const float tip = from + kMarkLength;
    const glm::quat heading = Track->RotationAtDistance(tip);
    MyLook->marks.push_back(
        {MeshShape::Kind::kCone, Track->PointAtDistance(tip) + glm::vec3(0.0f, 0.8f, 0.0f),
         heading * glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)),
         glm::vec3(2.6f * flare, 3.5f * flare, 1.0f * flare), kMarkColor, 1.0f, false});
}

void JunctionLook::RemapReferences(const CloneMap& map) {
    map.Remap(MyLook);
    map.Remap(Junction);
    map.Remap(Track);
    map.Remap(PointsLook);
    map.Remap(BarrierLook);
}

}  // namespace loopline
