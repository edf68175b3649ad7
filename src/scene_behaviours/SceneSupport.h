#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace loopline {

class SceneObject;
class VagonController;

/// Authoring helper of the scene; at run time it only clears its create flag.
class SceneSupport final : public Cloneable<SceneSupport, Behaviour> {
  public:
    bool CreateBool = false;
    std::vector<SceneObject*> TransformBox;
    SceneObject* YellowStickmen = nullptr;
    SceneObject* GreenStickamn = nullptr;
    SceneObject* Inst_1 = nullptr;
    SceneObject* Inst_2 = nullptr;
    SceneObject* PS = nullptr;
    SceneObject* P1 = nullptr;
    SceneObject* P2 = nullptr;
    SceneObject* P3 = nullptr;
    std::vector<VagonController*> SpotControllerSC;

    void Update() override;
    void Testvoid() {}
};

}  // namespace loopline
