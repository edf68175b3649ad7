#include "app/web/WebGame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <GLES3/gl3.h>
#include <backends/imgui_impl_opengl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <imgui.h>

#include "app/SceneRoles.h"
#include "app/StateDump.h"
#include "app/render/Letterbox.h"
#include "app/web/BrowserPreferenceStore.h"
#include "game/GameController.h"
#include "platform/Camera.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "scene/GameUiBuilder.h"
#include "scene/SceneLoader.h"
#include "train/PlayerController.h"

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

EMSCRIPTEN_KEEPALIVE void loopline_page_shown(loopline::WebGame* game, int shown) {
    game->PageShown(shown != 0);
}

}  // extern "C"

namespace loopline {

namespace {

/// Rasterised large once; screens scale it down, which stays crisp at high pixel ratios.
constexpr float kFontPixels = 48.0f;
/// The screens' font, packed with the scene into the page's files.
constexpr const char* kFontPath = "/fonts/screen.ttf";
/// A phone's selection tick is a brief tap; the success pulse is felt as a buzz.
constexpr int kTickMilliseconds = 20;
constexpr int kPulseMilliseconds = 120;

std::unique_ptr<ImFontAtlas> BuildFontAtlas() {
    auto atlas = std::make_unique<ImFontAtlas>();
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    ImFont* font = atlas->AddFontFromFileTTF(kFontPath, kFontPixels, &config);
    if (font == nullptr) {
        std::cerr << "loopline: no screen font at " << kFontPath << "; using ImGui's own\n";
        ImFontConfig fallback;
        fallback.SizePixels = kFontPixels / 2.0f;
        atlas->AddFontDefault(&fallback);
    }
    return atlas;
}

glm::vec2 TouchPoint(const EmscriptenTouchPoint& point) {
    return {static_cast<float>(point.targetX), static_cast<float>(point.targetY)};
}

}  // namespace

WebGame::WebGame(std::string scene_path) : scene_path_(std::move(scene_path)) {}

bool WebGame::Start() {
    if (!canvas_.Open()) return false;
    // The screens' font and shaders come before the world: the loading card's frame needs them.
    StartUi();
    return true;
}

bool WebGame::FinishStart() {
    if (!BuildWorld()) return false;
    WireServices();
    FindSceneRoles();
    if (camera_ == nullptr) {
        std::cerr << "loopline: the scene " << scene_path_ << " has no camera\n";
        return false;
    }
    ListenToPage();
    loopline_expose(this);
    last_frame_ms_ = emscripten_get_now();
    return true;
}

bool WebGame::BuildWorld() {
    WorldOptions world_options;
    world_options.seed = static_cast<std::uint64_t>(emscripten_get_now() * 1000.0) | 1u;
    world_options.store = BrowserPreferenceStore::Open(OpenLocalStorage());
    world_ = std::make_unique<World>(std::move(world_options));
    std::string error;
    std::optional<LoadedScene> scene = LoadScene(*world_, scene_path_, error);
    if (!scene) {
        std::cerr << "loopline: " << error << "\n";
        return false;
    }
    scene_ = std::make_unique<LoadedScene>(std::move(*scene));
    return true;
}

void WebGame::WireServices() {
    World& world = *world_;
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

void WebGame::FindSceneRoles() {
    const SceneRoles roles = loopline::FindSceneRoles(*world_, *scene_);
    camera_ = roles.camera;
    player_ = roles.player;
    game_ = roles.game;
}

void WebGame::StartUi() {
    atlas_ = BuildFontAtlas();
    IMGUI_CHECKVERSION();
    ImGui::CreateContext(atlas_.get());
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // layout comes from the scene, nothing to remember
    io.BackendPlatformName = "loopline_web";
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowMinSize = ImVec2(1.0f, 1.0f);
    ImGui::GetStyle().WindowPadding = ImVec2(0.0f, 0.0f);
    ImGui::GetStyle().WindowBorderSize = 0.0f;
    ImFont* font = atlas_->Fonts.empty() ? nullptr : atlas_->Fonts[0];
    io.FontDefault = font;
    ImGui_ImplOpenGL3_Init("#version 300 es");
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    painter_ = std::make_unique<UiPainter>(font);
}

void WebGame::ListenToPage() {
    const char* canvas = WebCanvas::kSelector;
    // Returning true stops the browser's own handling: no scroll, zoom, selection, context menu,
    // and no mouse events made up from a touch.
    const auto mouse = [](int type, const EmscriptenMouseEvent* event, void* self) -> EM_BOOL {
        auto& game = *static_cast<WebGame*>(self);
        if (game.touch_ || event->button != 0) return EM_TRUE;
        const glm::vec2 point{static_cast<float>(event->targetX),
                              static_cast<float>(event->targetY)};
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) game.PointerDown(point);
        if (type == EMSCRIPTEN_EVENT_MOUSEUP) game.PointerUp(point);
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && (event->buttons & 1)) game.PointerMove(point);
        return EM_TRUE;
    };
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, mouse);
    emscripten_set_mouseup_callback(canvas, this, EM_TRUE, mouse);
    emscripten_set_mousemove_callback(canvas, this, EM_TRUE, mouse);

    const auto touch = [](int type, const EmscriptenTouchEvent* event, void* self) -> EM_BOOL {
        auto& game = *static_cast<WebGame*>(self);
        for (int i = 0; i < event->numTouches; ++i) {
            const EmscriptenTouchPoint& point = event->touches[i];
            if (!point.isChanged) continue;
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                // The first finger drives; the others are ignored until it lifts.
                if (game.touch_) continue;
                game.touch_ = point.identifier;
                game.PointerDown(TouchPoint(point));
            } else if (game.touch_ && *game.touch_ == point.identifier) {
                if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                    game.PointerMove(TouchPoint(point));
                } else {
                    game.touch_.reset();
                    game.PointerUp(TouchPoint(point));
                }
            }
        }
        return EM_TRUE;
    };
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, touch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, touch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, touch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, touch);

    emscripten_set_keydown_callback(
        EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE,
        [](int, const EmscriptenKeyboardEvent* event, void* self) -> EM_BOOL {
            auto& game = *static_cast<WebGame*>(self);
            if (std::string(event->code) != "Space" || event->repeat) return EM_FALSE;
            game.world_->input().KeyDown("space");
            return EM_TRUE;
        });
    emscripten_set_visibilitychange_callback(
        this, EM_TRUE,
        [](int, const EmscriptenVisibilityChangeEvent* event, void* self) -> EM_BOOL {
            static_cast<WebGame*>(self)->PageHidden(event->hidden != 0);
            return EM_FALSE;
        });
}

void WebGame::PointerDown(glm::vec2 point) {
    sound_.Unlock();
    ui_changes_.push_back({point, true});
    const glm::vec2 reference = Canvas().ToReference(point);
    if (!UiPainter::PressDrives(*world_, reference)) return;
    finger_on_view_ = true;
    world_->input().PointerPress(reference);
}

void WebGame::PointerMove(glm::vec2 point) {
    if (ui_changes_.empty()) ui_pointer_ = point;
    if (finger_on_view_) world_->input().PointerMove(Canvas().ToReference(point));
}

void WebGame::PointerUp(glm::vec2 point) {
    // A touch's press does not count as the player's gesture in every browser; its lift does.
    sound_.Unlock();
    ui_changes_.push_back({point, false});
    finger_on_view_ = false;
    world_->input().PointerRelease(Canvas().ToReference(point));
}

void WebGame::PageHidden(bool hidden) {
    SetPaused(hidden);
}

void WebGame::PageShown(bool shown) {
    SetPaused(!shown);
}

std::string WebGame::RunScript(const std::string& text) {
    if (script_) return "a script is still playing";
    std::string error;
    script_ = WebScript::Parse(text, error);
    return error;
}

std::string WebGame::Dump() {
    return DumpState(*world_, *scene_).dump();
}

void WebGame::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    // The pause notice saves the progress: a hidden page may be closed without another word.
    world_->Pause(paused);
    frame_clock_.Forget();
    sound_.SetPaused(paused);
}

void WebGame::Frame() {
    if (!world_ && !StartFrame()) return;
    const double now = emscripten_get_now();
    const double elapsed = (now - last_frame_ms_) / 1000.0;
    last_frame_ms_ = now;
    canvas_.FollowPageSize();
    if (script_ &&
        !script_->Update(*world_, *scene_, frame_clock_.ComingSteps(elapsed, script_ != nullptr))) {
        const std::string failure = script_->failure();
        script_.reset();
        loopline_script_ended(failure.c_str());
    }
    if (!paused_)
        frame_clock_.Advance(*world_, elapsed, script_ != nullptr,
                             script_ ? script_->TakeStepLimit() : std::nullopt);
    sound_.Update(CueOf(game_, player_));
    RenderFrame();
    if (!first_screen_drawn_) {
        first_screen_drawn_ = true;
        EM_ASM(performance.mark("loopline-first-screen"));
    }
}

bool WebGame::StartFrame() {
    // The page's first frame is the loading screen's card, drawn before the world exists; the
    // next frame builds the world (the page stands still for that moment, on the card) and goes
    // on to draw it.
    if (!first_frame_drawn_) {
        PaintLoadingCard();
        // The browser presents what this callback drew when it returns; the start-up
        // measurement reads the mark.
        first_frame_drawn_ = true;
        EM_ASM(performance.mark("loopline-first-frame"));
        return false;
    }
    if (FinishStart()) return true;
    // The card stays; the reason is on the console.
    emscripten_cancel_main_loop();
    return false;
}

void WebGame::PaintLoadingCard() {
    canvas_.FollowPageSize();
    const CanvasPlacement canvas = Canvas();
    const glm::vec2 points = canvas_.size_points();
    const glm::vec2 pixels = canvas_.size_pixels();
    ClearLetterboxedView(canvas.origin, canvas.size(), points, pixels, kLoadingCard.color);
    BeginUiFrame(points, pixels, 1.0f / 60.0f);
    painter_->PaintLoadingCard(canvas, kLoadingCard);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void WebGame::BeginUiFrame(glm::vec2 points, glm::vec2 pixels, float seconds) {
    glViewport(0, 0, static_cast<GLsizei>(pixels.x), static_cast<GLsizei>(pixels.y));
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(points.x, points.y);
    io.DisplayFramebufferScale = ImVec2(pixels.x / points.x, pixels.y / points.y);
    io.DeltaTime = std::max(seconds, 1e-4f);
    FeedUiPointer();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
}

CanvasPlacement WebGame::Canvas() const {
    const glm::vec2 page = canvas_.size_points();
    CanvasPlacement canvas;
    canvas.scale = std::min(page.x / 1080.0f, page.y / 1920.0f);
    canvas.origin = (page - canvas.size()) * 0.5f;
    return canvas;
}

bool WebGame::EnsureRenderer() {
    if (renderer_) return true;
    if (renderer_failed_) return false;
    auto renderer = std::make_unique<SceneRenderer>();
    if (!renderer->Init()) {
        // The screens still work; the view stays the sky colour.
        std::cerr << "loopline: the 3D view cannot be drawn in this browser\n";
        renderer_failed_ = true;
        return false;
    }
    if (scene_) renderer->AddModelFiles(scene_->data.models);
    renderer->WarmUp();
    renderer_ = std::move(renderer);
    return true;
}

void WebGame::FeedUiPointer() {
    // One change per frame, so ImGui sees a press and its release in frames of their own.
    if (!ui_changes_.empty()) {
        ui_pointer_ = ui_changes_.front().point;
        ui_down_ = ui_changes_.front().down;
        ui_changes_.pop_front();
    }
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(ui_pointer_.x, ui_pointer_.y);
    io.MouseDown[0] = ui_down_;
}

void WebGame::RenderFrame() {
    const CanvasPlacement canvas = Canvas();
    const glm::vec2 points = canvas_.size_points();
    const glm::vec2 pixels = canvas_.size_pixels();
    const ViewRect view = ClearLetterboxedView(canvas.origin, canvas.size(), points, pixels);

    // Under the loading and consent screen the view is not drawn at all.
    const bool view_shown = !UiPainter::HidesView(*world_) && EnsureRenderer();
    if (view_shown) {
        renderer_->Gather(*world_);
        DrawView(view);
    } else {
        overlay_.clear();
    }
    world_->NotifyCameraRendered(camera_->object());

    BeginUiFrame(points, pixels, static_cast<float>(world_->delta_seconds()));
    if (player_ != nullptr && game_ != nullptr)
        fares_.Update(*player_, *game_, *camera_, ImGui::GetTime());
    painter_->Paint(*world_, canvas, overlay_, fares_.flights());
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    painter_->RunClicks(*world_, canvas);
}

void WebGame::DrawView(const ViewRect& view) {
    // As in the window: 4x multisampled off screen, resolved into the view's rectangle; straight
    // into the page's buffer where the browser gives no multisampled target.
    const bool multisampled = view_target_.Bind(glm::ivec2(view.size));
    renderer_->Draw(*camera_, camera_->screen_size.x / camera_->screen_size.y, &overlay_);
    if (multisampled) view_target_.ResolveToWindow(glm::ivec2(view.origin));
}

}  // namespace loopline
