#include "app/session/GameSession.h"

#include <algorithm>
#include <cfloat>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "app/SceneRoles.h"
#include "app/StateDump.h"
#include "app/session/CanvasPoint.h"
#include "app/ui/ScreenPlacement.h"
#include "game/GameController.h"
#include "game/NumberFormat.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "scene/GameUiBuilder.h"
#include "scene/SceneLoader.h"

namespace loopline {

GameSession::GameSession(GLenum view_format) : view_format_(view_format) {}

GameSession::~GameSession() {
    // The GL objects go while the host's context still stands, the ImGui context last.
    renderer_.reset();
    view_target_.reset();
    screens_renderer_.reset();
    if (screens_started_) ImGui::DestroyContext();
}

bool GameSession::BuildWorld(WorldSetup setup, std::string& error) {
    WorldOptions options;
    options.seed = setup.seed;
    options.store = std::move(setup.store);
    options.data_folder = setup.data_folder;
    world_ = std::make_unique<World>(std::move(options));
    if (!setup.data_folder.empty()) world_->device().set_data_folder(setup.data_folder);
    std::optional<LoadedScene> scene = LoadScene(*world_, setup.scene_path, error);
    if (!scene) return false;
    const SceneRoles roles = FindSceneRoles(*world_, *scene);
    if (roles.camera == nullptr) {
        error = "the scene " + setup.scene_path + " has no camera";
        return false;
    }
    camera_ = roles.camera;
    player_ = roles.player;
    game_ = roles.game;
    scene_ = std::make_unique<LoadedScene>(std::move(*scene));
    FitCameraToView();
    return true;
}

void GameSession::StartScreens(std::unique_ptr<ImFontAtlas> atlas) {
    atlas_ = std::move(atlas);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext(atlas_.get());
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // layout comes from the scene, nothing to remember
    io.BackendPlatformName = "loopline_session";
    ImGui::StyleColorsDark();
    io.BackendRendererName = "loopline_screens";
    if (ScreensRenderer::kHasVertexOffset)
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    ImFont* font = atlas_->Fonts.empty() ? nullptr : atlas_->Fonts[0];
    io.FontDefault = font;
    screens_started_ = true;
    auto screens = std::make_unique<ScreensRenderer>();
    // Without it the game still plays; the reason is on stderr already.
    if (screens->Init(*atlas_)) screens_renderer_ = std::move(screens);
    painter_ = std::make_unique<UiPainter>(font);
}

bool GameSession::PlayScript(std::string_view text, std::span<const std::string_view> host_commands,
                             ScriptPlayer::Extension extension, std::string& error) {
    if (script_) {
        error = "a script is still playing";
        return false;
    }
    script_ = SessionScript::Parse(text, host_commands, std::move(extension), error);
    script_failure_.clear();
    return script_ != nullptr;
}

void GameSession::PointerDown(PointerId id, glm::vec2 point) {
    press_road_.Down(*world_, canvas_, id, point);
}

void GameSession::PointerMove(PointerId id, glm::vec2 point) {
    press_road_.Move(*world_, canvas_, id, point);
}

void GameSession::PointerUp(PointerId id, glm::vec2 point) {
    press_road_.Up(*world_, canvas_, id, point);
}

void GameSession::KeyDown(const std::string& key) {
    world_->input().KeyDown(key);
}

void GameSession::SetHidden(bool hidden) {
    // A script plays on through the host's focus changes (a test's window may never have
    // focus); the store is saved all the same.
    if (hidden && script_) {
        world_->Pause(true);
        world_->Pause(false);
        return;
    }
    SetPaused(hidden);
}

void GameSession::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    world_->Pause(paused);
    // Time spent away is not played back when the game returns.
    frame_clock_.Forget();
}

void GameSession::SetSurface(glm::vec2 points, glm::vec2 pixels) {
    points_ = glm::max(points, glm::vec2(1.0f));
    pixels_ = glm::max(pixels, glm::vec2(1.0f));
    canvas_ = PlaceCanvas(points_);
    FitCameraToView();
    if (world_ != nullptr) PlaceScreens(*world_, canvas_);
}

void GameSession::FitCameraToView() {
    // Before the world's steps, whose press rays go through the camera's picture as shown.
    if (camera_ == nullptr) return;
    camera_->screen_origin = canvas_.ViewReferenceOrigin();
    camera_->screen_size = canvas_.ViewReferenceSize();
}

bool GameSession::Advance(double real_seconds) {
    render_scale_.NoteFrame(real_seconds);
    bool playing = true;
    // A script that has ended still gets this frame, with the world held where the script left
    // it: a script of one `wait 0` shows one frame.
    if (script_ && !script_->Update(*world_, *scene_,
                                    frame_clock_.ComingSteps(real_seconds, script_ != nullptr))) {
        script_failure_ = script_->failure();
        script_.reset();
        playing = false;
    }
    if (!paused_)
        frame_clock_.Advance(*world_, real_seconds, script_ != nullptr,
                             script_ ? script_->TakeStepLimit() : std::nullopt);
    return playing;
}

bool GameSession::EnsureRenderer() {
    if (renderer_) return true;
    if (renderer_failed_) return false;
    auto renderer = std::make_unique<SceneRenderer>();
    if (!renderer->Init()) {
        LogMessage("the 3D view cannot be drawn on this GL; the screens play on");
        renderer_failed_ = true;
        return false;
    }
    renderer->AddModelFiles(scene_->data.models);
    // One draw of nothing compiles the pipeline now rather than in the first frame that shows it.
    renderer->WarmUp({0, {0, 0, static_cast<GLint>(pixels_.x), static_cast<GLint>(pixels_.y)}});
    renderer_ = std::move(renderer);
    view_target_ = std::make_unique<ViewTarget>(view_format_);
    return true;
}

void GameSession::Draw() {
    // Under the loading and consent screen the view is not drawn at all: the first frames (and
    // so the start-up) do not wait for the 3D pipeline.
    const bool view_shown = !UiPainter::HidesView(*world_) && EnsureRenderer();
    // A drawn view covers its rectangle itself.
    const ViewRect view = ClearLetterboxedView(canvas_.ViewOrigin(), canvas_.ViewSize(), points_,
                                               pixels_, kSkyColor, !view_shown);
    if (view_shown) {
        renderer_->Gather(*world_);
        DrawView(view);
    } else {
        overlay_.clear();
    }
    // The off-screen frame is drawn before any camera reports, so a capture reads a finished
    // picture whichever camera carries the screenshot handler.
    const Camera* target = offscreen_ != nullptr ? offscreen_->target_camera() : nullptr;
    DrawOffscreenCamera(view_shown);
    world_->NotifyCameraRendered(camera_->object());
    if (target != nullptr && target != camera_) world_->NotifyCameraRendered(target->object());

    const double seconds = world_->clock().seconds();
    BeginScreens(static_cast<float>(world_->delta_seconds()));
    if (player_ != nullptr && game_ != nullptr) {
        fares_.Update(*player_, *game_, *camera_, seconds);
        // The counter counts up as the coins land; the balance itself is already whole.
        const int in_flight = fares_.InFlight(seconds);
        painter_->set_counter_text(
            in_flight > 0 ? FormatMoney(game_->Money - static_cast<float>(in_flight)) : "");
    }
    painter_->set_camera(view_shown ? camera_ : nullptr);
    // Where this frame shows the screens is where the next presses find them.
    PlaceScreens(*world_, canvas_);
    painter_->Paint(*world_, canvas_, overlay_, fares_.flights(), seconds,
                    world_->pressed_widget());
    PaintUnsavedNotice();
    EndScreens();
}

void GameSession::DrawLoadingCard() {
    ClearLetterboxedView(canvas_.ViewOrigin(), canvas_.ViewSize(), points_, pixels_,
                         kLoadingCard.color);
    BeginScreens(1.0f / 60.0f);
    painter_->PaintLoadingCard(canvas_, kLoadingCard);
    EndScreens();
}

void GameSession::DrawView(const ViewRect& view) {
    // Drawn off screen at the share of the view's pixels the frame can afford, multisampled
    // while there is time, then stretched onto the view's rectangle; straight into the host's
    // framebuffer where the GL gives no off-screen target.
    // A script's pictures (tests, the README's) show the full look however busy the machine.
    const float scale = script_ ? RenderScale::kHighest : render_scale_.scale();
    const bool multisampled = script_ != nullptr || render_scale_.multisampled();
    const glm::ivec2 full(view.size);
    const glm::ivec2 size = glm::max(glm::ivec2(glm::vec2(full) * scale + 0.5f), glm::ivec2(1));
    const bool off_screen = view_target_->Bind(full, size, multisampled);
    if (!off_screen)
        ClearLetterboxedView(canvas_.ViewOrigin(), canvas_.ViewSize(), points_, pixels_);
    const DrawTarget target = off_screen
                                  ? DrawTarget{view_target_->framebuffer(), {0, 0, size.x, size.y}}
                                  : DrawTarget{0, {glm::ivec2(view.origin), full}};
    renderer_->Draw(*camera_, camera_->screen_size.x / camera_->screen_size.y, target, &overlay_,
                    !script_ && !render_scale_.shadows_every_frame());
    if (off_screen) view_target_->ResolveToWindow(glm::ivec2(view.origin), full);
}

void GameSession::DrawOffscreenCamera(bool gathered) {
    if (offscreen_ == nullptr) return;
    const Camera* target = offscreen_->target_camera();
    if (target == nullptr || !EnsureRenderer() || !offscreen_->BindTarget()) return;
    // The camera picture shows the world even while a screen hides it in the window.
    if (!gathered) renderer_->Gather(*world_);
    glClearColor(kSkyColor.r, kSkyColor.g, kSkyColor.b, kSkyColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer_->Draw(*target, offscreen_->aspect(), offscreen_->target(), nullptr);
    offscreen_->Resolve();
}

void GameSession::BeginScreens(float seconds) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, static_cast<GLsizei>(pixels_.x), static_cast<GLsizei>(pixels_.y));
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(points_.x, points_.y);
    io.DisplayFramebufferScale = ImVec2(pixels_.x / points_.x, pixels_.y / points_.y);
    io.DeltaTime = std::max(seconds, 1e-4f);
    // ImGui only paints: the pointer never reaches it, so it takes no press of its own.
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    ImGui::NewFrame();
}

void GameSession::EndScreens() {
    ImGui::Render();
    if (screens_renderer_) screens_renderer_->Draw(*ImGui::GetDrawData(), pixels_);
}

void GameSession::PaintUnsavedNotice() {
    if (world_->store().UnsavedReason().empty()) return;
    // Small and out of the way, above everything: the player should know, not be stopped.
    painter_->PaintNotice(canvas_, "progress not saved");
}

std::optional<glm::vec2> GameSession::ScreenPointOf(std::string_view name,
                                                    std::string& error) const {
    const std::optional<glm::vec2> reference = CanvasPointOf(*world_, *camera_, name, error);
    if (!reference) return std::nullopt;
    return canvas_.ToWindow(*reference);
}

std::string GameSession::Dump() const {
    return DumpState(*world_, *scene_).dump();
}

std::string GameSession::ViewReport() const {
    return nlohmann::json{{"scale", render_scale_.scale()},
                          {"multisampled", render_scale_.multisampled()},
                          {"shadows_every_frame", render_scale_.shadows_every_frame()},
                          {"frame_ms", render_scale_.smoothed_seconds() * 1000.0}}
        .dump();
}

}  // namespace loopline
