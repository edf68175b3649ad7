/*
 * Remembers kind and key pairs; a set insertion tells whether one is new.
 */
#include "platform/SaidMessages.h"

namespace loopline {

bool SaidMessages::FirstTime(std::string_view kind, std::string_view key) {
    return said_.emplace(std::string(kind), std::string(key)).second;
}

}  // namespace loopline
