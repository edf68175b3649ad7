#pragma once

#include <optional>

#include "platform/Behaviour.h"
#include "train/ZoneTags.h"

namespace loopline {

class GameController;
class PathMoover;
class PlayerController;
class SceneObject;

/// The locomotive's side of the track zones: the shop stop, the loading zones' spawning pause,
/// and the junction and purchase zones the locomotive enters.
class TrainController final : public Cloneable<TrainController, Behaviour> {
  public:
    GameController* GC = nullptr;
    /// The throttle, read for the standing test and its own menu-closed flag.
    PlayerController* PC = nullptr;

  private:
    PathMoover* MyMoover = nullptr;  ///< the locomotive's own mover, looked up at start

  public:
    /// The shop stop keeps the menu shut until the whole train has once left a shop zone.
    bool UpgradeClose = true;

    void Start() override;
    void OnTriggerEnter(const Collider& other) override;
    void OnTriggerStay(const Collider& other) override;

    PathMoover* my_moover() const { return MyMoover; }

  private:
    void EnterJunction(const SceneObject& zone);
    void EnterPurchaseZone(const SceneObject& zone);
    void OpenUpgradeMenu();
    bool Standing() const;
    const ZoneTags& zone_tags();

    std::optional<ZoneTags> zone_tags_;  ///< made on the first zone touched
};

}  // namespace loopline
