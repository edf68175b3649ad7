#pragma once

#include <SDL.h>

#include "platform/Haptics.h"

namespace loopline {

/// The desktop's haptics: a connected game controller rumbles briefly for a selection tick and
/// harder and longer for a success pulse; without a controller nothing happens.
class ControllerRumble {
  public:
    ControllerRumble() = default;
    ~ControllerRumble();
    ControllerRumble(const ControllerRumble&) = delete;
    ControllerRumble& operator=(const ControllerRumble&) = delete;

    /// Opens the first controller that is plugged in now or later.
    void OnDeviceAdded(int joystick_index);
    void OnDeviceRemoved(SDL_JoystickID instance);
    void Play(Haptics::Signal signal);

  private:
    SDL_GameController* controller_ = nullptr;
};

}  // namespace loopline
