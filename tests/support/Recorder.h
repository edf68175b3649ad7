#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Collider.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace loopline::test_support {

using Log = std::vector<std::string>;

/// Writes one line per hook into a log shared by every recorder of a test, so a test can compare
/// the order in which the world calls behaviours as a whole rather than hook by hook.
class Recorder final : public Cloneable<Recorder, Behaviour> {
  public:
    Recorder(Log& log, std::string label) : log_(&log), label_(std::move(label)) {}

    /// FixedUpdate and Update lines drown everything else in long runs.
    bool record_updates = true;
    /// Appends " @<step count>" to each line; in a frame that is the number of the tick.
    bool stamp = false;
    /// CallOperation answers only this name when set, so a test can check who handled a call.
    std::string only_operation;

    void Awake() override { Write("Awake"); }
    void Start() override { Write("Start"); }
    void FixedUpdate() override {
        if (record_updates) Write("FixedUpdate");
    }
    void Update() override {
        if (record_updates) Write("Update");
    }
    void OnTriggerEnter(const Collider& other) override { Write("Enter " + other.object().name()); }
    void OnTriggerStay(const Collider& other) override { Write("Stay " + other.object().name()); }
    void OnTriggerExit(const Collider& other) override { Write("Exit " + other.object().name()); }
    void OnApplicationPause(bool paused) override { Write(paused ? "Pause" : "Resume"); }
    void OnPointerDown(const PointerEvent&) override { Write("PointerDown"); }
    void OnPointerUp(const PointerEvent&) override { Write("PointerUp"); }
    bool CallOperation(std::string_view operation, std::string_view argument) override {
        if (!only_operation.empty() && operation != only_operation) return false;
        std::string line = "Call ";
        line.append(operation);
        if (!argument.empty()) line.append("(").append(argument).append(")");
        Write(line);
        return true;
    }

  private:
    void Write(std::string line) {
        std::string entry = label_ + " " + std::move(line);
        if (stamp) entry += " @" + std::to_string(world().step_count());
        log_->push_back(std::move(entry));
    }

    Log* log_;
    std::string label_;
};

/// An object with a recorder on it, the usual smallest fixture.
inline Recorder& AddRecorded(SceneObject& object, Log& log) {
    return object.AddComponent<Recorder>(log, object.name());
}

/// The lines of the log that start with `label` followed by a space.
inline Log LinesOf(const Log& log, std::string_view label) {
    Log lines;
    for (const std::string& line : log)
        if (line.size() > label.size() && line.compare(0, label.size(), label) == 0 &&
            line[label.size()] == ' ')
            lines.push_back(line);
    return lines;
}

}  // namespace loopline::test_support
