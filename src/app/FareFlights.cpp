/*
 * Works out fares from the difference between two frames rather than from any event: it compares
 * each wagon's filled seats and the balance with what the previous call stored. Update drops
 * finished flights, adds a flight for each wagon whose passengers paid or one for a gift, then
 * stores the new counts and balance for the next call. InFlight sums the same list, so both must
 * be given times from the same clock.
 */
#include "app/FareFlights.h"

#include <algorithm>
#include <cmath>

#include "game/GameController.h"
#include "passengers/PassengerType.h"
#include "passengers/VagonController.h"
#include "platform/Camera.h"
#include "platform/SceneObject.h"
#include "platform/Widget.h"
#include "train/PlayerController.h"

namespace loopline {

namespace {

int Seated(const VagonController& wagon) {
    return static_cast<int>(std::count_if(wagon.PassajireBox.begin(), wagon.PassajireBox.end(),
                                          [](const SceneObject* seat) { return seat != nullptr; }));
}

int FareOf(const GameController& game, int type) {
    switch (type) {
        case 1:
            return game.Type_1_Cost;
        case 2:
            return game.Type_2_Cost;
        case 3:
            return game.Type_3_Cost;
        case 4:
            return game.Type_4_Cost;
        case 5:
            return game.Type_5_Cost;
        default:
            return 0;
    }
}

}  // namespace

// A flight stops counting as soon as it lands, though Update keeps it longer for the bounce or the
// gift's line: a fare begun at 2.0 s counts until 2.8 s and leaves the list after 3.15 s.
int FareFlights::InFlight(double now) const {
    int amount = 0;
    for (const CoinFlight& flight : flights_)
        if (now - flight.start < kFlightSeconds) amount += flight.amount;
    return amount;
}

void FareFlights::Update(const PlayerController& player, const GameController& game,
                         const Camera& camera, double now) {
    const double done = kFlightSeconds + kBounceSeconds;
    flights_.erase(std::remove_if(flights_.begin(), flights_.end(),
                                  [&](const CoinFlight& f) {
                                      return now - f.start > (f.gift ? kGiftLineSeconds : done);
                                  }),
                   flights_.end());
    const std::vector<VagonController*>& wagons = player.VagonBox;
    // Counts are matched to wagons by index. A newly added wagon starts at 0, so passengers
    // already aboard read as boarding, not as a fare.
    seated_.resize(wagons.size(), 0);
    const bool credited = primed_ && game.Money > money_;
    int fares = 0;
    bool seats_changed = false;
    for (std::size_t i = 0; i < wagons.size(); ++i) {
        const VagonController* wagon = wagons[i];
        if (wagon == nullptr) continue;
        const int seated = Seated(*wagon);
        // Positive when passengers got off: 4 before and 3 now gives 1. Boarding gives a negative
        // number, which earns nothing but still rules out a gift in this frame.
        const int left = seated_[i] - seated;
        seats_changed = seats_changed || left != 0;
        seated_[i] = seated;
        if (!credited || left <= 0 || !wagon->UnLoadingBool) continue;
        // With a type cost of 10, two passengers leaving a VIP wagon make one flight of 10 * 2 * 2
        // = 40. An unknown type costs 0 and gets no flight.
        const int fare = FareOf(game, PassengerTypeOf(wagon->VirguzkaSpotName)) *
                         (wagon->VipBool ? 2 : 1) * left;
        if (fare <= 0) continue;
        const std::optional<glm::vec2> at = camera.WorldToScreenPoint(wagon->object().position());
        // The camera's picture may reach beyond the canvas; a fare starts on the picture.
        const glm::vec2 far_corner = camera.screen_origin + camera.screen_size;
        // Without a screen point for the wagon, the coin starts from the middle of the picture.
        const glm::vec2 on_screen = at ? glm::clamp(*at, camera.screen_origin, far_corner)
                                       : (camera.screen_origin + far_corner) * 0.5f;
        flights_.push_back({on_screen, fare, now});
        fares += fare;
    }
    // A rise that no fare explains is the game's gift; it flies in from the line that says so.
    if (credited && !seats_changed) {
        // The cast drops fractions, so a rise of less than one coin starts no flight.
        const int gift = static_cast<int>(game.Money - money_) - fares;
        if (gift > 0) flights_.push_back({kGiftLineCentre, gift, now, true});
    }
    money_ = game.Money;
    primed_ = true;
}

}  // namespace loopline
