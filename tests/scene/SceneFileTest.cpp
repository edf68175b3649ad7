#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "scene/SceneFile.h"

namespace loopline {
namespace {

using nlohmann::json;

std::string MainSceneText() {
    std::ifstream in(std::string(LOOPLINE_SOURCE_DIR) + "/scenes/main.json");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SceneFile, TheMainSceneIsAccepted) {
    const SceneFileResult result = ParseSceneText(MainSceneText(), "main.json");
    EXPECT_EQ(result.error, "");
    ASSERT_TRUE(result.scene.has_value());
    EXPECT_EQ(result.scene->junctions.size(), 4u);
    EXPECT_GE(result.scene->stations.size(), 3u);
}

}  // namespace
}  // namespace loopline
