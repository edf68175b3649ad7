#include "app/desktop/DesktopGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include <GL/glew.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "app/SceneRoles.h"
#include "app/desktop/WindowScript.h"
#include "app/render/Letterbox.h"
#include "game/GameController.h"
#include "platform/Camera.h"
#include "platform/DataFolderLock.h"
#include "platform/SceneObject.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/World.h"
#include "scene/SceneLoader.h"
#include "train/PlayerController.h"

namespace loopline {

namespace {

/// Reads the scene's models and uploads them; a model that cannot be read is named on stderr,
/// and its objects keep their plain shapes.
/// Without vsync (a virtual display) the loop still waits for the next 60 Hz slot.
constexpr double kFrameSeconds = 1.0 / 60.0;
/// Frames per second of world time that LOOPLINE_RECORD saves.
constexpr double kRecordFramesPerSecond = 10.0;

std::string DataFolder(const DesktopOptions& options) {
    if (!options.data_dir.empty()) {
        // A new folder is a fresh start; one that cannot be made is reported by the store.
        std::error_code error;
        std::filesystem::create_directories(options.data_dir, error);
        return options.data_dir;
    }
    char* pref = SDL_GetPrefPath("loopline", "loopline");
    if (pref == nullptr) return ".";
    std::string folder(pref);
    SDL_free(pref);
    // SDL ends the path with a separator; the game joins with its own "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

double CpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// CPU seconds of the game's own thread so far, and of the whole process (a software
/// renderer's rasteriser threads included).
FrameCpu CpuNow() {
    return {CpuSeconds(CLOCK_THREAD_CPUTIME_ID), CpuSeconds(CLOCK_PROCESS_CPUTIME_ID)};
}

double SecondsNow() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

DesktopGame::DesktopGame(DesktopOptions options) : options_(std::move(options)) {}

DesktopGame::~DesktopGame() {
    // The world's behaviours may hold the capture; the GL objects go before the context.
    if (world_) world_->set_camera_capture(nullptr);
}

int DesktopGame::Run() {
    if (!Start()) return exit_code_ != 0 ? exit_code_ : 1;
    double last = SecondsNow();
    while (running_) {
        const FrameCpu cpu_start = CpuNow();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            HandleEvent(event);
        if (!running_) break;
        const double now = SecondsNow();
        const double elapsed = now - last;
        last = now;
        // A script that has ended still gets this frame presented, with the world held where
        // the script left it: a script of one `wait 0` shows one frame, and the window's start
        // can be timed by it.
        if (script_ && !script_->Update(*world_, *scene_,
                                        frame_clock_.ComingSteps(elapsed, script_ != nullptr))) {
            exit_code_ = script_->exit_code();
            running_ = false;
        }
        if (running_ && !paused_)
            AdvanceWorld(elapsed, script_ ? script_->TakeStepLimit() : std::nullopt);
        RenderFrame();
        if (script_) {
            const std::string shot = script_->TakeCaptureRequest();
            if (!shot.empty() && !window_.SaveBackBuffer(shot))
                std::cerr << "loopline: could not write the window picture " << shot << "\n";
        }
        RecordFrame();
        window_.Present();
        const double presented = SecondsNow();
        const double since_present = last_present_ > 0.0 ? presented - last_present_ : 0.0;
        last_present_ = presented;
        if (!first_frame_presented_) StartAfterFirstFrame();
        if (frame_cpu_.size() < frame_cpu_.capacity()) {
            const FrameCpu cpu_end = CpuNow();
            frame_cpu_.push_back({cpu_end.thread - cpu_start.thread,
                                  cpu_end.process - cpu_start.process, since_present});
        }
        const double spent = SecondsNow() - now;
        if (spent < kFrameSeconds) SDL_Delay(static_cast<Uint32>((kFrameSeconds - spent) * 1000.0));
    }
    // Closing is the last pause: the store is saved before the world goes away.
    if (world_ && !paused_) world_->Pause(true);
    WriteFrameLog();
    return exit_code_;
}

void DesktopGame::WriteFrameLog() const {
    if (frame_log_path_.empty()) return;
    std::ofstream out(frame_log_path_, std::ios::trunc);
    out << "# first_present_unix_ns " << first_present_unix_ns_ << "\n";
    // One line per frame: the game thread's CPU milliseconds, the whole process's, and the wall
    // clock's since the frame before was presented.
    for (const FrameCpu& cpu : frame_cpu_)
        out << cpu.thread * 1000.0 << " " << cpu.process * 1000.0 << " " << cpu.wall * 1000.0
            << "\n";
    if (!out) std::cerr << "loopline: could not write the frame log " << frame_log_path_ << "\n";
}

bool DesktopGame::Start() {
    // The benchmark asks for each frame's CPU time; the buffer is sized once, up front.
    if (const char* log = std::getenv("LOOPLINE_FRAME_LOG"); log != nullptr && *log != '\0') {
        frame_log_path_ = log;
        frame_cpu_.reserve(1 << 16);
    }
    // The README's animation: frames at a fixed rate of world time, whatever the machine's.
    if (const char* record = std::getenv("LOOPLINE_RECORD"); record != nullptr && *record != '\0')
        record_folder_ = record;
    if (!options_.script_path.empty()) {
        std::string error;
        script_ = WindowScript::Load(options_.script_path, error);
        if (!script_) {
            std::cerr << "loopline: " << error << "\n";
            exit_code_ = 2;
            return false;
        }
    }
    // The scene and the screens' font are made on their own thread while the window and the GL
    // context come up; neither side touches the other's objects until the join.
    const std::string folder = DataFolder(options_);
    std::string lock_error;
    folder_lock_ = DataFolderLock::Take(folder, lock_error);
    if (!folder_lock_) {
        std::cerr << "loopline: " << lock_error << "\n";
        return false;
    }
    // SDL's video start comes before the loader thread: on X11 it reads the input method's
    // compose table one character at a time, and stdio locks each character once a second
    // thread exists, which made that start take half as long again. The scene is still built
    // within the time the window and the GL context take. Sound and controllers start after the
    // first frame is on screen.
    bool window_ready = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!window_ready) std::cerr << "loopline: cannot start SDL: " << SDL_GetError() << "\n";
    bool built = false;
    std::unique_ptr<ImFontAtlas> atlas;
    std::thread loader([this, &folder, &built, &atlas] {
        built = BuildWorld(folder);
        atlas = GameWindow::BuildFontAtlas();
    });
    if (window_ready) window_ready = window_.Open("Loopline");
    loader.join();
    if (!window_ready || !built) return false;
    StartUi(std::move(atlas));
    WireServices();
    FindSceneRoles();
    if (camera_ == nullptr) {
        std::cerr << "loopline: the scene " << options_.scene_path << " has no camera\n";
        return false;
    }
    return true;
}

void DesktopGame::RecordFrame() {
    if (record_folder_.empty() || !world_) return;
    const double now = world_->clock().seconds();
    if (now < next_record_seconds_) return;
    // Named by their slot of world time, so a slow frame leaves a gap rather than a wrong order.
    const long slot = std::lround(now * kRecordFramesPerSecond);
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05ld.png", slot);
    if (!window_.SaveBackBuffer(record_folder_ + name)) {
        std::cerr << "loopline: could not write frames to " << record_folder_ << "\n";
        record_folder_.clear();
        return;
    }
    next_record_seconds_ = static_cast<double>(slot + 1) / kRecordFramesPerSecond;
}

void DesktopGame::StartAfterFirstFrame() {
    first_frame_presented_ = true;
    if (!frame_log_path_.empty()) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        first_present_unix_ns_ = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    }
    // Neither is needed to show the first picture, and both can take a while to probe.
    // Without an audio device the game plays silent; without a controller, haptics are unfelt.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) sound_.Open();
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // The 3D view's shaders compile behind the screen that covers the first frames.
    EnsureRenderer();
}

void DesktopGame::StartUi(std::unique_ptr<ImFontAtlas> atlas) {
    // ImGui starts only now: the loader thread used its allocator for the atlas.
    window_.StartUi(std::move(atlas));
    painter_ = std::make_unique<UiPainter>(window_.font());
}

bool DesktopGame::EnsureRenderer() {
    if (renderer_) return true;
    auto renderer = std::make_unique<SceneRenderer>();
    if (!renderer->Init()) {
        running_ = false;
        exit_code_ = 1;
        return false;
    }
    if (scene_) renderer->AddModelFiles(scene_->data.models);
    // One draw of nothing compiles the pipeline now rather than in the first frame that shows it.
    renderer->WarmUp();
    renderer_ = std::move(renderer);
    return true;
}

bool DesktopGame::BuildWorld(const std::string& folder) {
    WorldOptions world_options;
    world_options.seed = options_.seed != 0
                             ? options_.seed
                             : static_cast<std::uint64_t>(SDL_GetPerformanceCounter());
    world_options.store = SqlitePreferenceStore::Open(folder + "/prefs.sqlite3");
    world_options.data_folder = folder;
    world_ = std::make_unique<World>(std::move(world_options));
    world_->device().set_data_folder(folder);
    std::string error;
    std::optional<LoadedScene> scene = LoadScene(*world_, options_.scene_path, error);
    if (!scene) {
        std::cerr << "loopline: " << error << "\n";
        // A refused scene is bad input, as a refused script is; the window thread reads this
        // only after the join.
        exit_code_ = 2;
        return false;
    }
    scene_ = std::make_unique<LoadedScene>(std::move(*scene));
    return true;
}

void DesktopGame::WireServices() {
    World& world = *world_;
    world.set_camera_capture(&capture_);
    world.haptics().set_backend([this](Haptics::Signal signal) { rumble_.Play(signal); });
    world.device().set_url_opener([](const std::string& url) {
        // SDL hands the address to the desktop's browser directly, never through a shell.
        if (SDL_OpenURL(url.c_str()) != 0)
            std::cerr << "loopline: cannot open " << url << ": " << SDL_GetError() << "\n";
    });
    // Lines the scene logged while it was built come first, in order.
    for (const std::string& line : world.device().log())
        std::cout << line << "\n";
    world.device().set_log_sink([](const std::string& line) { std::cout << line << std::endl; });
}

void DesktopGame::FindSceneRoles() {
    const SceneRoles roles = loopline::FindSceneRoles(*world_, *scene_);
    camera_ = roles.camera;
    player_ = roles.player;
    game_ = roles.game;
}

void DesktopGame::HandleEvent(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    const glm::ivec2 window = window_.size_points();
    switch (event.type) {
        case SDL_QUIT:
            running_ = false;
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event.window);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // A touch also arrives as a mouse click; the finger events already counted it.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
                FingerDown({event.button.x, event.button.y});
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
                FingerUp({event.button.x, event.button.y});
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID && (event.motion.state & SDL_BUTTON_LMASK))
                FingerMove({event.motion.x, event.motion.y});
            break;
        case SDL_FINGERDOWN:
            if (!finger_is_touch_ && !finger_on_view_) {
                finger_ = event.tfinger.fingerId;
                finger_is_touch_ = true;
                FingerDown({event.tfinger.x * window.x, event.tfinger.y * window.y});
            }
            break;
        case SDL_FINGERMOTION:
            if (finger_is_touch_ && event.tfinger.fingerId == finger_)
                FingerMove({event.tfinger.x * window.x, event.tfinger.y * window.y});
            break;
        case SDL_FINGERUP:
            if (finger_is_touch_ && event.tfinger.fingerId == finger_) {
                finger_is_touch_ = false;
                FingerUp({event.tfinger.x * window.x, event.tfinger.y * window.y});
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_SPACE && event.key.repeat == 0)
                world_->input().KeyDown("space");
            break;
        case SDL_CONTROLLERDEVICEADDED:
            rumble_.OnDeviceAdded(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            rumble_.OnDeviceRemoved(event.cdevice.which);
            break;
        default:
            break;
    }
}

void DesktopGame::HandleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            // A script plays on in the background; the store is saved all the same.
            if (script_) {
                world_->Pause(true);
                world_->Pause(false);
            } else {
                SetPaused(true);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            SetPaused(false);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            running_ = false;
            break;
        default:
            break;
    }
}

void DesktopGame::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    world_->Pause(paused);
    // Time spent away is not played back when the window returns.
    frame_clock_.Forget();
}

void DesktopGame::FingerDown(glm::vec2 window_point) {
    const glm::vec2 reference = Canvas().ToReference(window_point);
    if (!UiPainter::PressDrives(*world_, reference)) return;
    finger_on_view_ = true;
    world_->input().PointerPress(reference);
}

void DesktopGame::FingerMove(glm::vec2 window_point) {
    if (finger_on_view_) world_->input().PointerMove(Canvas().ToReference(window_point));
}

void DesktopGame::FingerUp(glm::vec2 window_point) {
    finger_on_view_ = false;
    world_->input().PointerRelease(Canvas().ToReference(window_point));
}

void DesktopGame::AdvanceWorld(double real_seconds, std::optional<int> step_limit) {
    frame_clock_.Advance(*world_, real_seconds, script_ != nullptr, step_limit);
    UpdateSound();
}

CanvasPlacement DesktopGame::Canvas() const {
    const glm::vec2 window = window_.size_points();
    CanvasPlacement canvas;
    canvas.scale = std::min(window.x / 1080.0f, window.y / 1920.0f);
    canvas.origin = (window - canvas.size()) * 0.5f;
    return canvas;
}

void DesktopGame::RenderFrame() {
    const CanvasPlacement canvas = Canvas();
    const glm::vec2 points = window_.size_points();
    const glm::vec2 pixels = window_.size_pixels();
    const ViewRect view = ClearLetterboxedView(canvas.origin, canvas.size(), points, pixels);

    // Under the loading and consent screen the view is not drawn at all: the first frame (and
    // so the start-up) does not wait for the 3D pipeline.
    const bool view_shown = !UiPainter::HidesView(*world_) && EnsureRenderer();
    if (view_shown) {
        renderer_->Gather(*world_);
        DrawView(view.origin, view.size);
    } else {
        overlay_.clear();
    }
    // The off-screen frame is drawn before any camera reports, so a capture reads a finished
    // picture whichever camera carries the screenshot handler.
    const Camera* target = capture_.target_camera();
    DrawCameraTarget(view_shown);
    world_->NotifyCameraRendered(camera_->object());
    if (target != nullptr && target != camera_) world_->NotifyCameraRendered(target->object());

    glViewport(0, 0, static_cast<GLsizei>(pixels.x), static_cast<GLsizei>(pixels.y));
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (player_ != nullptr && game_ != nullptr)
        fares_.Update(*player_, *game_, *camera_, ImGui::GetTime());
    painter_->Paint(*world_, canvas, overlay_, fares_.flights());
    PaintUnsavedNotice(canvas);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    painter_->RunClicks(*world_, canvas);
}

void DesktopGame::PaintUnsavedNotice(const CanvasPlacement& canvas) {
    if (world_->store().UnsavedReason().empty()) return;
    // Small and out of the way, above everything: the player should know, not be stopped.
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    const char* text = "progress not saved";
    const float size = std::max(12.0f, 34.0f * canvas.scale);
    ImFont* font = ImGui::GetFont();
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text);
    const float pad = 8.0f * canvas.scale;
    const ImVec2 corner{canvas.origin.x + canvas.size().x - extent.x - 3.0f * pad,
                        canvas.origin.y + canvas.size().y - extent.y - 3.0f * pad};
    draw->AddRectFilled(corner,
                        {corner.x + extent.x + 2.0f * pad, corner.y + extent.y + 2.0f * pad},
                        IM_COL32(150, 20, 20, 210), pad);
    draw->AddText(font, size, {corner.x + pad, corner.y + pad}, IM_COL32(255, 255, 255, 255), text);
}

void DesktopGame::DrawView(glm::vec2 origin, glm::vec2 size) {
    // Drawn 4x multisampled off screen and resolved into the view's rectangle; straight into
    // the window where the GL has no multisampled target to give.
    const bool multisampled = view_target_.Bind(glm::ivec2(size));
    renderer_->Draw(*camera_, camera_->screen_size.x / camera_->screen_size.y, &overlay_);
    if (multisampled) view_target_.ResolveToWindow(glm::ivec2(origin));
}

void DesktopGame::DrawCameraTarget(bool gathered) {
    const Camera* target = capture_.target_camera();
    if (target == nullptr || !EnsureRenderer() || !capture_.BindTarget()) return;
    // The camera picture shows the world even while a screen hides it in the window.
    if (!gathered) renderer_->Gather(*world_);
    glClearColor(kSkyColor.r, kSkyColor.g, kSkyColor.b, kSkyColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer_->Draw(*target, static_cast<float>(capture_.width()) / capture_.height(), nullptr);
    capture_.Resolve();
}

void DesktopGame::UpdateSound() {
    sound_.Update(CueOf(game_, player_));
}

}  // namespace loopline
