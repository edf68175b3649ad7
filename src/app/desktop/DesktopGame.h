#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/FareFlights.h"
#include "app/FrameClock.h"
#include "app/desktop/ControllerRumble.h"
#include "app/desktop/DesktopApp.h"
#include "app/desktop/GameWindow.h"
#include "app/desktop/GlCameraCapture.h"
#include "app/desktop/SoundEffects.h"
#include "app/desktop/UiPainter.h"
#include "app/render/MultisampleTarget.h"
#include "app/render/SceneRenderer.h"

namespace loopline {

class Camera;
class DataFolderLock;
class GameController;
struct LoadedScene;
class PlayerController;
class SceneObject;
class WindowScript;
class World;

/// CPU seconds spent in one frame.
struct FrameCpu {
    double thread = 0.0;   ///< on the game's own thread
    double process = 0.0;  ///< by the whole process, a software renderer's threads included
    double wall = 0.0;     ///< real seconds from the previous frame's present to this one's
};

/// One run of the windowed game: the window, the world with its scene, and the loop that feeds
/// the finger to the world, steps it with real time, draws it and presents it.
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
    void StartUi(std::unique_ptr<ImFontAtlas> atlas);
    /// Creates the 3D view's renderer the first time it is needed; false (and the game ends
    /// with exit code 1) when its shaders do not build.
    bool EnsureRenderer();
    bool BuildWorld(const std::string& folder);
    void FindSceneRoles();
    void WireServices();
    void HandleEvent(const SDL_Event& event);
    void HandleWindowEvent(const SDL_WindowEvent& event);
    void FingerDown(glm::vec2 window_point);
    void FingerMove(glm::vec2 window_point);
    void FingerUp(glm::vec2 window_point);
    void SetPaused(bool paused);
    /// Runs the steps that are due, at most `step_limit` of them when there is one, and a frame.
    void AdvanceWorld(double real_seconds, std::optional<int> step_limit);
    void RenderFrame();
    /// A small notice in a corner while this run's progress may not outlive it.
    void PaintUnsavedNotice(const CanvasPlacement& canvas);
    /// Draws the gathered scene into the view's rectangle of the window, in window pixels.
    void DrawView(glm::vec2 origin, glm::vec2 size);
    /// Renders the screenshot's camera off screen; `gathered` when this frame already collected
    /// the scene's shapes.
    void DrawCameraTarget(bool gathered);
    void UpdateSound();
    CanvasPlacement Canvas() const;
    void WriteFrameLog() const;
    /// Saves the frame about to be presented into LOOPLINE_RECORD's folder when its time is due.
    void RecordFrame();
    void StartAfterFirstFrame();

    DesktopOptions options_;
    GameWindow window_;
    std::unique_ptr<DataFolderLock> folder_lock_;  ///< outlives the world and its store
    std::unique_ptr<World> world_;
    std::unique_ptr<LoadedScene> scene_;  ///< what the loader built, for the script's dump
    std::unique_ptr<SceneRenderer> renderer_;
    MultisampleTarget view_target_;  ///< the 3D view before it is resolved into the window
    std::unique_ptr<UiPainter> painter_;
    std::unique_ptr<WindowScript> script_;
    GlCameraCapture capture_;
    ControllerRumble rumble_;
    SoundEffects sound_;
    std::vector<OverlayItem> overlay_;
    FareFlights fares_;

    Camera* camera_ = nullptr;
    GameController* game_ = nullptr;
    PlayerController* player_ = nullptr;

    FrameClock frame_clock_;
    bool running_ = true;
    bool paused_ = false;
    int exit_code_ = 0;
    /// A finger went down on the game view (not on the UI) and has not come up yet.
    bool finger_on_view_ = false;
    SDL_FingerID finger_ = 0;
    bool finger_is_touch_ = false;
    std::string frame_log_path_;  ///< where each frame's CPU milliseconds go at exit; empty: none
    std::vector<FrameCpu> frame_cpu_;
    std::string record_folder_;  ///< where LOOPLINE_RECORD's frames go; empty: none
    double next_record_seconds_ = 0.0;
    bool first_frame_presented_ = false;
    long long first_present_unix_ns_ = 0;  ///< wall clock of the first present, for the log
    double last_present_ = 0.0;            ///< SecondsNow() at the last present
};

}  // namespace loopline
