#include "scene/JunctionBuilder.h"

#include "game/GameController.h"
#include "junctions/BuyNewRailTriggerSC.h"
#include "junctions/CostSC.h"
#include "junctions/JunctionLook.h"
#include "junctions/OpenStationContoller.h"
#include "junctions/PovorotController.h"
#include "junctions/PriceSignLook.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Look.h"
#include "platform/MeshShape.h"
#include "platform/ParticleEffect.h"
#include "platform/World.h"
#include "scene/Shapes.h"
#include "scene/TrainBuilder.h"
#include "scene_behaviours/SpotAnimSC.h"

namespace loopline {

namespace {

constexpr glm::vec4 kBaseColor{0.55f, 0.55f, 0.58f, 1.0f};
constexpr glm::vec4 kPointsColor{0.35f, 0.30f, 0.28f, 1.0f};
constexpr glm::vec4 kRedColor{0.90f, 0.12f, 0.10f, 1.0f};
constexpr glm::vec4 kGreenColor{0.15f, 0.85f, 0.25f, 1.0f};
constexpr glm::vec4 kBarrierColor{0.95f, 0.95f, 0.95f, 1.0f};
constexpr glm::vec4 kRailColor{0.40f, 0.33f, 0.25f, 1.0f};
constexpr glm::vec4 kFenceColor{0.70f, 0.50f, 0.25f, 1.0f};
constexpr glm::vec4 kLockedColor{0.85f, 0.20f, 0.20f, 1.0f};
constexpr glm::vec4 kPanelColor{0.98f, 0.80f, 0.20f, 1.0f};
constexpr glm::vec4 kStationColor{0.30f, 0.65f, 0.90f, 1.0f};

SceneObject& AddPart(SceneObject& parent, const std::string& name, glm::vec3 local_position,
                     MeshShape::Kind kind, glm::vec3 size, glm::vec4 color,
                     std::string label = {}) {
    SceneObject& part = parent.AddChild(name);
    part.SetLocalPosition(local_position);
    auto& shape = part.AddComponent<MeshShape>();
    shape.kind = kind;
    shape.size = size;
    shape.color = color;
    shape.label = std::move(label);
    return part;
}

/// An animator whose flag plays a short clip, so the renderer can show the change.
Animator& AddFlagAnimator(SceneObject& object, const std::string& flag,
                          const std::string& end_event = {}) {
    auto& animator = object.AddComponent<Animator>();
    animator.clips.push_back({flag + "_On", flag, true, 0.5f, end_event});
    if (end_event.empty()) animator.clips.push_back({flag + "_Off", flag, false, 0.5f, {}});
    return animator;
}

SceneObject& AddZone(World& world, SceneObject& parent, const std::string& name,
                     const std::string& tag, const JunctionZoneSettings& zone) {
    return BuildTriggerZone(world, &parent, name, tag, zone.position, zone.size, zone.rotation);
}

void SetTargets(PovorotController& junction, const std::array<float, 8>& positions) {
    float* const targets[] = {&junction.Pos_1, &junction.Pos_2, &junction.Pos_3, &junction.Pos_4,
                              &junction.Pos_5, &junction.Pos_6, &junction.Pos_7, &junction.Pos_8};
    for (std::size_t i = 0; i < positions.size(); ++i)
        *targets[i] = positions[i];
}

/// A burst of confetti that plays when `parent` first shows: what a purchase reveals.
void AddPurchaseBurst(SceneObject& parent) {
    SceneObject& holder = parent.AddChild("Purchase_Burst");
    holder.SetLocalPosition({0.0f, 1.0f, 0.0f});
    auto& burst = holder.AddComponent<ParticleEffect>();
    burst.duration = 1.4f;
    burst.play_on_start = true;
}

/// A hidden root standing in for a station object that the caller did not supply.
SceneObject& MakeHiddenPlaceholder(World& world, const std::string& name, glm::vec3 position) {
    SceneObject& placeholder = world.CreateObject(name);
    placeholder.SetPosition(position);
    // A stand-in only: with the models nothing of it is left on the grass.
    AddShape(placeholder, MeshShape::Kind::kBox, {8.0f, 1.0f, 8.0f}, kStationColor).stand_in = true;
    placeholder.SetActive(false);
    return placeholder;
}

/// The purchase-point model on a stand-in shape whose object stands `height` over the ground:
/// the sign stands on the ground, at the size that reads from the game's camera.
void AddPurchaseSign(MeshShape& shape, float height) {
    shape.model = "purchase_point";
    shape.model_scale = glm::vec3(kPurchaseSignScale);
    shape.model_offset = {0.0f, -height, 0.0f};
}

/// The press target of a purchase point: the whole sign, whichever way its plate has turned to
/// face the camera, so a press on the price buys. `height` as for AddPurchaseSign.
void AddSignCollider(SceneObject& object, float height) {
    constexpr glm::vec3 kSignSize{6.0f, 6.2f, 6.0f};  ///< assets/purchase_point.glb, plate up
    const glm::vec3 size = kSignSize * kPurchaseSignScale;
    auto& collider = object.AddComponent<BoxCollider>(size);
    collider.center = {0.0f, 0.5f * size.y - height, 0.0f};
}

/// The price sign's shake when the money is short, as `point`'s child 0: a stand-in board
/// under the models, and the flag the sign's look answers. The clip's end lowers the flag again.
Animator& AddShortfallSign(SceneObject& point) {
    SceneObject& sign = AddPart(point, "Price_Sign", {0.0f, 0.0f, 0.0f}, MeshShape::Kind::kBox,
                                {3.0f, 1.5f, 0.3f}, kLockedColor);
    Animator& shortfall = AddFlagAnimator(sign, "Active", "EndAnim");
    sign.GetComponent<MeshShape>()->stand_in = true;
    sign.AddComponent<SpotAnimSC>();
    sign.AddComponent<Look>();
    return shortfall;
}

/// How the sign on `point` answers its panel and a press it cannot take; its note stands
/// `note_height` over the point's origin.
PriceSignLook& AddPriceSignLook(SceneObject& point, Animator& shortfall, Animator* panel,
                                CostSC& cost, PlayerController* pc, float note_height) {
    auto& sign = point.AddComponent<PriceSignLook>();
    sign.MyLook = &point.AddComponent<Look>();
    sign.MyLook->note_offset = {0.0f, note_height, 0.0f};
    sign.BoardLook = shortfall.object().GetComponent<Look>();
    sign.Shortfall = &shortfall;
    sign.Panel = panel;
    sign.Price = &cost;
    sign.PC = pc;
    return sign;
}

}  // namespace

JunctionParts BuildJunction(World& world, const JunctionSettings& settings,
                            const JunctionWiring& wiring) {
    JunctionParts parts;
    SceneObject& root = world.CreateObject(settings.name + "_" + std::to_string(settings.Index));
    parts.root = &root;
    root.set_tag("Povorot");
    root.SetPosition(settings.position);
    AddShape(root, MeshShape::Kind::kCylinder,
             {2.0f * settings.tap_radius, 0.3f, 2.0f * settings.tap_radius}, kBaseColor);
    // Along the track, so the mast and the barrier stand beside the rails.
    AddModelOnly(root, "junction").model_rotation = settings.rotation;

    parts.entry = &AddZone(world, root, "Povorot_Trigger_Vhod", "Povorot_Trigger", settings.entry);
    for (const JunctionZoneSettings& exit : settings.exits)
        parts.exits.push_back(
            &AddZone(world, root, "Povorot_Trigger_Exit", "Povorot_Trigger", exit));

    SceneObject& points = AddPart(root, "Strelka_Points", {0.0f, 0.2f, 0.0f}, MeshShape::Kind::kBox,
                                  {1.0f, 0.3f, 6.0f}, kPointsColor);
    points.SetRotation(settings.rotation);  // the moving rail lies along the others
    parts.points = &AddFlagAnimator(points, "Active");
    Look& points_look = points.AddComponent<Look>();
    parts.red_light = &AddPart(root, "Svetofor_KR", {2.5f, 4.0f, 0.0f}, MeshShape::Kind::kSphere,
                               glm::vec3(0.8f), kRedColor);
    parts.green_light = &AddPart(root, "Svetofor_Zelen", {2.5f, 3.0f, 0.0f},
                                 MeshShape::Kind::kSphere, glm::vec3(0.8f), kGreenColor);
    parts.green_light->SetActive(false);
    parts.red_light->GetComponent<MeshShape>()->glows = true;
    parts.green_light->GetComponent<MeshShape>()->glows = true;
    parts.red_light->GetComponent<MeshShape>()->stand_in = true;
    parts.green_light->GetComponent<MeshShape>()->stand_in = true;
    // The arm turns about its hinge at the far end, so it swings up rather than spinning.
    SceneObject& barrier = AddPart(root, "Shlackbaum", {-5.5f, 1.5f, 0.0f}, MeshShape::Kind::kBox,
                                   {6.0f, 0.3f, 0.3f}, kBarrierColor);
    barrier.GetComponent<MeshShape>()->offset = {3.0f, 0.0f, 0.0f};
    barrier.GetComponent<MeshShape>()->stand_in = true;
    parts.barrier = &AddFlagAnimator(barrier, "Open");
    Look& barrier_look = barrier.AddComponent<Look>();
    // On the branch: the strip runs along the rails up to the point and a little past it, the
    // fence stands across them there.
    const glm::quat& branch = settings.branch_rotation;
    parts.open_object =
        &AddPart(root, "OpenObject", settings.branch_offset + branch * glm::vec3(0.0f, 0.1f, -2.0f),
                 MeshShape::Kind::kBox, {1.5f, 0.2f, 8.0f}, kRailColor);
    parts.open_object->SetRotation(branch);
    parts.open_object->SetActive(false);
    parts.disable_env =
        &AddPart(root, "DisableEnv", settings.branch_offset + glm::vec3(0.0f, 1.0f, 0.0f),
                 MeshShape::Kind::kBox, {6.0f, 2.0f, 0.5f}, kFenceColor);
    parts.disable_env->SetRotation(branch);
    // Must stay the last child: the purchase hides the junction's last child.
    parts.closed_marker = &AddPart(root, "Closed", {0.0f, 6.0f, 0.0f}, MeshShape::Kind::kCone,
                                   glm::vec3(1.5f), kLockedColor);
    parts.hint = wiring.ObuchObject;
    if (parts.hint == nullptr)
        parts.hint = &AddPart(*parts.closed_marker, "Obuch_Hint", {0.0f, 3.0f, 0.0f},
                              MeshShape::Kind::kCone, {1.0f, 2.0f, 1.0f}, kPanelColor);

    auto& tap = root.AddComponent<CapsuleCollider>(settings.tap_radius, settings.tap_height);
    tap.center = {0.0f, 0.5f * settings.tap_height, 0.0f};
    tap.set_enabled(false);
    parts.tap_target = &tap;

    auto& junction = root.AddComponent<PovorotController>();
    parts.junction = &junction;
    junction.ADS_SC = wiring.ADS_SC;
    junction.GC = wiring.GC;
    junction.PC = wiring.PC;
    junction.StreklaTest = &points;
    junction.Polozjenie = settings.Polozjenie;
    junction.Zaderjka = settings.Zaderjka;
    SetTargets(junction, settings.positions);
    junction.DisableEnv = parts.disable_env;
    junction.StrelkaAnim = parts.points;
    junction.Index = settings.Index;
    junction.ShlackbaumAnim = parts.barrier;
    junction.ObuchObject = parts.hint;
    junction.OpenObject = parts.open_object;
    junction.Svetofor_KR = parts.red_light;
    junction.Svetofor_Zelen = parts.green_light;

    auto& look = root.AddComponent<JunctionLook>();
    look.MyLook = &root.AddComponent<Look>();
    look.Junction = &junction;
    look.PointsLook = &points_look;
    look.BarrierLook = &barrier_look;
    look.BranchPoint = settings.position + settings.branch_offset;
    parts.look = &look;
    return parts;
}

JunctionPurchaseParts BuildJunctionPurchase(World& world, const JunctionPurchaseSettings& settings,
                                            PovorotController& junction, GameController* gc) {
    JunctionPurchaseParts parts;
    SceneObject& root = world.CreateObject(settings.name + "_" + std::to_string(junction.Index));
    parts.root = &root;
    root.SetPosition(settings.panel_position);

    // Children 0 to 4 are the point's own pieces; the press finds the zone as child 5.
    SceneObject& panel = AddPart(root, "BuyPanel", {0.0f, 0.0f, 0.0f}, MeshShape::Kind::kBox,
                                 {0.4f, 3.0f, 0.4f}, kBaseColor);
    panel.GetComponent<MeshShape>()->stand_in = true;
    parts.panel = &AddFlagAnimator(panel, "Active");
    // The stand-in plate on its post; with the models, the purchase-point sign standing on the
    // ground under it, the price on the sign's plate.
    const float plate_height = 3.0f + 0.5f * settings.panel_size.y;
    SceneObject& button =
        AddPart(panel, "BuyPanel_Button", {0.0f, plate_height, 0.0f}, MeshShape::Kind::kBox,
                settings.panel_size, kPanelColor, std::to_string(settings.Cost));
    AddPurchaseSign(*button.GetComponent<MeshShape>(), plate_height);
    button.set_tag("BuyNewRailTriggerPanel");
    AddSignCollider(button, plate_height);
    parts.cost = &button.AddComponent<CostSC>();
    parts.cost->Cost = settings.Cost;
    parts.tap_target = &button;
    // Child 0 of the tap target shakes the plate when the money is short, as at a station.
    parts.shortfall = &AddShortfallSign(button);
    parts.sign =
        &AddPriceSignLook(button, *parts.shortfall, parts.panel, *parts.cost,
                          gc != nullptr ? gc->PC : nullptr, kPurchaseNoteHeight - plate_height);

    // The switch the purchase shows stands at the fork, so its confetti bursts where the new
    // way opens, not at the sign; the junction's model draws the switch itself.
    parts.strelka = &AddPart(root, "Strelka", {1.5f, 0.5f, 0.0f}, MeshShape::Kind::kCylinder,
                             {0.3f, 1.5f, 0.3f}, kPointsColor);
    parts.strelka->SetPosition(junction.object().position() + glm::vec3(0.0f, 0.5f, 0.0f));
    parts.strelka->GetComponent<MeshShape>()->stand_in = true;
    AddPurchaseBurst(*parts.strelka);
    parts.strelka->SetActive(false);
    AddPart(root, "Sign_Post", {-1.5f, 1.0f, 0.0f}, MeshShape::Kind::kBox, {0.3f, 2.0f, 0.3f},
            kBaseColor)
        .GetComponent<MeshShape>()
        ->stand_in = true;
    // Stand-ins of the plain look; with the models they stayed behind the bought sign as a
    // loose piece on the grass.
    AddPart(root, "Rail_Stub", {0.0f, 0.1f, 2.0f}, MeshShape::Kind::kBox, {1.5f, 0.2f, 3.0f},
            kRailColor)
        .GetComponent<MeshShape>()
        ->stand_in = true;
    AddPart(root, "Buffer_Stop", {0.0f, 0.5f, 3.5f}, MeshShape::Kind::kBox, {2.0f, 1.0f, 0.5f},
            kLockedColor)
        .GetComponent<MeshShape>()
        ->stand_in = true;

    SceneObject& zone =
        AddZone(world, root, "BuyNewRailTrigger", "BuyNewRailTrigger", settings.zone);
    parts.zone = &zone;
    auto& purchase = zone.AddComponent<BuyNewRailTriggerSC>();
    parts.purchase = &purchase;
    purchase.GC = gc;
    purchase.BuyPanel = parts.panel;
    purchase.Strelka = parts.strelka;
    purchase.PovorotSC = &junction;
    return parts;
}

StationPurchaseParts BuildStationPurchase(World& world, const StationPurchaseSettings& settings,
                                          PlayerController* pc, SceneObject* open_object,
                                          SceneObject* open_mesh) {
    StationPurchaseParts parts;
    const std::string name = settings.name + "_" + std::to_string(settings.Index);
    if (open_object == nullptr)
        open_object = &MakeHiddenPlaceholder(world, name + "_Object", settings.position);
    if (open_mesh == nullptr)
        open_mesh = &MakeHiddenPlaceholder(world, name + "_Mesh", settings.position);
    parts.open_object = open_object;
    parts.open_mesh = open_mesh;
    AddPurchaseBurst(*open_object);

    SceneObject& root = world.CreateObject(name);
    parts.root = &root;
    root.set_tag("NewSpotOpen");
    root.SetPosition(settings.position);
    AddPurchaseSign(AddShape(root, MeshShape::Kind::kBox, settings.size, kPanelColor,
                             glm::vec3(0.0f), std::to_string(settings.Cost)),
                    0.0f);
    AddSignCollider(root, 0.0f);
    parts.cost = &root.AddComponent<CostSC>();
    parts.cost->Cost = settings.Cost;
    // Child 0 shakes when the money is short; its clip's end lowers the flag again.
    parts.shortfall = &AddShortfallSign(root);
    parts.shortfall->object().SetLocalPosition({0.0f, settings.size.y, 0.0f});
    parts.sign =
        &AddPriceSignLook(root, *parts.shortfall, nullptr, *parts.cost, pc, kPurchaseNoteHeight);

    auto& purchase = root.AddComponent<OpenStationContoller>();
    parts.purchase = &purchase;
    purchase.PC = pc;
    purchase.OpenObject = open_object;
    purchase.OpenMesh = open_mesh;
    purchase.Index = settings.Index;
    return parts;
}

}  // namespace loopline
