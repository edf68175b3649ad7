#pragma once

#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/desktop/ControllerRumble.h"
#include "app/desktop/DesktopApp.h"
#include "app/desktop/GameWindow.h"
#include "app/desktop/GlCameraCapture.h"
#include "app/desktop/SoundEffects.h"
#include "app/session/GameSession.h"

namespace loopline {

class DataFolderLock;
struct ScriptCommand;

/// CPU seconds spent in one frame.
struct FrameCpu {
    double thread = 0.0;   ///< on the game's own thread
    double process = 0.0;  ///< by the whole process, a software renderer's threads included
    double wall = 0.0;     ///< real seconds from the previous frame's present to this one's
};

/// The desktop host of the game session: the SDL window and its GL context, SDL's events turned
/// into the session's presses, keys and focus, real time, presentation, sound, rumble and the
/// data folder.
class DesktopGame {
  public:
    explicit DesktopGame(DesktopOptions options);
    ~DesktopGame();
    DesktopGame(const DesktopGame&) = delete;
    DesktopGame& operator=(const DesktopGame&) = delete;

    /// Plays until the window closes or the script ends; the process exit code.
    int Run();

  private:
    bool Start();
    bool LoadScript();
    void WireServices();
    void HandleEvent(const SDL_Event& event);
    void HandleWindowEvent(const SDL_WindowEvent& event);
    /// The window's own script commands: `capture FILE`, and mouse and finger events pushed
    /// into SDL's queue, so they take the player's road from there.
    std::string RunHostCommand(const ScriptCommand& command);
    std::string PushPointerEvent(const ScriptCommand& command);
    void Frame(double elapsed);
    void WriteFrameLog() const;
    /// Saves the frame about to be presented into LOOPLINE_RECORD's folder when its time is due.
    void RecordFrame();
    void StartAfterFirstFrame();

    DesktopOptions options_;
    GameWindow window_;  ///< the GL context outlives the session's GL objects
    std::unique_ptr<DataFolderLock> folder_lock_;  ///< outlives the world and its store
    GameSession session_;
    GlCameraCapture capture_;
    ControllerRumble rumble_;
    SoundEffects sound_;

    bool running_ = true;
    int exit_code_ = 0;
    std::string script_text_;      ///< the script file's text, played from the first frame
    std::string capture_request_;  ///< the file a `capture` asked for in this frame
    std::string frame_log_path_;   ///< where each frame's CPU milliseconds go at exit; empty: none
    std::vector<FrameCpu> frame_cpu_;
    std::string record_folder_;  ///< where LOOPLINE_RECORD's frames go; empty: none
    double next_record_seconds_ = 0.0;
    bool first_frame_presented_ = false;
    long long first_present_unix_ns_ = 0;  ///< wall clock of the first present, for the log
    double last_present_ = 0.0;            ///< SecondsNow() at the last present
};

}  // namespace loopline
