/*
 * Turns settings for stations, wagon seats, flying passengers and unloading stops into trees of
 * scene objects with their controllers attached and wired. Capacity levels are prebuilt as sibling
 * layouts with the first one shown, and passenger types as sibling figures that start hidden, so
 * the order in which children are added is part of the contract. The results come back as plain
 * pointers into the world's objects. Passenger templates have to exist before a wagon can be wired
 * to them, and a zone has to be placed before its mark is painted.
 */
#include "scene/StationBuilder.h"

#include <string>

#include "passengers/ClosedStopLook.h"
#include "passengers/PasajirController_SC.h"
#include "passengers/PlaceController.h"
#include "passengers/SpotController.h"
#include "passengers/VagonController.h"
#include "passengers/VigruzkaController.h"
#include "platform/Animator.h"
#include "platform/Look.h"
#include "platform/MeshShape.h"
#include "platform/ParticleEffect.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "scene/PassengerPalette.h"
#include "scene/Shapes.h"
#include "scene/TrainBuilder.h"
#include "scene_behaviours/DeativerSC.h"
#include "scene_behaviours/RiseInLook.h"

namespace loopline {

namespace {

/// Where a closed stop's lock stands over it, clear of the badge on its zone.
constexpr float kClosedLockHeight = 9.0f;
constexpr glm::vec4 kPlatformColor{0.70f, 0.68f, 0.66f, 1.0f};  // stone grey
// Height of the drop-off boxes at unloading stops, whose spots lie on top. Station platforms use
// kStationPlatformHeight instead.
constexpr float kPlatformHeight = 0.4f;
/// A station's platforms are as high as the station model's own (assets/station.glb), so the
/// waiting passengers stand on its surface where the model is drawn instead of the boxes.
constexpr float kStationPlatformHeight = 0.2f;
constexpr glm::vec4 kLoadingZoneColor{0.97f, 0.95f, 0.88f, 1.0f};  // boarding: every type
constexpr glm::vec4 kDropOffColor{0.74f, 0.68f, 0.60f, 1.0f};
constexpr glm::vec4 kSpotColor{0.90f, 0.90f, 0.80f, 1.0f};
constexpr glm::vec4 kMoneyColor{0.30f, 0.80f, 0.30f, 1.0f};
constexpr glm::vec4 kMoneyVipColor{0.95f, 0.78f, 0.15f, 1.0f};
// Big enough to read on a phone: a waiting figure is about as tall as a wagon.
constexpr glm::vec3 kWaitingFigureSize{2.2f, 5.0f, 2.2f};
constexpr glm::vec3 kFlyingFigureSize{2.2f, 5.0f, 2.2f};
/// assets/passenger.glb: from hand to hand, from the soles to the top of the hair, and the
/// body's depth front to back.
constexpr glm::vec3 kPassengerModel{1.37f, 2.35f, 0.84f};
// Waiting and flying figures are scaled evenly by this height alone; seated ones are scaled on
// each axis separately.
constexpr float kPassengerModelHeight = kPassengerModel.y;
// As big as the wagon's deck takes, a little slimmer than a waiting figure: in the two files
// of seats every hand stays inside the railing and no body stands in another's, however full
// the wagon is (see the seats' spacing).
constexpr glm::vec3 kSeatedFigureSize{1.75f, 3.8f, 1.36f};  ///< hands, height, body depth

// Adds the model to a shape that already has its primitive, which keeps its own size, colour and
// label.
void AddModelLook(MeshShape& shape, const char* model, glm::vec3 scale) {
    shape.model = model;
    shape.model_scale = scale;
}

/// The five figures of a slot or seat, children 0..4 in type order, all hidden.
void AddFigures(SceneObject& holder, const std::string& suffix, glm::vec3 size,
                glm::vec3 model_scale) {
    // Types count from 1 and children from 0, so type 3 is child 2. The holder must have no
    // children yet, or that mapping shifts.
    for (int type = 1; type <= kPassengerTypes; ++type) {
        SceneObject& figure = holder.AddChild("Stickman_Type_" + std::to_string(type) + suffix);
        // The primitive is centred on its offset, so raising it by half its height puts the soles
        // at the holder's origin.
        AddModelLook(AddShape(figure, MeshShape::Kind::kFigure, size, PassengerColor(type),
                              {0.0f, size.y * 0.5f, 0.0f}, std::to_string(type)),
                     "passenger", model_scale);
        figure.SetActive(false);
    }
}

/// Offset of item `index` of `count` items spaced evenly along z, centred on 0.
float RowOffset(int index, int count, float spacing) {
    // Four items 2.6 apart land at -3.9, -1.3, 1.3 and 3.9; a single item lands at 0.
    return (static_cast<float>(index) - static_cast<float>(count - 1) * 0.5f) * spacing;
}

// The search starts from 0, so a ladder of zeros gives 0.
int MaxOf(const std::array<int, kLadderLevels>& counts) {
    int most = 0;
    for (int c : counts)
        most = std::max(most, c);
    return most;
}

// Builds one platform with a waiting layout per capacity level. The layouts are the platform's
// direct children, level 1 at index 0, so anything else added under it must come after them.
PlaceController& BuildPlatform(SceneObject& station, const PlatformSettings& settings,
                               std::size_t index) {
    SceneObject& platform = station.AddChild("Platform_" + std::to_string(index + 1));
    platform.SetLocalPosition(settings.position);
    // One box serves every level, so it is sized for the fullest. With 8 slots 2.6 apart it is
    // 21.8 long and reaches 10.9 from the middle, while the outermost slots stand at 9.1.
    const float length = static_cast<float>(MaxOf(settings.slots)) * settings.slot_spacing + 1.0f;
    // Raised a little off the grass, so it reads as a platform and never flickers into it; the
    // station model has its own platform under this one.
    AddShape(platform, MeshShape::Kind::kBox, {3.0f, kStationPlatformHeight, length},
             kPlatformColor, {0.0f, kStationPlatformHeight * 0.5f, 0.0f})
        .stand_in = true;
    auto& place = platform.AddComponent<PlaceController>();
    for (int level = 1; level <= kLadderLevels; ++level) {
        SceneObject& layout = platform.AddChild("Capacity_Lvl_" + std::to_string(level));
        const int slots = settings.slots[static_cast<std::size_t>(level - 1)];
        for (int s = 0; s < slots; ++s) {
            SceneObject& slot = layout.AddChild("Slot_" + std::to_string(s));
            // Slots are centred anew for each level, so slot 0 moves between layouts: at -2.6 with
            // three slots, at -3.9 with four. The height puts the figures' soles on the box's top.
            slot.SetLocalPosition(
                {0.0f, kStationPlatformHeight, RowOffset(s, slots, settings.slot_spacing)});
            AddFigures(slot, "_Spot", kWaitingFigureSize,
                       glm::vec3(kWaitingFigureSize.y / kPassengerModelHeight));
        }
        layout.SetActive(level == 1);
    }
    // Switched off after the tree is complete, so an inactive platform still has its layouts and
    // controller and keeps its place in the station's lists.
    if (!settings.active) platform.SetActive(false);
    return place;
}

// Builds a burst that ends by itself. The particles and the animator clip get the same number of
// seconds; if they differed, the picture and the clip that ends it would drift apart.
SceneObject& BuildMoneyEffect(SceneObject& parent, const std::string& name, glm::vec4 color,
                              const std::string& label, float seconds) {
    SceneObject& effect = parent.AddChild(name);
    AddShape(effect, MeshShape::Kind::kSphere, glm::vec3(0.8f), color, {0.0f, 1.5f, 0.0f}, label);
    auto& particles = effect.AddComponent<ParticleEffect>();
    particles.duration = seconds;
    particles.play_on_start = true;
    auto& animator = effect.AddComponent<Animator>();
    animator.clips.push_back(AnimatorClip{"Burst", "", true, seconds, "DestroyVoid"});
    auto& ender = effect.AddComponent<DeativerSC>();
    // The component that ends the effect works through this animator, so the two belong on the
    // same object.
    ender.MyAnimator = &animator;
    return effect;
}

// Splits the passenger in two: the root carries the flight and travels, while the body below it
// holds the figure and does the rise and fall. Each has its own animator, so the flight can drive
// them separately. Both money effects must be built first, as they are passed by reference.
SceneObject& BuildPassenger(SceneObject& parent, int type, const FlightSettings& settings,
                            GameController* gc, SceneObject& money, SceneObject& money_vip) {
    SceneObject& root = parent.AddChild("Passajir_Type_" + std::to_string(type) + "_Object");
    auto& flight = root.AddComponent<PasajirController_SC>();
    auto& parent_anim = root.AddComponent<Animator>();
    root.AddComponent<Look>();  // the flight hides the badge once the passenger walks off
    SceneObject& body = root.AddChild("Y_Transform");
    AddModelLook(AddShape(body, MeshShape::Kind::kFigure, kFlyingFigureSize, PassengerColor(type),
                          {0.0f, kFlyingFigureSize.y * 0.5f, 0.0f}, std::to_string(type)),
                 "passenger", glm::vec3(kFlyingFigureSize.y / kPassengerModelHeight));
    auto& body_anim = body.AddComponent<Animator>();
    // A child of the root, so the walking target turns and moves along with the passenger, by
    // default 10 units ahead on its z axis.
    SceneObject& forward = root.AddChild("ForwardPosition");
    forward.SetLocalPosition(settings.forward_offset);

    flight.GC = gc;
    flight.Speed = settings.Speed;
    flight.MooveSpeed = settings.MooveSpeed;
    flight.Start_Speed_Y_Down = settings.Start_Speed_Y_Down;
    flight.Gravity = settings.Gravity;
    flight.MyTransform = &root;
    flight.Y_Transform = &body;
    flight.MyAnimator = &body_anim;
    flight.ForwardPosition = &forward;
    flight.MyParentAnim = &parent_anim;
    flight.Zaderjka = settings.Zaderjka;
    flight.DownForse = settings.DownForse;
    // The five templates share these two effects rather than holding one pair per type.
    flight.MoneyParticle = &money;
    flight.MoneyParticle_Vip = &money_vip;
    return root;
}

// Builds a low box with a row of spots on it. The spots are the place's only children, so a
// child's index is its spot number. Three spots 2.0 apart give a box 7.0 long with spots at -2, 0
// and 2.
SceneObject& BuildDropOffPlace(SceneObject& stop, const std::string& name, glm::vec3 position,
                               int spots, float spacing) {
    SceneObject& place = stop.AddChild(name);
    place.SetLocalPosition(position);
    AddShape(place, MeshShape::Kind::kBox,
             {3.0f, kPlatformHeight, static_cast<float>(spots) * spacing + 1.0f}, kDropOffColor,
             {0.0f, kPlatformHeight * 0.5f, 0.0f});
    for (int s = 0; s < spots; ++s) {
        SceneObject& spot = place.AddChild("Spot_" + std::to_string(s));
        spot.SetLocalPosition({0.0f, kPlatformHeight, RowOffset(s, spots, spacing)});
        AddShape(spot, MeshShape::Kind::kCylinder, {0.8f, 0.05f, 0.8f}, kSpotColor);
    }
    return place;
}

}  // namespace

// Type 1 reads palette entry 0. A type outside the palette gives white instead of reading past the
// array.
glm::vec4 PassengerColor(int type) {
    if (type < 1 || type > static_cast<int>(kPassengerTypeColors.size())) return glm::vec4(1.0f);
    return kPassengerTypeColors[static_cast<std::size_t>(type - 1)];
}

// Builds the root first, then the loading zone, then the platforms, and hands the finished lists
// to the SpotController on the zone.
StationParts BuildStation(World& world, const StationSettings& settings) {
    StationParts parts;
    SceneObject& root = world.CreateObject(settings.name);
    root.SetPosition(settings.position);
    root.SetRotation(settings.rotation);
    parts.root = &root;
    AddModelOnly(root, "station");
    // Gets the root's Look here and one Look per platform in the loop below, so the station and
    // its platforms can be treated apart.
    auto& rise = root.AddComponent<RiseInLook>();
    rise.MyLook = &root.AddComponent<Look>();

    SceneObject& zone = BuildTriggerZone(world, &root, "Zagruzka_Trigger", "Zagruzka_Trigger",
                                         glm::vec3(0.0f), settings.zone_size);
    // BuildTriggerZone places by world position and rotation, so these two calls put the zone into
    // the station's own space; the quaternion is the identity, with w first. They must come before
    // AddZoneMark, which reads the zone's final height.
    zone.SetLocalPosition(settings.zone_position);
    zone.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    AddZoneMark(zone, settings.zone_size, kLoadingZoneColor);
    parts.zone = &zone;
    parts.station = &zone.AddComponent<SpotController>();

    for (std::size_t i = 0; i < settings.platforms.size(); ++i) {
        const PlatformSettings& platform = settings.platforms[i];
        PlaceController& place = BuildPlatform(root, platform, i);
        // The point hangs on the root and not on the platform, because measuring_point is given in
        // the station's space; under the platform its offset would be added twice. It also stays
        // active when the platform is switched off.
        SceneObject& point = root.AddChild("Platform_" + std::to_string(i + 1) + "_Point");
        point.SetLocalPosition(platform.measuring_point);
        // Both lists grow together, so entry i of each belongs to the same platform. Inactive
        // platforms are included.
        parts.platforms.push_back(&place);
        parts.measuring_points.push_back(&point);
        rise.Walkers.push_back(&place.object().AddComponent<Look>());
    }
    // Assigned after the loop, once both lists are complete.
    parts.station->PlacecBox = parts.platforms;
    parts.station->PlacecBox_Transform = parts.measuring_points;
    return parts;
}

// Fills an empty container with one seat set per level. Level 1 becomes child 0, so a container
// that already has children would shift the levels.
SceneObject& BuildWagonSeats(SceneObject& container, const SeatSettings& settings) {
    for (int level = 1; level <= kLadderLevels; ++level) {
        SceneObject& set = container.AddChild("Seats_Lvl_" + std::to_string(level));
        const int seats = settings.seats[static_cast<std::size_t>(level - 1)];
        for (int s = 0; s < seats; ++s) {
            SceneObject& seat = set.AddChild("Seat_" + std::to_string(s));
            // Even seats go to the -x file and odd ones to the +x file. With four seats 0.9 apart,
            // z runs -1.35, -0.45, 0.45, 1.35, so seats 0 and 2, in the same file, are 1.8 apart.
            const float x = s % 2 == 0 ? -settings.across : settings.across;
            seat.SetLocalPosition({x, settings.height, RowOffset(s, seats, settings.spacing)});
            // Divides axis by axis: about 1.28 across the hands, but 1.62 in height and depth,
            // which makes the seated figure slimmer than an even scaling would.
            AddFigures(seat, "_Vagon", kSeatedFigureSize, kSeatedFigureSize / kPassengerModel);
        }
        set.SetActive(level == 1);
    }
    return container;
}

// Builds the money effects before the passengers, since each passenger template stores pointers to
// both.
PassengerTemplates BuildPassengerTemplates(World& world, const FlightSettings& settings,
                                           GameController* gc) {
    PassengerTemplates templates;
    SceneObject& root = world.CreateObject("PassengerTemplates");
    templates.root = &root;
    templates.money =
        &BuildMoneyEffect(root, "Money_Effect", kMoneyColor, "$", settings.money_effect_seconds);
    templates.money_vip = &BuildMoneyEffect(root, "Money_Effect_Vip", kMoneyVipColor, "$$",
                                            settings.money_effect_seconds);
    for (int type = 1; type <= kPassengerTypes; ++type)
        templates.passengers[static_cast<std::size_t>(type - 1)] =
            &BuildPassenger(root, type, settings, gc, *templates.money, *templates.money_vip);
    // Templates are copied, never run.
    root.SetActive(false);
    return templates;
}

// Array entry 0 holds type 1, so the indices run one behind the field numbers. The templates must
// already be built; without a hint object the wagon's pointer is set to null.
void WireWagonPassengers(VagonController& wagon, const PassengerTemplates& templates,
                         SceneObject* hint_object) {
    wagon.Passajir_Type_1_Object = templates.passengers[0];
    wagon.Passajir_Type_2_Object = templates.passengers[1];
    wagon.Passajir_Type_3_Object = templates.passengers[2];
    wagon.Passajir_Type_4_Object = templates.passengers[3];
    wagon.Passajir_Type_5_Object = templates.passengers[4];
    wagon.ObuchObject = hint_object;
}

// The type number selects the names, the model and the colour: type 3 gives
// "Vigruzka_Stop_Type_3", the model "stop_3" and the third palette colour.
StopParts BuildUnloadingStop(World& world, const StopSettings& settings) {
    StopParts parts;
    const std::string type = std::to_string(settings.type);
    SceneObject& root = world.CreateObject("Vigruzka_Stop_Type_" + type);
    root.SetPosition(settings.position);
    root.SetRotation(settings.rotation);
    parts.root = &root;
    parts.stop = &root.AddComponent<VigruzkaController>();
    AddModelOnly(root, "stop_" + type);
    parts.look = &root.AddComponent<ClosedStopLook>();
    parts.look->MyLook = &root.AddComponent<Look>();
    parts.look->MyLook->note_offset = {0.0f, kClosedLockHeight, 0.0f};
    parts.look->Type = settings.type;

    // The name carries the type but the tag does not: every unloading zone shares one tag, so the
    // tag alone cannot tell which type a stop serves.
    SceneObject& zone = BuildTriggerZone(world, &root, "Vigruzka_Trigger_Type_" + type,
                                         "Vigruzka_Trigger", glm::vec3(0.0f), settings.zone_size);
    // Replaces the world placement made by BuildTriggerZone with one in the stop's space, before
    // the mark reads the zone's height.
    zone.SetLocalPosition(settings.zone_position);
    zone.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // No label: a number over the paint would be a badge like a waiting passenger's; the
    // stop's own sign carries its number.
    AddZoneMark(zone, settings.zone_size, PassengerColor(settings.type));
    parts.zone = &zone;

    parts.place_1 = &BuildDropOffPlace(root, "Place_1", settings.place_1, settings.place_1_spots,
                                       settings.spot_spacing);
    parts.place_2 = &BuildDropOffPlace(root, "Place_2", settings.place_2, settings.place_2_spots,
                                       settings.spot_spacing);
    // The controller sits on the root and gets its two places once they exist with all their
    // spots.
    parts.stop->Place_1 = parts.place_1;
    parts.stop->Place_2 = parts.place_2;
    return parts;
}

}  // namespace loopline
