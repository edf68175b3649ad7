/*
 * Finds part looks by linear search on the node name.
 */
#include "platform/Look.h"

namespace loopline {

PartLook& Look::Part(std::string_view node) {
    for (PartLook& part : parts)
        if (part.node == node) return part;
    // Growing the vector can invalidate references returned by earlier calls.
    parts.push_back(PartLook{std::string(node)});
    return parts.back();
}

const PartLook* Look::FindPart(std::string_view node) const {
    for (const PartLook& part : parts)
        if (part.node == node) return &part;
    return nullptr;
}

}  // namespace loopline
