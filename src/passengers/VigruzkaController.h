#pragma once

#include "platform/Behaviour.h"

namespace loopline {

class SceneObject;
class VagonController;

/// An unloading stop: hands its two drop-off places to every wagon entering its zone.
class VigruzkaController final : public Cloneable<VigruzkaController, Behaviour> {
  public:
    SceneObject* Place_1 = nullptr;  ///< first drop-off place; its children are the spots
    SceneObject* Place_2 = nullptr;  ///< second drop-off place

    void PoezdPrvibil(VagonController* VGN);
};

}  // namespace loopline
