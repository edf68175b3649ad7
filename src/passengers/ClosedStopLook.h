#pragma once

#include <string>

#include "platform/Behaviour.h"

namespace loopline {

class Look;
class PlaceController;

/// An unloading stop for a passenger type that no station sends yet stands greyed under a lock,
/// until the junction that opens its type is bought.
class ClosedStopLook final : public Cloneable<ClosedStopLook, Behaviour> {
  public:
    Look* MyLook = nullptr;               ///< on the stop's object
    int Type = 1;                         ///< the passenger type the stop serves
    PlaceController* Platform = nullptr;  ///< any platform: its `PlatformCount` types appear
    std::string LockPicture;              ///< the world picture of something closed

    void Update() override;
    void RemapReferences(const CloneMap& map) override;

    bool closed() const;

    static constexpr float kGrey = 0.85f;
};

}  // namespace loopline
