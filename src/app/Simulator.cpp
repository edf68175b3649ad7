#include "app/Simulator.h"

#include <filesystem>
#include <ostream>

#include "app/StateDump.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/DataFolderLock.h"
#include "platform/SceneObject.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/TrackPath.h"
#include "platform/World.h"
#include "train/PathMoover.h"
#include "train/PlayerController.h"

namespace loopline {
namespace {

/// How close to an object's nearest track point the locomotive must stand for stop-near.
constexpr float kNearTolerance = 4.0f;
/// A press that has not moved the train after this long is lost (a screen covers the view).

constexpr glm::vec2 kView{1080.0f, 1920.0f};

bool OnScreen(glm::vec2 p) {
    return p.x >= 0.0f && p.y >= 0.0f && p.x <= kView.x && p.y <= kView.y;
}

bool IsTapTarget(const SceneObject& object) {
    const std::string& tag = object.tag();
    return tag == "NewSpotOpen" || tag == "BuyNewRailTriggerPanel" || tag == "Povorot";
}

/// The world centre of a collider's shape.
glm::vec3 ColliderCenter(const SceneObject& object, const Collider& collider) {
    return object.position() + object.rotation() * collider.center;
}

bool InsideBox(const SceneObject& zone, const BoxCollider& box, glm::vec3 point) {
    const glm::vec3 local = glm::inverse(zone.rotation()) * (point - zone.position()) - box.center;
    const glm::vec3 half = box.size * 0.5f;
    // Zones stand on the ground; only the footprint matters.
    return std::abs(local.x) <= half.x && std::abs(local.z) <= half.z;
}

}  // namespace

std::unique_ptr<Simulator> Simulator::Create(const SimulatorOptions& options, std::string& error,
                                             SimulatorFailure* failure) {
    const auto fail = [&](SimulatorFailure why, std::string reason) {
        if (failure != nullptr) *failure = why;
        error = std::move(reason);
        return nullptr;
    };
    std::unique_ptr<Simulator> sim(new Simulator());
    SceneFileResult file = ReadSceneFile(options.scene_path);
    if (!file.scene) return fail(SimulatorFailure::kBadInput, file.error);
    WorldOptions world_options;
    world_options.seed = options.seed;
    if (!options.data_dir.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(options.data_dir, ignored);
        if (!std::filesystem::is_directory(options.data_dir))
            return fail(SimulatorFailure::kDataFolder,
                        options.data_dir + ": cannot be made a data folder");
        std::string lock_error;
        sim->folder_lock_ = DataFolderLock::Take(options.data_dir, lock_error);
        if (!sim->folder_lock_) return fail(SimulatorFailure::kDataFolder, lock_error);
        world_options.store = SqlitePreferenceStore::Open(options.data_dir + "/prefs.sqlite3");
        world_options.data_folder = options.data_dir;
    }
    if (options.wrap_store) {
        if (!world_options.store) world_options.store = std::make_unique<MemoryPreferenceStore>();
        world_options.store = options.wrap_store(std::move(world_options.store));
    }
    sim->world_ = std::make_unique<World>(std::move(world_options));
    if (std::ostream* out = options.log_out)
        sim->world_->device().set_log_sink(
            [out](const std::string& line) { *out << line << "\n"; });
    sim->scene_ = BuildScene(*sim->world_, *file.scene);
    sim->Tick();
    return sim;
}

Simulator::~Simulator() = default;

std::string Simulator::RunScript(const std::vector<ScriptCommand>& commands) {
    for (const ScriptCommand& command : commands)
        if (std::string reason = Run(command); !reason.empty())
            return "line " + std::to_string(command.line) + ": " + reason;
    return {};
}

std::string Simulator::Run(const ScriptCommand& command) {
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
        case Kind::kWait:
            Wait(command.seconds);
            return {};
        case Kind::kPress:
            Press(command.point.value_or(glm::vec2(540.0f, 960.0f)));
            return {};
        case Kind::kRelease:
            Release();
            return {};
        case Kind::kHold:
            Press(pointer_);
            Wait(command.seconds);
            Release();
            return {};
        case Kind::kTap:
            return Tap(command.argument);
        case Kind::kClick:
            return Click(command.argument);
        case Kind::kStopIn:
            return StopIn(command.argument);
        case Kind::kStopNear:
            return StopNear(command.argument);
        case Kind::kKey:
            world_->input().KeyDown(command.argument);
            Tick();
            return {};
        case Kind::kPause:
            PauseAndResume();
            return {};
        case Kind::kDump:
            return WriteStateDump(*world_, scene_, command.argument);
    }
    return "unknown command";
}

void Simulator::Wait(double seconds) {
    const Micros end = world_->clock().now() + SecondsToMicros(seconds);
    while (world_->clock().now() < end)
        Tick();
}

void Simulator::Tick() {
    if (step_runner)
        step_runner(*world_);
    else
        world_->Step();
    world_->Frame();
}

void Simulator::Press(glm::vec2 point) {
    pointer_ = point;
    world_->input().PointerPress(point);
}

void Simulator::Release() {
    world_->input().PointerRelease(pointer_);
}

void Simulator::PauseAndResume() {
    world_->Pause(true);
    world_->Pause(false);
}

std::string Simulator::FindObject(const std::string& command, const std::string& name,
                                  SceneObject*& object) const {
    object = world_->Find(name);
    if (object == nullptr) return command + " " + name + ": no object of that name in the scene";
    return {};
}

std::string Simulator::Tap(const std::string& name) {
    SceneObject* object = nullptr;
    if (std::string error = FindObject("tap", name, object); !error.empty()) return error;
    const auto* collider = object->GetComponent<Collider>();
    if (collider == nullptr) return "tap " + name + ": the object has no collider to tap";
    if (!collider->in_world())
        return "tap " + name + ": its collider is not in the world (inactive or disabled)";
    const Camera& camera = *scene_.camera;
    const auto point = camera.WorldToScreenPoint(ColliderCenter(*object, *collider));
    if (!point || !OnScreen(*point)) return "tap " + name + ": not on screen";
    if (world_->BlockingWidgetAt(*point) != nullptr)
        return "tap " + name + ": a screen widget covers it";
    const auto hit = world_->collision().RayCast(camera.ScreenPointToRay(*point));
    if (!hit || &hit->collider->object() != object)
        return "tap " + name + ": hidden behind " +
               (hit ? hit->collider->object().name() : std::string("nothing"));
    Press(*point);
    Tick();
    Release();
    Tick();
    return {};
}

std::string Simulator::Click(const std::string& name) {
    SceneObject* object = nullptr;
    if (std::string error = FindObject("click", name, object); !error.empty()) return error;
    Button* button = object->GetComponent<Button>();
    if (button == nullptr) return "click " + name + ": the object is not a button";
    world_->Click(*button);
    return {};
}

bool Simulator::Standing() const {
    const PlayerController& pc = *scene_.train.player;
    return pc.RealSpeed == -pc.MinSpeed;
}

std::optional<glm::vec2> Simulator::DrivePoint() const {
    static constexpr glm::vec2 kCandidates[] = {{540, 960},  {540, 1500}, {540, 400},
                                                {200, 960},  {880, 960},  {200, 1600},
                                                {880, 1600}, {200, 300},  {880, 300}};
    for (const glm::vec2 point : kCandidates) {
        if (world_->BlockingWidgetAt(point) != nullptr) continue;
        const auto hit = world_->collision().RayCast(scene_.camera->ScreenPointToRay(point));
        if (hit && !IsTapTarget(hit->collider->object())) return point;
    }
    return std::nullopt;
}

float Simulator::PredictedStop() const {
    const PlayerController& pc = *scene_.train.player;
    float speed = pc.RealSpeed;
    float travel = 0.0f;
    // The release reaches the train one step late: that step still accelerates.
    if (pc.moove_bool()) {
        speed -= pc.Uskorenie_Koef;
        if (speed < -pc.MaxSpeed) speed = -pc.MaxSpeed;
        if (speed < -pc.MinSpeed) travel -= speed;
    }
    for (int step = 0; step < 100000; ++step) {
        speed += pc.Tormoz_Koef;
        if (speed > -pc.MinSpeed) speed = -pc.MinSpeed;
        if (!(speed < -pc.MinSpeed)) break;
        travel -= speed;
    }
    return scene_.train.locomotive_mover->DistanceTravelled + travel;
}

bool Simulator::CarsInside(const SceneObject& zone, float d, bool whole_train) const {
    const auto* box = zone.GetComponent<BoxCollider>();
    if (box == nullptr) return false;
    const TrackPath& track = *scene_.track;
    if (!InsideBox(zone, *box, track.PointAtDistance(d))) return false;
    if (!whole_train) return true;
    float wagon = d - PathMoover::kFirstGap;
    for (const SceneObject* car : scene_.train.wagons) {
        if (car->active_in_hierarchy() && !InsideBox(zone, *box, track.PointAtDistance(wagon)))
            return false;
        wagon -= PathMoover::kWagonGap;
    }
    return true;
}

std::string Simulator::DriveTo(const std::string& what, const std::function<bool(float)>& goal) {
    const PlayerController& pc = *scene_.train.player;
    const PathMoover& mover = *scene_.train.locomotive_mover;
    const auto point = DrivePoint();
    if (!point) return what + ": no point of the view drives the train";
    const double lap = scene_.track->length();
    double travelled = 0.0;
    // A train already standing at the goal drives on to its next pass.
    bool must_leave = Standing() && goal(mover.DistanceTravelled);
    Press(*point);
    bool held = true;
    double since_press = 0.0;
    while (travelled < 2.0 * lap) {
        Tick();
        const bool moving = pc.RealSpeed < -pc.MinSpeed;
        if (moving) travelled -= pc.RealSpeed;
        if (held) {
            since_press = moving ? 0.0 : since_press + MicrosToSeconds(kFixedStep);
            if (since_press > kDriveStartTimeout)
                return what + ": " + std::string(kDriveDoesNotStart);
            const float stop = PredictedStop();
            if (must_leave && !goal(mover.DistanceTravelled) && !goal(stop)) must_leave = false;
            if (!must_leave && goal(stop)) {
                Release();
                held = false;
            }
        } else if (Standing()) {
            if (goal(mover.DistanceTravelled)) return {};
            // Overshot or fell short: drive on.
            Press(*point);
            held = true;
            since_press = 0.0;
        }
    }
    if (held) Release();
    return what + ": could not stop there within two laps";
}

std::string Simulator::StopIn(const std::string& name) {
    SceneObject* zone = nullptr;
    if (std::string error = FindObject("stop-in", name, zone); !error.empty()) return error;
    if (zone->GetComponent<BoxCollider>() == nullptr)
        return "stop-in " + name + ": the object is not a zone";
    const bool whole_train = StopInNeedsWholeTrain(zone->tag());
    return DriveTo("stop-in " + name, [this, zone, whole_train](float d) {
        return CarsInside(*zone, d, whole_train);
    });
}

std::string Simulator::StopNear(const std::string& name) {
    SceneObject* object = nullptr;
    if (std::string error = FindObject("stop-near", name, object); !error.empty()) return error;
    return DriveTo("stop-near " + name, [this, object](float d) { return NearObject(*object, d); });
}

bool Simulator::NearObject(const SceneObject& object, float d) const {
    const TrackPath& track = *scene_.track;
    const glm::vec3 target = track.PointAtDistance(track.ClosestDistance(object.position()));
    return glm::distance(track.PointAtDistance(d), target) <= kNearTolerance;
}

}  // namespace loopline
