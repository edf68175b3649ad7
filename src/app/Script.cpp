/*
 * Turns script text into a list of checked commands, stopping at the first bad line. ParseScript
 * cuts the text into lines, strips comments and blanks, looks the first word up in the built-in
 * table and then among the caller's extensions, and hands the remainder to ParseArguments. An
 * error clears the commands gathered so far, so a caller gets either the whole script or a reason
 * with its line number, never a part to run.
 */
#include "app/Script.h"

#include <cmath>
#include <utility>

#include "platform/CharConv.h"
#include "platform/InputText.h"
#include "platform/Widget.h"

namespace loopline {
namespace {

using Kind = ScriptCommand::Kind;

// Serves both directions: ParseScript looks up names and CommandName looks up kinds. kExtension
// has no entry, so CommandName answers "?" for it; an extension's spelling is kept in the command
// itself.
constexpr std::pair<std::string_view, Kind> kCommands[] = {
    {"wait", Kind::kWait},       {"press", Kind::kPress},
    {"release", Kind::kRelease}, {"hold", Kind::kHold},
    {"tap", Kind::kTap},         {"click", Kind::kClick},
    {"stop-in", Kind::kStopIn},  {"stop-near", Kind::kStopNear},
    {"key", Kind::kKey},         {"pause", Kind::kPause},
    {"dump", Kind::kDump},
};

/// No command needs a longer line; a longer one is surely not a script.
constexpr std::size_t kMaxScriptLine = 1000;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The result is a view into the caller's text, so it is valid only as long as that text is.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

/// Splits off the first word; `rest` keeps the trimmed remainder.
std::string_view FirstWord(std::string_view text, std::string_view& rest) {
    // Expects text without leading blanks, or the word comes back empty. "tap Rail Shop" gives
    // "tap" and leaves "Rail Shop" in `rest`.
    std::size_t end = 0;
    while (end < text.size() && !IsSpace(text[end]))
        ++end;
    rest = Trim(text.substr(end));
    return text.substr(0, end);
}

std::optional<double> ParseNumber(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = FromChars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text, so "1.5s" is refused rather than read as 1.5.
    // Infinity and NaN are refused too, which keeps the range checks below meaningful.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string Quoted(std::string_view text) {
    return Quote(text);
}

/// Fills the command from the words after its name; returns the reason when they are wrong.
std::string ParseArguments(ScriptCommand& command, std::string_view name, std::string_view args) {
    switch (command.kind) {
        case Kind::kWait:
        case Kind::kHold: {
            const auto seconds = ParseNumber(args);
            if (args.empty()) return std::string(name) + " needs a number of seconds";
            if (!seconds)
                return std::string(name) + ": " + Quoted(args) + " is not a number of seconds";
            // Both ends are allowed: a wait of 0 is good, and so is one of exactly 360000.
            if (*seconds < 0.0 || *seconds > kMaxScriptSeconds)
                return std::string(name) + ": " + Quoted(args) + " seconds is outside 0 to 360000";
            command.seconds = *seconds;
            return {};
        }
        case Kind::kPress: {
            if (args.empty()) return {};
            std::string_view y_text;
            const std::string_view x_text = FirstWord(args, y_text);
            std::string_view extra;
            // Splitting a second time exposes anything after Y: "540 960 7" gives X 540, Y 960 and
            // an extra "7", and is refused.
            y_text = FirstWord(y_text, extra);
            const auto x = ParseNumber(x_text);
            const auto y = ParseNumber(y_text);
            if (!x || !y || !extra.empty())
                return "press takes no point or two numbers X Y, got " + Quoted(args);
            if (*x < 0.0 || *x > kReferenceCanvas.x || *y < 0.0 || *y > kReferenceCanvas.y)
                return "press: point " + Quoted(args) + " is outside the 1080 x 1920 view";
            command.point = glm::vec2(static_cast<float>(*x), static_cast<float>(*y));
            return {};
        }
        case Kind::kRelease:
        case Kind::kPause:
            if (!args.empty())
                return std::string(name) + " takes nothing after it, got " + Quoted(args);
            return {};
        case Kind::kTap:
        case Kind::kClick:
        case Kind::kStopIn:
        case Kind::kStopNear:
            // The whole remainder is the name, so names with spaces need no quotes; quotes would
            // become part of the name.
            if (args.empty()) return std::string(name) + " needs an object name";
            command.argument = std::string(args);
            return {};
        case Kind::kKey:
            if (args != "space") return "key knows only \"space\", got " + Quoted(args);
            command.argument = std::string(args);
            return {};
        case Kind::kDump:
        case Kind::kExtension:
            if (args.empty()) return std::string(name) + " needs a file name";
            command.argument = std::string(args);
            return {};
    }
    return "unknown command";
}

}  // namespace

std::string_view CommandName(ScriptCommand::Kind kind) {
    for (const auto& [name, k] : kCommands)
        if (k == kind) return name;
    return "?";
}

ParsedScript ParseScript(std::string_view text, std::span<const std::string_view> extensions) {
    ParsedScript result;
    int line_number = 0;
    while (!text.empty() || line_number == 0) {
        ++line_number;
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        // Counted before anything is taken off: a comment or trailing spaces are still part of
        // the line, and a file of one huge line is not a script whatever the line holds.
        if (line.size() > kMaxScriptLine) {
            result.error = "line " + std::to_string(line_number) + ": longer than " +
                           std::to_string(kMaxScriptLine) + " bytes: " + Quoted(line);
            result.commands.clear();
            return result;
        }
        // A `#` cuts the line wherever it stands, even within a word, so "wait 2 # rest" becomes
        // "wait 2" and no name or file can contain one.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = Trim(line);
        // The line was already counted above, so blank and comment lines keep the numbers in
        // messages equal to those in the file.
        if (line.empty()) continue;
        // Checked after the comment is cut off, so only a NUL in the command part stops the
        // script.
        if (line.find('\0') != std::string_view::npos) {
            result.error = "line " + std::to_string(line_number) + ": holds a NUL character";
            result.commands.clear();
            return result;
        }
        std::string_view args;
        const std::string_view name = FirstWord(line, args);
        ScriptCommand command;
        command.line = line_number;
        bool known = false;
        for (const auto& [command_name, kind] : kCommands)
            if (name == command_name) {
                command.kind = kind;
                known = true;
            }
        // Built-in names win: an extension with the same name as a built-in command is not
        // reached. `known` also makes the first of two equal extensions count.
        for (const std::string_view extension : extensions)
            if (!known && name == extension) {
                command.kind = Kind::kExtension;
                command.extension = std::string(name);
                known = true;
            }
        // An empty reason means the arguments were accepted and the command is filled in.
        std::string reason =
            known ? ParseArguments(command, name, args) : "unknown command " + Quoted(name);
        if (!reason.empty()) {
            result.error = "line " + std::to_string(line_number) + ": " + reason;
            result.commands.clear();
            return result;
        }
        // The command holds its own copies of the argument and extension name, so the result may
        // outlive `text`.
        result.commands.push_back(std::move(command));
    }
    return result;
}

}  // namespace loopline
