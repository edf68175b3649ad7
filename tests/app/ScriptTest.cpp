/*
 * Feeds small script texts to ParseScript and checks the commands or the error that come back. A
 * good text gives an empty error and one command per line that holds more than blanks or a
 * comment. A bad text gives a message that names the line, and no commands. Names outside the
 * built-in set are accepted only when the caller passes them as a second argument.
 */
#include <gtest/gtest.h>

#include "app/Script.h"

namespace loopline {
namespace {

using Kind = ScriptCommand::Kind;

TEST(Script, ReadsEveryCommandWithItsLineAndArguments) {
    const ParsedScript script = ParseScript(
        "# first run\n"
        "click AgreementOn\n"
        "\n"
        "wait 1.5   # the loading screen\n"
        "press\n"
        "press 100 1800\n"
        "release\n"
        "hold 0.25\n"
        "tap BuyNewRailTriggerPanel_1\n"
        "stop-in Zagruzka_1\n"
        "stop-near NewSpotOpen_2\n"
        "key space\n"
        "pause\n"
        "dump out/state 1.json\n");
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(script.commands.size(), 12u);
    const auto& c = script.commands;
    EXPECT_EQ(c[0].kind, Kind::kClick);
    EXPECT_EQ(c[0].argument, "AgreementOn");
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].kind, Kind::kWait);
    EXPECT_DOUBLE_EQ(c[1].seconds, 1.5);
    EXPECT_EQ(c[1].line, 4);
    EXPECT_EQ(c[2].kind, Kind::kPress);
    EXPECT_FALSE(c[2].point.has_value());
    // ASSERT stops the test before the next line dereferences an empty optional.
    ASSERT_TRUE(c[3].point.has_value());
    EXPECT_EQ(*c[3].point, glm::vec2(100.0f, 1800.0f));
    EXPECT_EQ(c[4].kind, Kind::kRelease);
    EXPECT_EQ(c[5].kind, Kind::kHold);
    EXPECT_DOUBLE_EQ(c[5].seconds, 0.25);
    EXPECT_EQ(c[6].kind, Kind::kTap);
    EXPECT_EQ(c[7].kind, Kind::kStopIn);
    EXPECT_EQ(c[7].argument, "Zagruzka_1");
    EXPECT_EQ(c[8].kind, Kind::kStopNear);
    EXPECT_EQ(c[9].kind, Kind::kKey);
    EXPECT_EQ(c[10].kind, Kind::kPause);
    EXPECT_EQ(c[11].kind, Kind::kDump);
    // The argument is the whole rest of the line, so a file name may contain spaces.
    EXPECT_EQ(c[11].argument, "out/state 1.json");
    EXPECT_EQ(c[11].line, 14);
}

TEST(Script, AnEmptyOrCommentOnlyScriptHasNoCommands) {
    for (const char* text : {"", "\n\n", "# nothing\n   # at all", "  \t\r\n"}) {
        const ParsedScript script = ParseScript(text);
        EXPECT_EQ(script.error, "") << text;
        EXPECT_TRUE(script.commands.empty()) << text;
    }
}

TEST(Script, ABadLineIsRefusedWithItsNumberAndReason) {
    // Values are parsed before their range is checked: "1e9" is a number but exceeds 360000, while
    // "nan" already fails as a number. Comments go first, so "click   # the button" counts as
    // having no argument.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait", "line 1: wait needs a number of seconds"},
        {"wait 2\nwait soon", "line 2: wait: \"soon\" is not a number of seconds"},
        {"wait -1", "line 1: wait: \"-1\" seconds is outside 0 to 360000"},
        {"wait 1e9", "line 1: wait: \"1e9\" seconds is outside 0 to 360000"},
        {"wait nan", "line 1: wait: \"nan\" is not a number of seconds"},
        {"hold 1 2", "line 1: hold: \"1 2\" is not a number of seconds"},
        {"press 10", "line 1: press takes no point or two numbers X Y, got \"10\""},
        {"press 10 20 30", "line 1: press takes no point or two numbers X Y, got \"10 20 30\""},
        {"press 1081 20", "line 1: press: point \"1081 20\" is outside the 1080 x 1920 view"},
        {"press 5 -1", "line 1: press: point \"5 -1\" is outside the 1080 x 1920 view"},
        {"release now", "line 1: release takes nothing after it, got \"now\""},
        {"\n\ntap", "line 3: tap needs an object name"},
        {"click   # the button", "line 1: click needs an object name"},
        {"stop-in", "line 1: stop-in needs an object name"},
        {"key enter", "line 1: key knows only \"space\", got \"enter\""},
        {"dump", "line 1: dump needs a file name"},
        {"jump 3", "line 1: unknown command \"jump\""},
        {"Wait 3", "line 1: unknown command \"Wait\""},
    };
    for (const auto& c : cases) {
        const ParsedScript script = ParseScript(c.text);
        EXPECT_EQ(script.error, c.error) << c.text;
        // One bad line discards the good ones before it: "wait 2\nwait soon" does not keep the
        // first wait.
        EXPECT_TRUE(script.commands.empty()) << c.text;
    }
    // A NUL after good lines: none of them is run.
    const ParsedScript nul = ParseScript(std::string_view("wait 1\ntap A\0B", 14));
    // The explicit length of 14 (7 for the first line, 5 for "tap A", then the NUL and "B")
    // carries the text past the NUL, where a plain C string would end.
    EXPECT_EQ(nul.error, "line 2: holds a NUL character");
    EXPECT_TRUE(nul.commands.empty());
}

TEST(Script, AFrontEndsOwnCommandIsKnownOnlyWhereItIsGiven) {
    EXPECT_EQ(ParseScript("wait 1\ncapture a.png").error, "line 2: unknown command \"capture\"");
    constexpr std::string_view kWindow[] = {"capture"};
    const ParsedScript script = ParseScript("wait 1\ncapture out/a b.png\n", kWindow);
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(script.commands.size(), 2u);
    EXPECT_EQ(script.commands[1].kind, Kind::kExtension);
    EXPECT_EQ(script.commands[1].extension, "capture");
    EXPECT_EQ(script.commands[1].argument, "out/a b.png");
    EXPECT_EQ(script.commands[1].line, 2);
    // A caller's command needs an argument too.
    EXPECT_EQ(ParseScript("\ncapture", kWindow).error, "line 2: capture needs a file name");
}

}  // namespace
}  // namespace loopline
