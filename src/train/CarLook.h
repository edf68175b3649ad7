#pragma once

#include "platform/Behaviour.h"

namespace loopline {

class Animator;
class Look;
class PathMoover;
class VagonController;

/// How a train car looks as it goes: the locomotive chugs on its springs while the throttle is
/// held, a wagon rocks while it moves, the wheels roll with the distance run, and a wagon's
/// free seats show as dark pads, so how full it is reads at a glance.
class CarLook final : public Cloneable<CarLook, Behaviour> {
  public:
    Look* MyLook = nullptr;            ///< on the car's own object
    PathMoover* Mover = nullptr;       ///< the car's distance, for the wheels
    Animator* Flags = nullptr;         ///< "Active" on the locomotive, "Move" on a wagon
    VagonController* Wagon = nullptr;  ///< the wagon's seats; null on the locomotive
    bool Locomotive = false;

    void Update() override;
    void RemapReferences(const CloneMap& map) override;

    static constexpr float kWheelRadius = 0.75f;  ///< the kit's wheels, for how fast they roll

  private:
    void Sway(float now);
    void RollWheels();
    void MarkFreeSeats();
};

}  // namespace loopline
