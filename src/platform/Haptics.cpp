/*
 * Counts each request first, so the counters advance even with no backend set.
 */
#include "platform/Haptics.h"

namespace loopline {

void Haptics::SelectionTick() {
    ++ticks_;
    if (backend_) backend_(Signal::kSelectionTick);
}

void Haptics::SuccessPulse() {
    ++pulses_;
    if (backend_) backend_(Signal::kSuccessPulse);
}

}  // namespace loopline
