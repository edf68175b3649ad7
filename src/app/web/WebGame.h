#pragma once

#include <string>

#include <glm/glm.hpp>

#include "app/session/GameSession.h"
#include "app/web/WebCanvas.h"
#include "app/web/WebSound.h"

namespace loopline {

/// The page host of the game session: the canvas and its WebGL2 context, the page's mouse,
/// touch, keys and visibility turned into the session's input, the browser's clock, Web Audio,
/// vibration and the page's storage. The browser presents what each frame drew.
class WebGame {
  public:
    explicit WebGame(std::string scene_path);
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    /// Opens the canvas and the screens; false (with console lines) when the page cannot draw.
    /// The world comes in the frames that follow.
    bool Start();
    /// One frame (emscripten's main loop). The first is the loading card; the second builds
    /// the world.
    void Frame();

    // The page's interface for tests, `loopline.run(text)`, `loopline.dump()` and
    // `loopline.locate(name)`.
    /// Starts playing a script from the next frame; the reason when it cannot (a bad line, a
    /// script still playing), empty when it starts. Its end goes to the page.
    std::string RunScript(const std::string& text);
    std::string Dump() const { return session_.Dump(); }
    std::string ViewReport() const { return session_.ViewReport(); }
    /// Where a player would press the named widget or object, as "x y" in canvas CSS pixels;
    /// "!reason" when it cannot be pressed.
    std::string Locate(const std::string& name) const;
    /// The page is shown again (`pageshow`) or goes away (`pagehide`, `visibilitychange`).
    void PageShown(bool shown);

    // Page events, in canvas CSS pixels.
    void PointerDown(PointerId id, glm::vec2 point);
    void PointerMove(PointerId id, glm::vec2 point);
    void PointerUp(PointerId id, glm::vec2 point);
    void KeyDown(const std::string& key) { session_.KeyDown(key); }

  private:
    /// Builds the world and listens to the page; false (with console lines) when it cannot.
    bool FinishStart();
    void WireServices();
    void ListenToPage();

    std::string scene_path_;
    WebCanvas canvas_;  ///< the GL context outlives the session's GL objects
    /// The page's buffer has no alpha: the view resolves into RGB8.
    GameSession session_{GL_RGB8};
    WebSound sound_;
    double last_frame_ms_ = 0.0;
    bool first_frame_drawn_ = false;   ///< the loading card
    bool first_screen_drawn_ = false;  ///< the first frame of the built world
};

}  // namespace loopline
