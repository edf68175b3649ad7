#include "passengers/PlaceController.h"

#include <algorithm>
#include <string>

#include "passengers/PassengerType.h"
#include "passengers/VagonController.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace loopline {

void PlaceController::Loadging() {
    MyTransform = &object();
    MobsPereraschet();
    MobsRespawn();
    // A saved capacity level is applied right after the stations load; from level 2 on it
    // switches on its own layout, so the authored one must go dark here or two would show. A
    // stored 1 or less (an edited store) switches nothing on, so the authored layout stays.
    const PreferenceStore& store = world().store();
    if (store.HasKey("capacity_lvl") && store.GetInt("capacity_lvl", 1) >= 2)
        MyTransform->SetChildActive({0}, false);
}

void PlaceController::CapasityUpgrade(int CapasityLvl) {
    if (CapasityLvl < 2) return;
    // A level beyond the authored layouts would leave no layout shown; keep the current one.
    SceneObject* next = object().ChildAt({static_cast<std::size_t>(CapasityLvl - 1)});
    if (next == nullptr) return;
    object().child(static_cast<std::size_t>(CapasityLvl - 2))->SetActive(false);
    next->SetActive(true);
    MobsPereraschet();
    MobsSaveVoid();
    for (std::size_t i = 0; i < Mob_Box_Stickman.size(); ++i)
        if (Mob_Box_Stickman[i] == nullptr) FillSlot(i);
}

void PlaceController::OpenNewRails() {
    PlatformCount += 1;
    MobsRespawn();
}

void PlaceController::StartSpawn() {
    if (SpawnStart) return;
    StartRoutine("SpawnIE", SpawnIE());
    SpawnStart = true;
}

void PlaceController::StopSpawn() {
    StopRoutine("SpawnIE");
    SpawnStart = false;
}

void PlaceController::ZaprosNaPogruzku(VagonController* VGC) {
    for (std::size_t i = 0; i < Mob_Box_Stickman.size(); ++i) {
        SceneObject* figure = Mob_Box_Stickman[i];
        if (figure == nullptr) continue;
        figure->SetActive(false);
        // Copied before the hand-over: the wagon may start a flight that outlives this call.
        const std::string name = figure->name();
        const glm::vec3 position = figure->position();
        VGC->PeopleLoading(name, position);
        Mob_Box_Stickman[i] = nullptr;
        MobCounter -= 1;
        return;
    }
}

void PlaceController::MobsPereraschet() {
    SceneObject* layout = ActiveLayout();
    const std::size_t n = layout != nullptr ? layout->child_count() : 0;
    OldPasBox = Mob_Box_Stickman;
    Mob_Box_Stickman.assign(n, nullptr);
    Mob_Box.clear();
    for (std::size_t i = 0; i < n; ++i)
        Mob_Box.push_back(layout->child(i));
}

void PlaceController::MobsRespawn() {
    MobCounter = 0;
    for (std::size_t i = 0; i < Mob_Box_Stickman.size(); ++i) {
        if (Mob_Box_Stickman[i] != nullptr) {
            Mob_Box_Stickman[i]->SetActive(false);
            Mob_Box_Stickman[i] = nullptr;
        }
        FillSlot(i);
    }
}

void PlaceController::MobsSaveVoid() {
    const std::size_t n = std::min(OldPasBox.size(), Mob_Box_Stickman.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (OldPasBox[i] == nullptr) continue;
        const int type = PassengerTypeOf(OldPasBox[i]->name());
        if (type == 0) continue;
        Mob_Box_Stickman[i] = Mob_Box[i]->ChildAt({static_cast<std::size_t>(type - 1)});
        if (Mob_Box_Stickman[i] != nullptr) Mob_Box_Stickman[i]->SetActive(true);
    }
}

void PlaceController::PeopleLoading() {
    for (std::size_t i = 0; i < Mob_Box_Stickman.size(); ++i) {
        if (Mob_Box_Stickman[i] != nullptr) continue;
        FillSlot(i);
        return;
    }
}

Routine PlaceController::SpawnIE() {
    for (;;) {
        co_await WaitForSeconds(random().Range(2.0f, 4.0f));
        PeopleLoading();
    }
}

void PlaceController::FillSlot(std::size_t i) {
    // More open junctions than a slot has figures would point past its last figure.
    const int kinds = std::min(PlatformCount, static_cast<int>(Mob_Box[i]->child_count()));
    const int r = random().Range(0, kinds);
    // A slot without figures stays empty.
    SceneObject* figure = Mob_Box[i]->ChildAt({static_cast<std::size_t>(r)});
    if (figure == nullptr) return;
    Mob_Box_Stickman[i] = figure;
    figure->SetActive(true);
    MobCounter += 1;
}

SceneObject* PlaceController::ActiveLayout() const {
    for (std::size_t k = 0; k < object().child_count(); ++k)
        if (object().child(k)->active_self()) return object().child(k);
    return nullptr;
}

}  // namespace loopline
