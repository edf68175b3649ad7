/*
 * Tests the passenger type colours for brightness and for distance from one another, then compares
 * them with the colours written in the Python script that makes the models. Luminance, built on
 * Linear, judges brightness; the script is searched as plain text and not run.
 */
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "scene/PassengerPalette.h"
#include "scene/StationBuilder.h"

namespace loopline {
namespace {

// The sRGB curve undone, for a channel from 0 to 1: 0.5 becomes about 0.214.
float Linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The weights add up to 1, so white gives 1; alpha plays no part.
float Luminance(glm::vec4 c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

TEST(PassengerPalette, NoTypeIsSoDarkItReadsAsAMissingTextureAndEveryTwoStandApart) {
    for (std::size_t a = 0; a < kPassengerTypeColors.size(); ++a) {
        EXPECT_GT(Luminance(kPassengerTypeColors[a]), 0.15f) << "type " << a + 1;
        for (std::size_t b = a + 1; b < kPassengerTypeColors.size(); ++b)
            EXPECT_GT(glm::distance(glm::vec3(kPassengerTypeColors[a]),
                                    glm::vec3(kPassengerTypeColors[b])),
                      0.25f)
                << "types " << a + 1 << " and " << b + 1;
    }
    // The figures and the stops' paint take the same table.
    for (int type = 1; type <= 5; ++type)
        EXPECT_EQ(PassengerColor(type), kPassengerTypeColors[static_cast<std::size_t>(type - 1)]);
}

TEST(PassengerPalette, TheModelScriptPaintsEachStopInItsTypesColour) {
    std::ifstream file(std::string(LOOPLINE_SOURCE_DIR) + "/assets/make_models.py");
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    const std::string script = text.str();
    for (int type = 1; type <= 5; ++type) {
        std::smatch found;
        // Matches the entry as it is spelled, with one space after the colon; group 1 holds the
        // six hex digits.
        const std::regex entry("\"type_" + std::to_string(type) + "\": \"#([0-9A-Fa-f]{6})\"");
        ASSERT_TRUE(std::regex_search(script, found, entry)) << "type " << type;
        const glm::vec4 want = kPassengerTypeColors[static_cast<std::size_t>(type - 1)];
        for (int c = 0; c < 3; ++c) {
            // Takes two digits per channel, red first. Rounding to two decimals moves a value by
            // at most 0.005, or 1.275 steps, which the tolerance covers.
            const int channel = std::stoi(found[1].str().substr(2 * c, 2), nullptr, 16);
            // The table keeps two decimals: within 1.5 steps of 255.
            EXPECT_NEAR(channel / 255.0f, want[c], 1.5f / 255.0f) << "type " << type;
        }
    }
}

}  // namespace
}  // namespace loopline
