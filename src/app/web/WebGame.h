#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/FareFlights.h"
#include "app/FrameClock.h"
#include "app/desktop/UiPainter.h"
#include "app/render/Letterbox.h"
#include "app/render/MultisampleTarget.h"
#include "app/render/OverlayItem.h"
#include "app/render/SceneRenderer.h"
#include "app/web/WebCanvas.h"
#include "app/web/WebScript.h"
#include "app/web/WebSound.h"

struct ImFontAtlas;
struct ImFont;

namespace loopline {

class Camera;
class GameController;
struct LoadedScene;
class PlayerController;
class World;

/// One run of the game in a browser page: the canvas, the world with its scene, and the frame
/// the browser calls (emscripten's main loop) that feeds the finger to the world, steps it with
/// real time, draws it and lets the browser present it.
class WebGame {
  public:
    explicit WebGame(std::string scene_path);
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    /// Opens the canvas and the screens; false (with console lines) when the page cannot draw.
    /// The world comes in the frames that follow.
    bool Start();
    /// One frame: the steps that real time brings, the drawing. The first is the loading card;
    /// the second builds the world.
    void Frame();

    // The page's interface for tests, `loopline.run(text)` and `loopline.dump()`.
    /// Starts playing a script from the next frame; the reason when it cannot (a bad line, a
    /// script still playing), empty when it starts. Its end goes to the page.
    std::string RunScript(const std::string& text);
    /// The simulator's dump of this moment, as JSON text.
    std::string Dump();
    /// The page is shown again (`pageshow`) or goes away (`pagehide`).
    void PageShown(bool shown);

  private:
    /// A change of the primary button for Dear ImGui, which reads one state per frame: a tap's
    /// press and release arrive between two frames and must reach it in two.
    struct UiPointerChange {
        glm::vec2 point{0.0f};
        bool down = false;
    };

    /// The frames before the world plays; true once it is built and this frame may play it.
    bool StartFrame();
    void PaintLoadingCard();
    /// Builds the world and listens to the page; false (with console lines) when it cannot.
    bool FinishStart();
    bool BuildWorld();
    void FindSceneRoles();
    void WireServices();
    void StartUi();
    void ListenToPage();
    bool EnsureRenderer();

    // Page events, in canvas CSS pixels.
    void PointerDown(glm::vec2 point);
    void PointerMove(glm::vec2 point);
    void PointerUp(glm::vec2 point);
    void PageHidden(bool hidden);
    void SetPaused(bool paused);
    void FeedUiPointer();
    /// Dear ImGui's frame over the whole canvas, `seconds` after the one before.
    void BeginUiFrame(glm::vec2 points, glm::vec2 pixels, float seconds);
    void RenderFrame();
    void DrawView(const ViewRect& view);
    CanvasPlacement Canvas() const;

    std::string scene_path_;
    WebCanvas canvas_;
    std::unique_ptr<World> world_;
    std::unique_ptr<LoadedScene> scene_;
    std::unique_ptr<SceneRenderer> renderer_;
    /// The 3D view before it is resolved into the page's buffer, which has no alpha.
    MultisampleTarget view_target_{GL_RGB8};
    std::unique_ptr<ImFontAtlas> atlas_;
    std::unique_ptr<UiPainter> painter_;
    std::vector<OverlayItem> overlay_;
    FareFlights fares_;
    WebSound sound_;
    std::unique_ptr<WebScript> script_;  ///< the script the page is playing, if any

    Camera* camera_ = nullptr;
    GameController* game_ = nullptr;
    PlayerController* player_ = nullptr;

    std::deque<UiPointerChange> ui_changes_;
    glm::vec2 ui_pointer_{-1.0f};
    bool ui_down_ = false;
    double last_frame_ms_ = 0.0;
    FrameClock frame_clock_;
    bool paused_ = false;
    bool renderer_failed_ = false;
    bool first_frame_drawn_ = false;   ///< the loading card
    bool first_screen_drawn_ = false;  ///< the first frame of the built world
    /// A press went down on the game view (not on the UI) and has not come up yet.
    bool finger_on_view_ = false;
    /// The finger that drives, while one touches; other fingers and the mouse wait for it.
    std::optional<long> touch_;
};

}  // namespace loopline
