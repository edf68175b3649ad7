/*
 * Keeps a tree of scene objects and drives its behaviours in simulated time. A tick is a Step
 * (lifecycle, clock, fixed updates, collisions, removal) followed by a Frame (lifecycle, input,
 * due routines, updates, removal). Removal is put off: Destroy only marks and queues, and
 * FlushDestroyed frees once the hooks have run. Hooks may therefore add or lose behaviours during
 * a walk: the lists are walked by index, a lost entry turns null, and CompactBehaviours closes the
 * gaps afterwards. Whatever changes who gets hooks must bump liveness_epoch_, because RunHook
 * trusts the positions it remembered for as long as that number stands still.
 */
#include "platform/World.h"

#include <algorithm>

#include "platform/Behaviour.h"
#include "platform/Button.h"
#include "platform/Widget.h"

namespace loopline {

// The initialisers run in the order the members are declared, so clock_ must stay declared before
// scheduler_, which is built from it.
World::World(WorldOptions options)
    : random_(options.seed),
      scheduler_(clock_),
      store_(options.store ? std::move(options.store) : std::make_unique<MemoryPreferenceStore>()) {
    device_.set_data_folder(std::move(options.data_folder));
}

std::uint32_t World::TagId(std::string_view tag) {
    auto it = tag_ids_.find(tag);
    // The new number is the map's size before the insertion. "Untagged" fills the first place with
    // 0, so the first new tag gets 1 and the next 2; no entry is removed here, so a number is not
    // given out twice.
    if (it == tag_ids_.end())
        it = tag_ids_.emplace(std::string(tag), static_cast<std::uint32_t>(tag_ids_.size())).first;
    return it->second;
}

World::~World() {
    // The scene goes first, while the bookkeeping its components call into is still alive.
    destroy_queue_.clear();
    // Left to the implicit destruction, roots_ would go after the members declared below it, such
    // as widgets_ and instances_, since members die in reverse order.
    roots_.clear();
}

SceneObject& World::CreateObject(std::string name) {
    // The objects are held by pointer, so a returned reference stays good when roots_ grows.
    roots_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    return *roots_.back();
}

// Copies an object, then its components, then its children, recursively. References inside the
// copies are not mended here: `map` and `copies` collect what Spawn needs to do that once the
// whole subtree exists.
SceneObject& World::CloneInto(const SceneObject& original, SceneObject* parent, CloneMap& map,
                              std::vector<Component*>& copies) {
    SceneObject& copy = parent ? parent->AddChild(original.name()) : CreateObject(original.name());
    map.Add(&original, &copy);
    copy.set_tag(original.tag());
    copy.active_self_ = original.active_self_;
    // Worked out from the new parent, not copied: a template that is itself active but sits under
    // an inactive object comes out active when spawned as a root.
    copy.active_in_hierarchy_ =
        original.active_self_ && (parent == nullptr || parent->active_in_hierarchy());
    copy.local_position_ = original.local_position_;
    copy.local_rotation_ = original.local_rotation_;
    for (const auto& component : original.components()) {
        std::unique_ptr<Component> c = component->Clone();
        Component* raw = c.get();
        map.Add(component.get(), raw);
        copy.Attach(std::move(c));
        copies.push_back(raw);
    }
    for (const auto& child : original.children_)
        CloneInto(*child, &copy, map, copies);
    return copy;
}

SceneObject& World::Spawn(const SceneObject& original, SceneObject* parent) {
    CloneMap map;
    std::vector<Component*> copies;
    SceneObject& copy = CloneInto(original, parent, map, copies);
    // Remapping waits for the complete map, since a component may refer to an object that is
    // copied later than itself. Waking comes last, so that no Awake sees a reference still
    // pointing into the template.
    for (Component* c : copies)
        c->RemapReferences(map);
    // A spawned copy wakes at once, so the spawner can talk to it straight away.
    for (Component* c : copies)
        if (auto* b = dynamic_cast<Behaviour*>(c)) AwakeIfActive(*b);
    return copy;
}

// Marks the whole subtree, which stops its step and frame hooks at once through Live, but queues
// only the top object, as its removal takes the descendants along. A second call on a marked
// object does nothing.
void World::Destroy(SceneObject& object) {
    if (object.destroyed_) return;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->destroyed_ = true;
        NoteLivenessChange();
        for (auto& child : o->children_)
            stack.push_back(child.get());
    }
    destroy_queue_.push_back(&object);
}

void World::FlushDestroyed() {
    while (!destroy_queue_.empty()) {
        // The batch is swapped out so that a Destroy called while objects are being freed lands in
        // a fresh queue, which the outer loop then takes up.
        std::vector<SceneObject*> queue;
        queue.swap(destroy_queue_);
        for (SceneObject* o : queue) {
            // A parent destroyed in the same batch already took this one with it.
            bool ancestor_queued = false;
            // Destroying a child and then its parent queues both. The child is passed over here
            // and freed with the parent; detaching it as well would leave the parent's turn with
            // less to free, but also free it on its own.
            for (SceneObject* p = o->parent_; p != nullptr; p = p->parent_)
                if (std::find(queue.begin(), queue.end(), p) != queue.end()) ancestor_queued = true;
            if (ancestor_queued) continue;
            if (o->parent_ != nullptr) {
                o->parent_->DetachChild(*o);
            } else {
                std::erase_if(roots_, [o](const auto& r) { return r.get() == o; });
            }
        }
    }
    CompactBehaviours();
}

SceneObject* World::Find(std::string_view name_or_path) const {
    const auto slash = name_or_path.find('/');
    if (slash == std::string_view::npos) {
        for (const auto& root : roots_) {
            if (root->name() == name_or_path) return root.get();
            if (SceneObject* found = root->FindDescendant(name_or_path)) return found;
        }
        return nullptr;
    }
    // A path: each name a child of the one before, the first a root.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The `<=` lets a trailing slash count as an empty last name: "A/" gives "A" and "", and so
    // matches only a child of A without a name.
    while (start <= name_or_path.size()) {
        const auto end = name_or_path.find('/', start);
        parts.push_back(
            name_or_path.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // All matches of a level are kept, not just the first, because names may repeat: with two
    // roots called A of which only the second has a child B, "A/B" still finds it.
    std::vector<SceneObject*> level;
    for (const auto& root : roots_)
        if (root->name() == parts.front()) level.push_back(root.get());
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::vector<SceneObject*> next;
        for (SceneObject* o : level)
            for (const auto& child : o->children_)
                if (child->name() == parts[i]) next.push_back(child.get());
        level.swap(next);
    }
    return level.empty() ? nullptr : level.front();
}

// Inactive objects count too, and so do destroyed ones until they are flushed.
std::size_t World::CountObjects() const {
    std::size_t count = 0;
    std::vector<const SceneObject*> stack;
    for (const auto& root : roots_)
        stack.push_back(root.get());
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        ++count;
        for (const auto& child : o->children_)
            stack.push_back(child.get());
    }
    return count;
}

void World::RegisterComponent(Component& component) {
    // The order of registration is the stacking order that BlockingWidgetAt relies on.
    if (auto* widget = dynamic_cast<Widget*>(&component)) widgets_.push_back(widget);
}

void World::ForgetComponent(Component& component) {
    std::erase_if(instances_, [&](const auto& entry) { return entry.second == &component; });
    if (auto* widget = dynamic_cast<Widget*>(&component)) std::erase(widgets_, widget);
    if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) {
        scheduler_.Forget(*behaviour);
        // Entries become null instead of being erased, because a walk further up the call stack
        // may be going through these lists by index, and erasing would shift the entries it has
        // yet to reach.
        std::replace(behaviours_.begin(), behaviours_.end(), behaviour,
                     static_cast<Behaviour*>(nullptr));
        std::replace(fixed_updaters_.begin(), fixed_updaters_.end(), behaviour,
                     static_cast<Behaviour*>(nullptr));
        std::replace(updaters_.begin(), updaters_.end(), behaviour,
                     static_cast<Behaviour*>(nullptr));
        std::replace(lifecycle_queue_.begin(), lifecycle_queue_.end(), behaviour,
                     static_cast<Behaviour*>(nullptr));
        behaviours_dirty_ = true;
        ++forgotten_behaviours_;
        // RunHook follows its remembered positions without a null check, so this bump is what
        // keeps it from calling through an entry just set to null.
        NoteLivenessChange();
    }
}

void World::AddBehaviour(Behaviour& behaviour) {
    behaviours_.push_back(&behaviour);
    fixed_updaters_.push_back(&behaviour);
    updaters_.push_back(&behaviour);
    lifecycle_queue_.push_back(&behaviour);
    NoteLivenessChange();
}

// RunLifecycle drops a behaviour that is inactive when its batch runs, so one that becomes active
// later needs this call to be started. Queuing it twice is harmless, as started entries are
// skipped.
void World::QueueLifecycle(Behaviour& behaviour) {
    if (!running_) return;  // the first pass wakes the whole scene in order
    AwakeIfActive(behaviour);
    if (!behaviour.started_) lifecycle_queue_.push_back(&behaviour);
}

void World::AwakeIfActive(Behaviour& behaviour) {
    if (behaviour.awoken_ || !behaviour.object().active_in_hierarchy()) return;
    // Set before the call, so that an Awake which leads back here does not run a second time.
    behaviour.awoken_ = true;
    behaviour.Awake();
}

void World::RunLifecycle() {
    if (lifecycle_queue_.empty()) {
        running_ = true;
        return;
    }
    // Awake the whole batch first, then Start it, both in scene order.
    while (!lifecycle_queue_.empty()) {
        std::vector<Behaviour*> batch;
        // Behaviours queued by an Awake or Start go into the emptied queue and form the next
        // batch, so they too are handled before the step or frame goes on.
        batch.swap(lifecycle_queue_);
        running_ = true;
        // Every entry of the batch is in behaviours_ now, since the queue loses the behaviours
        // that go away; a behaviour leaves behaviours_ only by going away.
        std::uint64_t forgotten = forgotten_behaviours_;
        for (std::size_t i = 0; i < batch.size(); ++i)
            if (batch[i] != nullptr) AwakeIfActive(*batch[i]);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            Behaviour* b = batch[i];
            if (b == nullptr || b->started_ || !b->awoken_ || !b->object().active_in_hierarchy())
                continue;
            b->started_ = true;
            NoteLivenessChange();
            b->Start();
            // Start may have destroyed a later entry of the batch: when any behaviour went
            // away since the batch was last looked over, the batch loses those gone.
            if (forgotten == forgotten_behaviours_) continue;
            // The batch is a local list that ForgetComponent cannot reach. If the first of three
            // entries removes the third's behaviour in its Start, the count no longer matches, the
            // search misses the third and it becomes null. Only addresses are compared, so a gone
            // behaviour is never followed.
            forgotten = forgotten_behaviours_;
            for (std::size_t k = i + 1; k < batch.size(); ++k)
                if (batch[k] != nullptr && std::find(behaviours_.begin(), behaviours_.end(),
                                                     batch[k]) == behaviours_.end())
                    batch[k] = nullptr;
        }
    }
}

void World::CompactBehaviours() {
    if (!behaviours_dirty_) return;
    std::erase(behaviours_, nullptr);
    std::erase(fixed_updaters_, nullptr);
    std::erase(updaters_, nullptr);
    behaviours_dirty_ = false;
    // Closing gaps moves entries: in A, null, B the remembered position of B is 2, but afterwards
    // it stands at 1.
    NoteLivenessChange();
}

void World::DropIdle(std::vector<Behaviour*>& list, bool Behaviour::*has_hook) {
    // Nulls stay in the list and are left to CompactBehaviours.
    std::erase_if(list, [has_hook](Behaviour* b) { return b != nullptr && !(b->*has_hook); });
}

bool World::Live(const Behaviour* b) {
    return b != nullptr && b->started_ && b->object().active_in_hierarchy() &&
           !b->object().destroyed();
}

// RunHook remembers the outcome, so a change to one of these flags must be followed by
// NoteLivenessChange to be sure of taking effect.
bool World::SkipsUpdate(const Behaviour& b) const {
    return b.updates_asleep_ || (b.updates_draw_only_ && !looks_read_);
}

void World::set_looks_read(bool read) {
    if (read == looks_read_) return;
    looks_read_ = read;
    NoteLivenessChange();
}

template <class Hook, class Skips>
void World::RunHook(std::vector<Behaviour*>& list, LiveEntries& live, bool Behaviour::*has_hook,
                    Hook hook, Skips skips) {
    // Fixed before the walk: behaviours added by a hook are appended past it and wait for the next
    // pass.
    const std::size_t count = list.size();
    if (live.epoch != liveness_epoch_) {
        live.indices.clear();
        for (std::size_t i = 0; i < count; ++i)
            if (Live(list[i]) && !skips(*list[i])) live.indices.push_back(i);
        live.epoch = liveness_epoch_;
    }
    bool idle_found = false;
    // While no hook changes anyone's liveness, the remembered entries are exactly the live
    // ones; from the first change on, each later entry is judged when its turn comes.
    std::size_t judged_from = count;
    for (const std::size_t i : live.indices) {
        Behaviour* b = list[i];
        hook(*b);
        idle_found = idle_found || !(b->*has_hook);
        // Say positions 0, 2 and 4 of five are remembered and the hook at 2 destroys the object at
        // 4. The epoch moves, the walk breaks off with judged_from at 3, and the loop below tests
        // 3 and 4 afresh, skipping 4. Had 3 come alive instead, it would get its hook in this same
        // pass.
        if (live.epoch != liveness_epoch_) {
            judged_from = i + 1;
            break;
        }
    }
    for (std::size_t i = judged_from; i < count; ++i) {
        Behaviour* b = list[i];
        if (!Live(b) || skips(*b)) continue;
        hook(*b);
        idle_found = idle_found || !(b->*has_hook);
    }
    if (idle_found) {
        // Dropping waits until both loops are done, since it shifts the positions they use; the
        // bump then has the positions gathered anew.
        DropIdle(list, has_hook);
        NoteLivenessChange();
    }
}

void World::Step() {
    RunLifecycle();
    // Time moves before the fixed updates, so they and the collision callbacks see the time at the
    // end of the step.
    clock_.Advance(kFixedStep);
    ++step_count_;
    RunHook(
        fixed_updaters_, fixed_live_, &Behaviour::has_fixed_update_,
        [](Behaviour& b) { b.FixedUpdate(); }, [](const Behaviour&) { return false; });
    collision_.Step();
    FlushDestroyed();
}

void World::Frame() {
    RunLifecycle();
    // Measured on the simulated clock, so a frame during which the clock has not moved since the
    // last one gets 0.
    delta_seconds_ = MicrosToSeconds(clock_.now() - last_frame_);
    last_frame_ = clock_.now();
    DispatchInput();
    scheduler_.RunDue();
    RunHook(
        updaters_, update_live_, &Behaviour::has_update_, [](Behaviour& b) { b.Update(); },
        [this](const Behaviour& b) { return SkipsUpdate(b); });
    input_.EndFrame();
    FlushDestroyed();
}

void World::RunFor(double seconds) {
    const Micros end = clock_.now() + SecondsToMicros(seconds);
    // Rounds up to whole ticks: if a step were 20 ms, 50 ms would take three ticks. Zero seconds
    // runs none.
    while (clock_.now() < end)
        Tick();
}

void World::Pause(bool paused) {
    const std::size_t count = behaviours_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        // Being awake is enough here, while input and updates also require a start.
        if (b != nullptr && b->awoken_ && b->object().active_in_hierarchy())
            b->OnApplicationPause(paused);
    }
}

Widget* World::BlockingWidgetAt(glm::vec2 point) const {
    // Later widgets draw on top of earlier ones.
    for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) {
        Widget* w = *it;
        if (w->blocks_pointer && w->object().active_in_hierarchy() &&
            w->shown_rect().Contains(point))
            return w;
    }
    return nullptr;
}

// No hit test is made, so a widget lying over the button does not stop this click, as it would a
// pointer's.
bool World::Click(Button& button) {
    return button.Click();
}

// Sends each event to the widgets first, then to the started, active behaviours. Only a press on a
// blocking widget is withheld from the behaviours: the drags and the release that follow still
// reach them, so OnPointerUp may come without an OnPointerDown before it.
void World::DispatchInput() {
    for (const Input::PointerEvent& event : input_.TakeEvents()) {
        const PointerEvent pointer{event.position};
        if (event.action == Input::PointerAction::kPress) {
            pressed_widget_ = BlockingWidgetAt(event.position);
            if (pressed_widget_ != nullptr) continue;
        }
        if (event.action == Input::PointerAction::kRelease && pressed_widget_ != nullptr) {
            // A button clicks when the press that went down on it comes up on it, as a
            // finger's tap does; the browser lets a page open a tab only from such a lift.
            Widget* released_on = BlockingWidgetAt(event.position);
            // Pressing one button and lifting on another clicks neither. The call goes through
            // released_on, which was just found among the registered widgets, while
            // pressed_widget_ may point to one that is gone.
            if (released_on == pressed_widget_)
                if (auto* button = dynamic_cast<Button*>(released_on)) button->Click();
            pressed_widget_ = nullptr;
        }
        const std::size_t count = behaviours_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Behaviour* b = behaviours_[i];
            if (b == nullptr || !b->started_ || !b->object().active_in_hierarchy()) continue;
            switch (event.action) {
                case Input::PointerAction::kPress:
                    b->OnPointerDown(pointer);
                    break;
                case Input::PointerAction::kRelease:
                    b->OnPointerUp(pointer);
                    break;
                case Input::PointerAction::kDrag:
                    b->OnDrag(pointer);
                    break;
            }
        }
    }
}

// Reaches the behaviours on the camera's own object, not those on its children. Activity is read
// again before each call, so a hook that switches the object off silences the ones after it.
void World::NotifyCameraRendered(SceneObject& camera_object) {
    for (const auto& component : camera_object.components())
        if (auto* b = dynamic_cast<Behaviour*>(component.get()))
            if (b->started_ && camera_object.active_in_hierarchy()) b->OnPostRender();
}

}  // namespace loopline
