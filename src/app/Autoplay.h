#pragma once

#include <functional>
#include <string>
#include <vector>

namespace loopline {

class SceneObject;
class Simulator;

/// The game's state at one moment of an autoplay run, and what was bought just then.
struct AutoplaySample {
    double time = 0.0;  ///< simulated seconds
    float money = 0.0f;
    int speed = 1;
    int capacity = 1;
    int wagons = 1;
    std::string purchase;  ///< empty, or what was bought at this moment
};

/// A simple player: boards, carries, lets off, and buys whatever it can afford (upgrades in the
/// shop, junctions and stations as it passes them).
class Autoplay {
  public:
    explicit Autoplay(Simulator& sim) : sim_(sim) {}

    /// Plays for `seconds` of simulated time; returns the reason when the game got stuck.
    std::string Play(double seconds);
    const std::vector<AutoplaySample>& samples() const { return samples_; }

  private:
    /// A place worth stopping at, and what to do there.
    struct Target {
        enum class Kind { kBoard, kAlight, kShop, kBuyStation, kBuyJunction } kind;
        SceneObject* place = nullptr;  ///< the zone, or the station purchase point
        SceneObject* tap = nullptr;    ///< what to tap to buy
        int type = 0;                  ///< the passenger type of an unloading stop
        /// Whether the locomotive at a distance stands where the target is reached, worked out
        /// when the target is listed, once per drive.
        std::function<bool(float)> reached;
    };

    std::vector<Target> Targets() const;
    /// How the target is reached, for its `reached`.
    std::function<bool(float)> Goal(const Target& target) const;
    void Act(const Target& target);
    void Board();
    void Alight(int type);
    void Shop();
    void Buy(SceneObject& tap, const std::string& what);
    void WaitUntil(double limit, bool (Autoplay::*done)() const);
    bool WagonsFullOrStationEmpty() const;
    bool NothingToLetOff() const;
    bool MenuOpen() const;
    int FreeSeats() const;
    bool Carries(int type) const;
    float Money() const;
    void Sample(const std::string& purchase);

    Simulator& sim_;
    std::vector<AutoplaySample> samples_;
    int alight_type_ = 0;                  ///< the type being let off at the current stop
    SceneObject* station_zone_ = nullptr;  ///< the loading zone being boarded from
    double last_sample_ = -1e9;
};

}  // namespace loopline
