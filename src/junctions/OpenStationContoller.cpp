#include "junctions/OpenStationContoller.h"

namespace loopline {

void OpenStationContoller::Start() {}
void OpenStationContoller::BuyVoid() {}
void OpenStationContoller::ShowBought() {}

}  // namespace loopline
