#include "scene/StationBuilder.h"

#include "platform/SceneObject.h"
#include "platform/World.h"

namespace loopline {

glm::vec4 PassengerColor(int) {
    return glm::vec4(1.0f);
}
StationParts BuildStation(World&, const StationSettings&) {
    return {};
}
SceneObject& BuildWagonSeats(SceneObject& wagon, const SeatSettings&) {
    return wagon;
}
PassengerTemplates BuildPassengerTemplates(World&, const FlightSettings&, GameController*) {
    return {};
}
void WireWagonPassengers(VagonController&, const PassengerTemplates&, SceneObject*) {}
StopParts BuildUnloadingStop(World&, const StopSettings&) {
    return {};
}

}  // namespace loopline
