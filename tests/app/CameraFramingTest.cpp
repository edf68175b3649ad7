// The main scene's camera, played through the simulator for whole laps: the train stays near
// the middle of the open view, the track ahead stays in sight, and the next place to stop is
// never under one of the cards that the driving screen shows.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "app/Simulator.h"
#include "junctions/PovorotController.h"
#include "platform/Camera.h"
#include "platform/Image.h"
#include "platform/SceneObject.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/World.h"
#include "support/StoreFiles.h"

namespace loopline {
namespace {

/// A zone centre this close to the locomotive's point counts as reached.
constexpr float kReachedWithin = 3.0f;
/// How far around a card a place still counts as under it: a zone is a stretch of track, so
/// its centre just outside a card's edge would leave half of it beneath.
constexpr float kCardMargin = 40.0f;
/// The track that must show ahead of the locomotive, in path units, round the corners too:
/// three quarters of a second at the first top speed, a quarter more than the braking distance
/// from it (36 units), so a player sees a stop in time to brake for it.
constexpr float kTrackAhead = 45.0f;
/// How far the train may sit from the middle of the open view, as a share of the view.
constexpr float kMiddleShare = 0.12f;
/// Steps of one lap and a third at top speed: every tick of a lap has its next zone recorded.
constexpr int kSteps = 3400;

/// One physics step of a lap: where the locomotive stood and where the camera saw it from.
struct Step {
    glm::vec3 locomotive{0.0f};
    glm::vec3 camera{0.0f};
};

/// A place the guide can name: a loading zone of an open station, an unloading stop, the shop.
struct Place {
    std::string name;
    glm::vec3 position{0.0f};
};

struct Lap {
    std::vector<Step> steps;
    std::vector<Place> places;
    std::vector<UiRect> cards;
};

std::vector<Place> PlacesOnTheMap(World& world) {
    std::vector<std::string> names = {"Shop"};
    for (int k = 1; k <= 3; ++k)
        names.push_back("Zagruzka_" + std::to_string(k));
    for (int type = 1; type <= 5; ++type)
        names.push_back("Vigruzka_Trigger_Type_" + std::to_string(type));
    std::vector<Place> places;
    for (const std::string& name : names) {
        const SceneObject* zone = world.Find(name);
        if (zone != nullptr && zone->active_in_hierarchy())
            places.push_back({name, zone->position()});
    }
    return places;
}

void CollectCards(const SceneObject& object, std::vector<UiRect>& cards) {
    if (!object.active_in_hierarchy()) return;
    if (const Image* image = object.GetComponent<Image>()) cards.push_back(image->rect);
    for (std::size_t k = 0; k < object.child_count(); ++k)
        CollectCards(*object.child(k), cards);
}

/// Every picture the driving screen shows over the view, the guide's hint card included.
std::vector<UiRect> DrivingCards(World& world) {
    world.Find("ObuchObject")->SetActive(true);
    std::vector<UiRect> cards;
    CollectCards(*world.Find("Canvas"), cards);
    return cards;
}

std::unique_ptr<Simulator> StartOn(const std::string& data_dir) {
    SimulatorOptions options;
    options.scene_path = std::string(LOOPLINE_SOURCE_DIR) + "/scenes/main.json";
    options.data_dir = data_dir;
    std::string error;
    auto sim = Simulator::Create(options, error);
    EXPECT_EQ(error, "");
    return sim;
}

/// A store in which an earlier run bought every junction and station.
std::string EverythingBought(const std::string& test) {
    const auto folder = FreshFolder(test);
    auto store = SqlitePreferenceStore::Open((folder / "prefs.sqlite3").string());
    for (int k = 1; k <= 4; ++k)
        store->SetInt("Povorot" + std::to_string(k), 1);
    for (int k = 1; k <= 2; ++k)
        store->SetInt("OpenSpot" + std::to_string(k), 1);
    store->Save();
    return folder.string();
}

/// Holds the throttle for a lap and a third; `before_step` runs before every step.
Lap DriveALap(Simulator& sim, const std::function<void()>& before_step = {}) {
    EXPECT_EQ(sim.Click("AgreementOn"), "");
    sim.Wait(1.5);
    Lap lap;
    lap.places = PlacesOnTheMap(sim.world());
    const std::optional<glm::vec2> drive = sim.DrivePoint();
    EXPECT_TRUE(drive.has_value());
    if (!drive) return lap;
    sim.Press(*drive);
    sim.Tick();
    // The hand prompt goes with the first press; what stays over the view is what a lap shows.
    lap.cards = DrivingCards(sim.world());
    const SceneObject& locomotive = *sim.world().Find("Train_Golova");
    const SceneObject& camera = sim.scene().camera->object();
    for (int k = 0; k < kSteps; ++k) {
        if (before_step) before_step();
        sim.Tick();
        lap.steps.push_back({locomotive.position(), camera.position()});
    }
    sim.Release();
    return lap;
}

/// For every step, the index of the place the locomotive reaches next; none past the last.
std::vector<std::optional<std::size_t>> NextPlaces(const Lap& lap) {
    std::vector<std::optional<std::size_t>> next(lap.steps.size());
    std::optional<std::size_t> coming;
    for (std::size_t k = lap.steps.size(); k-- > 0;) {
        next[k] = coming;
        for (std::size_t p = 0; p < lap.places.size(); ++p)
            if (glm::distance(lap.steps[k].locomotive, lap.places[p].position) < kReachedWithin)
                coming = p;
    }
    return next;
}

bool UnderACard(const Lap& lap, glm::vec2 point, float margin) {
    return std::any_of(lap.cards.begin(), lap.cards.end(), [&](const UiRect& card) {
        return UiRect{card.x - margin, card.y - margin, card.width + 2.0f * margin,
                      card.height + 2.0f * margin}
            .Contains(point);
    });
}

bool OnScreen(glm::vec2 point) {
    return point.x >= 0.0f && point.y >= 0.0f && point.x <= kReferenceCanvas.x &&
           point.y <= kReferenceCanvas.y;
}

/// Sees the world from where the camera stood at `step`; the rotation never changes.
std::optional<glm::vec2> SeenFrom(Simulator& sim, const Step& step, const glm::vec3& point) {
    Camera& camera = *sim.scene().camera;
    camera.object().SetPosition(step.camera);
    return camera.WorldToScreenPoint(point);
}

/// The view below the cards along its top edge, where the world is free to see.
UiRect OpenView(const Lap& lap) {
    float top = 0.0f;
    for (const UiRect& card : lap.cards)
        if (card.y < kReferenceCanvas.y * 0.25f) top = std::max(top, card.y + card.height);
    return {0.0f, top, kReferenceCanvas.x, kReferenceCanvas.y - top};
}

/// Checks every step of the lap; returns the names of the places that were next at some step.
std::vector<std::string> CheckLap(Simulator& sim, const Lap& lap) {
    const auto next = NextPlaces(lap);
    const UiRect open = OpenView(lap);
    const glm::vec2 middle(open.x + open.width * 0.5f, open.y + open.height * 0.5f);
    std::vector<std::string> seen;
    int under = 0, off_middle = 0, ahead_hidden = 0;
    for (std::size_t k = 0; k < lap.steps.size(); ++k) {
        const Step& step = lap.steps[k];
        const auto train = SeenFrom(sim, step, step.locomotive);
        if (!train || glm::abs(train->x - middle.x) > kMiddleShare * kReferenceCanvas.x ||
            glm::abs(train->y - middle.y) > kMiddleShare * kReferenceCanvas.y) {
            if (off_middle++ == 0)
                ADD_FAILURE() << "step " << k << ": the train is seen at "
                              << (train ? train->x : -1.0f) << ", " << (train ? train->y : -1.0f)
                              << ", far from the open view's middle " << middle.x << ", "
                              << middle.y;
        }
        // The point the locomotive reaches after kTrackAhead more units of track.
        float travelled = 0.0f;
        std::size_t a = k;
        while (a + 1 < lap.steps.size() && travelled < kTrackAhead) {
            travelled += glm::distance(lap.steps[a].locomotive, lap.steps[a + 1].locomotive);
            ++a;
        }
        if (travelled >= kTrackAhead) {
            const auto ahead = SeenFrom(sim, step, lap.steps[a].locomotive);
            if (!ahead || !OnScreen(*ahead) || UnderACard(lap, *ahead, 0.0f)) {
                if (ahead_hidden++ == 0)
                    ADD_FAILURE() << "step " << k << ": the track " << kTrackAhead
                                  << " units ahead is out of sight (locomotive at "
                                  << step.locomotive.x << ", " << step.locomotive.z << ")";
            }
        }
        if (!next[k]) continue;
        const Place& place = lap.places[*next[k]];
        if (std::find(seen.begin(), seen.end(), place.name) == seen.end())
            seen.push_back(place.name);
        const auto at = SeenFrom(sim, step, place.position);
        if (at && OnScreen(*at) && UnderACard(lap, *at, kCardMargin)) {
            if (under++ == 0)
                ADD_FAILURE() << "step " << k << ": " << place.name << " is under a card at "
                              << at->x << ", " << at->y << " (locomotive at " << step.locomotive.x
                              << ", " << step.locomotive.z << ")";
        }
    }
    EXPECT_EQ(under, 0) << "steps with the next place under a card";
    EXPECT_EQ(off_middle, 0) << "steps with the train away from the middle";
    EXPECT_EQ(ahead_hidden, 0) << "steps with the track ahead out of sight";
    return seen;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(CameraFraming, AFirstLapShowsTheTrackAheadAndNoCardCoversTheNextStop) {
    auto sim = StartOn(FreshFolder("framing-first").string());
    const Lap lap = DriveALap(*sim);
    ASSERT_EQ(lap.steps.size(), static_cast<std::size_t>(kSteps));
    // The money counter, the settings gear and the guide's hint card.
    EXPECT_GE(lap.cards.size(), 3u);
    const auto seen = CheckLap(*sim, lap);
    for (const char* name : {"Shop", "Zagruzka_1", "Vigruzka_Trigger_Type_1"})
        EXPECT_TRUE(Has(seen, name)) << name << " was never the next place of the lap";
}

/// Every junction bought and held one way, every station open: the lap runs over each
/// junction's side of the loop that this position picks.
class CameraFramingOnJunctions : public testing::TestWithParam<bool> {};

TEST_P(CameraFramingOnJunctions, EveryStretchShowsTheTrackAheadAndNoCardCoversTheNextStop) {
    auto sim = StartOn(EverythingBought(GetParam() ? "framing-true" : "framing-false"));
    std::vector<PovorotController*> junctions;
    for (int k = 1; k <= 4; ++k) {
        SceneObject* junction = sim->world().Find("Povorot_" + std::to_string(k));
        ASSERT_NE(junction, nullptr);
        junctions.push_back(junction->GetComponent<PovorotController>());
        ASSERT_NE(junctions.back(), nullptr);
    }
    // The switching timer would flip them on its own; the lap holds each where the test puts it.
    const Lap lap = DriveALap(*sim, [&] {
        for (PovorotController* junction : junctions)
            junction->Polozjenie = GetParam();
    });
    const auto seen = CheckLap(*sim, lap);
    for (const char* name : {"Zagruzka_1", "Zagruzka_2", "Zagruzka_3"})
        EXPECT_TRUE(Has(seen, name)) << name << " was never the next place of the lap";
    int stops = 0;
    for (int type = 1; type <= 5; ++type)
        stops += Has(seen, "Vigruzka_Trigger_Type_" + std::to_string(type));
    // One way the junctions keep the train on the main loop, the other sends it past every
    // branch's stop.
    EXPECT_EQ(stops, GetParam() ? 5 : 1);
}

INSTANTIATE_TEST_SUITE_P(BothWays, CameraFramingOnJunctions, testing::Bool());

}  // namespace
}  // namespace loopline
