/*
 * Decodes a PNG capture into packed RGB bytes and counts the pixels in a fractional region that
 * pass a caller's test. The stb_image implementation is compiled here, so no other source linked
 * with this one may define it too.
 */
#include "app/WindowPicture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace loopline {

Picture LoadPicture(const std::filesystem::path& path) {
    Picture picture;
    int channels = 0;
    // The final 3 forces three bytes a pixel, which Picture::At relies on; `channels` only
    // receives the file's own count.
    unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
    if (data == nullptr) return {};
    picture.rgb.assign(data, data + static_cast<std::size_t>(picture.width) * picture.height * 3);
    stbi_image_free(data);
    return picture;
}

int CountPixels(const Picture& picture, Region region,
                const std::function<bool(int r, int g, int b)>& test) {
    int count = 0;
    // Ends are exclusive: at 960 rows, 0 to 0.5 covers rows 0–479 and 0.5 to 1 covers 480–959.
    // Fractions must stay within 0 to 1, as At checks no bounds.
    for (int y = static_cast<int>(region.y0 * picture.height);
         y < static_cast<int>(region.y1 * picture.height); ++y)
        for (int x = static_cast<int>(region.x0 * picture.width);
             x < static_cast<int>(region.x1 * picture.width); ++x) {
            const unsigned char* p = picture.At(x, y);
            if (test(p[0], p[1], p[2])) ++count;
        }
    return count;
}

}  // namespace loopline
