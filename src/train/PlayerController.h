#pragma once

#include <optional>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Camera.h"
#include "platform/CollisionWorld.h"

namespace loopline {

class Animator;
class GameController;
class ParticleEffect;
class PathMoover;
class SceneObject;
class VagonController;

/// What each speed level above 1 adds to the driving numbers of the level below: single-precision
/// floats added one level after the other to the scene's level-1 values.
struct SpeedLevelStep {
    float MaxSpeed = 0.0625f;
    float MinSpeed = 0.009375f;
    float Uskorenie_Koef = 0.000625f;
    float Tormoz_Koef = 0.003125f;
    float TrainAnimatorSpeed = 0.05f;
};
inline constexpr SpeedLevelStep kSpeedLevelStep{};

/// Turns the finger into train motion: a held press accelerates up to the top speed, a release
/// brakes down to the stopped speed. Speeds are path units per physics step, forward negative.
class PlayerController final : public Cloneable<PlayerController, Behaviour> {
  public:
    PlayerController() { TrainAnimatorSpeed = 1.0f; }

  private:
    Ray ray;                    ///< the last pointer ray
    std::optional<RayHit> hit;  ///< the last ray-cast hit

  public:
    Camera* MainCamera = nullptr;  ///< the camera through which presses are cast
    GameController* GC = nullptr;
    PathMoover* TrainsController = nullptr;  ///< the locomotive's path mover
    /// All wagons, front to back, bought or not.
    std::vector<VagonController*> VagonBox;

  private:
    bool MooveBool = false;  ///< the throttle is held

  public:
    float RealSpeed = 0.0f;               ///< current signed speed; standing exactly at -MinSpeed
    Animator* TrainGolovaAnim = nullptr;  ///< flag "Active" while the throttle is held
    ParticleEffect* Steam_Partycle = nullptr;
    float MaxSpeed = 1.0f;         ///< top speed magnitude
    float MinSpeed = 0.0f;         ///< stopped speed magnitude
    float Uskorenie_Koef = 0.01f;  ///< speed change per step while held
    float Tormoz_Koef = 0.01f;     ///< speed change per step while released
    /// Per-wagon animation, index-aligned with VagonBox; flag "Move".
    std::vector<Animator*> VagonAnimatorBox;
    /// Per-wagon effect played by upgrades.
    std::vector<ParticleEffect*> Vagon_PS_Box;
    ParticleEffect* Train_PS = nullptr;  ///< locomotive effect played by upgrades
    float TrainAnimatorSpeed = 1.0f;     ///< the wheels' "Speed" while the train moves
    float Money = 0.0f;                  ///< mirror of the wallet, for tap purchases
    SceneObject* Hand = nullptr;         ///< the hand prompt, hidden by every press
    /// The upgrade menu was closed; keeps the shop from reopening it until the next press.
    bool UpgradeClose = false;
    Animator* KolesaAnimator = nullptr;  ///< the wheels; value "Speed"

    /// Press on the game view: the ray cast that decides between purchases and driving.
    void OnPointerDown(const PointerEvent& event) override;
    void PressDispatch();
    /// The accelerate steps of a press that drives the train.
    void Accelerate();
    /// Release on the game view.
    void OnPointerUp(const PointerEvent& event) override;
    /// The hook for the start of an advert: the same steps as a release.
    void MoveStop();
    void OnDrag(const PointerEvent& event) override;
    /// The speed step.
    void FixedUpdate() override;
    /// The speed one step after `speed`, with the throttle held or not: the speed model itself.
    float NextSpeed(float speed, bool held) const;
    /// How far the locomotive still runs when the throttle stays as it is for `steps` more steps
    /// and is then let go: the speed model run ahead without touching the train.
    float StopDistance(int steps) const;
    void StartVibro();
    void StopVibro();

    bool CallOperation(std::string_view operation, std::string_view argument) override;
    bool moove_bool() const { return MooveBool; }
    const std::optional<RayHit>& last_hit() const { return hit; }

  private:
    /// What StopDistance was last asked, everything its answer comes from, and the answer.
    struct StopQuestion {
        float speed = 0.0f;
        float max_speed = 0.0f;
        float min_speed = 0.0f;
        float speed_up = 0.0f;
        float slow_down = 0.0f;
        int steps = 0;
        bool held = false;
        bool asked = false;
        float answer = 0.0f;
        /// The same question, bit for bit: the same run of the speed model.
        bool Same(const StopQuestion& other) const;
    };

    void ReleaseSteps();
    /// The driving pulse: a selection tick at once, then every 0.25 s while held.
    Routine VibrIE();

    /// A drive asks StopDistance every frame, and at the top speed the question stays the same
    /// for many frames: the run of the speed model is kept for the next time it is asked.
    mutable StopQuestion last_stop_;
};

}  // namespace loopline
