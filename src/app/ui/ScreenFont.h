#pragma once

#include <memory>
#include <string>

struct ImFontAtlas;

namespace loopline {

/// The screens' TrueType font at `path` rasterised into an atlas, with Dear ImGui's own font
/// when the file cannot be read (one line on stderr). Needs no window and no ImGui context, so a
/// host may build it on another thread while its window or canvas comes up.
std::unique_ptr<ImFontAtlas> BuildScreenFontAtlas(const std::string& path);

}  // namespace loopline
