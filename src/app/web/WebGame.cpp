#include "app/web/WebGame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <imgui.h>  // the atlas passes through here on its way to the session

#include "app/ui/ScreenFont.h"
#include "app/web/BrowserPreferenceStore.h"
#include "platform/Log.h"
#include "platform/World.h"

// The JavaScript bodies are not C++.
// clang-format off
// window.loopline, the page's interface for tests; `game` is the WebGame behind it.
EM_JS(void, loopline_expose, (void* game), {
    let ended = null;
    const take = (pointer) => {
        const text = UTF8ToString(pointer);
        _free(pointer);
        return text;
    };
    Module.looplineScriptEnded = (failure) => {
        const settle = ended;
        ended = null;
        if (settle) failure ? settle.reject(new Error(failure)) : settle.resolve();
    };
    window.loopline = {
        // Plays a script of the simulator's language; settles when it ends, rejected with
        // "line N: reason" when a command fails.
        run(text) {
            return new Promise((resolve, reject) => {
                const refused = take(ccall("loopline_run", "number", ["number", "string"],
                                           [game, String(text)]));
                if (refused) return reject(new Error(refused));
                ended = { resolve, reject };
            });
        },
        // The simulator's dump of this moment.
        dump() {
            return JSON.parse(take(ccall("loopline_dump", "number", ["number"], [game])));
        },
        // Where a player would press the named widget or object: { x, y } in the canvas's CSS
        // pixels, for tests that press there through the browser's own input.
        locate(name) {
            const answer = take(ccall("loopline_locate", "number", ["number", "string"],
                                      [game, String(name)]));
            if (answer.startsWith("!")) throw new Error(answer.slice(1));
            const [x, y] = answer.split(" ").map(Number);
            return { x, y };
        },
        // How the 3D view is drawn now (its share of the pixels, samples, shadows, the frame
        // time it follows), for the frame rate's benchmark.
        view() {
            return JSON.parse(take(ccall("loopline_view", "number", ["number"], [game])));
        },
    };
    window.addEventListener("pagehide", () => ccall("loopline_page_shown", null,
                                                    ["number", "number"], [game, 0]));
    window.addEventListener("pageshow", () => ccall("loopline_page_shown", null,
                                                    ["number", "number"],
                                                    [game, document.hidden ? 0 : 1]));
});

EM_JS(void, loopline_script_ended, (const char* failure), {
    Module.looplineScriptEnded(UTF8ToString(failure));
});
// clang-format on

// A new tab for the address, never this one: the game keeps running behind it.
EM_JS(void, loopline_open_url, (const char* url),
      { window.open(UTF8ToString(url), "_blank", "noopener"); });

// Where the browser can vibrate; elsewhere the signal is simply not felt.
// clang-format off
EM_JS(void, loopline_vibrate, (int milliseconds), {
    if (typeof navigator.vibrate === "function") navigator.vibrate(milliseconds);
});
// clang-format on

namespace {

/// A copy of `text` for the page, which frees it.
char* ForPage(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* loopline_run(loopline::WebGame* game, const char* text) {
    return ForPage(game->RunScript(text));
}

EMSCRIPTEN_KEEPALIVE char* loopline_dump(loopline::WebGame* game) {
    return ForPage(game->Dump());
}

EMSCRIPTEN_KEEPALIVE char* loopline_view(loopline::WebGame* game) {
    return ForPage(game->ViewReport());
}

EMSCRIPTEN_KEEPALIVE char* loopline_locate(loopline::WebGame* game, const char* name) {
    return ForPage(game->Locate(name));
}

EMSCRIPTEN_KEEPALIVE void loopline_page_shown(loopline::WebGame* game, int shown) {
    game->PageShown(shown != 0);
}

}  // extern "C"

namespace loopline {

namespace {

/// The screens' font, packed with the scene into the page's files.
constexpr const char* kFontPath = "/fonts/screen.ttf";
/// A phone's selection tick is a brief tap; the success pulse is felt as a buzz.
constexpr int kTickMilliseconds = 20;
constexpr int kPulseMilliseconds = 120;

glm::vec2 TargetPoint(long x, long y) {
    return {static_cast<float>(x), static_cast<float>(y)};
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* self) {
    auto& game = *static_cast<WebGame*>(self);
    // Returning true stops the browser's own handling: no selection, no context menu.
    if (event->button != 0) return EM_TRUE;
    const glm::vec2 point = TargetPoint(event->targetX, event->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) game.PointerDown(kMousePointer, point);
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) game.PointerUp(kMousePointer, point);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) game.PointerMove(kMousePointer, point);
    return EM_TRUE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* self) {
    auto& game = *static_cast<WebGame*>(self);
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (!touch.isChanged) continue;
        const glm::vec2 point = TargetPoint(touch.targetX, touch.targetY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) game.PointerDown(touch.identifier, point);
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) game.PointerMove(touch.identifier, point);
        if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL)
            game.PointerUp(touch.identifier, point);
    }
    // A touch's start, move and end are the game's (no scroll, zoom or made-up mouse events);
    // a cancel cannot be cancelled, so the browser keeps it.
    return type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? EM_FALSE : EM_TRUE;
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* event, void* self) {
    if (std::string(event->code) != "Space" || event->repeat) return EM_FALSE;
    static_cast<WebGame*>(self)->KeyDown("space");
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
    static_cast<WebGame*>(self)->PageShown(event->hidden == 0);
    return EM_FALSE;
}

}  // namespace

WebGame::WebGame(std::string scene_path) : scene_path_(std::move(scene_path)) {}

bool WebGame::Start() {
    if (!canvas_.Open()) return false;
    // The screens' font and shaders come before the world: the loading card's frame needs them.
    session_.StartScreens(BuildScreenFontAtlas(kFontPath));
    return true;
}

bool WebGame::FinishStart() {
    GameSession::WorldSetup setup;
    setup.scene_path = scene_path_;
    setup.seed = static_cast<std::uint64_t>(emscripten_get_now() * 1000.0) | 1u;
    setup.store = BrowserPreferenceStore::Open(OpenLocalStorage());
    std::string error;
    if (!session_.BuildWorld(std::move(setup), error)) {
        LogMessage(error);
        return false;
    }
    WireServices();
    ListenToPage();
    loopline_expose(this);
    last_frame_ms_ = emscripten_get_now();
    return true;
}

void WebGame::WireServices() {
    World& world = session_.world();
    world.device().set_url_opener([](const std::string& url) { loopline_open_url(url.c_str()); });
    // The game asks only while Vibration is 1; every request is counted for the dump.
    world.haptics().set_backend([](Haptics::Signal signal) {
        loopline_vibrate(signal == Haptics::Signal::kSuccessPulse ? kPulseMilliseconds
                                                                  : kTickMilliseconds);
    });
    for (const std::string& line : world.device().log())
        std::cout << line << "\n";
    world.device().set_log_sink([](const std::string& line) { std::cout << line << std::endl; });
}

void WebGame::ListenToPage() {
    const char* canvas = WebCanvas::kSelector;
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(canvas, this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(canvas, this, EM_TRUE, OnMouse);
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
}

void WebGame::PointerDown(PointerId id, glm::vec2 point) {
    sound_.Unlock();
    session_.PointerDown(id, point);
}

void WebGame::PointerMove(PointerId id, glm::vec2 point) {
    session_.PointerMove(id, point);
}

void WebGame::PointerUp(PointerId id, glm::vec2 point) {
    // A touch's press does not count as the player's gesture in every browser; its lift does.
    sound_.Unlock();
    session_.PointerUp(id, point);
}

void WebGame::PageShown(bool shown) {
    session_.SetHidden(!shown);
    sound_.SetPaused(session_.paused());
}

std::string WebGame::RunScript(const std::string& text) {
    std::string error;
    session_.PlayScript(text, {}, {}, error);
    return error;
}

std::string WebGame::Locate(const std::string& name) const {
    std::string error;
    const std::optional<glm::vec2> point = session_.ScreenPointOf(name, error);
    if (!point) return "!" + error;
    return std::to_string(point->x) + " " + std::to_string(point->y);
}

void WebGame::Frame() {
    canvas_.FollowPageSize();
    session_.SetSurface(canvas_.size_points(), glm::vec2(canvas_.size_pixels()));
    if (!first_frame_drawn_) {
        // The page's first frame is the loading screen's card, drawn before the world exists;
        // the browser presents it when this callback returns, and the start-up measurement
        // reads the mark.
        session_.DrawLoadingCard();
        first_frame_drawn_ = true;
        EM_ASM(performance.mark("loopline-first-frame"));
        return;
    }
    // The next frame builds the world (the page stands still on the card for that moment) and
    // goes on to draw it; when it cannot, the card stays and the reason is on the console.
    if (!session_.built() && !FinishStart()) {
        emscripten_cancel_main_loop();
        return;
    }
    const double now = emscripten_get_now();
    const double elapsed = (now - last_frame_ms_) / 1000.0;
    last_frame_ms_ = now;
    if (!session_.Advance(elapsed)) loopline_script_ended(session_.script_failure().c_str());
    sound_.Update(session_.Cue());
    session_.Draw();
    if (!first_screen_drawn_) {
        first_screen_drawn_ = true;
        EM_ASM(performance.mark("loopline-first-screen"));
    }
}

}  // namespace loopline
