#include "app/ScriptPlayer.h"

#include <algorithm>
#include <cmath>

#include "app/StateDump.h"
#include "app/TrackSpan.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/InputText.h"
#include "platform/SceneObject.h"
#include "platform/TrackPath.h"
#include "platform/Widget.h"
#include "platform/World.h"
#include "scene/SceneLoader.h"
#include "train/PathMoover.h"
#include "train/PlayerController.h"

namespace loopline {
namespace {

/// Steps in a frame that carries a tap's press or release or a key: one, as headless, so the
/// input and what follows it take the same world time however busy the window's frames are.
constexpr int kInputFrameSteps = 1;

using Kind = ScriptCommand::Kind;

constexpr glm::vec2 kViewCentre = kReferenceCanvas * 0.5f;
/// How close, in world units, the locomotive must stand to an object's nearest track point for
/// stop-near. Measured in the world, not along the path: a junction's two copies of the same
/// rails are both near.
constexpr float kNearTolerance = 4.0f;

bool OnScreen(glm::vec2 p) {
    return p.x >= 0.0f && p.y >= 0.0f && p.x <= kReferenceCanvas.x && p.y <= kReferenceCanvas.y;
}

bool IsTapTarget(const SceneObject& object) {
    const std::string& tag = object.tag();
    return tag == "NewSpotOpen" || tag == "BuyNewRailTriggerPanel" || tag == "Povorot";
}

/// The world centre of a collider's shape.
glm::vec3 ColliderCenter(const SceneObject& object, const Collider& collider) {
    return object.position() + object.rotation() * collider.center;
}

}  // namespace

ScriptPlayer::ScriptPlayer(World& world, const LoadedScene& scene, Extension extension)
    : world_(world), scene_(scene), extension_(std::move(extension)) {}

void ScriptPlayer::Play(std::vector<ScriptCommand> commands) {
    commands_ = std::move(commands);
    next_ = 0;
    activity_ = Activity::kNone;
    failure_.clear();
    failed_line_ = 0;
}

void ScriptPlayer::Drive(std::string what, std::function<bool(float)> goal) {
    Play({});
    line_ = 0;
    BeginDrive(std::move(what), std::move(goal));
}

bool ScriptPlayer::Update(int coming_steps) {
    step_limit_.reset();
    const int steps = std::max(coming_steps, 0);
    for (;;) {
        if (activity_ != Activity::kNone && !Continue(steps)) return failure_.empty();
        if (!failure_.empty() || next_ == commands_.size()) return false;
        const ScriptCommand& command = commands_[next_++];
        line_ = command.line;
        // A command that needs time ends this frame's turn: the world runs before it goes on.
        if (!Start(command, steps)) return failure_.empty();
    }
}

bool ScriptPlayer::Start(const ScriptCommand& command, int steps) {
    switch (command.kind) {
        case Kind::kWait:
            wait_until_ = world_.clock().now() + SecondsToMicros(command.seconds);
            activity_ = Activity::kWait;
            return WaitOver(steps);
        case Kind::kPress:
            Press(command.point.value_or(kViewCentre));
            return true;
        case Kind::kRelease:
            Release();
            return true;
        case Kind::kHold:
            // The finger goes down in a frame of one step, as a tap's does: a busy frame's
            // steps would otherwise all run before the world reads it, and the train would
            // drive less of the hold the busier the machine.
            Press(kViewCentre);
            step_limit_ = kInputFrameSteps;
            wait_until_ = world_.clock().now() + SecondsToMicros(command.seconds);
            activity_ = Activity::kHold;
            return WaitOver(steps);
        case Kind::kTap:
            return StartTap(command.argument);
        case Kind::kClick:
            return StartClick(command.argument);
        case Kind::kStopIn:
        case Kind::kStopNear:
            return StartStop(command);
        case Kind::kKey:
            // The key is read in the coming frame; it gets that frame before the script goes on.
            world_.input().KeyDown(command.argument);
            step_limit_ = kInputFrameSteps;
            activity_ = Activity::kOneFrame;
            return false;
        case Kind::kPause:
            world_.Pause(true);
            world_.Pause(false);
            return true;
        case Kind::kDump:
            if (std::string error = WriteStateDump(world_, scene_, command.argument);
                !error.empty())
                return Fail(std::move(error));
            return true;
        case Kind::kExtension: {
            if (!extension_) return Fail(command.extension + ": not known here");
            if (std::string error = extension_(command); !error.empty())
                return Fail(command.extension + " " + Shown(command.argument) + ": " + error);
            step_limit_ = 0;
            activity_ = Activity::kOneFrame;
            return false;
        }
    }
    return Fail("unknown command");
}

bool ScriptPlayer::Continue(int coming_steps) {
    switch (activity_) {
        case Activity::kNone:
            return true;
        case Activity::kWait:
        case Activity::kHold:
            return WaitOver(coming_steps);
        case Activity::kTapPress:
            // The press had a frame of its own; the finger lifts in the next one.
            Release();
            step_limit_ = kInputFrameSteps;
            activity_ = Activity::kOneFrame;
            return false;
        case Activity::kOneFrame:
            activity_ = Activity::kNone;
            return true;
        case Activity::kDrive:
            return DriveFrame(coming_steps);
    }
    return true;
}

bool ScriptPlayer::WaitOver(int coming_steps) {
    const Micros left = wait_until_ - world_.clock().now();
    if (left > 0) {
        // A busy frame ends on the step that ends the wait, so what comes next (a capture, a
        // release) sees the world at the time the script named, however the frames fell.
        const int needed = static_cast<int>((left + kFixedStep - 1) / kFixedStep);
        if (needed < coming_steps) step_limit_ = std::min(step_limit_.value_or(needed), needed);
        return false;
    }
    // The lift too, so the hold ends at the time the script named whatever comes next.
    if (activity_ == Activity::kHold) {
        Release();
        step_limit_ = std::min(step_limit_.value_or(kInputFrameSteps), kInputFrameSteps);
    }
    activity_ = Activity::kNone;
    return true;
}

SceneObject* ScriptPlayer::FindObject(const std::string& command, const std::string& name) {
    SceneObject* object = world_.Find(name);
    if (object == nullptr)
        Fail(command + " " + Shown(name) + ": no object of that name in the scene");
    return object;
}

bool ScriptPlayer::StartTap(const std::string& name) {
    SceneObject* object = FindObject("tap", name);
    if (object == nullptr) return false;
    const auto* collider = object->GetComponent<Collider>();
    if (collider == nullptr)
        return Fail("tap " + Shown(name) + ": the object has no collider to tap");
    if (!collider->in_world())
        return Fail("tap " + Shown(name) +
                    ": its collider is not in the world (inactive or disabled)");
    const Camera* camera = scene_.camera;
    if (camera == nullptr) return Fail("tap " + Shown(name) + ": the scene has no camera");
    const auto point = camera->WorldToScreenPoint(ColliderCenter(*object, *collider));
    if (!point || !OnScreen(*point)) return Fail("tap " + Shown(name) + ": not on screen");
    if (world_.BlockingWidgetAt(*point) != nullptr)
        return Fail("tap " + Shown(name) + ": a screen widget covers it");
    const auto hit = world_.collision().RayCast(camera->ScreenPointToRay(*point));
    if (!hit || &hit->collider->object() != object)
        return Fail("tap " + Shown(name) + ": hidden behind " +
                    (hit ? Shown(hit->collider->object().name()) : std::string("nothing")));
    // The press gets a frame of its own, so the world dispatches it before the release.
    Press(*point);
    step_limit_ = kInputFrameSteps;
    activity_ = Activity::kTapPress;
    return false;
}

bool ScriptPlayer::StartClick(const std::string& name) {
    SceneObject* object = FindObject("click", name);
    if (object == nullptr) return false;
    Button* button = object->GetComponent<Button>();
    if (button == nullptr) return Fail("click " + Shown(name) + ": the object is not a button");
    world_.Click(*button);
    return true;
}

bool ScriptPlayer::StartStop(const ScriptCommand& command) {
    const bool stop_in = command.kind == Kind::kStopIn;
    const std::string what = std::string(CommandName(command.kind)) + " " + Shown(command.argument);
    SceneObject* target = FindObject(std::string(CommandName(command.kind)), command.argument);
    if (target == nullptr) return false;
    if (!stop_in) return BeginDrive(what, NearGoal(*target));
    if (target->GetComponent<BoxCollider>() == nullptr)
        return Fail(what + ": the object is not a zone");
    return BeginDrive(what, InsideGoal(*target, StopInNeedsWholeTrain(target->tag())));
}

bool ScriptPlayer::Standing() const {
    const PlayerController& pc = *scene_.train.player;
    return pc.RealSpeed == -pc.MinSpeed;
}

float ScriptPlayer::LocomotiveDistance() const {
    return scene_.train.locomotive_mover->DistanceTravelled;
}

std::optional<glm::vec2> ScriptPlayer::DrivePoint() const {
    static constexpr glm::vec2 kCandidates[] = {{540, 960},  {540, 1500}, {540, 400},
                                                {200, 960},  {880, 960},  {200, 1600},
                                                {880, 1600}, {200, 300},  {880, 300}};
    if (scene_.camera == nullptr) return std::nullopt;
    for (const glm::vec2 point : kCandidates) {
        if (world_.BlockingWidgetAt(point) != nullptr) continue;
        const auto hit = world_.collision().RayCast(scene_.camera->ScreenPointToRay(point));
        if (hit && !IsTapTarget(hit->collider->object())) return point;
    }
    return std::nullopt;
}

bool ScriptPlayer::BeginDrive(std::string what, std::function<bool(float)> goal) {
    if (scene_.train.player == nullptr || scene_.train.locomotive_mover == nullptr ||
        scene_.track == nullptr)
        return Fail(what + ": the scene has no train to drive");
    const auto point = DrivePoint();
    if (!point) return Fail(what + ": no point of the view drives the train");
    drive_ = DriveState{};
    drive_.what = std::move(what);
    drive_.goal = std::move(goal);
    drive_.point = *point;
    // A train already standing at the goal drives on to its next pass.
    drive_.must_leave = Standing() && drive_.goal(LocomotiveDistance());
    drive_.still_since = world_.clock().now();
    NoteSpeed();
    Press(*point);
    activity_ = Activity::kDrive;
    return false;
}

void ScriptPlayer::CountTravel() {
    const PlayerController& pc = *scene_.train.player;
    // Presses and releases reach the train in the frame after its steps, so every step since
    // the last frame ran with the throttle as it was then.
    for (std::uint64_t step = drive_.step; step < world_.step_count(); ++step) {
        drive_.speed = pc.NextSpeed(drive_.speed, drive_.throttle);
        if (drive_.speed < -pc.MinSpeed) drive_.travelled -= drive_.speed;
    }
    NoteSpeed();
}

void ScriptPlayer::NoteSpeed() {
    const PlayerController& pc = *scene_.train.player;
    drive_.speed = pc.RealSpeed;
    drive_.throttle = pc.moove_bool();
    drive_.step = world_.step_count();
}

bool ScriptPlayer::DriveFrame(int coming_steps) {
    DriveState& drive = drive_;
    const PlayerController& pc = *scene_.train.player;
    CountTravel();
    if (drive.travelled >= 2.0 * scene_.track->length()) {
        if (drive.held) Release();
        return Fail(drive.what + ": could not stop there within two laps");
    }
    const float d = LocomotiveDistance();
    const Micros now = world_.clock().now();
    if (!drive.held) {
        if (!Standing()) return false;
        if (drive.goal(d)) {
            activity_ = Activity::kNone;
            return true;
        }
        // Overshot or fell short: drive on.
        Press(drive.point);
        drive.held = true;
        drive.still_since = now;
        return false;
    }
    if (!Standing()) {
        drive.still_since = now;
    } else if (!pc.moove_bool()) {
        // The press did not reach the throttle, or something let go of it (an advert's start
        // does): the view moves with the steps, so what lies under the point when the press is
        // dispatched is not always what lay there when it was chosen. Again, where it drives.
        if (const auto point = DrivePoint()) {
            drive.point = *point;
            Press(*point);
        }
    }
    if (now - drive.still_since > SecondsToMicros(kDriveStartTimeout)) {
        Release();
        return Fail(drive.what + ": " + std::string(kDriveDoesNotStart));
    }
    // A release now reaches the train after this frame's steps, which still run at the
    // throttle; so each step count up to the frame's is tried, and the frame is cut short at
    // the first one whose stop meets the goal: a busy frame would carry it past a short zone.
    // A frame without steps lets go before the train moves again.
    for (int steps = std::min(coming_steps, 1); steps <= coming_steps; ++steps) {
        const float stop = d + pc.StopDistance(steps);
        if (drive.must_leave && !drive.goal(d) && !drive.goal(stop)) drive.must_leave = false;
        if (drive.must_leave || !drive.goal(stop)) continue;
        Release();
        drive.held = false;
        step_limit_ = steps;
        return false;
    }
    return false;
}

std::function<bool(float)> ScriptPlayer::InsideGoal(const SceneObject& zone,
                                                    bool whole_train) const {
    const auto* box = zone.GetComponent<BoxCollider>();
    if (box == nullptr || scene_.track == nullptr) return [](float) { return false; };
    const auto* wagons = whole_train ? &scene_.train.wagons : nullptr;
    if (!spans_ || &spans_->track() != scene_.track) spans_.emplace(*scene_.track);
    return [span = spans_->For(zone, *box), wagons](float d) {
        if (!span->Contains(d)) return false;
        if (wagons == nullptr) return true;
        float wagon = d - PathMoover::kFirstGap;
        for (const SceneObject* car : *wagons) {
            if (car->active_in_hierarchy() && !span->Contains(wagon)) return false;
            wagon -= PathMoover::kWagonGap;
        }
        return true;
    };
}

std::function<bool(float)> ScriptPlayer::NearGoal(const SceneObject& object) const {
    if (scene_.track == nullptr) return [](float) { return false; };
    const TrackPath* track = scene_.track;
    const glm::vec3 target = track->PointAtDistance(track->ClosestDistance(object.position()));
    return [track, target](float d) {
        return glm::distance(track->PointAtDistance(d), target) <= kNearTolerance;
    };
}

void ScriptPlayer::Press(glm::vec2 point) {
    world_.input().PointerPress(point);
}

void ScriptPlayer::Release() {
    world_.input().PointerRelease(world_.input().pointer_position());
}

bool ScriptPlayer::Fail(std::string reason) {
    failure_ = std::move(reason);
    failed_line_ = line_;
    activity_ = Activity::kNone;
    next_ = commands_.size();
    return false;
}

}  // namespace loopline
