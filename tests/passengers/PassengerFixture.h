#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/GameController.h"
#include "passengers/PassengerType.h"
#include "passengers/PlaceController.h"
#include "passengers/VagonController.h"
#include "platform/Collider.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "scene/StationBuilder.h"

namespace loopline::testing {

/// Seat or slot counts per capacity level, all with the same count.
inline std::array<int, kLadderLevels> Counts(std::initializer_list<int> first_levels) {
    std::array<int, kLadderLevels> counts{};
    int last = 1;
    std::size_t k = 0;
    for (int c : first_levels)
        counts[k++] = last = c;
    for (; k < counts.size(); ++k)
        counts[k] = last;
    return counts;
}

/// A wagon as the train builder lays it out (body, seat-set container), without a train.
inline VagonController& MakeWagon(World& world, const std::string& name, glm::vec3 position,
                                  const SeatSettings& seats = {}) {
    SceneObject& wagon = world.CreateObject(name);
    wagon.SetPosition(position);
    BuildWagonSeats(wagon.AddChild("Body").AddChild("Seats"), seats);
    auto& vagon = wagon.AddComponent<VagonController>();
    vagon.Loading();
    return vagon;
}

/// The type of each seat (0 for free), as the wagon's seat entries say.
inline std::vector<int> SeatTypes(const VagonController& wagon) {
    std::vector<int> types;
    for (SceneObject* figure : wagon.PassajireBox)
        types.push_back(figure == nullptr ? 0 : PassengerTypeOf(figure->name()));
    return types;
}

/// The type shown in each slot of a platform (0 for empty).
inline std::vector<int> SlotTypes(const PlaceController& place) {
    std::vector<int> types;
    for (SceneObject* figure : place.Mob_Box_Stickman)
        types.push_back(figure == nullptr ? 0 : PassengerTypeOf(figure->name()));
    return types;
}

/// Active figures under a slot or seat.
inline int ActiveFigures(const SceneObject& holder) {
    int active = 0;
    for (std::size_t t = 0; t < holder.child_count(); ++t)
        active += holder.child(t)->active_self() ? 1 : 0;
    return active;
}

/// Shows a passenger of `type` in slot `slot` of the platform's active layout, as if it had
/// been drawn there, and empties the others that `types` marks 0.
inline void SetSlots(PlaceController& place, const std::vector<int>& types) {
    place.MobCounter = 0;
    for (std::size_t i = 0; i < place.Mob_Box.size(); ++i) {
        if (place.Mob_Box_Stickman[i] != nullptr) place.Mob_Box_Stickman[i]->SetActive(false);
        place.Mob_Box_Stickman[i] = nullptr;
        const int type = i < types.size() ? types[i] : 0;
        if (type == 0) continue;
        place.Mob_Box_Stickman[i] = place.Mob_Box[i]->child(static_cast<std::size_t>(type - 1));
        place.Mob_Box_Stickman[i]->SetActive(true);
        place.MobCounter += 1;
    }
}

/// Spawned flying passengers of any type (roots named like a template).
inline std::vector<SceneObject*> FlyingPassengers(const World& world) {
    std::vector<SceneObject*> found;
    for (const auto& root : world.roots())
        if (!root->destroyed() && root->name().starts_with("Passajir_Type_"))
            found.push_back(root.get());
    return found;
}

/// Spawned roots with this name (money effects, passengers).
inline int CountRoots(const World& world, const std::string& name) {
    int count = 0;
    for (const auto& root : world.roots())
        count += !root->destroyed() && root->name() == name ? 1 : 0;
    return count;
}

inline WorldOptions Seeded(std::uint64_t seed) {
    WorldOptions options;
    options.seed = seed;
    return options;
}

inline void TickFor(World& world, int ticks) {
    for (int i = 0; i < ticks; ++i)
        world.Tick();
}

}  // namespace loopline::testing
