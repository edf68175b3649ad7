/*
 * Collects the state of a running game into one JSON object and writes it to a file as text.
 * DumpState fills a key for each area, most of them through a helper that reads the loaded scene's
 * parts, and WriteStateDump saves the result. Scenes may lack a game controller, and looks and
 * signs may be missing, so these are checked and replaced by neutral values, which keeps the
 * top-level keys the same for every scene. The train's player and locomotive mover are read
 * without a check and must be there.
 */
#include "app/StateDump.h"

#include <fstream>

#include "ads/AdsManager.h"
#include "game/GameController.h"
#include "game/NewTypeNotice.h"
#include "game/NextGoal.h"
#include "junctions/BuyNewRailTriggerSC.h"
#include "junctions/JunctionLook.h"
#include "junctions/OpenStationContoller.h"
#include "junctions/PovorotController.h"
#include "junctions/PriceSignLook.h"
#include "passengers/ClosedStopLook.h"
#include "passengers/PlaceController.h"
#include "passengers/SpotController.h"
#include "passengers/VagonController.h"
#include "platform/Animator.h"
#include "platform/InputText.h"
#include "platform/Look.h"
#include "platform/SceneObject.h"
#include "platform/Text.h"
#include "platform/World.h"
#include "platform/WorldSprite.h"
#include "scene/SceneLoader.h"
#include "scene_behaviours/RiseInLook.h"
#include "train/PathMoover.h"
#include "train/PlayerController.h"

namespace loopline {
namespace {

using nlohmann::json;

/// The passenger type in a figure's name ("Stickman_Type_3_Vagon" is 3), 0 for none.
int FigureType(const SceneObject* figure) {
    // An empty seat or slot is a null figure and gives 0, so the arrays built from this keep one
    // entry per place, in order.
    if (figure == nullptr) return 0;
    const std::string& name = figure->name();
    const std::string prefix = "Stickman_Type_";
    // The size check covers a name that ends right after the prefix, which has no digit to read.
    if (name.rfind(prefix, 0) != 0 || name.size() <= prefix.size()) return 0;
    const char digit = name[prefix.size()];
    return digit >= '1' && digit <= '5' ? digit - '0' : 0;
}

bool Visible(const SceneObject* object) {
    // Null counts as hidden, so callers can pass optional objects unchecked. The hierarchy is
    // asked because an object that is active itself is still hidden under an inactive parent.
    return object != nullptr && object->active_in_hierarchy();
}

json DumpTrain(const LoadedScene& scene) {
    const PlayerController& pc = *scene.train.player;
    // Standing is an exact comparison, not a threshold: with MinSpeed 2 only a RealSpeed of
    // exactly -2 counts, and a train creeping at -1.9 is reported as moving.
    json train = {{"RealSpeed", pc.RealSpeed},
                  {"MinSpeed", pc.MinSpeed},
                  {"MaxSpeed", pc.MaxSpeed},
                  {"standing", pc.RealSpeed == -pc.MinSpeed},
                  {"distance", scene.train.locomotive_mover->DistanceTravelled}};
    json wagons = json::array();
    // Wagons not in play are listed too, with `active` false, so an entry's position stays the
    // wagon's index. The same index picks the wagon's mover, so `wagon_movers` must be at least as
    // long as `wagons`.
    for (std::size_t k = 0; k < scene.train.wagons.size(); ++k) {
        const SceneObject* wagon = scene.train.wagons[k];
        const auto* vagon = wagon->GetComponent<VagonController>();
        json seats = json::array();
        // A wagon without a VagonController keeps an empty seat list and reports `vip` and `last`
        // as false.
        if (vagon != nullptr)
            for (const SceneObject* seat : vagon->PassajireBox)
                seats.push_back(FigureType(seat));
        wagons.push_back({{"active", wagon->active_in_hierarchy()},
                          {"vip", vagon != nullptr && vagon->VipBool},
                          {"last", vagon != nullptr && vagon->LastVagon},
                          {"distance", scene.train.wagon_movers[k]->DistanceTravelled},
                          {"seats", seats}});
    }
    train["wagons"] = wagons;
    return train;
}

json DumpStations(const LoadedScene& scene) {
    json stations = json::array();
    for (const StationParts& station : scene.stations) {
        json platforms = json::array();
        // Closed stations and inactive platforms are included with their flags, so positions in
        // the lists do not shift when something opens.
        for (const PlaceController* place : station.platforms) {
            json slots = json::array();
            for (const SceneObject* figure : place->Mob_Box_Stickman)
                slots.push_back(FigureType(figure));
            platforms.push_back({{"active", place->object().active_in_hierarchy()},
                                 {"MobCounter", place->MobCounter},
                                 {"PlatformCount", place->PlatformCount},
                                 {"slots", slots}});
        }
        // A station without this component has no rise to wait for and is reported as fully risen,
        // 1.
        const auto* rise = station.root->GetComponent<RiseInLook>();
        stations.push_back({{"name", station.root->name()},
                            {"zone", station.zone->name()},
                            {"open", station.root->active_in_hierarchy()},
                            {"platforms", platforms},
                            {"risen", rise != nullptr ? rise->risen() : 1.0f}});
    }
    return stations;
}

/// Which way the junction's lit rails point.
const char* MarkedRoute(const JunctionLook* look) {
    // A junction without a look reads the same as one whose look marks neither route.
    if (look == nullptr) return "none";
    switch (look->marked()) {
        case JunctionLook::Marked::kMain:
            return "main";
        case JunctionLook::Marked::kBranch:
            return "branch";
        case JunctionLook::Marked::kNone:
            break;
    }
    return "none";
}

/// What the sign says beyond its price: the note of a press it could not pay for.
json SignLook(const PriceSignLook* sign) {
    // The note is copied out only when both the sign and its look exist. `short` is derived from
    // it, so the two fields cannot disagree: an empty note gives false, any text gives true.
    const std::string note = sign != nullptr && sign->MyLook != nullptr ? sign->MyLook->note : "";
    return {{"short", !note.empty()}, {"note", note}};
}

json DumpStops(const LoadedScene& scene) {
    json stops = json::array();
    // A stop without a look is reported as open.
    for (const StopParts& stop : scene.stops)
        stops.push_back(
            {{"name", stop.zone->name()}, {"closed", stop.look != nullptr && stop.look->closed()}});
    return stops;
}

json DumpJunctions(const LoadedScene& scene) {
    json junctions = json::array();
    for (const JunctionParts& parts : scene.junctions) {
        const PovorotController& j = *parts.junction;
        junctions.push_back({{"name", parts.root->name()},
                             {"Index", j.Index},
                             {"bought", j.BuyBool},
                             {"Polozjenie", j.Polozjenie},
                             {"CarutineTrue", j.carutine_true()},
                             {"marked", MarkedRoute(parts.look)}});
    }
    return junctions;
}

bool MarkerShown(const WorldSprite* marker) {
    return marker != nullptr && Visible(&marker->object());
}

json DumpPurchasePoints(const LoadedScene& scene) {
    // Station points come first, then junction points, in one list; `kind` tells them apart, since
    // `Index` is read from a different object for each.
    json points = json::array();
    // A station point counts as bought once its own root is switched off. The object's own flag is
    // asked, not the hierarchy's, so a hidden parent does not make it look bought. Junction points
    // instead take the flag from the junction they sell.
    for (const StationPurchaseParts& parts : scene.station_purchases)
        points.push_back({{"name", parts.root->name()},
                          {"kind", "station"},
                          {"Index", parts.purchase->Index},
                          {"bought", !parts.root->active_self()},
                          {"marker", MarkerShown(parts.marker)},
                          {"sign", SignLook(parts.sign)}});
    for (const JunctionPurchaseParts& parts : scene.junction_purchases)
        points.push_back({{"name", parts.zone->name()},
                          {"kind", "junction"},
                          {"Index", parts.purchase->PovorotSC->Index},
                          {"bought", parts.purchase->PovorotSC->BuyBool},
                          {"marker", MarkerShown(parts.marker)},
                          {"sign", SignLook(parts.sign)}});
    return points;
}

/// What the game points the player at after the guide, or null.
json DumpNextGoal(const LoadedScene& scene) {
    // NextGoal is looked up on the game controller's own object, so a scene without a controller
    // has no goal.
    const NextGoal* next =
        scene.game != nullptr ? scene.game->object().GetComponent<NextGoal>() : nullptr;
    if (next == nullptr) return nullptr;
    const NextGoal::Goal goal = next->Current();
    // A returned nullptr becomes a JSON null, so `next_goal` is present in the dump even when
    // there is nothing to point at.
    if (goal.kind == NextGoal::Kind::kNone) return nullptr;
    return {{"kind", GoalKindName(goal.kind)},
            {"name", goal.target != nullptr ? goal.target->name() : ""},
            {"price", goal.price}};
}

/// The new passenger type's card, while it shows: its words; empty otherwise.
std::string NoticeShown(const GameController* gc) {
    const auto* notice = gc != nullptr ? gc->object().GetComponent<NewTypeNotice>() : nullptr;
    // The card must be visible as well as present, because its text object can still hold words
    // while the card is hidden.
    if (notice == nullptr || !Visible(notice->Card) || notice->CardText == nullptr) return {};
    return notice->CardText->text;
}

json DumpUi(const LoadedScene& scene) {
    const GameController* gc = scene.game;
    json ui = json::object();
    const SceneObject* loading =
        gc != nullptr && gc->LoadingMenu != nullptr ? &gc->LoadingMenu->object() : nullptr;
    ui["loading_screen"] = Visible(loading);
    // Visible is true only when both the controller and its loading menu exist, so the animator is
    // reached safely by short circuit. The consent state is the loading menu showing while its
    // "Active" flag is still false.
    ui["consent"] = Visible(loading) && !gc->LoadingMenu->GetBool("Active");
    ui["settings"] = gc != nullptr && Visible(gc->SettingsMenu);
    ui["upgrade_menu"] = gc != nullptr && Visible(gc->UpgradeMenu);
    json stages = json::array();
    // Four entries are written whatever the scene holds; a missing hint object or a missing child
    // reads as false.
    for (std::size_t i = 0; i < 4; ++i) {
        const SceneObject* hint = gc != nullptr ? gc->ObuchObject : nullptr;
        stages.push_back(hint != nullptr && i < hint->child_count() && Visible(hint->child(i)));
    }
    ui["hint_stages"] = stages;
    ui["blocker"] = gc != nullptr && Visible(gc->UI_Obuch_Blocker);
    ui["hand"] = Visible(scene.train.player->Hand);
    ui["new_type_notice"] = NoticeShown(gc);
    return ui;
}

json DumpPrefs(World& world) {
    json prefs = json::object();
    for (const auto& [key, value] : world.store().Entries()) {
        // Integers and floats keep their own JSON number type, so a stored int 3 is written as 3
        // and a stored float 3 as 3.0.
        if (value.kind == PrefValue::Kind::kInt)
            prefs[key] = value.int_value;
        else
            prefs[key] = value.float_value;
    }
    return prefs;
}

}  // namespace

json DumpState(World& world, const LoadedScene& scene) {
    // May be null. The dump then shows money 0, an empty money text and level 1 for all three
    // upgrades.
    const GameController* gc = scene.game;
    json dump;
    dump["time"] = world.clock().seconds();
    dump["money"] = gc != nullptr ? gc->Money : 0.0f;
    dump["money_text"] = gc != nullptr && gc->MoneyText != nullptr ? gc->MoneyText->text : "";
    dump["levels"] = {{"speed", gc != nullptr ? gc->speed_lvl : 1},
                      {"capacity", gc != nullptr ? gc->capacity_lvl : 1},
                      {"wagons", gc != nullptr ? gc->wagon_lvl : 1}};
    dump["train"] = DumpTrain(scene);
    dump["stations"] = DumpStations(scene);
    dump["stops"] = DumpStops(scene);
    dump["junctions"] = DumpJunctions(scene);
    dump["purchase_points"] = DumpPurchasePoints(scene);
    dump["next_goal"] = DumpNextGoal(scene);
    dump["ui"] = DumpUi(scene);
    dump["haptics"] = {{"ticks", world.haptics().ticks()}, {"pulses", world.haptics().pulses()}};
    // Without a controller or its ads manager the count is 0, the same as when nothing was
    // requested.
    dump["interstitial_requests"] =
        gc != nullptr && gc->ADS_SC != nullptr ? gc->ADS_SC->interstitial_requests() : 0;
    dump["urls_opened"] = world.device().urls_opened();
    dump["prefs"] = DumpPrefs(world);
    dump["log"] = world.device().log();
    dump["objects"] = world.CountObjects();
    return dump;
}

std::string WriteStateDump(World& world, const LoadedScene& scene, const std::string& path) {
    // Truncating replaces an earlier dump at this path, and binary mode keeps the line ends the
    // same on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write the dump to " + ShownPath(path);
    out << DumpState(world, scene).dump(2) << "\n";
    // Closing flushes what is still buffered, so a write that fails late, as on a full disk, shows
    // in the stream only after this. The check below must therefore follow the close.
    out.close();
    if (!out) return "cannot write the dump to " + ShownPath(path);
    return {};
}

}  // namespace loopline
