#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Clock.h"

namespace loopline {

/// A clip that plays when a flag takes a value (or when the object starts), and that calls a
/// named operation of a behaviour on the same object when it ends.
struct AnimatorClip {
    std::string name;
    /// The flag that starts the clip; empty: the clip plays when the animator starts.
    std::string flag;
    bool flag_value = true;
    /// Seconds at playback speed 1.
    float length = 1.0f;
    /// Operation called on the object's behaviours at the clip's end; empty for none.
    std::string end_event;
};

/// An object that one state of the machine shows: it is active exactly while the flag holds this
/// value (an absent flag reads false), the way a state's animated active flag would have it. It
/// follows the flag at once, so no frame shows, or takes a click on, the other state's object.
struct AnimatorShownObject {
    std::string flag;
    bool flag_value = true;
    SceneObject* object = nullptr;
};

/// Animation state: named flags and values that the game's looks read, and end-of-clip events.
/// The game logic never depends on what is drawn.
class Animator final : public Cloneable<Animator, Behaviour> {
  public:
    float speed = 1.0f;  ///< playback speed
    bool enabled = true;
    std::vector<AnimatorClip> clips;
    std::vector<AnimatorShownObject> shown_objects;

    void SetBool(const std::string& flag, bool value);
    bool GetBool(std::string_view flag) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(std::string_view name) const;
    const std::map<std::string, bool, std::less<>>& flags() const { return flags_; }
    /// Seconds the clip has played, or a negative number when it is not playing.
    float ClipTime(std::string_view clip) const;
    /// 0..1 how far the flag's change has got: its "_On" or "_Off" clip's share played,
    /// smoothed; the end state (1 on, 0 off) once the clip is over or when there is none.
    float FlagProgress(std::string_view flag) const;

    void Start() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    void Play(std::size_t clip);
    void ShowObjectsOfState();
    void Advance(Micros played);
    bool AnyClipPlaying() const;

    std::map<std::string, bool, std::less<>> flags_;
    std::map<std::string, float, std::less<>> values_;
    /// Per clip, time played at speed 1, in whole microseconds (so a clip ends on the exact
    /// frame its length asks for, never a frame late from summed floats); negative while not
    /// playing.
    std::vector<Micros> clip_time_;
};

}  // namespace loopline
