#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "app/Script.h"

namespace loopline {

class Camera;
class PathMoover;
class PlayerController;
class SceneObject;
class World;
struct LoadedScene;

/// A script of the simulator's language played in the window in real time, with one more
/// command, `capture FILE`, which saves the window as presented.
class WindowScript {
  public:
    /// Reads and checks the whole file; null with the file, line number and reason otherwise.
    static std::unique_ptr<WindowScript> Load(const std::string& path, std::string& error);

    /// Runs the commands that are due at the world's time; false once the script has ended
    /// (see exit_code()). Called once per frame, before the world runs `coming_steps` steps.
    bool Update(World& world, const LoadedScene& scene, const Camera& camera, int coming_steps);
    /// 0 when every command ran, 1 when one failed (the reason is on stderr).
    int exit_code() const { return exit_code_; }
    /// How many steps the world may run in this frame, once: a drive that releases the throttle
    /// needs the frame to end after the step it planned for. 0 for no limit.
    int TakeStepLimit() { return std::exchange(step_limit_, 0); }
    /// The file a `capture` asked for in this frame, once; empty when none.
    std::string TakeCaptureRequest();

  private:
    /// A parsed command, or a window capture when `capture_file` is set.
    struct Step {
        ScriptCommand command;
        std::string capture_file;
    };
    /// A drive that ends with the train standing where the script wants it.
    struct Drive {
        std::string target;
        SceneObject* zone = nullptr;      ///< stop-in: the zone to stand in
        std::optional<float> near_point;  ///< stop-near: the locomotive's distance to stop at
        bool whole_train = true;  ///< stop-in: every shown wagon too, not the locomotive only
        float driven = 0.0f;      ///< path units since the drive began
        float last_distance = 0.0f;
        bool left_start = false;   ///< the train has been somewhere it would not stop, once
        float margin = 0.0f;       ///< how far past the entry edge of the target to aim
        bool in_window = false;    ///< a release now would stop at the target
        double still_since = 0.0;  ///< world seconds when the train last moved under the throttle
        bool braking = false;
        int line = 0;
    };

    /// Runs one step; false when it has to wait for time to pass.
    bool Execute(World& world, const LoadedScene& scene, const Camera& camera, const Step& step);
    bool StartDrive(World& world, const ScriptCommand& command);
    /// One frame of the running drive; false while it goes on.
    bool UpdateDrive(World& world, int coming_steps);
    bool WouldStopInside(float brake_distance) const;
    bool Tap(World& world, const Camera& camera, const ScriptCommand& command);
    void Fail(int line, const std::string& reason);

    std::string path_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    double wait_until_ = -1.0;  ///< world seconds the running wait ends at; negative for none
    bool release_after_wait_ = false;
    bool release_next_frame_ = false;  ///< a tap lifts its finger on the following frame
    std::optional<Drive> drive_;
    int step_limit_ = 0;
    PlayerController* player_ = nullptr;
    int exit_code_ = 0;
    bool failed_ = false;
    std::string capture_request_;
};

}  // namespace loopline
