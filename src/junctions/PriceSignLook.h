#pragma once

#include <string>

#include "platform/Behaviour.h"

namespace loopline {

class Animator;
class CostSC;
class Look;
class PlayerController;

/// How a purchase point's sign answers: its plate swells while its panel is up, and a press
/// the money does not cover shakes it, flashes it red and says for a second how much is missing.
class PriceSignLook final : public Cloneable<PriceSignLook, Behaviour> {
  public:
    Look* MyLook = nullptr;         ///< on the sign, whose model carries the plate
    Look* BoardLook = nullptr;      ///< the stand-in board that shakes without the models
    Animator* Shortfall = nullptr;  ///< "Active" while the money is short (child 0's)
    Animator* Panel = nullptr;      ///< a junction's panel, "Active" while raised; may be null
    CostSC* Price = nullptr;
    PlayerController* PC = nullptr;  ///< the money the press was measured against

    void Update() override;
    void RemapReferences(const CloneMap& map) override;

    static constexpr float kShakeSeconds = 0.5f;
    static constexpr float kNoteSeconds = 1.0f;

  private:
    void Swell();
    void AnswerShortfall(float now);
    std::string NeedText() const;

    bool was_short_ = false;
    float short_at_ = -1.0f;  ///< world seconds of the last press it could not pay for
    std::string need_;        ///< fixed at the press
};

}  // namespace loopline
