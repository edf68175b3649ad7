#pragma once

// Pictures the window tests take of the game, and what a player would see in them.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

namespace loopline {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* At(int x, int y) const {
        return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
};

/// A part of the picture in fractions of its width and height.
struct Region {
    float x0, y0, x1, y1;
};

inline constexpr Region kWholeView{0.0f, 0.0f, 1.0f, 1.0f};

/// The PNG as RGB; an empty picture when it cannot be read.
Picture LoadPicture(const std::filesystem::path& path);

/// How many pixels of the region pass the test.
int CountPixels(const Picture& picture, Region region,
                const std::function<bool(int r, int g, int b)>& test);

// The locomotive's red, lit or in shade; nothing else in the scene is this red.
inline bool LocomotiveRed(int r, int g, int b) {
    return r > 110 && g < 70 && b < 70 && r > 2 * g;
}

// Grass, lit or shaded: green above both red and blue.
inline bool Grass(int r, int g, int b) {
    return g > r + 10 && g > b + 10;
}

}  // namespace loopline
