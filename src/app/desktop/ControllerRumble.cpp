/*
 * Keeps at most one SDL game controller open and plays haptic signals on it as fixed two-motor
 * rumbles; signals are dropped while none is open.
 */
#include "app/desktop/ControllerRumble.h"

namespace loopline {

namespace {

struct Rumble {
    Uint16 low;
    Uint16 high;
    Uint32 milliseconds;
};

constexpr Rumble kTick{0x2000, 0x6000, 40};
constexpr Rumble kPulse{0xA000, 0xC000, 180};

}  // namespace

ControllerRumble::~ControllerRumble() {
    if (controller_ != nullptr) SDL_GameControllerClose(controller_);
}

void ControllerRumble::OnDeviceAdded(int joystick_index) {
    if (controller_ != nullptr || !SDL_IsGameController(joystick_index)) return;
    // A failed open leaves the pointer null, so the next device added is tried instead.
    controller_ = SDL_GameControllerOpen(joystick_index);
}

void ControllerRumble::OnDeviceRemoved(SDL_JoystickID instance) {
    if (controller_ == nullptr) return;
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller_);
    // SDL reports additions by device index but removals by instance id, so another controller's
    // removal must not close this one.
    if (joystick != nullptr && SDL_JoystickInstanceID(joystick) != instance) return;
    SDL_GameControllerClose(controller_);
    controller_ = nullptr;
}

void ControllerRumble::Play(Haptics::Signal signal) {
    if (controller_ == nullptr) return;
    // Every signal but the success pulse gets the 40 ms tick.
    const Rumble& rumble = signal == Haptics::Signal::kSuccessPulse ? kPulse : kTick;
    // A controller without rumble answers -1; the signal is simply not felt.
    SDL_GameControllerRumble(controller_, rumble.low, rumble.high, rumble.milliseconds);
}

}  // namespace loopline
