/*
 * Keeps named flags and values and times the clips that flags start. A flag change first switches
 * the shown objects, then plays the clips bound to the new value. Update advances running clips
 * and passes each one's end event to another behaviour on the same object. Updates sleep while no
 * clip plays, and Play wakes them.
 */
#include "platform/Animator.h"

#include <algorithm>

#include "platform/SceneObject.h"
#include "platform/World.h"

namespace loopline {

void Animator::SetBool(const std::string& flag, bool value) {
    auto [it, inserted] = flags_.try_emplace(flag, value);
    const bool changed = inserted ? value : it->second != value;
    it->second = value;
    // A flag first set to false still goes on, so its clips for false play; setting a known flag
    // to the value it already has restarts nothing.
    if (!changed && !inserted) return;
    ShowObjectsOfState();
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (!clips[i].flag.empty() && clips[i].flag == flag && clips[i].flag_value == value)
            Play(i);
}

bool Animator::GetBool(std::string_view flag) const {
    auto it = flags_.find(flag);
    return it != flags_.end() && it->second;
}

void Animator::SetFloat(const std::string& name, float value) {
    values_[name] = value;
}

float Animator::GetFloat(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? 0.0f : it->second;
}

float Animator::ClipTime(std::string_view clip) const {
    for (std::size_t i = 0; i < clips.size() && i < clip_time_.size(); ++i)
        if (clips[i].name == clip)
            return clip_time_[i] < 0 ? -1.0f : static_cast<float>(MicrosToSeconds(clip_time_[i]));
    return -1.0f;
}

float Animator::FlagProgress(std::string_view flag) const {
    const bool on = GetBool(flag);
    const std::string clip = std::string(flag) + (on ? "_On" : "_Off");
    const float played = ClipTime(clip);
    if (played < 0.0f) return on ? 1.0f : 0.0f;
    float length = 0.5f;
    for (const AnimatorClip& c : clips)
        if (c.name == clip) length = std::max(c.length, 1e-3f);
    const float t = std::clamp(played / length, 0.0f, 1.0f);
    // Smoothstep: a quarter of the way through gives 0.0625 * 2.5, about 0.156, for an "_On" clip
    // and about 0.844 for an "_Off" clip.
    const float eased = t * t * (3.0f - 2.0f * t);
    return on ? eased : 1.0f - eased;
}

void Animator::Play(std::size_t clip) {
    clip_time_.resize(clips.size(), -1);
    clip_time_[clip] = 0;
    WakeUpdates();
}

void Animator::ShowObjectsOfState() {
    for (const AnimatorShownObject& shown : shown_objects)
        if (shown.object != nullptr)
            shown.object->SetActive(GetBool(shown.flag) == shown.flag_value);
}

void Animator::Start() {
    ShowObjectsOfState();
    clip_time_.resize(clips.size(), -1);
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].flag.empty()) Play(i);
}

void Animator::RemapReferences(const CloneMap& map) {
    for (AnimatorShownObject& shown : shown_objects)
        map.Remap(shown.object);
}

void Animator::Update() {
    // Most animators stand between clips on most frames: nothing to advance till one plays.
    if (!AnyClipPlaying()) {
        SleepUpdates();
        return;
    }
    // A disabled animator stays awake with its clips paused, so enabling it resumes them where
    // they stood.
    if (!enabled) return;
    Advance(SecondsToMicros(world().delta_seconds() * speed));
}

bool Animator::AnyClipPlaying() const {
    return std::any_of(clip_time_.begin(), clip_time_.end(), [](Micros t) { return t >= 0; });
}

void Animator::Advance(Micros played) {
    for (std::size_t i = 0; i < clip_time_.size(); ++i) {
        if (clip_time_[i] < 0) continue;
        clip_time_[i] += played;
        if (clip_time_[i] < SecondsToMicros(clips[i].length)) continue;
        // Marked as stopped before the event runs, so an operation that sets a flag can start this
        // same clip again.
        clip_time_[i] = -1;
        // A copy, so the name stays valid even if the operation changes clips.
        const std::string event = clips[i].end_event;
        if (event.empty()) continue;
        for (const auto& component : object().components()) {
            auto* behaviour = dynamic_cast<Behaviour*>(component.get());
            if (behaviour != nullptr && behaviour != this && behaviour->CallOperation(event, "")) {
                break;
            }
        }
        // The event may have destroyed or disabled this object; stop here if so.
        if (object().destroyed() || !enabled) return;
    }
}

}  // namespace loopline
