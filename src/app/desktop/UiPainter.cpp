/*
 * Turns the world's widgets and the overlay list into ImGui shapes, and button presses into game
 * clicks. Paint draws the overlay first and then the widgets in world order, all into the
 * background draw list, so later shapes cover earlier ones. Picture names are not loaded as
 * images; StyleOfPicture maps each to a colour, a sign and a corner rounding. Paint only records
 * which buttons were pressed; RunClicks must follow it, and there the world picks the one widget
 * that gets the click.
 */
#include "app/desktop/UiPainter.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include <imgui.h>

#include "platform/Animator.h"
#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/SceneObject.h"
#include "platform/Text.h"
#include "platform/World.h"

namespace loopline {

namespace {

enum class Glyph { kNone, kLock, kHand, kCoin };

/// What a picture name means on screen: a base colour and a small drawn sign.
struct PictureStyle {
    // White is neutral: PaintImage multiplies it with the scene's colour, which then comes through
    // unchanged.
    glm::vec4 color{1.0f};
    Glyph glyph = Glyph::kNone;
    float rounding = 0.18f;  ///< corner radius as a fraction of the shorter side
};

bool Has(const std::string& lower, const char* word) {
    return lower.find(word) != std::string::npos;
}

PictureStyle StyleOfPicture(const std::string& picture) {
    std::string lower(picture);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 can be in a plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Pictures that mean something to the player get their colour and sign here; the rest
    // (panels, cards, screens, the blocker) are flat shapes in the colour the scene gives them.
    // Screens and overlays fill the view edge to edge ("Blocker" must not read as a lock).
    if (Has(lower, "blocker") || Has(lower, "loading"))
        return {{1.0f, 1.0f, 1.0f, 1.0f}, Glyph::kNone, 0.0f};
    // The first match wins, so this test must stay above the next one: "unlock" contains "lock"
    // and would otherwise turn grey with a lock on it.
    if (Has(lower, "unlock") || Has(lower, "usual")) return {{0.30f, 0.78f, 0.36f, 1.0f}};
    if (Has(lower, "lock")) return {{0.52f, 0.54f, 0.58f, 1.0f}, Glyph::kLock};
    if (Has(lower, "hand")) return {{1.0f, 0.86f, 0.72f, 1.0f}, Glyph::kHand, 0.5f};
    if (Has(lower, "coin")) return {{1.0f, 0.82f, 0.18f, 1.0f}, Glyph::kCoin, 0.5f};
    if (Has(lower, "moneypanel")) return {{1.0f, 1.0f, 1.0f, 1.0f}, Glyph::kNone, 0.5f};
    return {};
}

ImU32 ToColor(glm::vec4 c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

ImVec2 Im(glm::vec2 v) {
    return ImVec2(v.x, v.y);
}

// Draws the sign into the rectangle from p0 to p1, over whatever is there. The inks are fixed, so
// the tint of the picture does not reach the sign.
void PaintGlyph(ImDrawList& list, Glyph glyph, glm::vec2 p0, glm::vec2 p1) {
    const float side = std::min(p1.x - p0.x, p1.y - p0.y);
    // On a wide button the sign sits at its left end, clear of the caption.
    const bool wide = p1.x - p0.x > 2.0f * (p1.y - p0.y);
    const glm::vec2 c =
        wide ? glm::vec2(p0.x + side * 0.5f, (p0.y + p1.y) * 0.5f) : (p0 + p1) * 0.5f;
    // On a 300 x 100 button the side is 100, the centre lies 50 from the left edge and s is 22. A
    // 200 x 100 one is not yet wide, so its sign is centred with s = 28.
    const float s = side * (wide ? 0.22f : 0.28f);
    const ImU32 ink = IM_COL32(40, 40, 48, 230);
    switch (glyph) {
        case Glyph::kLock:
            list.AddRectFilled(Im(c + glm::vec2(-s, -s * 0.1f)), Im(c + glm::vec2(s, s)), ink,
                               s * 0.2f);
            // Angles from pi to 2 pi trace the upper half of the circle, since y grows downward;
            // that is the shackle above the body. PathStroke also empties the path for the next
            // shape.
            list.PathArcTo(Im(c + glm::vec2(0.0f, -s * 0.1f)), s * 0.6f, 3.14159f, 6.28318f, 10);
            list.PathStroke(ink, 0, std::max(2.0f, s * 0.25f));
            break;
        case Glyph::kHand:
            list.AddCircleFilled(Im(c), s * 1.1f, IM_COL32(255, 255, 255, 90), 20);
            list.AddCircle(Im(c), s * 1.1f, ink, 20, std::max(2.0f, s * 0.15f));
            break;
        case Glyph::kCoin:
            list.AddCircle(Im(c), s * 0.9f, IM_COL32(160, 110, 10, 255), 20,
                           std::max(2.0f, s * 0.2f));
            break;
        case Glyph::kNone:
            break;
    }
}

}  // namespace

// Copies what lies outside tags in one pass: "<b>5</b>" gives "5", and a '>' with no '<' before it
// is kept. If the text ends inside a tag, the whole input comes back, earlier tags included. The
// two arguments must be different strings, because the output is cleared before the input is read.
void StripMarkup(const std::string& text, std::string& out) {
    out.clear();
    bool in_tag = false;
    for (char c : text) {
        if (c == '<') {
            in_tag = true;
        } else if (c == '>' && in_tag) {
            in_tag = false;
        } else if (!in_tag) {
            out.push_back(c);
        }
    }
    // An unclosed '<' was no tag after all.
    if (in_tag) out = text;
}

void UiPainter::Paint(World& world, const CanvasPlacement& canvas,
                      const std::vector<OverlayItem>& overlay) {
    // Presses that RunClicks did not consume are dropped here, so the list holds buttons of this
    // frame only.
    clicked_.clear();
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    PaintOverlay(list, canvas, overlay);
    const double seconds = ImGui::GetTime();
    const std::vector<Widget*>& widgets = world.widgets();
    for (Widget* widget : widgets) {
        if (!widget->object().active_in_hierarchy()) continue;
        // Widget rects are in reference pixels. With origin (0, 0) and scale 0.5, a 400 x 100 rect
        // at (100, 200) runs from (50, 100) to (250, 150) in the window.
        const glm::vec2 p0 = canvas.ToWindow({widget->rect.x, widget->rect.y});
        const glm::vec2 p1 = p0 + glm::vec2(widget->rect.width, widget->rect.height) * canvas.scale;
        if (auto* image = dynamic_cast<Image*>(widget)) {
            PaintImage(list, *image, p0, p1);
            // The loading screen plays its animation while its "Active" flag is up.
            if (const Animator* animator = widget->object().GetComponent<Animator>())
                if (animator->GetBool("Active")) PaintLoadingAnimation(list, p0, p1, seconds);
        } else if (auto* text = dynamic_cast<Text*>(widget)) {
            PaintText(list, *text, p0, p1, canvas.scale);
        } else if (auto* button = dynamic_cast<Button*>(widget)) {
            PaintButton(list, *button, p0, p1);
        }
    }
}

// One image has to cover the canvas alone; several that cover it together do not count. Rects that
// reach beyond the canvas edges pass as well.
bool UiPainter::HidesView(const World& world) {
    for (const Widget* widget : world.widgets()) {
        const auto* image = dynamic_cast<const Image*>(widget);
        if (image == nullptr || !widget->object().active_in_hierarchy()) continue;
        const UiRect& r = widget->rect;
        if (r.x > 0.0f || r.y > 0.0f || r.x + r.width < 1080.0f || r.y + r.height < 1920.0f)
            continue;
        // Rounded corners would let the view show through.
        const PictureStyle style = StyleOfPicture(image->picture);
        // Both alphas count, so a fading screen stops hiding the view as soon as its product drops
        // below 1. Only the "blocker" and "loading" style has zero rounding, so no other picture
        // can pass.
        if (style.color.a * image->color.a >= 1.0f && style.rounding <= 0.0f) return true;
    }
    return false;
}

void UiPainter::PaintOverlay(ImDrawList& list, const CanvasPlacement& canvas,
                             const std::vector<OverlayItem>& overlay) {
    const glm::vec2 view = canvas.size();
    for (const OverlayItem& item : overlay) {
        const glm::vec2 centre = canvas.origin + item.view_point * view;
        // Keeps distant items legible and near ones from filling the screen: in a view 960 points
        // high the size stays between 16 and 192.
        const float size = std::clamp(item.view_height * view.y, 16.0f, view.y * 0.2f);
        if (item.picture != nullptr) {
            const PictureStyle style = StyleOfPicture(*item.picture);
            const glm::vec2 half(size * 0.5f);
            list.AddRectFilled(Im(centre - half), Im(centre + half), ToColor(style.color),
                               size * style.rounding);
            list.AddRect(Im(centre - half), Im(centre + half), IM_COL32(30, 30, 40, 200),
                         size * style.rounding, 0, 2.0f);
            PaintGlyph(list, style.glyph, centre - half, centre + half);
            if (item.text != nullptr && !item.text->empty()) {
                // plain_ is one scratch string for the whole painter. It can be refilled for the
                // next item because ImGui turns text into vertices during the draw call and keeps
                // no pointer to it.
                StripMarkup(*item.text, plain_);
                PaintLabel(list, plain_, centre + glm::vec2(0.0f, size * 0.8f), size * 0.5f,
                           IM_COL32_WHITE);
            }
        } else if (item.text != nullptr && item.text->size() == 1) {
            // A passenger's digit: a dark disc with the number, readable without colour.
            const float radius = std::max(size * 0.45f, 7.0f);
            // The digit is set at three quarters of the disc's diameter: a radius of 18 gives a
            // font size of 27.
            list.AddCircleFilled(Im(centre), radius, IM_COL32(20, 20, 28, 190), 16);
            PaintLabel(list, *item.text, centre, radius * 1.5f, IM_COL32_WHITE);
        } else if (item.text != nullptr && !item.text->empty()) {
            // Longer labels (prices on the map) on a plate the size of the text.
            StripMarkup(*item.text, plain_);
            const float font_size = std::clamp(size * 0.5f, 14.0f, 30.0f);
            ImFont* font = font_ != nullptr ? font_ : ImGui::GetFont();
            // Measured with the same font and size that PaintLabel uses below, or the plate would
            // not fit its text. A text of 40 x 20 gets a plate of 52 x 24, whose corner radius of
            // 12 rounds the ends fully.
            const ImVec2 extent = font->CalcTextSizeA(font_size, FLT_MAX, 0.0f, plain_.c_str());
            const glm::vec2 half = glm::vec2(extent.x, extent.y) * 0.5f + glm::vec2(6.0f, 2.0f);
            list.AddRectFilled(Im(centre - half), Im(centre + half), IM_COL32(20, 20, 28, 190),
                               half.y);
            PaintLabel(list, plain_, centre, font_size, IM_COL32_WHITE);
        }
    }
}

void UiPainter::PaintImage(ImDrawList& list, const Image& image, glm::vec2 p0, glm::vec2 p1) {
    const PictureStyle style = StyleOfPicture(image.picture);
    // The product lets the scene tint and fade a styled picture: a lock's red of 0.52 under a
    // scene colour of 0.5 becomes 0.26. At zero alpha the sign is skipped along with the shape.
    const glm::vec4 color = style.color * image.color;
    if (color.a <= 0.0f) return;
    const float rounding = std::min(p1.x - p0.x, p1.y - p0.y) * style.rounding;
    list.AddRectFilled(Im(p0), Im(p1), ToColor(color), rounding);
    PaintGlyph(list, style.glyph, p0, p1);
}

void UiPainter::PaintText(ImDrawList& list, const Text& text, glm::vec2 p0, glm::vec2 p1,
                          float scale) {
    StripMarkup(text.text, plain_);
    if (plain_.empty()) return;
    ImFont* font = font_ != nullptr ? font_ : ImGui::GetFont();
    // The reference size follows the window's scale, so 40 at scale 0.5 is drawn at 20, but never
    // starts below 6.
    float size = std::max(text.font_size * scale, 6.0f);
    ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, plain_.c_str());
    const float width = p1.x - p0.x;
    // Long labels shrink to their rect rather than spill over the card next to them.
    if (extent.x > width && width > 0.0f) {
        // Shrinking stops at half size. In a rect 100 wide, text of 150 scales by 0.67 and fits;
        // text of 300 scales by 0.5 to 150 and, being centred, overhangs 25 on each side.
        size *= std::max(width / extent.x, 0.5f);
        extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, plain_.c_str());
    }
    const glm::vec2 at = (p0 + p1) * 0.5f - glm::vec2(extent.x, extent.y) * 0.5f;
    list.AddText(font, size, Im(at), ToColor(text.color), plain_.c_str());
}

// Puts an invisible ImGui window with one invisible button over the rect to get the press, then
// tints the rect by its state. The picture of a button that has an Image is drawn by that widget's
// own turn in Paint.
void UiPainter::PaintButton(ImDrawList& list, Button& button, glm::vec2 p0, glm::vec2 p1) {
    const SceneObject& object = button.object();
    // A button without its own picture still needs a face.
    if (object.GetComponent<Image>() == nullptr)
        list.AddRectFilled(Im(p0), Im(p1), IM_COL32(60, 120, 220, 235),
                           std::min(p1.x - p0.x, p1.y - p0.y) * 0.2f);
    char id[40];
    // The object's id keeps window names unique, so two buttons do not share one ImGui window.
    // Eight characters, up to 20 digits and the terminator fit in 40.
    std::snprintf(id, sizeof id, "##button%llu", static_cast<unsigned long long>(object.id()));
    // ImGui asserts on an invisible button of zero size, so an empty rect still gets one point
    // each way.
    const glm::vec2 size = glm::max(p1 - p0, glm::vec2(1.0f));
    ImGui::SetNextWindowPos(Im(p0));
    ImGui::SetNextWindowSize(Im(size));
    // The window must have no background because the draw list in use lies behind all windows and
    // would be covered. Not coming to the front on focus keeps a click from changing the order of
    // the buttons.
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::SetCursorPos(ImVec2(0.0f, 0.0f));
    // True on the release, and only if the press began on this button and the mouse is still over
    // it, so dragging off cancels. The click waits for RunClicks, since game code could change the
    // widgets while Paint walks them.
    if (ImGui::InvisibleButton("press", Im(size))) clicked_.push_back(&button);
    // Both queries refer to the last submitted item, so they must come before End.
    const bool hovered = ImGui::IsItemHovered();
    const bool held = ImGui::IsItemActive();
    ImGui::End();
    const float rounding = std::min(size.x, size.y) * 0.18f;
    // A held button is usually hovered too, so held is tested first; a button that is not
    // interactable shows grey in either case.
    if (!button.interactable) {
        list.AddRectFilled(Im(p0), Im(p1), IM_COL32(90, 90, 90, 110), rounding);
    } else if (held) {
        list.AddRectFilled(Im(p0), Im(p1), IM_COL32(0, 0, 0, 50), rounding);
    } else if (hovered) {
        list.AddRectFilled(Im(p0), Im(p1), IM_COL32(255, 255, 255, 40), rounding);
    }
}

void UiPainter::PaintLoadingAnimation(ImDrawList& list, glm::vec2 p0, glm::vec2 p1,
                                      double seconds) {
    const glm::vec2 centre{(p0.x + p1.x) * 0.5f, p0.y + (p1.y - p0.y) * 0.62f};
    const float radius = std::min(p1.x - p0.x, p1.y - p0.y) * 0.08f;
    constexpr int kDots = 8;
    for (int i = 0; i < kDots; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / kDots;
        // Each dot runs an eighth of a cycle ahead of the one before it, and a cycle takes two
        // thirds of a second. At time 0, dot 0 has phase 0 and alpha 60, dot 4 has phase 0.5 and
        // alpha 157. Each dot brightens steadily, then drops back.
        const float phase = std::fmod(static_cast<float>(seconds) * 1.5f + i / float(kDots), 1.0f);
        const glm::vec2 at = centre + radius * glm::vec2(std::cos(angle), std::sin(angle));
        list.AddCircleFilled(Im(at), radius * 0.18f,
                             IM_COL32(255, 255, 255, static_cast<int>(60 + 195 * phase)), 12);
    }
}

void UiPainter::PaintLabel(ImDrawList& list, const std::string& text, glm::vec2 centre, float size,
                           unsigned int color) {
    ImFont* font = font_ != nullptr ? font_ : ImGui::GetFont();
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str());
    const glm::vec2 at = centre - glm::vec2(extent.x, extent.y) * 0.5f;
    // A dark rim keeps the label readable on any ground.
    for (glm::vec2 d : {glm::vec2(-1, 0), glm::vec2(1, 0), glm::vec2(0, -1), glm::vec2(0, 1)})
        list.AddText(font, size, Im(at + d), IM_COL32(0, 0, 0, 200), text.c_str());
    // Drawn last, so that it covers the middle of the four shifted rim copies.
    list.AddText(font, size, Im(at), color, text.c_str());
}

// Gives at most one click per frame, however many buttons were recorded. The recorded entries only
// show that a press happened; the button clicked is the one the world finds under the mouse, and
// nothing happens if the top widget is no button.
void UiPainter::RunClicks(World& world, const CanvasPlacement& canvas) {
    if (clicked_.empty()) return;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const glm::vec2 point = canvas.ToReference({mouse.x, mouse.y});
    // The world decides which widget is on top, as it does for any press; ImGui only reports
    // that a button was released over.
    Widget* top = world.BlockingWidgetAt(point);
    auto* button = dynamic_cast<Button*>(top);
    // Emptied before Click, which runs game code, so no recorded pointer outlives a change to the
    // widgets.
    clicked_.clear();
    if (button != nullptr) button->Click();
}

}  // namespace loopline
