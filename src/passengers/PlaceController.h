#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace loopline {

class SceneObject;
class VagonController;

/// A platform: a row of waiting slots of the active capacity layout, refilled over time while
/// the train is away.
class PlaceController final : public Cloneable<PlaceController, Behaviour> {
  public:
    std::vector<SceneObject*> Mob_Box;  ///< the waiting slots of the active layout
    /// Per slot, the waiting figure shown there; null for an empty slot.
    std::vector<SceneObject*> Mob_Box_Stickman;
    bool SpawnStart = false;             ///< the spawning routine is running
    SceneObject* MyTransform = nullptr;  ///< the platform's own object
    int PlatformCount = 1;               ///< passenger types that can appear: 1 to PlatformCount
    int MobCounter = 0;                  ///< passengers waiting on the platform
    /// The waiting figures of the previous layout, kept by each recount for the carry-over.
    std::vector<SceneObject*> OldPasBox;

    void Loadging();
    void CapasityUpgrade(int CapasityLvl);
    void OpenNewRails();
    void StartSpawn();
    void StopSpawn();
    void ZaprosNaPogruzku(VagonController* VGC);

  private:
    void MobsPereraschet();
    void MobsRespawn();
    void MobsSaveVoid();
    void PeopleLoading();
    Routine SpawnIE();
    /// Shows a freshly drawn passenger in slot i.
    void FillSlot(std::size_t i);
    SceneObject* ActiveLayout() const;
};

}  // namespace loopline
