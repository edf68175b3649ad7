#include "junctions/BuyNewRailTriggerSC.h"

namespace loopline {

void BuyNewRailTriggerSC::Start() {}
void BuyNewRailTriggerSC::EnterVoid() {}
void BuyNewRailTriggerSC::ExitVoid() {}
void BuyNewRailTriggerSC::BuyVoid() {}
void BuyNewRailTriggerSC::ShowBought() {}

}  // namespace loopline
