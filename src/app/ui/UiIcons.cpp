/*
 * Draws the icons as filled and stroked shapes in a Dear ImGui draw list, without textures.
 * `DrawIcon` builds a `Frame` from the centre, size and angle and passes it to the function for
 * the icon, which gives its points in a unit square for the frame to turn, scale and move. Later
 * shapes cover earlier ones, so the order of the calls in each function is part of the picture:
 * shadows and outlines come first.
 */
#include "app/ui/UiIcons.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

namespace loopline {

namespace {

constexpr float kPi = 3.14159265f;
constexpr ImU32 kInk = IM_COL32(38, 40, 52, 255);
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kGold = IM_COL32(255, 199, 44, 255);
constexpr ImU32 kGoldDark = IM_COL32(196, 122, 14, 255);
constexpr ImU32 kGoldLight = IM_COL32(255, 232, 128, 255);

ImVec2 Im(glm::vec2 v) {
    return ImVec2(v.x, v.y);
}

/// Maps points of a unit design square (-1..1, y down) onto the screen.
struct Frame {
    glm::vec2 centre;
    float half;
    // Cosine and sine of the turn; the defaults leave the design upright.
    float c = 1.0f;
    float s = 0.0f;

    // Turns about the design's origin before scaling and moving. With y down a positive angle
    // turns clockwise: a quarter turn (c 0, s 1) takes (1, 0) at the right edge to (0, 1) at the
    // bottom.
    ImVec2 operator()(float x, float y) const {
        return Im(centre + half * glm::vec2(x * c - y * s, x * s + y * c));
    }
    // Lengths count in halves of the icon: in one of 40 pixels, 0.3 becomes 6 pixels.
    float Len(float l) const { return l * half; }
};

/// A thick stroke with round ends.
void Capsule(ImDrawList& list, const Frame& f, glm::vec2 a, glm::vec2 b, float width, ImU32 color) {
    const ImVec2 pa = f(a.x, a.y);
    const ImVec2 pb = f(b.x, b.y);
    // The line's own ends are flat; a disc as wide as the stroke rounds each, so the capsule
    // reaches half a width past `a` and `b`.
    list.AddLine(pa, pb, color, f.Len(width));
    list.AddCircleFilled(pa, f.Len(width) * 0.5f, color, 16);
    list.AddCircleFilled(pb, f.Len(width) * 0.5f, color, 16);
}

void Coin(ImDrawList& list, const Frame& f, glm::vec2 at, float r) {
    const ImVec2 c = f(at.x, at.y);
    // The offset is added after the frame's turn, so the dark edge shows below the coin at any
    // angle.
    list.AddCircleFilled(ImVec2(c.x, c.y + f.Len(r * 0.12f)), f.Len(r), kGoldDark, 32);
    list.AddCircleFilled(c, f.Len(r), kGold, 32);
    // At least one pixel wide, or the ring would fade away on small icons.
    list.AddCircle(c, f.Len(r * 0.72f), kGoldDark, 32, std::max(1.0f, f.Len(r * 0.09f)));
    // A star embossed in the middle: a coin, never a letter or a digit.
    const float outer = r * 0.5f;
    const float inner = r * 0.21f;
    ImVec2 ring[5];
    for (int i = 0; i < 5; ++i) {
        // Starts at the top, as y points down, and goes round in steps of 72 degrees.
        const float a = -kPi / 2 + i * 2 * kPi / 5;
        const ImVec2 tip = f(at.x + outer * std::cos(a), at.y + outer * std::sin(a));
        const ImVec2 left =
            f(at.x + inner * std::cos(a - kPi / 5), at.y + inner * std::sin(a - kPi / 5));
        const ImVec2 right =
            f(at.x + inner * std::cos(a + kPi / 5), at.y + inner * std::sin(a + kPi / 5));
        // ImGui's anti-aliased fills expect clockwise points, hence the right corner before the
        // left.
        list.AddTriangleFilled(tip, right, left, kGoldDark);
    }
    for (int i = 0; i < 5; ++i) {
        // The inner corners lie halfway between the tips. A star is not convex, so its arms are
        // filled one by one and this pentagon closes the middle.
        const float a = -kPi / 2 + kPi / 5 + i * 2 * kPi / 5;
        ring[i] = f(at.x + inner * std::cos(a), at.y + inner * std::sin(a));
    }
    list.AddConvexPolyFilled(ring, 5, kGoldDark);
    // The shine at the top left.
    list.PathArcTo(c, f.Len(r * 0.84f), kPi * 1.08f, kPi * 1.42f, 8);
    // Angles run clockwise from the right, so the arc spans about 194 to 256 degrees, between left
    // and top. Stroking also empties the path for the next shape.
    list.PathStroke(kGoldLight, 0, std::max(1.0f, f.Len(r * 0.12f)));
}

void Lock(ImDrawList& list, const Frame& f) {
    list.PathArcTo(f(0.0f, -0.2f), f.Len(0.42f), kPi, 2 * kPi, 16);
    list.PathStroke(kInk, 0, f.Len(0.36f));
    // The arc is laid again because the stroke above emptied the path. The grey is half as wide as
    // the ink, which leaves an outline on both sides.
    list.PathArcTo(f(0.0f, -0.2f), f.Len(0.42f), kPi, 2 * kPi, 16);
    list.PathStroke(IM_COL32(200, 204, 214, 255), 0, f.Len(0.18f));
    // Covers the ends of the shackle, and stands out 0.12 beyond the gold on every side as its
    // outline.
    list.AddRectFilled(f(-0.78f, -0.28f), f(0.78f, 0.92f), kInk, f.Len(0.28f));
    list.AddRectFilled(f(-0.66f, -0.16f), f(0.66f, 0.80f), kGold, f.Len(0.2f));
    list.AddCircleFilled(f(0.0f, 0.22f), f.Len(0.16f), kInk, 12);
    list.AddRectFilled(f(-0.07f, 0.26f), f(0.07f, 0.55f), kInk, f.Len(0.05f));
}

void Gear(ImDrawList& list, const Frame& f, ImU32 color) {
    constexpr int kTeeth = 8;
    for (int i = 0; i < kTeeth; ++i) {
        const float a = i * 2 * kPi / kTeeth;
        const float w = 0.19f;
        // A tooth narrows outwards, and its foot at 0.6 lies inside the disc of 0.72 drawn next,
        // so no gap shows between them.
        const ImVec2 quad[4] = {
            f(0.6f * std::cos(a - w * 1.3f), 0.6f * std::sin(a - w * 1.3f)),
            f(0.98f * std::cos(a - w * 0.8f), 0.98f * std::sin(a - w * 0.8f)),
            f(0.98f * std::cos(a + w * 0.8f), 0.98f * std::sin(a + w * 0.8f)),
            f(0.6f * std::cos(a + w * 1.3f), 0.6f * std::sin(a + w * 1.3f)),
        };
        list.AddConvexPolyFilled(quad, 4, color);
    }
    list.AddCircleFilled(f(0.0f, 0.0f), f.Len(0.72f), color, 32);
    // The hub is a translucent dark ring from 0.15 to 0.37, laid over the disc rather than cut out
    // of it.
    list.AddCircle(f(0.0f, 0.0f), f.Len(0.26f), IM_COL32(0, 0, 0, 90), 24, f.Len(0.22f));
}

void Bolt(ImDrawList& list, const Frame& f) {
    // Two triangles pointing up and down, with a small rectangle to fill the waist where they
    // meet; drawn once shifted as the shade, then in yellow on top.
    const auto bolt = [&](float dx, float dy, ImU32 color) {
        list.AddTriangleFilled(f(0.28f + dx, -1.0f + dy), f(-0.62f + dx, 0.16f + dy),
                               f(0.18f + dx, 0.16f + dy), color);
        list.AddTriangleFilled(f(-0.18f + dx, -0.16f + dy), f(0.62f + dx, -0.16f + dy),
                               f(-0.28f + dx, 1.0f + dy), color);
        list.AddRectFilled(f(-0.2f + dx, -0.17f + dy), f(0.2f + dx, 0.17f + dy), color);
    };
    bolt(0.06f, 0.08f, IM_COL32(150, 90, 0, 255));
    bolt(0.0f, 0.0f, IM_COL32(255, 214, 58, 255));
}

void Person(ImDrawList& list, const Frame& f, float x, ImU32 color) {
    list.AddCircleFilled(f(x, -0.42f), f.Len(0.3f), color, 20);
    list.AddRectFilled(f(x - 0.46f, 0.0f), f(x + 0.46f, 0.86f), color, f.Len(0.4f),
                       ImDrawFlags_RoundCornersTop);
}

void People(ImDrawList& list, const Frame& f) {
    Person(list, f, 0.38f, IM_COL32(120, 186, 240, 255));
    Person(list, f, -0.3f, IM_COL32(38, 40, 52, 255));
    // Shrinks about the same centre, so x -0.36 lands at about -0.31, over the dark figure at
    // -0.3, whose sides remain visible as an outline.
    const Frame front{f.centre, f.half * 0.86f, f.c, f.s};
    Person(list, front, -0.36f, IM_COL32(180, 226, 255, 255));
}

void Wagon(ImDrawList& list, const Frame& f) {
    list.AddRectFilled(f(-0.98f, -0.74f), f(0.98f, -0.58f), IM_COL32(150, 56, 40, 255),
                       f.Len(0.08f));
    // Starts at -0.62, above the roof's lower edge at -0.58, so the two overlap without a seam.
    list.AddRectFilled(f(-0.9f, -0.62f), f(0.9f, 0.46f), IM_COL32(238, 98, 72, 255), f.Len(0.16f));
    for (float x : {-0.52f, 0.0f, 0.52f})
        list.AddRectFilled(f(x - 0.18f, -0.42f), f(x + 0.18f, -0.04f), IM_COL32(210, 238, 255, 255),
                           f.Len(0.06f));
    for (float x : {-0.5f, 0.5f}) {
        list.AddCircleFilled(f(x, 0.58f), f.Len(0.26f), kInk, 16);
        list.AddCircleFilled(f(x, 0.58f), f.Len(0.1f), IM_COL32(170, 170, 180, 255), 10);
    }
}

void Arrow(ImDrawList& list, const Frame& f) {
    const ImU32 color = IM_COL32(255, 255, 255, 200);
    // The shaft runs on to 0.35, past the head's base at 0.2, which keeps them joined.
    Capsule(list, f, {-0.75f, 0.0f}, {0.35f, 0.0f}, 0.28f, color);
    list.AddTriangleFilled(f(0.2f, -0.5f), f(0.9f, 0.0f), f(0.2f, 0.5f), color);
}

void Station(ImDrawList& list, const Frame& f) {
    const ImU32 roof = IM_COL32(238, 98, 72, 255);
    list.AddTriangleFilled(f(-0.95f, -0.25f), f(0.0f, -0.9f), f(0.95f, -0.25f), roof);
    // The posts reach slightly into the roof and the platform, so no gap opens at either end.
    for (float x : {-0.62f, 0.62f})
        list.AddRectFilled(f(x - 0.1f, -0.3f), f(x + 0.1f, 0.62f), kWhite);
    list.AddRectFilled(f(-0.98f, 0.6f), f(0.98f, 0.86f), kWhite, f.Len(0.08f));
}

void Junction(ImDrawList& list, const Frame& f) {
    // The trunk and its two branches, drawn as a pair of rails each.
    Capsule(list, f, {0.0f, 0.9f}, {0.0f, 0.1f}, 0.26f, kWhite);
    // All three strokes share the point (0, 0.1), where their round ends close the joint; the
    // yellow branch comes last and lies on top.
    Capsule(list, f, {0.0f, 0.1f}, {-0.62f, -0.82f}, 0.26f, kWhite);
    Capsule(list, f, {0.0f, 0.1f}, {0.62f, -0.82f}, 0.26f, IM_COL32(255, 214, 90, 255));
}

void Pointer(ImDrawList& list, const Frame& f) {
    // Points right at angle zero; the ink triangle is larger and stays visible round the yellow
    // one.
    list.AddTriangleFilled(f(-0.7f, -0.8f), f(0.95f, 0.0f), f(-0.7f, 0.8f), kInk);
    list.AddTriangleFilled(f(-0.5f, -0.56f), f(0.68f, 0.0f), f(-0.5f, 0.56f),
                           IM_COL32(255, 214, 90, 255));
}

void Switch(ImDrawList& list, const Frame& f, bool on) {
    // A corner radius of half the track's height makes its ends full half circles.
    list.AddRectFilled(f(-0.95f, -0.5f), f(0.95f, 0.5f),
                       on ? IM_COL32(20, 110, 50, 150) : IM_COL32(40, 44, 56, 160), f.Len(0.5f));
    const float x = on ? 0.45f : -0.45f;
    list.AddCircleFilled(f(x, 0.05f), f.Len(0.42f), IM_COL32(0, 0, 0, 60), 20);
    list.AddCircleFilled(f(x, 0.0f), f.Len(0.42f), kWhite, 20);
}

void Star(ImDrawList& list, const Frame& f, ImU32 color) {
    ImVec2 inner[5];
    for (int i = 0; i < 5; ++i) {
        const float a = -kPi / 2 + i * 2 * kPi / 5;
        const float b = a + kPi / 5;
        inner[i] = f(0.4f * std::cos(b), 0.4f * std::sin(b));
    }
    for (int i = 0; i < 5; ++i) {
        const float a = -kPi / 2 + i * 2 * kPi / 5;
        // `inner[i]` is the notch after tip i and `(i + 4) % 5` the one before it: for tip 0 that
        // is notch 4, without a negative index.
        list.AddTriangleFilled(f(std::cos(a), std::sin(a)), inner[i], inner[(i + 4) % 5], color);
    }
    list.AddConvexPolyFilled(inner, 5, color);
}

/// A hand with its index finger up (before `angle` turns it), pushed in by `press`.
void Hand(ImDrawList& list, const Frame& at, float press) {
    // The finger end moves in along its own line, so the press reads whatever the angle.
    const Frame f{at.centre + at.half * 0.14f * press * glm::vec2(at.s, -at.c), at.half, at.c,
                  at.s};
    // The ring appears in the second half of the press, growing as it fades: a press of 0.75 gives
    // a radius of 0.37 and an alpha of about 161.
    if (press > 0.5f) {
        const float ring = (press - 0.5f) * 2.0f;
        list.AddCircle(f(0.0f, -0.86f), f.Len(0.22f + 0.3f * ring),
                       IM_COL32(255, 255, 255, static_cast<int>(230 * (1.0f - ring * 0.6f))), 24,
                       f.Len(0.08f));
    }
    const ImU32 skin = IM_COL32(255, 214, 178, 255);
    const ImU32 rim = IM_COL32(70, 46, 36, 255);
    const float edge = 0.12f;
    // Made of capsules alone, which keep their shape at any angle, while ImGui's filled rectangles
    // stay parallel to the axes.
    const auto shape = [&](float grow, ImU32 color) {
        Capsule(list, f, {0.0f, -0.74f}, {0.0f, 0.1f}, 0.3f + grow, color);     // index finger
        Capsule(list, f, {0.02f, 0.36f}, {0.08f, 0.36f}, 0.86f + grow, color);  // palm
        Capsule(list, f, {-0.34f, 0.28f}, {-0.6f, 0.0f}, 0.26f + grow, color);  // thumb
        for (float y : {0.1f, 0.3f, 0.5f})
            Capsule(list, f, {0.26f, y}, {0.42f, y}, 0.22f + grow, color);  // folded fingers
    };
    // The whole rim goes down before any skin, so the outline shows only round the hand and not
    // between its parts. Growing a width by 0.12 adds 0.06 on each side.
    shape(edge, rim);
    shape(0.0f, skin);
    // Drawn after the hand to cover the lower end of the palm.
    Capsule(list, f, {-0.3f, 0.86f}, {0.36f, 0.86f}, 0.3f + edge, rim);
    Capsule(list, f, {-0.3f, 0.86f}, {0.36f, 0.86f}, 0.3f, IM_COL32(70, 130, 230, 255));  // cuff
}

}  // namespace

void DrawIcon(ImDrawList& list, Icon icon, glm::vec2 centre, float size, float angle, float press) {
    // `size` is the full width of the design square, and `angle` is in radians.
    const Frame f{centre, size * 0.5f, std::cos(angle), std::sin(angle)};
    switch (icon) {
        case Icon::kCoin:
            Coin(list, f, {0.0f, 0.0f}, 0.92f);
            break;
        case Icon::kCoinPile:
            // The lower right coin goes first, so the upper left one overlaps it.
            Coin(list, f, {0.28f, 0.2f}, 0.68f);
            Coin(list, f, {-0.26f, -0.18f}, 0.68f);
            break;
        case Icon::kLock:
            Lock(list, f);
            break;
        case Icon::kGear:
            Gear(list, f, kWhite);
            break;
        case Icon::kClose:
            Capsule(list, f, {-0.55f, -0.55f}, {0.55f, 0.55f}, 0.3f, kWhite);
            Capsule(list, f, {-0.55f, 0.55f}, {0.55f, -0.55f}, 0.3f, kWhite);
            break;
        case Icon::kSpeed:
            Bolt(list, f);
            break;
        case Icon::kCapacity:
            People(list, f);
            break;
        case Icon::kWagons:
            Wagon(list, f);
            break;
        case Icon::kArrow:
            Arrow(list, f);
            break;
        case Icon::kSwitchOn:
        case Icon::kSwitchOff:
            Switch(list, f, icon == Icon::kSwitchOn);
            break;
        case Icon::kHand:
            // The ring's size and alpha are computed from the press, so it has to stay within 0 to
            // 1.
            Hand(list, f, std::clamp(press, 0.0f, 1.0f));
            break;
        case Icon::kStar:
            Star(list, f, kGold);
            break;
        case Icon::kStation:
            Station(list, f);
            break;
        case Icon::kJunction:
            Junction(list, f);
            break;
        case Icon::kPointer:
            Pointer(list, f);
            break;
        case Icon::kNone:
            break;
    }
}

}  // namespace loopline
