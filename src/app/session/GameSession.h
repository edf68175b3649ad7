#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "app/FareFlights.h"
#include "app/FrameClock.h"
#include "app/ScriptPlayer.h"
#include "app/SoundMixer.h"
#include "app/render/Gl.h"
#include "app/render/Letterbox.h"
#include "app/render/OverlayItem.h"
#include "app/render/SceneRenderer.h"
#include "app/render/ViewTarget.h"
#include "app/session/PressRoad.h"
#include "app/session/RenderScale.h"
#include "app/session/ScreensRenderer.h"
#include "app/session/SessionScript.h"
#include "app/ui/UiPainter.h"

struct ImFontAtlas;

namespace loopline {

class Camera;
class GameController;
struct LoadedScene;
class PlayerController;
class PreferenceStore;
class World;

/// A host's off-screen picture of one camera (the window's debug screenshot), drawn in the
/// frame before any camera reports that it rendered.
class OffscreenCamera {
  public:
    virtual ~OffscreenCamera() = default;
    /// The camera whose picture is wanted this frame, or null.
    virtual const Camera* target_camera() const = 0;
    /// Binds the target for drawing with its viewport; false when there is none.
    virtual bool BindTarget() = 0;
    /// Makes what was drawn since BindTarget readable.
    virtual void Resolve() = 0;
    /// What BindTarget bound, and its width over its height.
    virtual DrawTarget target() const = 0;
    virtual float aspect() const = 0;
};

/// One run of the game behind a window or a page: the world with its scene, the script, the
/// frame clock, the one road every press takes, where the canvas sits, and the frame (the 3D
/// view, the screens, the fares and the notices). The host gives it events in its own window
/// points, real time, a GL context with ImGui's font, and presents what it drew.
class GameSession {
  public:
    /// How the world is made.
    struct WorldSetup {
        std::string scene_path;
        std::uint64_t seed = 1;
        std::unique_ptr<PreferenceStore> store;
        std::string data_folder;  ///< empty for none (the page)
    };

    /// `view_format` is the host framebuffer's colour format (a page's without alpha is RGB8).
    explicit GameSession(GLenum view_format = GL_RGBA8);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    /// Reads the scene and builds the world; any thread, no GL. False with the reason in
    /// `error` when the scene is refused or has no camera.
    bool BuildWorld(WorldSetup setup, std::string& error);
    /// Starts Dear ImGui on the host's current GL context with the screens' font atlas, which
    /// the session keeps.
    void StartScreens(std::unique_ptr<ImFontAtlas> atlas);
    /// Plays a script from the next frame on; `host_commands` are the host's own, which
    /// `extension` runs. False with "line N: reason" in `error` for a bad script, or when one is
    /// playing already.
    bool PlayScript(std::string_view text, std::span<const std::string_view> host_commands,
                    ScriptPlayer::Extension extension, std::string& error);
    /// The off-screen camera picture the host offers; null for none.
    void set_offscreen_camera(OffscreenCamera* offscreen) { offscreen_ = offscreen; }

    // Input, in the host's window points (CSS pixels in the page).
    /// A finger or the mouse goes down. The first one drives; others wait until it lifts.
    void PointerDown(PointerId id, glm::vec2 point);
    void PointerMove(PointerId id, glm::vec2 point);
    void PointerUp(PointerId id, glm::vec2 point);
    void KeyDown(const std::string& key);
    /// The window lost focus or was minimised, or the page went hidden (and back). Either way
    /// the game gets its pause notice, which saves; a playing script keeps the world running.
    void SetHidden(bool hidden);

    /// The window's (or the page's) size, read once a frame before the script and the drawing.
    void SetSurface(glm::vec2 points, glm::vec2 pixels);
    /// The script's due commands and the physics steps of `real_seconds`, then a frame of the
    /// world. False once the script has ended (script_failure() says how).
    bool Advance(double real_seconds);
    /// Builds the 3D view's pipeline now, behind a screen, rather than in the first frame that
    /// shows it.
    void PrepareView() { EnsureRenderer(); }
    /// Draws the frame into the host's framebuffer: the 3D view where the letterbox puts it,
    /// then the screens, the fares and the notices.
    void Draw();
    /// The loading screen's card alone, for a frame before the world is built.
    void DrawLoadingCard();

    /// "line N: reason" once a script failed; empty while none did.
    const std::string& script_failure() const { return script_failure_; }
    /// Where a player would press the named widget or object, in window points.
    std::optional<glm::vec2> ScreenPointOf(std::string_view name, std::string& error) const;
    /// The simulator's dump of this moment, as JSON text.
    std::string Dump() const;
    /// How the 3D view is drawn now, as JSON: "scale", "multisampled", "shadows_every_frame"
    /// and the smoothed "frame_ms" that they follow.
    std::string ViewReport() const;
    SoundCue Cue() const { return CueOf(game_, player_); }
    bool paused() const { return paused_; }
    /// BuildWorld has made the world and its scene.
    bool built() const { return scene_ != nullptr; }
    World& world() { return *world_; }

  private:
    void SetPaused(bool paused);
    /// The camera's picture covers the view, which may reach beyond the canvas.
    void FitCameraToView();
    /// Creates the 3D view's renderer the first time it is needed; false for good when the GL
    /// cannot build its shaders (one line on stderr), and the screens play on over the sky.
    bool EnsureRenderer();
    void DrawView(const ViewRect& view);
    void DrawOffscreenCamera(bool gathered);
    void BeginScreens(float seconds);
    void EndScreens();
    /// A small notice in a corner while this run's progress may not outlive it.
    void PaintUnsavedNotice();

    GLenum view_format_;
    std::unique_ptr<World> world_;
    std::unique_ptr<LoadedScene> scene_;
    std::unique_ptr<ImFontAtlas> atlas_;  ///< outlives the ImGui context that draws with it
    bool screens_started_ = false;
    std::unique_ptr<ScreensRenderer> screens_renderer_;  ///< null when the GL refused it
    std::unique_ptr<UiPainter> painter_;
    std::unique_ptr<SceneRenderer> renderer_;
    bool renderer_failed_ = false;
    std::unique_ptr<ViewTarget> view_target_;  ///< made with the GL, in the first Draw
    RenderScale render_scale_;
    std::unique_ptr<SessionScript> script_;
    std::string script_failure_;
    OffscreenCamera* offscreen_ = nullptr;
    std::vector<OverlayItem> overlay_;
    FareFlights fares_;
    PressRoad press_road_;

    Camera* camera_ = nullptr;
    GameController* game_ = nullptr;
    PlayerController* player_ = nullptr;

    FrameClock frame_clock_;
    bool paused_ = false;
    glm::vec2 points_{1.0f};  ///< the surface in window points
    glm::vec2 pixels_{1.0f};  ///< and in framebuffer pixels
    CanvasPlacement canvas_;
};

}  // namespace loopline
