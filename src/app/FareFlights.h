#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace loopline {

class Camera;
class GameController;
class PlayerController;

/// One fare on its way from a wagon to the money counter.
struct CoinFlight {
    glm::vec2 from{0.0f};  ///< where it starts, in reference pixels
    int amount = 0;        ///< the "+N" it carries
    double start = 0.0;    ///< seconds on the painter's clock when it set off
    bool gift = false;     ///< money the game gave, not a fare (the guide's 100 coins)
};

/// Where a gift sets off, in reference pixels: the line that tells of it, low on the canvas.
inline constexpr glm::vec2 kGiftLineCentre{540.0f, 1640.0f};

/// Notices each fare as it is paid (a wagon at an unloading stop loses a passenger and the
/// balance rises) and keeps a coin flight for it until it has reached the counter.
class FareFlights {
  public:
    /// How long a coin takes from the wagon to the counter, and how long the counter bounces.
    static constexpr double kFlightSeconds = 0.8;
    static constexpr double kBounceSeconds = 0.35;
    /// How long the line that tells of a gift stays.
    static constexpr double kGiftLineSeconds = 3.0;

    /// Compares the wagons and the balance with the last frame's; `now` is the painter's clock.
    void Update(const PlayerController& player, const GameController& game, const Camera& camera,
                double now);
    const std::vector<CoinFlight>& flights() const { return flights_; }
    /// The money of the flights that have not reached the counter at `now`: the counter shows
    /// the balance without it, so it counts up as each coin lands.
    int InFlight(double now) const;

  private:
    std::vector<int> seated_;  ///< passengers per wagon in the last frame
    float money_ = 0.0f;
    bool primed_ = false;  ///< the first frame only takes the counts
    std::vector<CoinFlight> flights_;
};

}  // namespace loopline
