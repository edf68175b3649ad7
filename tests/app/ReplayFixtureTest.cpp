// The headless game replays a fixed script on the main scene with a fixed seed and must write
// exactly the dump kept beside the script: any change in what the game does, down to the last
// bit of a float, shows here. After an intended change of behaviour or of the dump's format,
// make the fixture again from the repository root with the default build:
// clang-format off
//
//   build/default/loopline --headless --scene scenes/main.json --seed 5 --script tests/app/fixtures/replay.txt --dump tests/app/fixtures/replay-dump.json >/dev/null
//
// clang-format on
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/StoreFiles.h"

namespace loopline {
namespace {

namespace fs = std::filesystem;

const std::string kSource = LOOPLINE_SOURCE_DIR;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Runs the game headless on the fixture script; the exit code. Its stdout is dropped.
int PlayFixture(const fs::path& dump) {
    const std::string scene = kSource + "/scenes/main.json";
    const std::string script = kSource + "/tests/app/fixtures/replay.txt";
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        execl(LOOPLINE_BINARY, LOOPLINE_BINARY, "--headless", "--scene", scene.c_str(), "--seed",
              "5", "--script", script.c_str(), "--dump", dump.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// The first line where the two texts differ, with both versions, for the failure message.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected);
    std::istringstream b(actual);
    std::string line_a;
    std::string line_b;
    for (int line = 1;; ++line) {
        const bool more_a = static_cast<bool>(std::getline(a, line_a));
        const bool more_b = static_cast<bool>(std::getline(b, line_b));
        if (!more_a && !more_b) return "same lines, different bytes";
        if (!more_a || !more_b || line_a != line_b)
            return "line " + std::to_string(line) + ": fixture \"" + line_a + "\", run \"" +
                   line_b + "\"";
    }
}

TEST(ReplayFixture, TheFixedScriptWritesTheKeptDumpByteForByte) {
    ASSERT_TRUE(fs::exists(LOOPLINE_BINARY)) << "no game binary " << LOOPLINE_BINARY;
    const fs::path dump = FreshFolder("replay") / "dump.json";
    ASSERT_EQ(PlayFixture(dump), 0);
    const std::string expected = ReadFile(kSource + "/tests/app/fixtures/replay-dump.json");
    const std::string actual = ReadFile(dump);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(actual == expected) << FirstDifference(expected, actual);
}

}  // namespace
}  // namespace loopline
