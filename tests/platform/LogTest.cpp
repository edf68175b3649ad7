/*
 * Checks where log messages go: to the sink when one is set, otherwise to stderr. Tests install a
 * collecting sink for a scope and compare what it heard with captured stderr, so a message that
 * went to both places or to neither would show. The store cases use real preference stores as the
 * source of the messages.
 */
#include "platform/Log.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/PreferenceStore.h"
#include "platform/SqlitePreferenceStore.h"

namespace loopline {
namespace {

namespace fs = std::filesystem;

/// Collects every line while it lives, and gives the sink back to whoever had it.
class CollectedLines {
  public:
    // The sink captures this object's address, which is why copying is deleted. The lines are
    // declared before the previous sink, so they exist by the time the sink is installed.
    CollectedLines()
        : previous_(SetLogSink([this](std::string_view line) { lines_.emplace_back(line); })) {}
    // Scopes must close in reverse order of opening, as each one restores the sink it found.
    ~CollectedLines() { SetLogSink(previous_); }
    CollectedLines(const CollectedLines&) = delete;
    CollectedLines& operator=(const CollectedLines&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

class LogTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::path(testing::TempDir()) / "loopline-log-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer, which holds the real
        // directory name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // With an error code, remove_all reports failure without throwing out of the teardown.
        std::error_code error;
        fs::remove_all(dir_, error);
    }

    fs::path dir_;
};

TEST_F(LogTest, ASetSinkHearsAStoresMessageOnceWithThePrefixAndStderrNothing) {
    const fs::path unreadable = dir_ / "prefs.sqlite3";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // store opens the file.
    std::ofstream(unreadable) << "these are no preferences, and no database either\n";
    const struct {
        const char* name;
        std::function<void()> action;
        std::string starts_with;
        std::string contains;
    } cases[] = {
        {"a float read from an int",
         [] {
             MemoryPreferenceStore store;
             store.SetInt("Level", 3);
             store.GetFloat("Level", 9.5f);
         },
         "loopline: preference \"Level\" holds an int where a float is read; using 9.5", ""},
        {"a file that cannot be read", [&] { SqlitePreferenceStore::Open(unreadable.string()); },
         "loopline: preference store " + unreadable.string() + " cannot be read (",
         " and started an empty store"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        std::vector<std::string> lines;
        {
            const CollectedLines collected;
            c.action();
            // Copied out because the collector is gone after this scope.
            lines = collected.lines();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // Fatal on failure, since the checks below index the first line.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with(c.starts_with)) << lines[0];
        EXPECT_NE(lines[0].find(c.contains), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find('\n'), std::string::npos) << lines[0];
    }
}

TEST(LogToStderrTest, WithoutASinkEachMessageIsOneLineOnStderr) {
    testing::internal::CaptureStderr();
    // The pieces are joined as text, so 3 and 0.25f become "3" and "0.25" within one line; the
    // prefix and the newline are added around them.
    LogMessage("could not write ", 3, " files, ", 0.25f, " of them");
    {
        const CollectedLines collected;
        LogMessage("heard by the sink alone");
    }
    LogMessage("the sink is given back");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "loopline: could not write 3 files, 0.25 of them\n"
              "loopline: the sink is given back\n");
}

}  // namespace
}  // namespace loopline
