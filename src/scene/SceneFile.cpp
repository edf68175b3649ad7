#include "scene/SceneFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <set>
#include <sstream>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "game/GameController.h"
#include "platform/InputText.h"
#include "platform/TrackPath.h"
#include "train/PlayerController.h"

namespace loopline {
namespace {

using nlohmann::json;

/// Coordinates and sizes beyond this are surely a typo, and would overflow Bullet's precision.
constexpr double kMaxCoordinate = 100000.0;
/// Deeper nesting than any scene needs; refused before parsing, so no input can exhaust the stack.
constexpr int kMaxNesting = 64;
/// Money stays a float: prices above 2^24 would not be whole amounts.
constexpr int kMaxPrice = 1 << 24;
/// A wagon farther than this from every platform counts none of them as a candidate.
constexpr float kPlatformReach = 100.0f;
/// At most this many junctions: a waiting slot has five figures, one per opened type.
constexpr std::size_t kMaxJunctions = 4;
/// How far apart the junction check samples the track.
constexpr float kJunctionProbeSpacing = 0.05f;
/// The largest heading difference a junction jump may make.
constexpr float kMaxJumpTurnDegrees = 1.0f;

/// A refusal shows at most this much of its JSON path and of its reason.
constexpr std::size_t kMaxShownPath = 120;
constexpr std::size_t kMaxShownMessage = 240;
/// More pieces of scenery than a phone should draw; also keeps rows from filling the memory.
constexpr std::size_t kMaxSceneryPieces = 20000;

/// A refusal: where in the file, and why.
struct Fault {
    std::string path;
    std::string message;
};

std::string Num(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

[[noreturn]] void Fail(const std::string& path, const std::string& message) {
    throw Fault{path.empty() ? "/" : path, message};
}

/// A JSON value with its pointer path, so every fault can say where it is.
class Node {
  public:
    Node(const json& value, std::string path) : value_(value), path_(std::move(path)) {}
    const std::string& path() const { return path_; }
    const json& value() const { return value_; }

    /// The object's members must all be among `allowed`.
    Node Object(std::initializer_list<std::string_view> allowed) const {
        if (!value_.is_object()) Fail(path_, "must be an object");
        for (const auto& [key, member] : value_.items())
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
                Fail(path_ + "/" + key, "unknown key");
        return *this;
    }
    bool Has(std::string_view key) const { return value_.contains(key); }
    Node operator[](const char* key) const {
        if (!value_.contains(key)) Fail(path_ + "/" + key, "is missing");
        return Node(value_.at(key), path_ + "/" + key);
    }
    std::vector<Node> Array(std::size_t min_size, std::size_t max_size) const {
        if (!value_.is_array()) Fail(path_, "must be an array");
        if (value_.size() < min_size || value_.size() > max_size)
            Fail(path_, "must hold " +
                            (min_size == max_size
                                 ? std::to_string(min_size)
                                 : std::to_string(min_size) + " to " + std::to_string(max_size)) +
                            " entries, has " + std::to_string(value_.size()));
        std::vector<Node> items;
        for (std::size_t i = 0; i < value_.size(); ++i)
            items.emplace_back(value_[i], path_ + "/" + std::to_string(i));
        return items;
    }
    float Number(double lo, double hi) const {
        if (!value_.is_number()) Fail(path_, "must be a number");
        const double v = value_.get<double>();
        if (!std::isfinite(v) || v < lo || v > hi)
            Fail(path_, Num(v) + " is outside " + Num(lo) + " to " + Num(hi));
        return static_cast<float>(v);
    }
    /// A number that must be strictly above `lo`.
    float Positive(double lo, double hi) const {
        const float v = Number(lo, hi);
        if (!(v > lo)) Fail(path_, "must be greater than " + Num(lo));
        return v;
    }
    int Integer(long long lo, long long hi) const {
        if (!value_.is_number_integer()) Fail(path_, "must be a whole number");
        const long long v =
            value_.is_number_unsigned()
                ? static_cast<long long>(std::min<std::uint64_t>(
                      value_.get<std::uint64_t>(), std::numeric_limits<long long>::max()))
                : value_.get<long long>();
        if (v < lo || v > hi)
            Fail(path_, std::to_string(v) + " is outside " + std::to_string(lo) + " to " +
                            std::to_string(hi));
        return static_cast<int>(v);
    }
    bool Bool() const {
        if (!value_.is_boolean()) Fail(path_, "must be true or false");
        return value_.get<bool>();
    }
    std::string Name() const {
        if (!value_.is_string()) Fail(path_, "must be a text");
        const std::string s = value_.get<std::string>();
        if (s.empty() || s.size() > 64) Fail(path_, "must be 1 to 64 characters long");
        for (const char c : s)
            if (c == '/' || static_cast<unsigned char>(c) < 0x20)
                Fail(path_, "must not hold \"/\" or control characters");
        return s;
    }
    glm::vec3 Vec3(double lo = -kMaxCoordinate, double hi = kMaxCoordinate) const {
        const auto items = Array(3, 3);
        return {items[0].Number(lo, hi), items[1].Number(lo, hi), items[2].Number(lo, hi)};
    }
    /// A size: three lengths above zero.
    glm::vec3 Size() const {
        const auto items = Array(3, 3);
        return {items[0].Positive(0.0, kMaxCoordinate), items[1].Positive(0.0, kMaxCoordinate),
                items[2].Positive(0.0, kMaxCoordinate)};
    }
    /// One whole number in [lo, hi] per ladder level, each at least the one before when `rising`.
    LadderTable Levels(int lo, int hi, bool rising) const {
        constexpr auto kLevels = static_cast<std::size_t>(kLadderLevels);
        const auto items = Array(kLevels, kLevels);
        LadderTable values{};
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = items[i].Integer(lo, hi);
            if (rising && i > 0 && values[i] < values[i - 1])
                Fail(items[i].path(),
                     "must be at least the level before (" + std::to_string(values[i - 1]) + ")");
        }
        return values;
    }

  private:
    const json& value_;
    std::string path_;
};

/// Where a scene thing stands: either `at` a track distance (with an `offset` in the track's
/// frame: x to the side, y up, z along) or at a world `position` turned by `yaw` degrees.
struct Placement {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

Placement Place(const Node& node, const TrackPath& track) {
    Placement p;
    if (node.Has("at")) {
        const float at = node["at"].Number(-kMaxCoordinate, kMaxCoordinate);
        p.rotation = track.RotationAtDistance(at);
        const glm::vec3 offset = node.Has("offset") ? node["offset"].Vec3() : glm::vec3(0.0f);
        p.position = track.PointAtDistance(at) + p.rotation * offset;
        if (node.Has("position")) Fail(node.path() + "/position", "cannot be given with \"at\"");
        return p;
    }
    if (!node.Has("position")) Fail(node.path(), "needs \"at\" (a track distance) or \"position\"");
    p.position = node["position"].Vec3();
    const float yaw = node.Has("yaw") ? node["yaw"].Number(-360.0, 360.0) : 0.0f;
    p.rotation = glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f));
    return p;
}

JunctionZoneSettings ReadZone(const Node& raw, const TrackPath& track) {
    const Node node = raw.Object({"at", "offset", "position", "yaw", "size"});
    const Placement p = Place(node, track);
    return {p.position, node["size"].Size(), p.rotation};
}

/// The track's control points, and the path through them that every placement is checked on.
TrackPath ReadTrack(const Node& raw) {
    const Node node = raw.Object({"control_points"});
    std::vector<glm::vec3> points;
    for (const Node& p : node["control_points"].Array(4, 4000))
        points.push_back(p.Vec3());
    TrackPath path(std::move(points));
    if (!(path.length() >= 100.0f))
        Fail(node.path() + "/control_points",
             "the track must be at least 100 units long, is " + Num(path.length()));
    return path;
}

TrainSettings ReadTrain(const Node& raw) {
    const Node node = raw.Object(
        {"start_distance", "RealSpeed", "MaxSpeed", "MinSpeed", "Uskorenie_Koef", "Tormoz_Koef"});
    TrainSettings train;
    train.start_distance = node["start_distance"].Number(-kMaxCoordinate, kMaxCoordinate);
    SpeedSettings& s = train.speed;
    s.MaxSpeed = node["MaxSpeed"].Positive(0.0, 50.0);
    s.MinSpeed = node["MinSpeed"].Number(0.0, 50.0);
    if (s.MinSpeed > s.MaxSpeed)
        Fail(node.path() + "/MinSpeed", "must not exceed MaxSpeed (" + Num(s.MaxSpeed) + ")");
    s.Uskorenie_Koef = node["Uskorenie_Koef"].Positive(0.0, 50.0);
    s.Tormoz_Koef = node["Tormoz_Koef"].Positive(0.0, 50.0);
    s.RealSpeed = node.Has("RealSpeed") ? node["RealSpeed"].Number(-50.0, 50.0) : -s.MinSpeed;
    return train;
}

/// The step on which a hop lands and the step on which the root reaches its target.
std::pair<int, int> FlightSteps(const FlightSettings& f) {
    float offset = 0.0f;
    float up = f.Start_Speed_Y_Down;
    int landing = 0;
    for (int k = 1; k <= 100000 && landing == 0; ++k) {
        offset += up;
        up -= f.Gravity;
        if (offset < 0.0f) landing = k;
    }
    const int arrival = static_cast<int>(std::ceil(1.0 / f.Speed - 1e-6));
    return {landing, arrival};
}

FlightSettings ReadFlight(const Node& raw) {
    const Node node = raw.Object({"Speed", "MooveSpeed", "Start_Speed_Y_Down", "Gravity",
                                  "Zaderjka", "DownForse", "money_effect_seconds"});
    FlightSettings f;
    f.Speed = node["Speed"].Positive(0.0, 1.0);
    f.MooveSpeed = node["MooveSpeed"].Number(0.0, 100.0);
    f.Start_Speed_Y_Down = node["Start_Speed_Y_Down"].Positive(0.0, 100.0);
    f.Gravity = node["Gravity"].Positive(0.0, 100.0);
    f.Zaderjka = node["Zaderjka"].Number(0.0, 100000.0);
    // A walker that never sinks would never be removed.
    f.DownForse = node["DownForse"].Positive(0.0, 100.0);
    f.money_effect_seconds = node["money_effect_seconds"].Positive(0.0, 60.0);
    const auto [landing, arrival] = FlightSteps(f);
    if (landing != arrival)
        Fail(node.path(), "the hop lands on step " + std::to_string(landing) +
                              " but the passenger reaches its target on step " +
                              std::to_string(arrival) + "; they must end together");
    return f;
}

/// Every corner of a box zone, in world space.
std::array<glm::vec3, 8> Corners(glm::vec3 center, glm::quat rotation, glm::vec3 size) {
    std::array<glm::vec3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 sign((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f,
                             (i & 4) ? 0.5f : -0.5f);
        corners[i] = center + rotation * (sign * size);
    }
    return corners;
}

StationData ReadStation(const Node& raw, const TrackPath& track) {
    const Node node = raw.Object(
        {"name", "at", "offset", "position", "yaw", "zone_size", "platforms", "purchase"});
    StationData data;
    StationSettings& s = data.settings;
    s.name = node["name"].Name();
    const Placement p = Place(node, track);
    s.position = p.position;
    s.rotation = p.rotation;
    s.zone_position = glm::vec3(0.0f);
    s.zone_size = node["zone_size"].Size();
    s.platforms.clear();
    const auto zone_corners = Corners(s.position, s.rotation, s.zone_size);
    for (const Node& raw_platform : node["platforms"].Array(1, 8)) {
        const Node pn = raw_platform.Object({"offset", "measuring_point", "slots", "active"});
        PlatformSettings platform;
        platform.position = pn["offset"].Vec3();
        platform.measuring_point =
            pn.Has("measuring_point") ? pn["measuring_point"].Vec3() : platform.position;
        platform.slots = pn["slots"].Levels(1, 40, true);
        platform.active = pn.Has("active") ? pn["active"].Bool() : true;
        const glm::vec3 point = s.position + s.rotation * platform.measuring_point;
        for (const glm::vec3& corner : zone_corners)
            if (!(glm::distance(point, corner) < kPlatformReach))
                Fail(pn.path() + "/measuring_point",
                     "lies " + Num(glm::distance(point, corner)) +
                         " units from a corner of the loading zone; it must be closer than 100");
        s.platforms.push_back(platform);
    }
    if (node.Has("purchase")) {
        const Node pn =
            node["purchase"].Object({"Index", "Cost", "at", "offset", "position", "yaw", "size"});
        StationPurchaseSettings purchase;
        purchase.name = "NewSpotOpen";
        purchase.Index = pn["Index"].Integer(0, 1000000);
        purchase.Cost = pn["Cost"].Integer(0, kMaxPrice);
        purchase.position = Place(pn, track).position;
        if (pn.Has("size")) purchase.size = pn["size"].Size();
        data.purchase = purchase;
    }
    return data;
}

StopSettings ReadStop(const Node& raw, const TrackPath& track) {
    const Node node = raw.Object({"type", "at", "offset", "position", "yaw", "zone_size", "place_1",
                                  "place_2", "place_1_spots", "place_2_spots"});
    StopSettings s;
    s.type = node["type"].Integer(1, kPassengerTypes);
    const Placement p = Place(node, track);
    s.position = p.position;
    s.rotation = p.rotation;
    s.zone_position = glm::vec3(0.0f);
    s.zone_size = node["zone_size"].Size();
    s.place_1 = node["place_1"].Vec3();
    s.place_2 = node["place_2"].Vec3();
    s.place_1_spots = node["place_1_spots"].Integer(2, 40);
    s.place_2_spots = node["place_2_spots"].Integer(2, 40);
    if (s.place_2_spots < s.place_1_spots)
        Fail(node.path() + "/place_2_spots",
             "must be at least place_1_spots (" + std::to_string(s.place_1_spots) + ")");
    return s;
}

EconomyData ReadEconomy(const Node& raw) {
    const Node node = raw.Object({"Speed_Cost_Box", "Capacity_Cost_Box", "Wagons_Cost_Box",
                                  "Speed_Value_Box", "Capacity_Value_Box", "Wagons_Value_Box"});
    EconomyData e;
    e.Speed_Cost_Box = node["Speed_Cost_Box"].Levels(0, kMaxPrice, false);
    e.Capacity_Cost_Box = node["Capacity_Cost_Box"].Levels(0, kMaxPrice, false);
    e.Wagons_Cost_Box = node["Wagons_Cost_Box"].Levels(0, kMaxPrice, false);
    e.Speed_Value_Box = node["Speed_Value_Box"].Levels(-kMaxPrice, kMaxPrice, false);
    e.Capacity_Value_Box = node["Capacity_Value_Box"].Levels(-kMaxPrice, kMaxPrice, false);
    e.Wagons_Value_Box = node["Wagons_Value_Box"].Levels(-kMaxPrice, kMaxPrice, false);
    if (e.Capacity_Cost_Box[0] > kTutorialTopUp)
        Fail(node.path() + "/Capacity_Cost_Box/0",
             "the first capacity level must cost at most " + std::to_string(kTutorialTopUp) +
                 ", the tutorial's top-up, not " + std::to_string(e.Capacity_Cost_Box[0]));
    return e;
}

/// Whether the locomotive's box at this point and heading touches the zone (both upright).
bool CarTouchesZone(const JunctionZoneSettings& zone, glm::vec3 car_size, glm::vec3 point,
                    glm::quat car_rotation) {
    const glm::quat to_zone = glm::inverse(zone.rotation);
    const glm::vec3 local = to_zone * (point - zone.position);
    // The car's half extents seen along the zone's axes.
    const glm::mat3 axes = glm::mat3_cast(to_zone * car_rotation);
    const glm::vec3 half = car_size * 0.5f;
    for (int a = 0; a < 3; ++a) {
        const float reach = std::abs(axes[0][a]) * half.x + std::abs(axes[1][a]) * half.y +
                            std::abs(axes[2][a]) * half.z;
        if (std::abs(local[a]) > zone.size[a] * 0.5f + reach) return false;
    }
    return true;
}

/// A stretch of the track along which the locomotive touches a zone: where it comes in, and
/// the heading there.
struct Pass {
    float entry = 0.0f;
    float exit = 0.0f;
    glm::vec3 heading{0.0f};
};

std::vector<Pass> PassesThrough(const TrackPath& track, const JunctionZoneSettings& zone,
                                glm::vec3 car_size) {
    std::vector<Pass> passes;
    const float length = track.length();
    const int probes = static_cast<int>(std::ceil(length / kJunctionProbeSpacing));
    // No point of the track farther than this from the zone's centre can touch it: per zone
    // axis the car reaches at most its half diagonal past the zone's half size.
    const float reach = glm::length(zone.size * 0.5f + glm::vec3(glm::length(car_size * 0.5f)));
    // How many probes from `d` on surely miss the zone: the track's point moves no farther
    // than the distance driven, so it needs at least the gap to the reach to get there. The
    // margin covers rounding in the distances.
    auto probes_outside = [&](float d) {
        const float gap = glm::distance(track.PointAtDistance(d), zone.position) - reach - 1.0f;
        return gap > kJunctionProbeSpacing ? static_cast<int>(gap / kJunctionProbeSpacing) : 0;
    };
    auto inside = [&](float d) {
        return CarTouchesZone(zone, car_size, track.PointAtDistance(d),
                              track.RotationAtDistance(d));
    };
    // Start from a probe outside the zone, so no pass is cut in two by the wrap.
    int start = 0;
    while (start < probes && inside(start * kJunctionProbeSpacing))
        ++start;
    if (start == probes) return passes;
    bool was_inside = false;
    for (int i = 1; i <= probes; ++i) {
        const float d = (start + i) * kJunctionProbeSpacing;
        if (!was_inside) {
            // Far from the zone, step over the probes that cannot reach it; the probe after
            // them is tested as usual.
            const int skip = probes_outside(d);
            if (skip > 0) {
                i += skip - 1;
                continue;
            }
        }
        const bool now = inside(d);
        if (now && !was_inside) passes.push_back({d, d, track.DirectionAtDistance(d)});
        if (now) passes.back().exit = d;
        was_inside = now;
    }
    return passes;
}

float HeadingDifferenceDegrees(glm::vec3 a, glm::vec3 b) {
    const float cosine = glm::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f);
    return glm::degrees(std::acos(cosine));
}

/// Follows the junction's choice for every way the locomotive can come in, and checks each
/// target it can be sent to: in the entry zone, near where a locomotive comes in on its own
/// stretch, and heading the same way.
void CheckJunctionGeometry(const Node& node, const JunctionSettings& j, const TrackPath& track,
                           const TrainSettings& train) {
    const std::vector<Pass> passes = PassesThrough(track, j.entry, train.car_size);
    if (passes.empty()) Fail(node.path() + "/entry", "the track never reaches this entry zone");
    for (const Pass& pass : passes)
        if (HeadingDifferenceDegrees(pass.heading, passes.front().heading) > kMaxJumpTurnDegrees)
            Fail(node.path() + "/entry",
                 "the track crosses this entry zone in different "
                 "directions (at " +
                     Num(pass.entry) + " and " + Num(passes.front().entry) + ")");
    const float step = MaxStepTravel(train.speed);
    const float length = track.length();
    auto check_target = [&](int pos_index) {
        const float target = j.positions[pos_index];
        const std::string path = node.path() + "/Pos/" + std::to_string(pos_index);
        const std::string name = "Pos_" + std::to_string(pos_index + 1);
        float wrapped = std::fmod(target, length);
        if (wrapped < 0.0f) wrapped += length;
        const Pass* own = nullptr;
        for (const Pass& pass : passes)
            if (wrapped >= pass.entry - kJunctionProbeSpacing &&
                wrapped <= pass.exit + kJunctionProbeSpacing)
                own = &pass;
        if (own == nullptr)
            Fail(path,
                 name + " = " + Num(target) + ": the track there lies outside the entry zone");
        if (wrapped - own->entry > step + 2.0f * kJunctionProbeSpacing)
            Fail(path, name + " = " + Num(target) + " lies " + Num(wrapped - own->entry) +
                           " units past where the locomotive comes into the zone; a jump may "
                           "move it by at most one step (" +
                           Num(step) + ")");
        const float turn =
            HeadingDifferenceDegrees(track.DirectionAtDistance(target), passes.front().heading);
        if (turn > kMaxJumpTurnDegrees)
            Fail(path, name + " = " + Num(target) + ": the track there turns " + Num(turn) +
                           " degrees from the approach");
        return track.PointAtDistance(target);
    };
    for (const Pass& pass : passes) {
        for (const bool position : {true, false}) {
            glm::vec3 t = track.PointAtDistance(pass.entry);
            const bool z_axis = std::abs(std::abs(j.position.z) - std::abs(t.z)) > 1.0f;
            const int axis = z_axis ? 2 : 0;
            const int first = (position ? 0 : 4) + (z_axis ? 0 : 2);
            if (j.position[axis] < t[axis]) t = check_target(first);
            if (j.position[axis] > t[axis]) check_target(first + 1);
        }
    }
}

JunctionData ReadJunction(const Node& raw, const TrackPath& track, const TrainSettings& train) {
    const Node node = raw.Object(
        {"Index", "position", "Polozjenie", "Zaderjka", "Pos", "entry", "exits", "purchase"});
    JunctionData data;
    JunctionSettings& j = data.settings;
    j.Index = node["Index"].Integer(0, 1000000);
    j.name = "Povorot_" + std::to_string(j.Index);
    j.position = node["position"].Vec3();
    j.Polozjenie = node["Polozjenie"].Bool();
    j.Zaderjka = node["Zaderjka"].Positive(0.0, 3600.0);
    const auto pos = node["Pos"].Array(8, 8);
    for (std::size_t i = 0; i < 8; ++i)
        j.positions[i] = pos[i].Number(-kMaxCoordinate, kMaxCoordinate);
    j.entry = ReadZone(node["entry"], track);
    j.exits.clear();
    for (const Node& exit : node["exits"].Array(1, 4))
        j.exits.push_back(ReadZone(exit, track));
    const Node pn = node["purchase"].Object({"Cost", "panel_position", "zone"});
    data.purchase.name = "BuyNewRail_" + std::to_string(j.Index);
    data.purchase.Cost = pn["Cost"].Integer(0, kMaxPrice);
    data.purchase.panel_position = pn["panel_position"].Vec3();
    data.purchase.zone = ReadZone(pn["zone"], track);
    CheckJunctionGeometry(node, j, track, train);
    return data;
}

/// A model name: a key of "models", which also makes a JSON path.
void CheckModelName(const std::string& name, const std::string& path) {
    if (name.empty() || name.size() > 64)
        Fail(path, "a model name must be 1 to 64 characters long");
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            Fail(path, "a model name may hold only letters, digits, \"_\" and \"-\"");
}

bool IsModelKind(const std::string& name) {
    return std::find(kModelKinds.begin(), kModelKinds.end(), name) != kModelKinds.end();
}

/// A model file's path as written: relative, so a scene and its art move together.
std::string ModelPath(const Node& node, const std::filesystem::path& folder) {
    if (!node.value().is_string()) Fail(node.path(), "must be a text");
    const std::string text = node.value().get<std::string>();
    if (text.empty() || text.size() > 256) Fail(node.path(), "must be 1 to 256 characters long");
    for (const char c : text)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20)
            Fail(node.path(), "must not hold \"\\\" or control characters");
    if (text.front() == '/')
        Fail(node.path(), "must be a path relative to the scene file's folder, not " + text);
    if (text.size() < 5 || text.compare(text.size() - 4, 4, ".glb") != 0)
        Fail(node.path(), "must name a .glb file, not " + text);
    return (folder / text).lexically_normal().string();
}

std::map<std::string, std::string> ReadModels(const Node& node,
                                              const std::filesystem::path& folder) {
    if (!node.value().is_object()) Fail(node.path(), "must be an object");
    std::map<std::string, std::string> models;
    for (const auto& [name, value] : node.value().items()) {
        const Node entry(value, node.path() + "/" + name);
        CheckModelName(name, entry.path());
        models[name] = ModelPath(entry, folder);
    }
    return models;
}

/// One scenery entry: a single piece, or with "count" a row of them every "spacing" units
/// along the track, each turned with it.
void ReadScenery(const Node& raw, const TrackPath& track,
                 const std::map<std::string, std::string>& models,
                 std::vector<SceneryData>& scenery) {
    const Node node =
        raw.Object({"model", "at", "offset", "position", "yaw", "scale", "count", "spacing"});
    SceneryData piece;
    piece.model = node["model"].Name();
    if (models.count(piece.model) == 0)
        Fail(node.path() + "/model", "no model named \"" + piece.model + "\" in /models");
    piece.scale = node.Has("scale") ? node["scale"].Positive(0.0, 100.0) : 1.0f;
    const float yaw = node.Has("yaw") ? node["yaw"].Number(-360.0, 360.0) : 0.0f;
    const glm::quat turn = glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f));
    const bool along = node.Has("at");
    const int count = node.Has("count") ? node["count"].Integer(1, 1000) : 1;
    if (scenery.size() + static_cast<std::size_t>(count) > kMaxSceneryPieces)
        Fail(node.path(),
             "the scenery would hold more than " + std::to_string(kMaxSceneryPieces) + " pieces");
    if (!along && node.Has("count"))
        Fail(node.path() + "/count", "needs \"at\": a row runs along the track");
    const float spacing = count > 1 ? node["spacing"].Positive(0.0, kMaxCoordinate) : 0.0f;
    if (!along) {
        const Placement p = Place(node, track);
        piece.position = p.position;
        piece.rotation = p.rotation;
        scenery.push_back(piece);
        return;
    }
    const float at = node["at"].Number(-kMaxCoordinate, kMaxCoordinate);
    if (node.Has("position")) Fail(node.path() + "/position", "cannot be given with \"at\"");
    const glm::vec3 offset = node.Has("offset") ? node["offset"].Vec3() : glm::vec3(0.0f);
    for (int i = 0; i < count; ++i) {
        const float d = at + static_cast<float>(i) * spacing;
        const glm::quat along_track = track.RotationAtDistance(d);
        piece.position = track.PointAtDistance(d) + along_track * offset;
        // A yaw given with "at" turns the piece from the track's heading.
        piece.rotation = along_track * turn;
        scenery.push_back(piece);
    }
}

/// Every name in "models" is drawn by something: an object kind, or some scenery.
void CheckModelsUsed(const SceneData& scene) {
    for (const auto& entry : scene.models) {
        // Not a structured binding: clang 14 (the fuzz and browser builds) cannot capture one in
        // the lambda below.
        const std::string& name = entry.first;
        if (IsModelKind(name)) continue;
        const bool used = std::any_of(scene.scenery.begin(), scene.scenery.end(),
                                      [&](const SceneryData& s) { return s.model == name; });
        if (used) continue;
        std::string kinds;
        for (const std::string_view kind : kModelKinds)
            kinds += (kinds.empty() ? "" : ", ") + std::string(kind);
        Fail("/models/" + name,
             "is neither an object kind (" + kinds + ") nor used by the scenery");
    }
}

/// Refuses input nested deeper than any scene, before the parser sees it.
void CheckNesting(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"')
            in_string = true;
        else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) Fail("/", "nested deeper than 64 levels");
        } else if (c == ']' || c == '}')
            --depth;
    }
}

SceneData ReadScene(const json& root_value, const std::filesystem::path& folder) {
    const Node root =
        Node(root_value, "")
            .Object({"track", "train", "camera", "ground", "seats", "flight", "shop", "stations",
                     "stops", "junctions", "economy", "models", "scenery"});
    SceneData scene;
    const auto path = std::make_shared<const TrackPath>(ReadTrack(root["track"]));
    const TrackPath& track = *path;
    scene.track = track.control_points();
    scene.track_path = path;
    scene.train = ReadTrain(root["train"]);

    const Node camera =
        root["camera"].Object({"offset", "follow_speed", "look_at", "field_of_view"});
    scene.camera_offset = camera["offset"].Vec3();
    scene.camera_follow_speed = camera["follow_speed"].Positive(0.0, 1.0);
    if (camera.Has("look_at")) scene.camera_look_at = camera["look_at"].Vec3();
    if (glm::length(scene.camera_offset - scene.camera_look_at) < 1e-3f)
        Fail(camera.path() + "/look_at",
             "must differ from the offset, or the camera looks nowhere");
    if (camera.Has("field_of_view"))
        scene.camera_field_of_view = camera["field_of_view"].Positive(1.0, 170.0);

    const Node ground = root["ground"].Object({"center", "size"});
    scene.ground_center = ground["center"].Vec3();
    const auto ground_size = ground["size"].Array(2, 2);
    scene.ground_size = {ground_size[0].Positive(0.0, 4 * kMaxCoordinate),
                         ground_size[1].Positive(0.0, 4 * kMaxCoordinate)};

    const Node seats = root["seats"].Object({"per_level"});
    scene.seats.seats = seats["per_level"].Levels(1, 40, true);
    scene.flight = ReadFlight(root["flight"]);

    const JunctionZoneSettings shop = ReadZone(root["shop"], track);
    scene.shop = {shop.position, shop.size, shop.rotation};

    std::set<std::string> station_names;
    std::set<int> station_indices;
    bool station_from_start = false;
    for (const Node& node : root["stations"].Array(1, 320)) {
        StationData station = ReadStation(node, track);
        if (!station_names.insert(station.settings.name).second)
            Fail(node.path() + "/name",
                 "another station is already named " + Quote(station.settings.name));
        if (station.purchase && !station_indices.insert(station.purchase->Index).second)
            Fail(node.path() + "/purchase/Index",
                 "another station purchase point already has Index " +
                     std::to_string(station.purchase->Index));
        if (!station.purchase) station_from_start = true;
        scene.stations.push_back(std::move(station));
    }
    if (!station_from_start)
        Fail("/stations", "at least one station must be there from the start (no \"purchase\")");

    for (const Node& node : root["stops"].Array(1, 500))
        scene.stops.push_back(ReadStop(node, track));

    std::set<int> junction_indices;
    for (const Node& node : root["junctions"].Array(0, kMaxJunctions)) {
        JunctionData junction = ReadJunction(node, track, scene.train);
        if (!junction_indices.insert(junction.settings.Index).second)
            Fail(node.path() + "/Index",
                 "another junction already has Index " + std::to_string(junction.settings.Index));
        scene.junctions.push_back(std::move(junction));
    }
    scene.economy = ReadEconomy(root["economy"]);
    if (root.Has("models")) scene.models = ReadModels(root["models"], folder);
    if (root.Has("scenery"))
        for (const Node& node : root["scenery"].Array(0, 5000))
            ReadScenery(node, track, scene.models, scene.scenery);
    CheckModelsUsed(scene);
    return scene;
}

/// "/models/NAME: why" for the first model file that is not there or not a glTF binary, or
/// empty. The model loader reads them whole later; this only spares a bad file's scene from
/// starting at all.
std::string FirstUnreadableModel(const SceneData& scene) {
    for (const auto& [name, path] : scene.models) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return "/models/" + name + ": " + path + " cannot be opened";
        char magic[4] = {};
        in.read(magic, sizeof magic);
        if (!in || std::string_view(magic, sizeof magic) != "glTF")
            return "/models/" + name + ": " + path + " is not a glTF binary file";
    }
    return {};
}

}  // namespace

float MaxStepTravel(const SpeedSettings& speed) {
    // The top speed level is the fastest a jump must allow for.
    return speed.MaxSpeed + kSpeedLevelStep.MaxSpeed * static_cast<float>(kLadderLevels - 1);
}

SceneFileResult ParseSceneText(std::string_view text, const std::string& file_name) {
    SceneFileResult result;
    try {
        CheckNesting(text);
        json root;
        try {
            root = json::parse(text.begin(), text.end());
        } catch (const json::exception& error) {
            std::string what = error.what();
            // Drop the library's "[json.exception.parse_error.101] " prefix.
            if (const auto bracket = what.find("] "); bracket != std::string::npos)
                what = what.substr(bracket + 2);
            Fail("/", "not valid JSON: " + what);
        }
        result.scene = ReadScene(root, std::filesystem::path(file_name).parent_path());
    } catch (const Fault& fault) {
        result.scene.reset();
        // Paths and messages can carry the file's own text (a key, a name, a JSON token).
        result.error = ShownPath(file_name) + ": " + Printable(fault.path, kMaxShownPath) + ": " +
                       Printable(fault.message, kMaxShownMessage);
    } catch (const json::exception& error) {
        result.scene.reset();
        result.error = ShownPath(file_name) + ": /: " + Printable(error.what(), kMaxShownMessage);
    }
    return result;
}

SceneFileResult ReadSceneFile(const std::string& path) {
    InputFile file = ReadInputFile(path);
    if (!file.text) return {std::nullopt, file.error};
    SceneFileResult result = ParseSceneText(*file.text, path);
    if (result.scene) {
        const std::string fault = FirstUnreadableModel(*result.scene);
        if (!fault.empty()) return {std::nullopt, path + ": " + fault};
    }
    return result;
}

}  // namespace loopline
