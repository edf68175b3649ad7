/*
 * Pins the order in which FindDefaultScene looks for a scene file, using real files in a scratch
 * folder. The first test creates the candidates from the last choice to the first, so each new
 * file has to displace the answer given before it. The second puts a folder where a file is
 * expected and wants the search to go on past it.
 */
#include "app/SceneLookup.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/StoreFiles.h"

namespace loopline {
namespace {

namespace fs = std::filesystem;

// The parent folders are made first because an ofstream creates the file but not the folders above
// it.
void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "{}";
}

TEST(SceneLookup, TheWorkingFolderThenBesideTheExecutableThenTheInstalledDataFolder) {
    const fs::path root = FreshFolder("scene-lookup");
    const fs::path executable = root / "prefix" / "bin" / "loopline";
    const fs::path working = root / "somewhere";
    const fs::path installed = root / "prefix" / "share" / "loopline" / "scenes" / "main.json";
    const fs::path beside = root / "prefix" / "bin" / "scenes" / "main.json";
    const fs::path own = working / "scenes" / "main.json";
    Touch(executable);
    fs::create_directories(working);

    // Neither candidate nor fallback exists yet, so the returned path names a file that is not
    // there.
    EXPECT_EQ(FindDefaultScene(executable, working), own.string())
        << "none there: the usual place, for the message";
    Touch(installed);
    EXPECT_EQ(FindDefaultScene(executable, working), installed.string());
    Touch(beside);
    EXPECT_EQ(FindDefaultScene(executable, working), beside.string());
    Touch(own);
    EXPECT_EQ(FindDefaultScene(executable, working), own.string());
    EXPECT_EQ(FindDefaultScene({}, working), own.string()) << "no executable known";
}

TEST(SceneLookup, AFolderNamedLikeTheSceneIsNoScene) {
    const fs::path root = FreshFolder("scene-lookup-folder");
    const fs::path executable = root / "bin" / "loopline";
    Touch(executable);
    // Here main.json is itself a directory, so a lookup that only asked whether the path exists
    // would stop at it.
    fs::create_directories(root / "bin" / "scenes" / "main.json");
    Touch(root / "share" / "loopline" / "scenes" / "main.json");
    EXPECT_EQ(FindDefaultScene(executable, root / "elsewhere"),
              (root / "share" / "loopline" / "scenes" / "main.json").string());
}

}  // namespace
}  // namespace loopline
