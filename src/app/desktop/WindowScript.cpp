#include "app/desktop/WindowScript.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "app/StateDump.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/InputText.h"
#include "platform/SceneObject.h"
#include "platform/TrackPath.h"
#include "platform/World.h"
#include "train/PathMoover.h"
#include "train/PlayerController.h"

namespace loopline {

namespace {

constexpr glm::vec2 kViewCentre{540.0f, 960.0f};
/// How close to its target a stop-near must come to rest, in path units.
constexpr float kNearTolerance = 3.0f;
/// How far past a zone's entry edge a stop-in aims, in path units: more than a step at top
/// speed, so a frame that runs late still stops inside.
constexpr float kStopMargin = 2.5f;

/// Splits off the window's own `capture FILE` lines, leaving blank lines in their place so the
/// parser's line numbers stay those of the file.
std::string TakeCaptureLines(const std::string& text, std::vector<std::pair<int, std::string>>& out,
                             std::string& error) {
    std::istringstream in(text);
    std::ostringstream rest;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string code = line.substr(0, line.find('#'));
        std::istringstream words(code);
        std::string verb, file, extra;
        words >> verb;
        if (verb == "capture") {
            if (!(words >> file) || (words >> extra)) {
                error = "line " + std::to_string(number) + ": capture needs one file name";
                return {};
            }
            out.emplace_back(number, file);
            rest << "\n";
        } else {
            rest << line << "\n";
        }
    }
    return rest.str();
}

/// The braking distance from `speed` path units per step, losing `brake` every step.
float BrakeDistance(float speed, float brake) {
    if (brake <= 0.0f) return speed > 0.0f ? 1e9f : 0.0f;
    float total = 0.0f;
    for (float s = speed - brake; s > 0.0f; s -= brake)
        total += s;
    return total;
}

bool InsideZone(const SceneObject& zone, glm::vec3 point) {
    const auto* box = zone.GetComponent<BoxCollider>();
    if (box == nullptr) return false;
    const glm::quat rotation = zone.rotation();
    const glm::vec3 local =
        glm::inverse(rotation) * (point - (zone.position() + rotation * box->center));
    // Height does not matter: the cars run on the track, whatever the zone's own height.
    return std::abs(local.x) <= box->size.x * 0.5f && std::abs(local.z) <= box->size.z * 0.5f;
}

float WrappedGap(float a, float b, float length) {
    if (length <= 0.0f) return std::abs(a - b);
    const float gap = std::fmod(std::abs(a - b), length);
    return std::min(gap, length - gap);
}

}  // namespace

std::unique_ptr<WindowScript> WindowScript::Load(const std::string& path, std::string& error) {
    const InputFile file = ReadInputFile(path);
    if (!file.text) {
        error = file.error;
        return nullptr;
    }
    std::vector<std::pair<int, std::string>> captures;
    std::string reason;
    const std::string rest = TakeCaptureLines(*file.text, captures, reason);
    ParsedScript parsed = reason.empty() ? ParseScript(rest) : ParsedScript{};
    if (reason.empty()) reason = parsed.error;
    if (!reason.empty()) {
        error = path + ": " + reason;
        return nullptr;
    }
    auto script = std::unique_ptr<WindowScript>(new WindowScript());
    script->path_ = path;
    // Both lists are in line order; merge them back into the file's order.
    auto capture_step = [](const std::pair<int, std::string>& capture) {
        Step step;
        step.command.line = capture.first;
        step.capture_file = capture.second;
        return step;
    };
    std::size_t c = 0;
    for (ScriptCommand& command : parsed.commands) {
        for (; c < captures.size() && captures[c].first < command.line; ++c)
            script->steps_.push_back(capture_step(captures[c]));
        Step step;
        step.command = std::move(command);
        script->steps_.push_back(std::move(step));
    }
    for (; c < captures.size(); ++c)
        script->steps_.push_back(capture_step(captures[c]));
    return script;
}

bool WindowScript::Update(World& world, const LoadedScene& scene, const Camera& camera,
                          int coming_steps) {
    if (failed_) return false;
    if (release_next_frame_) {
        world.input().PointerRelease(world.input().pointer_position());
        release_next_frame_ = false;
    }
    if (drive_) {
        if (!UpdateDrive(world, coming_steps)) return !failed_;
        drive_.reset();
    }
    if (wait_until_ >= 0.0) {
        if (world.clock().seconds() + 1e-9 < wait_until_) return true;
        wait_until_ = -1.0;
        if (release_after_wait_) {
            world.input().PointerRelease(world.input().pointer_position());
            release_after_wait_ = false;
        }
    }
    while (next_ < steps_.size()) {
        const Step& step = steps_[next_++];
        if (!Execute(world, scene, camera, step)) return !failed_;
        // The picture shows this moment; the rest of the script waits for the next frame.
        if (!capture_request_.empty()) return true;
    }
    // The last command's effects get one more frame, so a final capture or key shows them.
    return release_next_frame_ || !capture_request_.empty();
}

bool WindowScript::Execute(World& world, const LoadedScene& scene, const Camera& camera,
                           const Step& step) {
    if (!step.capture_file.empty()) {
        capture_request_ = step.capture_file;
        return true;
    }
    const ScriptCommand& command = step.command;
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
        case Kind::kWait:
            wait_until_ = world.clock().seconds() + command.seconds;
            return false;
        case Kind::kHold:
            world.input().PointerPress(command.point.value_or(kViewCentre));
            release_after_wait_ = true;
            wait_until_ = world.clock().seconds() + command.seconds;
            return false;
        case Kind::kPress:
            world.input().PointerPress(command.point.value_or(kViewCentre));
            return true;
        case Kind::kRelease:
            world.input().PointerRelease(world.input().pointer_position());
            return true;
        case Kind::kTap:
            // The finger lifts on the next frame, so the press is dispatched on its own.
            Tap(world, camera, command);
            return false;
        case Kind::kClick: {
            SceneObject* object = world.Find(command.argument);
            Button* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
            if (button == nullptr) {
                Fail(command.line, "no button '" + command.argument + "'");
                return false;
            }
            world.Click(*button);
            return true;
        }
        case Kind::kStopIn:
        case Kind::kStopNear:
            StartDrive(world, command);
            return false;
        case Kind::kKey:
            world.input().KeyDown(command.argument);
            // The key is read in the coming frame; give it that frame before going on.
            return false;
        case Kind::kPause:
            world.Pause(true);
            world.Pause(false);
            return true;
        case Kind::kDump:
            if (std::string error = WriteStateDump(world, scene, command.argument);
                !error.empty()) {
                Fail(command.line, error);
                return false;
            }
            return true;
    }
    return true;
}

bool WindowScript::Tap(World& world, const Camera& camera, const ScriptCommand& command) {
    SceneObject* object = world.Find(command.argument);
    const Collider* collider = object != nullptr ? object->GetComponent<Collider>() : nullptr;
    if (collider == nullptr || !object->active_in_hierarchy()) {
        Fail(command.line, "no active object with a collider named '" + command.argument + "'");
        return false;
    }
    const glm::vec3 centre = object->position() + object->rotation() * collider->center;
    const std::optional<glm::vec2> point = camera.WorldToScreenPoint(centre);
    if (!point || point->x < 0.0f || point->y < 0.0f || point->x >= camera.screen_size.x ||
        point->y >= camera.screen_size.y) {
        Fail(command.line, "'" + command.argument + "' is not on screen");
        return false;
    }
    world.input().PointerPress(*point);
    release_next_frame_ = true;
    return true;
}

bool WindowScript::StartDrive(World& world, const ScriptCommand& command) {
    SceneObject* controller = world.Find("PlayerController");
    player_ = controller != nullptr ? controller->GetComponent<PlayerController>() : nullptr;
    if (player_ == nullptr || player_->TrainsController == nullptr ||
        player_->TrainsController->pathCreator == nullptr) {
        Fail(command.line, "the scene has no train to drive");
        return false;
    }
    SceneObject* target = world.Find(command.argument);
    if (target == nullptr) {
        Fail(command.line, "no object '" + command.argument + "'");
        return false;
    }
    Drive drive;
    drive.target = command.argument;
    drive.line = command.line;
    PathMoover& locomotive = *player_->TrainsController;
    if (command.kind == ScriptCommand::Kind::kStopIn) {
        if (target->GetComponent<BoxCollider>() == nullptr) {
            Fail(command.line, "'" + command.argument + "' is not a box zone");
            return false;
        }
        drive.zone = target;
        drive.whole_train = StopInNeedsWholeTrain(target->tag());
    } else {
        drive.near_point = locomotive.pathCreator->ClosestDistance(target->position());
    }
    drive.last_distance = locomotive.DistanceTravelled;
    drive.still_since = world.clock().seconds();
    drive.margin = kStopMargin;
    drive_ = drive;
    world.input().PointerPress(kViewCentre);
    return true;
}

bool WindowScript::WouldStopInside(float ahead) const {
    const PathMoover& locomotive = *player_->TrainsController;
    if (drive_->near_point) {
        const float at = locomotive.DistanceTravelled + ahead;
        return WrappedGap(at, *drive_->near_point, locomotive.pathCreator->length()) <=
               kNearTolerance;
    }
    if (!InsideZone(*drive_->zone,
                    locomotive.pathCreator->PointAtDistance(locomotive.DistanceTravelled + ahead)))
        return false;
    if (!drive_->whole_train) return true;
    for (const PathMoover* wagon : locomotive.VagonBox) {
        if (wagon == nullptr || wagon->MyTransform == nullptr || wagon->pathCreator == nullptr ||
            !wagon->MyTransform->active_in_hierarchy())
            continue;
        if (!InsideZone(*drive_->zone,
                        wagon->pathCreator->PointAtDistance(wagon->DistanceTravelled + ahead)))
            return false;
    }
    return true;
}

bool WindowScript::UpdateDrive(World& world, int coming_steps) {
    Drive& drive = *drive_;
    const PathMoover& locomotive = *player_->TrainsController;
    const float lap = locomotive.pathCreator->length();
    // The distance starts again from 0 at the end of the loop; a frame drives far less than half
    // a lap, so the nearest way round is the way it went.
    float moved = locomotive.DistanceTravelled - drive.last_distance;
    if (lap > 0.0f) moved = std::remainder(moved, lap);
    drive.driven += std::abs(moved);
    drive.last_distance = locomotive.DistanceTravelled;
    const float speed = -player_->RealSpeed - player_->MinSpeed;
    const bool standing = player_->RealSpeed == -player_->MinSpeed;
    const double now = world.clock().seconds();
    if (!standing) drive.still_since = now;
    if (drive.braking) {
        if (!standing) return false;
        if (WouldStopInside(0.0f)) return true;
        // Came to rest short or long of the target: drive on to the next pass.
        drive.braking = false;
        drive.still_since = now;
        world.input().PointerPress(kViewCentre);
        return false;
    }
    if (now - drive.still_since > kDriveStartTimeout) {
        world.input().PointerRelease(world.input().pointer_position());
        Fail(drive.line, std::string(kDriveDoesNotStart));
        return false;
    }
    // This frame's steps still run at the throttle before the release reaches the train.
    auto stop_after = [&](int steps) {
        const float top = std::min(speed + player_->Uskorenie_Koef * static_cast<float>(steps),
                                   player_->MaxSpeed - player_->MinSpeed);
        return top * static_cast<float>(steps) + BrakeDistance(top, player_->Tormoz_Koef);
    };
    // A train that starts at the target first leaves it: it must be out and unable to stop
    // back in at once.
    const bool next_inside = WouldStopInside(stop_after(1));
    if (!drive.left_start && !next_inside && !WouldStopInside(0.0f)) drive.left_start = true;
    if (!drive.left_start || speed <= 0.0f) return false;
    // Went through a window too short for the margin: the next pass takes any stop in it.
    if (drive.in_window && !next_inside) drive.margin = 0.0f;
    drive.in_window = next_inside;
    // A busy frame runs many steps, which can carry the stop past a short zone; so each step
    // count up to the frame's is tried, and the frame is cut short at the one that stops inside.
    const int steps = std::max(coming_steps, 1);
    for (int n = 1; n <= steps; ++n) {
        const float ahead = stop_after(n);
        if (!WouldStopInside(ahead)) continue;
        if (drive.margin > 0.0f && !WouldStopInside(ahead - drive.margin)) continue;
        drive.braking = true;
        step_limit_ = n;
        world.input().PointerRelease(world.input().pointer_position());
        return false;
    }
    if (drive.driven > 2.0f * lap) {
        world.input().PointerRelease(world.input().pointer_position());
        Fail(drive.line, "cannot stand in '" + drive.target + "' within two laps");
    }
    return false;
}

void WindowScript::Fail(int line, const std::string& reason) {
    std::cerr << "loopline: " << path_ << ":" << line << ": " << reason << "\n";
    failed_ = true;
    exit_code_ = 1;
}

std::string WindowScript::TakeCaptureRequest() {
    return std::exchange(capture_request_, std::string());
}

}  // namespace loopline
