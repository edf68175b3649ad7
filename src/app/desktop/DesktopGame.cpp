#include "app/desktop/DesktopGame.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>
#include <thread>

#include <imgui.h>

#include "app/Script.h"
#include "app/ui/ScreenFont.h"
#include "platform/CharConv.h"
#include "platform/DataFolderLock.h"
#include "platform/InputText.h"
#include "platform/Log.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/World.h"

namespace loopline {

namespace {

/// Without vsync (a virtual display) the loop still waits for the next 60 Hz slot.
constexpr double kFrameSeconds = 1.0 / 60.0;
/// Frames per second of world time that LOOPLINE_RECORD saves.
constexpr double kRecordFramesPerSecond = 10.0;
/// The window's own commands beyond the simulator's language.
constexpr std::string_view kWindowCommands[] = {"capture", "mouse-down", "mouse-up", "finger-down",
                                                "finger-up"};
/// The touch device and finger that a script's finger events come from.
constexpr SDL_TouchID kScriptTouch = 1;
constexpr SDL_FingerID kScriptFinger = 1;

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

/// "X Y" in window points, or none when the text is not two numbers.
std::optional<glm::vec2> WindowPoint(std::string_view text) {
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    double x = 0.0;
    double y = 0.0;
    const std::string_view xs = text.substr(0, space);
    const std::string_view ys = text.substr(text.find_first_not_of(' ', space));
    const auto [x_end, x_error] = FromChars(xs.data(), xs.data() + xs.size(), x);
    const auto [y_end, y_error] = FromChars(ys.data(), ys.data() + ys.size(), y);
    if (x_error != std::errc() || y_error != std::errc() || x_end != xs.data() + xs.size() ||
        y_end != ys.data() + ys.size())
        return std::nullopt;
    return glm::vec2(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace

DesktopGame::DesktopGame(DesktopOptions options) : options_(std::move(options)) {}

DesktopGame::~DesktopGame() {
    // The world's behaviours may hold the capture, which goes first.
    if (session_.built()) session_.world().set_camera_capture(nullptr);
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
        Frame(elapsed);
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
    if (!session_.paused()) session_.world().Pause(true);
    // No frame is left to hold up, so this save may wait out another program's lock.
    session_.world().store().SaveWithin(kLastSaveWait);
    WriteFrameLog();
    return exit_code_;
}

void DesktopGame::Frame(double elapsed) {
    session_.SetSurface(window_.size_points(), window_.size_pixels());
    if (!session_.Advance(elapsed)) {
        running_ = false;
        if (!session_.script_failure().empty()) {
            LogMessage(ShownPath(options_.script_path), ": ", session_.script_failure());
            exit_code_ = 1;
        }
    }
    sound_.Update(session_.Cue());
    session_.Draw();
    if (!capture_request_.empty() && !window_.SaveBackBuffer(capture_request_))
        LogMessage("could not write the window picture ", ShownPath(capture_request_));
    capture_request_.clear();
    RecordFrame();
    window_.Present();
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
    if (!out) LogMessage("could not write the frame log ", ShownPath(frame_log_path_));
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
    if (!LoadScript()) return false;
    // The scene and the screens' font are made on their own thread while the window and the GL
    // context come up; neither side touches the other's objects until the join.
    const std::string folder = DataFolder(options_);
    std::string lock_error;
    folder_lock_ = DataFolderLock::Take(folder, lock_error);
    if (!folder_lock_) {
        LogMessage(lock_error);
        return false;
    }
    // SDL's video start comes before the loader thread: on X11 it reads the input method's
    // compose table one character at a time, and stdio locks each character once a second
    // thread exists, which made that start take half as long again. The scene is still built
    // within the time the window and the GL context take. Sound and controllers start after the
    // first frame is on screen.
    bool window_ready = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!window_ready) LogMessage("cannot start SDL: ", SDL_GetError());
    bool built = false;
    std::string build_error;
    std::unique_ptr<ImFontAtlas> atlas;
    std::thread loader([this, &folder, &built, &build_error, &atlas] {
        GameSession::WorldSetup setup;
        setup.scene_path = options_.scene_path;
        setup.seed = options_.seed != 0 ? options_.seed
                                        : static_cast<std::uint64_t>(SDL_GetPerformanceCounter());
        setup.store = SqlitePreferenceStore::Open(folder + "/prefs.sqlite3");
        setup.data_folder = folder;
        built = session_.BuildWorld(std::move(setup), build_error);
        atlas = BuildScreenFontAtlas(FindScreenFont());
    });
    if (window_ready) window_ready = window_.Open("Loopline", options_.window_size);
    loader.join();
    if (!built) {
        LogMessage(build_error);
        // A refused scene is bad input, as a refused script is.
        exit_code_ = 2;
        return false;
    }
    if (!window_ready) return false;
    session_.StartScreens(std::move(atlas));
    WireServices();
    return true;
}

bool DesktopGame::LoadScript() {
    if (options_.script_path.empty()) return true;
    const InputFile file = ReadInputFile(options_.script_path);
    std::string error = file.error;
    if (file.text && !session_.PlayScript(
                         *file.text, kWindowCommands,
                         [this](const ScriptCommand& c) { return RunHostCommand(c); }, error))
        error = ShownPath(options_.script_path) + ": " + error;
    if (file.text && error.empty()) return true;
    LogMessage(error);
    exit_code_ = 2;
    return false;
}

void DesktopGame::RecordFrame() {
    if (record_folder_.empty()) return;
    const double now = session_.world().clock().seconds();
    if (now < next_record_seconds_) return;
    // Named by their slot of world time, so a slow frame leaves a gap rather than a wrong order.
    const long slot = std::lround(now * kRecordFramesPerSecond);
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05ld.png", slot);
    if (!window_.SaveBackBuffer(record_folder_ + name)) {
        LogMessage("could not write frames to ", ShownPath(record_folder_));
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
    session_.PrepareView();
}

void DesktopGame::WireServices() {
    World& world = session_.world();
    world.set_camera_capture(&capture_);
    session_.set_offscreen_camera(&capture_);
    world.haptics().set_backend([this](Haptics::Signal signal) { rumble_.Play(signal); });
    world.device().set_url_opener([](const std::string& url) {
        // SDL hands the address to the desktop's browser directly, never through a shell.
        if (SDL_OpenURL(url.c_str()) != 0) LogMessage("cannot open ", url, ": ", SDL_GetError());
    });
    // Lines the scene logged while it was built come first, in order.
    for (const std::string& line : world.device().log())
        std::cout << line << "\n";
    world.device().set_log_sink([](const std::string& line) { std::cout << line << std::endl; });
}

void DesktopGame::HandleEvent(const SDL_Event& event) {
    const glm::vec2 window = window_.size_points();
    switch (event.type) {
        case SDL_QUIT:
            running_ = false;
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event.window);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A touch also arrives as a mouse click; the finger events already counted it.
            if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID)
                break;
            if (event.type == SDL_MOUSEBUTTONDOWN)
                session_.PointerDown(kMousePointer, {event.button.x, event.button.y});
            else
                session_.PointerUp(kMousePointer, {event.button.x, event.button.y});
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID)
                session_.PointerMove(kMousePointer, {event.motion.x, event.motion.y});
            break;
        case SDL_FINGERDOWN:
            session_.PointerDown(event.tfinger.fingerId,
                                 {event.tfinger.x * window.x, event.tfinger.y * window.y});
            break;
        case SDL_FINGERMOTION:
            session_.PointerMove(event.tfinger.fingerId,
                                 {event.tfinger.x * window.x, event.tfinger.y * window.y});
            break;
        case SDL_FINGERUP:
            session_.PointerUp(event.tfinger.fingerId,
                               {event.tfinger.x * window.x, event.tfinger.y * window.y});
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_SPACE && event.key.repeat == 0)
                session_.KeyDown("space");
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
            session_.SetHidden(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            session_.SetHidden(false);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            running_ = false;
            break;
        default:
            break;
    }
}

std::string DesktopGame::RunHostCommand(const ScriptCommand& command) {
    if (command.extension == "capture") {
        // The picture is taken after this frame is drawn, so it shows the moment of the command.
        capture_request_ = command.argument;
        return {};
    }
    return PushPointerEvent(command);
}

std::string DesktopGame::PushPointerEvent(const ScriptCommand& command) {
    std::optional<glm::vec2> point = WindowPoint(command.argument);
    std::string error;
    if (!point) point = session_.ScreenPointOf(command.argument, error);
    if (!point) return error;
    const bool down = command.extension.ends_with("-down");
    SDL_Event event{};
    if (command.extension.starts_with("mouse")) {
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = SDL_GetWindowID(window_.window());
        event.button.which = 0;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = static_cast<Sint32>(std::lround(point->x));
        event.button.y = static_cast<Sint32>(std::lround(point->y));
    } else {
        const glm::vec2 window = window_.size_points();
        event.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
        event.tfinger.touchId = kScriptTouch;
        event.tfinger.fingerId = kScriptFinger;
        event.tfinger.x = point->x / window.x;
        event.tfinger.y = point->y / window.y;
        event.tfinger.pressure = down ? 1.0f : 0.0f;
        event.tfinger.windowID = SDL_GetWindowID(window_.window());
    }
    // Into SDL's queue, as the display server's events arrive: the next frame polls it and the
    // press goes the player's road from there.
    if (SDL_PushEvent(&event) < 0) return std::string("SDL refused the event: ") + SDL_GetError();
    return {};
}

}  // namespace loopline
