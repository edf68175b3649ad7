#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Behaviour.h"
#include "train/ZoneTags.h"

namespace loopline {

class GameController;
class PlayerController;
class SceneObject;
class SpotController;
class TrainController;

/// A wagon: its seats, boarding at stations, alighting at unloading stops, and its side of the
/// track zones.
class VagonController final : public Cloneable<VagonController, Behaviour> {
  public:
    GameController* GC = nullptr;      ///< fares and the selection tick
    PlayerController* PC = nullptr;    ///< the throttle, for the standing test
    TrainController* TC = nullptr;     ///< the locomotive's zone handler
    bool LoadingBool = false;          ///< the boarding routine is running
    bool UnLoadingBool = false;        ///< the alighting routine is running
    SceneObject* NewPlaser = nullptr;  ///< the seat set in use
    VagonController* VGC = nullptr;    ///< this wagon, as it names itself to stations and stops
    bool LastVagon = false;            ///< the rearmost shown wagon: only it acts on leaving a zone
    /// Per seat of the seat set in use, the seated figure of its passenger (seated or still
    /// flying to it); null for a free seat.
    std::vector<SceneObject*> PassajireBox;
    std::string VirguzkaSpotName;  ///< name of the unloading zone last entered; carries its type
    SceneObject* Passajir_Type_1_Object = nullptr;  ///< flying passenger template, type 1
    SceneObject* Passajir_Type_2_Object = nullptr;
    SceneObject* Passajir_Type_3_Object = nullptr;
    SceneObject* Passajir_Type_4_Object = nullptr;
    SceneObject* Passajir_Type_5_Object = nullptr;
    bool VipBool = false;                    ///< double fares and the VIP money effect
    SceneObject* SpotsTransform = nullptr;   ///< the seat-set container
    SceneObject* MyTranfrom = nullptr;       ///< the wagon's own object
    SceneObject* ObuchObject = nullptr;      ///< the tutorial's hint object
    SpotController* SpotSC = nullptr;        ///< the station where the wagon last stood still
    SceneObject* VigruzkaPlase_1 = nullptr;  ///< drop-off places of the current unloading stop
    SceneObject* VigruzkaPlase_2 = nullptr;
    bool ObuchStady_1 = false;     ///< this wagon has shown the tutorial's wagon-full hint
    int OldRandomVugruzkaPos = 0;  ///< drop-off spot used last; the next one must differ
    bool ObuchStady_2 = false;     ///< this wagon has shown the tutorial's first-fare hint

    void Loading();
    void CapasityReloading(int lvl);
    void VipVoid();
    void StartLoading();
    void StopLoading();
    void PeopleLoading(const std::string& PassajireType, glm::vec3 PassajirPosition);
    void StartUnLoading();
    void StopUnLoading();

    void OnTriggerEnter(const Collider& other) override;
    void OnTriggerStay(const Collider& other) override;
    void OnTriggerExit(const Collider& other) override;

  private:
    Routine PogruzkaIE();
    void PogruzkaTick();
    Routine VigruzkaIE();
    void PeopleUnLoading();
    void AlightFrom(std::size_t seat);
    /// A spot of the nearer drop-off place, never the index this wagon used last; null when
    /// the stop has no spot to give.
    SceneObject* DropOffSpot();
    void PayFare(const std::string& figure_name);
    SceneObject* PassengerTemplate(int type) const;
    void LaunchPassenger(int type, glm::vec3 start, SceneObject& target, bool boarding);
    void EnterJunction(const SceneObject& zone);
    void ExitJunction(const SceneObject& zone);
    void ExitPurchaseZone(const SceneObject& zone);
    void AskForInterstitial();
    bool Standing() const;
    const ZoneTags& zone_tags();

    std::optional<ZoneTags> zone_tags_;  ///< made on the first zone touched
};

}  // namespace loopline
