#include "app/ui/ScreenFont.h"

#include <imgui.h>

#include "platform/Log.h"

namespace loopline {

namespace {

/// Rasterised large once; screens scale it down, which stays crisp at high pixel ratios.
constexpr float kFontPixels = 48.0f;

}  // namespace

std::unique_ptr<ImFontAtlas> BuildScreenFontAtlas(const std::string& path) {
    auto atlas = std::make_unique<ImFontAtlas>();
    // Without ImGui's horizontal oversampling: the screens scale the font, and the atlas stays
    // small.
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    ImFont* font = nullptr;
    if (!path.empty()) font = atlas->AddFontFromFileTTF(path.c_str(), kFontPixels, &config);
    if (font == nullptr) {
        LogMessage("no screen font", path.empty() ? std::string() : " at " + path,
                   "; using ImGui's own");
        ImFontConfig fallback;
        fallback.SizePixels = kFontPixels / 2.0f;
        atlas->AddFontDefault(&fallback);
    }
    // The texture's pixels too, so the first frame only uploads them.
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
    return atlas;
}

}  // namespace loopline
