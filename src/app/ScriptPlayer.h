#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "app/Script.h"
#include "app/TrackSpan.h"
#include "platform/Clock.h"

namespace loopline {

class SceneObject;
class World;
struct LoadedScene;

/// Plays script commands on a world as its frames come: the headless simulator runs one physics
/// step per frame, the window as many as real time brings. Every command's meaning and failure
/// message is here, so both front ends play the same language the same way.
class ScriptPlayer {
  public:
    /// Runs a command a front end adds to the language (the window's `capture`); returns the
    /// reason when it fails. The coming frame runs before the next command, so it is seen.
    using Extension = std::function<std::string(const ScriptCommand&)>;

    ScriptPlayer(World& world, const LoadedScene& scene, Extension extension = {});

    /// Plays these commands from the next Update on, in place of any still to run.
    void Play(std::vector<ScriptCommand> commands);
    /// Drives on from the next Update to the next place where `goal` holds for the locomotive's
    /// distance and stands there; `what` begins the failure message.
    void Drive(std::string what, std::function<bool(float)> goal);

    /// Called once per frame, before the world runs `coming_steps` physics steps and a frame:
    /// carries the commands on until one needs time to pass. False once all have run or one
    /// failed (see failure()).
    bool Update(int coming_steps);
    /// How many steps the world may run in this frame, once: a drive that lets go of the
    /// throttle needs the frame to end after the step it planned for, a wait on the step that
    /// ends it, and a front end's command (a capture) sees the world stand. None for no limit.
    std::optional<int> TakeStepLimit() { return std::exchange(step_limit_, std::nullopt); }
    /// Why the command failed, empty while none did; and its line in the script.
    const std::string& failure() const { return failure_; }
    int failed_line() const { return failed_line_; }

    /// A point of the view whose press drives the train (it hits something that is neither a
    /// purchase point nor a junction, and no widget covers it); none when there is no such point.
    std::optional<glm::vec2> DrivePoint() const;
    /// A drive's goal: the locomotive at distance `d` (and, with `whole_train`, every shown
    /// wagon behind it) stands inside the zone, which must have a box. Where the track runs
    /// through the zone is worked out here, not each time the goal is asked, and kept for the
    /// next goal on the same zone while the zone stands where it stood.
    std::function<bool(float)> InsideGoal(const SceneObject& zone, bool whole_train) const;
    /// A drive's goal: the locomotive at distance `d` stands at the track point nearest to
    /// `object`, found here, once.
    std::function<bool(float)> NearGoal(const SceneObject& object) const;

  private:
    /// What the running command still has to do in the frames to come.
    enum class Activity { kNone, kWait, kHold, kTapPress, kOneFrame, kDrive };
    /// A drive that ends with the train standing where the goal holds.
    struct DriveState {
        std::string what;
        std::function<bool(float)> goal;
        glm::vec2 point{0.0f};
        bool held = true;
        /// It began standing at the goal: it first leaves, then stops at the next pass.
        bool must_leave = false;
        Micros still_since = 0;  ///< when the train last moved under the throttle
        double travelled = 0.0;  ///< path units since the drive began
        /// The speed model's state when the steps now running began, to count what they drive.
        float speed = 0.0f;
        bool throttle = false;
        std::uint64_t step = 0;
    };

    /// Begins a command in a frame that brings `steps`; true when it is done already.
    bool Start(const ScriptCommand& command, int steps);
    /// Carries the running command on by a frame; true when it is done.
    bool Continue(int coming_steps);
    bool StartTap(const std::string& name);
    bool StartClick(const std::string& name);
    bool StartStop(const ScriptCommand& command);
    bool BeginDrive(std::string what, std::function<bool(float)> goal);
    bool DriveFrame(int coming_steps);
    /// Adds the distance the steps since the last frame drove, and notes the state for the next.
    void CountTravel();
    /// Notes the speed model's state for the steps to come.
    void NoteSpeed();
    /// Whether the wait is over; if not, limits this frame to the steps it still needs.
    bool WaitOver(int coming_steps);
    bool Standing() const;
    float LocomotiveDistance() const;
    SceneObject* FindObject(const std::string& command, const std::string& name);
    void Press(glm::vec2 point);
    void Release();
    /// Ends the commands with this reason.
    bool Fail(std::string reason);

    World& world_;
    const LoadedScene& scene_;
    Extension extension_;
    std::vector<ScriptCommand> commands_;
    std::size_t next_ = 0;
    int line_ = 0;  ///< the running command's line
    Activity activity_ = Activity::kNone;
    Micros wait_until_ = 0;
    DriveState drive_;
    std::optional<int> step_limit_;
    /// The zones' spans of the goals made so far, on the scene's track (made with the first).
    mutable std::optional<TrackSpanCache> spans_;
    std::string failure_;
    int failed_line_ = 0;
};

}  // namespace loopline
