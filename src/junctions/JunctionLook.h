#pragma once

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Behaviour.h"
#include "platform/Look.h"

namespace loopline {

class PovorotController;
class TrackPath;

/// How a junction shows its state: the lit lamp glows and swells when it comes on, the barrier
/// and the points follow their flags, and once bought the route it is set to is lit on the
/// rails past the switch, with an arrow, so the next way the train takes reads from afar.
class JunctionLook final : public Cloneable<JunctionLook, Behaviour> {
  public:
    Look* MyLook = nullptr;  ///< on the junction's object, whose model it moves
    PovorotController* Junction = nullptr;
    TrackPath* Track = nullptr;   ///< where the routes run
    Look* PointsLook = nullptr;   ///< the switch blades' stand-in
    Look* BarrierLook = nullptr;  ///< the barrier's stand-in
    glm::vec3 BranchPoint{0.0f};  ///< a point on the branch the purchase opens

    void Update() override;
    void RemapReferences(const CloneMap& map) override;

    /// Which way the lit rails point: none before the purchase.
    enum class Marked { kNone, kMain, kBranch };
    Marked marked() const { return marked_; }

    static constexpr float kLitLampSwell = 2.6f;  ///< the kit's lamps are small for a phone
    static constexpr float kMarkLength = 36.0f;   ///< of track lit past the switch

  private:
    void ShowLamps(float now);
    void ShowBarrierAndPoints();
    void MarkRoute(float now);
    /// The track distance where the route that `polozjenie` sets passes the switch.
    float SwitchDistance(bool polozjenie) const;

    Marked marked_ = Marked::kNone;
    std::array<float, 2> lamp_lit_at_{-1.0f, -1.0f};  ///< red, green; world seconds
    std::array<bool, 2> lamp_was_lit_{false, false};
    bool routes_known_ = false;
    std::array<float, 2> switch_distance_{0.0f, 0.0f};  ///< by Polozjenie false, true
    bool shown_polozjenie_ = false;
    float changed_at_ = -1.0f;  ///< when the lit route last moved
};

}  // namespace loopline
