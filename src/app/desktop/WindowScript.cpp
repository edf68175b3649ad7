#include "app/desktop/WindowScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/Button.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace loopline {

namespace {

bool ParseNumber(const std::string& word, double& out) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

std::string CheckCommand(const std::vector<std::string>& words) {
    const std::string& verb = words[0];
    const std::size_t args = words.size() - 1;
    double number = 0.0;
    if (verb == "wait" || verb == "hold") {
        if (args != 1 || !ParseNumber(words[1], number) || number < 0.0)
            return verb + " needs one number of seconds, 0 or more";
    } else if (verb == "press") {
        if (args != 0 && args != 2) return "press takes no point or an X and a Y";
        for (std::size_t i = 1; i < words.size(); ++i)
            if (!ParseNumber(words[i], number)) return "press needs numbers for X and Y";
    } else if (verb == "release" || verb == "pause") {
        if (args != 0) return verb + " takes nothing";
    } else if (verb == "click" || verb == "capture") {
        if (args != 1) return verb + " needs one name";
    } else if (verb == "key") {
        if (args != 1) return "key needs one key name";
    } else {
        return "unknown command '" + verb + "'";
    }
    return {};
}

}  // namespace

std::unique_ptr<WindowScript> WindowScript::Load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the script " + path;
        return nullptr;
    }
    auto script = std::unique_ptr<WindowScript>(new WindowScript());
    script->path_ = path;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream words_in(text);
        std::vector<std::string> words;
        for (std::string word; words_in >> word;)
            words.push_back(word);
        if (words.empty()) continue;
        if (std::string reason = CheckCommand(words); !reason.empty()) {
            error = path + ":" + std::to_string(line) + ": " + reason;
            return nullptr;
        }
        Command command{words[0], {words.begin() + 1, words.end()}, line};
        script->commands_.push_back(std::move(command));
    }
    return script;
}

bool WindowScript::Update(World& world) {
    if (failed_) return false;
    if (wait_until_ >= 0.0) {
        if (world.clock().seconds() + 1e-9 < wait_until_) return true;
        wait_until_ = -1.0;
        if (release_after_wait_) {
            world.input().PointerRelease(world.input().pointer_position());
            release_after_wait_ = false;
        }
    }
    while (next_ < commands_.size()) {
        const Command& command = commands_[next_++];
        if (!Execute(world, command)) return !failed_;
        if (!capture_request_.empty()) return true;  // the picture shows this moment
    }
    return false;
}

bool WindowScript::Execute(World& world, const Command& command) {
    const std::string& verb = command.verb;
    double number = 0.0;
    if (verb == "wait" || verb == "hold") {
        ParseNumber(command.words[0], number);
        if (verb == "hold") {
            world.input().PointerPress(world.input().pointer_position());
            release_after_wait_ = true;
        }
        wait_until_ = world.clock().seconds() + number;
        return false;
    }
    if (verb == "press") {
        glm::vec2 point{540.0f, 960.0f};
        if (command.words.size() == 2) {
            double x = 0.0, y = 0.0;
            ParseNumber(command.words[0], x);
            ParseNumber(command.words[1], y);
            point = {static_cast<float>(x), static_cast<float>(y)};
        }
        world.input().PointerPress(point);
    } else if (verb == "release") {
        world.input().PointerRelease(world.input().pointer_position());
    } else if (verb == "pause") {
        world.Pause(true);
        world.Pause(false);
    } else if (verb == "key") {
        world.input().KeyDown(command.words[0]);
    } else if (verb == "click") {
        SceneObject* object = world.Find(command.words[0]);
        Button* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
        if (button == nullptr) {
            Fail(command, "no button '" + command.words[0] + "'");
            return false;
        }
        button->Click();
    } else if (verb == "capture") {
        capture_request_ = command.words[0];
    }
    return true;
}

void WindowScript::Fail(const Command& command, const std::string& reason) {
    std::cerr << "loopline: " << path_ << ":" << command.line << ": " << reason << "\n";
    failed_ = true;
    exit_code_ = 1;
}

std::string WindowScript::TakeCaptureRequest() {
    return std::exchange(capture_request_, std::string());
}

}  // namespace loopline
