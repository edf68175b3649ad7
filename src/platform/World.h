#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Clock.h"
#include "platform/CollisionWorld.h"
#include "platform/DeviceServices.h"
#include "platform/Haptics.h"
#include "platform/Input.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/SaidMessages.h"
#include "platform/SceneObject.h"
#include "platform/Scheduler.h"

namespace loopline {

class Behaviour;
class Button;
class CameraCapture;
class Widget;

struct WorldOptions {
    std::uint64_t seed = 1;
    /// The store; an in-memory one when none is given.
    std::unique_ptr<PreferenceStore> store;
    /// Where the store and the screenshot live; empty for none.
    std::string data_folder;
};

/// Owns the scene, the clock, the scheduler, the collision world, the store and the services.
/// The game reaches all of them through its behaviour's world; there are no globals.
class World {
  public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const Clock& clock() const { return clock_; }
    Random& random() { return random_; }
    Scheduler& scheduler() { return scheduler_; }
    const Scheduler& scheduler() const { return scheduler_; }
    CollisionWorld& collision() { return collision_; }
    PreferenceStore& store() { return *store_; }
    Haptics& haptics() { return haptics_; }
    DeviceServices& device() { return device_; }
    /// The program messages said this run, for those said once per key.
    SaidMessages& said() { return said_; }
    Input& input() { return input_; }
    /// The window's off-screen capture; null when headless.
    CameraCapture* camera_capture() const { return camera_capture_; }
    void set_camera_capture(CameraCapture* capture) { camera_capture_ = capture; }

    /// The behaviour of this type that woke last, for roles a scene has one of (the screenshot
    /// handler); kept per world rather than in a global.
    template <class T>
    T* instance() const {
        auto it = instances_.find(std::type_index(typeid(T)));
        return it == instances_.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <class T>
    void set_instance(T* component) {
        instances_[std::type_index(typeid(T))] = component;
    }

    /// The number of a tag in this world: equal texts, equal numbers; "Untagged" is 0. Hooks
    /// that run for every zone a car touches, every step, compare these instead of the texts.
    std::uint32_t TagId(std::string_view tag);

    /// A new root object at the end of the scene.
    SceneObject& CreateObject(std::string name);
    /// Copies a template subtree (as a new root, or as the last child of `parent`); the copy's
    /// behaviours wake at once and start before their first step or frame.
    SceneObject& Spawn(const SceneObject& original, SceneObject* parent = nullptr);
    /// Marks the object for removal at the end of the current step or frame.
    void Destroy(SceneObject& object);
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    /// An object by name, or by a path of names from a root joined by "/"; the first match in
    /// scene order.
    SceneObject* Find(std::string_view name_or_path) const;
    /// Every object, depth first in scene order.
    std::size_t CountObjects() const;

    /// One physics step: fixed updates, collision detection with trigger callbacks, removal.
    void Step();
    /// One frame: input dispatch, due routines, updates.
    void Frame();
    /// What the simulator does per tick: one step, then one frame.
    void Tick() {
        Step();
        Frame();
    }
    /// Runs whole ticks for at least `seconds` of simulated time.
    void RunFor(double seconds);
    /// The application pause notice (focus lost, minimised, closed).
    void Pause(bool paused);
    /// Seconds since the previous frame.
    double delta_seconds() const { return delta_seconds_; }
    /// Whether anything reads the looks (a view draws them, a dump shows them): the look
    /// behaviours, which no rule reads, skip their work in a world where nothing does, such as
    /// the autoplay's balancing run.
    bool looks_read() const { return looks_read_; }
    void set_looks_read(bool read);
    std::uint64_t step_count() const { return step_count_; }

    /// Clicks a UI button as a finger would: only when it is active and interactable.
    bool Click(Button& button);
    /// The topmost active widget that blocks the pointer at this point, if any.
    Widget* BlockingWidgetAt(glm::vec2 point) const;
    const std::vector<Widget*>& widgets() const { return widgets_; }
    /// The widget under the press that is down, from the frame that dispatched it to the
    /// release; null while no press is down on one. Only to be compared or drawn pressed.
    const Widget* pressed_widget() const { return pressed_widget_; }
    /// Called by a renderer after a camera drew a frame.
    void NotifyCameraRendered(SceneObject& camera_object);

    // Engine bookkeeping, called by components.
    std::uint64_t NextObjectId() { return next_object_id_++; }
    void RegisterComponent(Component& component);
    void ForgetComponent(Component& component);
    void AddBehaviour(Behaviour& behaviour);
    void QueueLifecycle(Behaviour& behaviour);
    /// Something that decides which behaviours get hooks changed: an object's activity in the
    /// hierarchy, a destruction, a start, or a hook list itself.
    void NoteLivenessChange() { ++liveness_epoch_; }

  private:
    /// The positions in a hook list of the behaviours that were live there (see Live) while
    /// liveness_epoch_ read `epoch`.
    struct LiveEntries {
        std::uint64_t epoch = 0;
        std::vector<std::size_t> indices;
    };

    /// Whether a list entry gets its hooks: it is there, started, and on an object that is
    /// active in the hierarchy and not destroyed.
    static bool Live(const Behaviour* behaviour);
    /// Whether the frame skips a live behaviour's Update: it sleeps, or it only draws and
    /// nothing reads the looks.
    bool SkipsUpdate(const Behaviour& behaviour) const;
    /// Calls `hook` on every live behaviour of the list that `skips` does not turn down, in
    /// list order, each judged when its turn comes; then drops those whose do-nothing hook ran.
    template <class Hook, class Skips>
    void RunHook(std::vector<Behaviour*>& list, LiveEntries& live, bool Behaviour::*has_hook,
                 Hook hook, Skips skips);
    void RunLifecycle();
    void AwakeIfActive(Behaviour& behaviour);
    void DispatchInput();
    void FlushDestroyed();
    void CompactBehaviours();
    /// Drops the behaviours whose do-nothing hook ran from the list that calls that hook.
    static void DropIdle(std::vector<Behaviour*>& list, bool Behaviour::*has_hook);
    SceneObject& CloneInto(const SceneObject& original, SceneObject* parent, CloneMap& map,
                           std::vector<Component*>& copies);

    Clock clock_;
    Random random_;
    Scheduler scheduler_;
    CollisionWorld collision_;
    std::unique_ptr<PreferenceStore> store_;
    Haptics haptics_;
    DeviceServices device_;
    SaidMessages said_;
    Input input_;
    CameraCapture* camera_capture_ = nullptr;

    std::vector<std::unique_ptr<SceneObject>> roots_;
    /// Every behaviour in scene order; null where one went away (compacted after removal).
    std::vector<Behaviour*> behaviours_;
    /// The behaviours of behaviours_ (same order, same nulls) not yet known to have no
    /// FixedUpdate, or no Update, of their own: the step and the frame walk these.
    std::vector<Behaviour*> fixed_updaters_;
    std::vector<Behaviour*> updaters_;
    /// Most steps and frames change nobody's liveness, and most of the hook lists' entries sit
    /// on inactive objects or have nothing to do: these remember the ones to call, so that a
    /// step or a frame looks at the others only after something changed.
    LiveEntries fixed_live_;
    LiveEntries update_live_;
    /// Counts the changes NoteLivenessChange is told of; starts past every LiveEntries' epoch.
    std::uint64_t liveness_epoch_ = 1;
    /// Counts the behaviours that went away, so a start that made none go needs no search.
    std::uint64_t forgotten_behaviours_ = 0;
    std::vector<Behaviour*> lifecycle_queue_;
    std::vector<Widget*> widgets_;
    std::vector<SceneObject*> destroy_queue_;
    /// The widget the press that is down went down on; only compared, never followed, since it
    /// may go away before the release.
    const Widget* pressed_widget_ = nullptr;
    std::unordered_map<std::type_index, Component*> instances_;
    std::map<std::string, std::uint32_t, std::less<>> tag_ids_{{"Untagged", 0}};
    std::uint64_t next_object_id_ = 0;
    /// The first lifecycle pass has run: the scene is built and objects wake as they appear.
    bool running_ = false;
    bool behaviours_dirty_ = false;
    Micros last_frame_ = 0;
    double delta_seconds_ = 0.0;
    bool looks_read_ = true;
    std::uint64_t step_count_ = 0;
};

}  // namespace loopline
