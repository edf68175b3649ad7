#include "app/ui/UiPainter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include <imgui.h>

#include "app/ui/PassengerColors.h"
#include "app/ui/ScreenPlacement.h"
#include "app/ui/UiIcons.h"
#include "game/NextGoal.h"
#include "platform/Animator.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Image.h"
#include "platform/SceneObject.h"
#include "platform/Text.h"
#include "platform/World.h"
#include "platform/WorldSprite.h"
#include "scene/GameUiBuilder.h"

namespace loopline {

namespace {

constexpr float kPi = 3.14159265f;
/// A badge's smallest radius: its number stays about 18 pixels tall in a 540 x 960 window.
constexpr float kBadgeMinRadiusDp = 10.0f;
/// How tall a badge's digit stands, as a share of the badge's radius.
constexpr float kBadgeNumberShare = 1.2f;

}  // namespace

/// Where a picture's sign sits: in the middle, at the left or right end of a wide picture, or
/// as a small badge on its top right corner, clear of a caption.
enum class Place { kCentre, kStart, kEnd, kCorner };

/// What a picture name means on screen: a base colour and a drawn sign.
struct PictureStyle {
    glm::vec4 color{1.0f};
    Icon icon = Icon::kNone;
    Place place = Place::kCentre;
    float rounding = 0.18f;  ///< corner radius as a fraction of the shorter side
    bool fill = true;        ///< false: only the sign (or an outline) shows
    bool covers = false;     ///< an opaque panel: what lies under it is not drawn
    float icon_scale = 0.8f;
};

namespace {

constexpr glm::vec4 kGreen{0.27f, 0.76f, 0.33f, 1.0f};

PictureStyle Style(glm::vec4 color, Icon icon, Place place, float rounding, bool fill = true,
                   bool covers = false, float icon_scale = 0.8f) {
    return {color, icon, place, rounding, fill, covers, icon_scale};
}

/// The pictures that mean something to the player, by the names the scene gives them; any
/// other picture (a card) is a flat shape in the colour the scene gives it.
const std::unordered_map<std::string_view, PictureStyle>& PictureStyles() {
    static const std::unordered_map<std::string_view, PictureStyle> kStyles = [] {
        const glm::vec4 white(1.0f);
        const PictureStyle lock =
            Style({0.55f, 0.57f, 0.62f, 1.0f}, Icon::kLock, Place::kCorner, 0.32f);
        const PictureStyle unlock = Style(kGreen, Icon::kNone, Place::kCentre, 0.32f);
        const PictureStyle hand =
            Style(white, Icon::kHand, Place::kCentre, 0.5f, false, false, 0.95f);
        return std::unordered_map<std::string_view, PictureStyle>{
            // Screens and overlays fill the view edge to edge.
            {"Blocker", Style(white, Icon::kNone, Place::kCentre, 0.0f)},
            {"Loading", Style(white, Icon::kNone, Place::kCentre, 0.0f, true, true)},
            {"Panel", Style(white, Icon::kNone, Place::kCentre, 0.09f, true, true)},
            {"Hint", Style(white, Icon::kNone, Place::kCentre, 0.3f, true, true)},
            {kButtonUsualPicture, unlock},
            {kMarkerUnlockPicture, unlock},
            {kButtonLockPicture, lock},
            {kMarkerLockPicture, lock},
            {"Hand", hand},
            {"HandLeft", hand},
            {"HandRight", hand},
            {"MoneyPanel", Style(white, Icon::kCoin, Place::kStart, 0.5f)},
            {"Coin", Style(white, Icon::kCoin, Place::kCentre, 0.5f, false)},
            {"SettingsGear", Style({0.98f, 0.62f, 0.16f, 1.0f}, Icon::kGear, Place::kCentre, 0.5f,
                                   true, false, 0.62f)},
            {"CloseButton", Style({0.91f, 0.33f, 0.30f, 1.0f}, Icon::kClose, Place::kCentre, 0.5f,
                                  true, false, 0.45f)},
            {"ToggleOn", Style(kGreen, Icon::kSwitchOn, Place::kEnd, 0.32f, true, false, 0.5f)},
            {"ToggleOff", Style({0.46f, 0.48f, 0.54f, 1.0f}, Icon::kSwitchOff, Place::kEnd, 0.32f,
                                true, false, 0.5f)},
            {"ButtonSecondary",
             Style({1.0f, 1.0f, 1.0f, 0.55f}, Icon::kNone, Place::kCentre, 0.32f, false)},
            {"IconSpeed", Style(white, Icon::kSpeed, Place::kCentre, 0.0f, false)},
            {"IconCapacity", Style(white, Icon::kCapacity, Place::kCentre, 0.0f, false)},
            {"IconWagons", Style(white, Icon::kWagons, Place::kCentre, 0.0f, false)},
            {"IconArrow", Style(white, Icon::kArrow, Place::kCentre, 0.0f, false)},
            {"IconStar", Style(white, Icon::kStar, Place::kCentre, 0.0f, false)},
        };
    }();
    return kStyles;
}

const PictureStyle& StyleOfPicture(std::string_view picture) {
    static const PictureStyle kPlain;
    const auto& styles = PictureStyles();
    const auto it = styles.find(picture);
    return it == styles.end() ? kPlain : it->second;
}

/// The size at which `text` fits across a rect `width` wide, and its extent at that size: long
/// labels shrink to their rect rather than spill over the card next to them.
float FittedTextSize(ImFont* font, const char* text, float size, float width, ImVec2& extent) {
    extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text);
    const float room = width * 0.94f;
    if (extent.x > room && room > 0.0f) {
        size *= room / extent.x;
        extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text);
    }
    return size;
}

ImU32 ToColor(glm::vec4 c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

ImVec2 Im(glm::vec2 v) {
    return ImVec2(v.x, v.y);
}

bool Wide(glm::vec2 p0, glm::vec2 p1) {
    return p1.x - p0.x > 2.0f * (p1.y - p0.y);
}

/// The square a picture's sign takes, in window points.
void IconSquare(const PictureStyle& style, glm::vec2 p0, glm::vec2 p1, glm::vec2& centre,
                float& side) {
    const float h = p1.y - p0.y;
    side = std::min(p1.x - p0.x, h);
    centre = (p0 + p1) * 0.5f;
    if (style.place == Place::kCorner) {
        side = h * 0.46f;
        centre = {p1.x - side * 0.3f, p0.y + side * 0.3f};
        return;
    }
    if (!Wide(p0, p1)) return;
    if (style.place == Place::kStart) centre.x = p0.x + h * 0.5f;
    if (style.place == Place::kEnd) centre.x = p1.x - h * 0.6f;
}

/// The part of a picture that a caption may use: all of it but the sign at either end.
void CaptionArea(const PictureStyle& style, glm::vec2& p0, glm::vec2& p1) {
    if (style.icon == Icon::kNone || !Wide(p0, p1)) return;
    const float h = p1.y - p0.y;
    if (style.place == Place::kStart) p0.x += h * 0.95f;
    if (style.place == Place::kEnd) p1.x -= h * 1.15f;
}

bool Intersects(glm::vec2 a0, glm::vec2 a1, glm::vec2 b0, glm::vec2 b1) {
    return a0.x < b1.x && b0.x < a1.x && a0.y < b1.y && b0.y < a1.y;
}

bool Inside(glm::vec2 a0, glm::vec2 a1, glm::vec2 b0, glm::vec2 b1) {
    return a0.x >= b0.x && a0.y >= b0.y && a1.x <= b1.x && a1.y <= b1.y;
}

/// Where a screen's loading animation turns: below its middle.
void SpinnerCircle(glm::vec2 p0, glm::vec2 p1, glm::vec2& centre, float& radius) {
    centre = {(p0.x + p1.x) * 0.5f, p0.y + (p1.y - p0.y) * 0.62f};
    radius = std::min(p1.x - p0.x, p1.y - p0.y) * 0.08f;
}

bool IsUnder(const SceneObject& object, const SceneObject* ancestor) {
    for (const SceneObject* o = &object; o != nullptr; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

/// A passenger's type from a one-character label "1" to "5"; 0 for anything else.
int BadgeType(const std::string& text) {
    if (text.size() != 1 || text[0] < '1' || text[0] > '5') return 0;
    return text[0] - '0';
}

/// How far a pressing hand has pushed in, over a 1.2 s cycle: down, hold, up, rest.
float PressOf(double seconds) {
    const float t = static_cast<float>(std::fmod(seconds, 1.2)) / 1.2f;
    if (t < 0.25f) return 0.5f - 0.5f * std::cos(t / 0.25f * kPi);
    if (t < 0.45f) return 1.0f;
    if (t < 0.65f) return 0.5f + 0.5f * std::cos((t - 0.45f) / 0.2f * kPi);
    return 0.0f;
}

}  // namespace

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

const PictureStyle& UiPainter::StyleOf(const Image& image) const {
    // Resolved again only when the game has set another picture.
    ResolvedPicture& resolved = resolved_pictures_[&image];
    if (resolved.style == nullptr || resolved.picture != image.picture) {
        resolved.picture = image.picture;
        resolved.style = &StyleOfPicture(image.picture);
    }
    return *resolved.style;
}

ImFont* UiPainter::Font() const {
    return font_ != nullptr ? font_ : ImGui::GetFont();
}

void UiPainter::Record(PaintedItem::Kind kind, glm::vec2 p0, glm::vec2 p1, const std::string& what,
                       float size) {
    painted_.push_back({kind, p0, p1, what, size});
}

bool UiPainter::RecordOnView(PaintedItem::Kind kind, glm::vec2 p0, glm::vec2 p1,
                             const std::string& what, float size) {
    const glm::vec2 a0 = glm::max(p0, view0_);
    const glm::vec2 a1 = glm::min(p1, view1_);
    if (a1.x <= a0.x || a1.y <= a0.y) return false;
    Record(kind, a0, a1, what, size);
    return true;
}

void UiPainter::Paint(World& world, const CanvasPlacement& canvas,
                      const std::vector<OverlayItem>& overlay,
                      const std::vector<CoinFlight>& flights, double seconds,
                      const Widget* pressed) {
    painted_.clear();
    // The counter swells as each coin lands on it.
    float bounce = 0.0f;
    for (const CoinFlight& flight : flights) {
        const double landed = seconds - flight.start - FareFlights::kFlightSeconds;
        if (landed >= 0.0 && landed < FareFlights::kBounceSeconds)
            bounce = std::max(
                bounce, std::sin(static_cast<float>(landed / FareFlights::kBounceSeconds) * kPi));
    }
    view0_ = canvas.ViewOrigin();
    view1_ = view0_ + canvas.ViewSize();
    CollectWidgets(world, canvas, bounce);
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    // The world's labels and badges belong to the view: none shows in the bars around it.
    list.PushClipRect(Im(view0_), Im(view1_), true);
    CollectSigns(world);
    PaintOverlay(list, canvas, overlay, seconds);
    PaintGoalMark(list, canvas, seconds);
    // A panel open over the world dims it, so the eye goes to the panel.
    if (AnyPanelShown()) list.AddRectFilled(Im(view0_), Im(view1_), IM_COL32(8, 10, 16, 96));
    list.PopClipRect();
    NoticePurchases(world, seconds);
    bool over_blocker = false;
    for (const Entry& entry : entries_) {
        if (entry.hidden) continue;
        Widget* widget = entry.widget;
        if (auto* image = dynamic_cast<Image*>(widget)) {
            PaintImage(list, *image, entry.p0, entry.p1, seconds);
            over_blocker = over_blocker || image->picture == "Blocker";
            // The loading screen plays its animation while its "Active" flag is up.
            if (const Animator* animator = widget->object().GetComponent<Animator>())
                if (animator->GetBool("Active"))
                    PaintLoadingAnimation(list, entry.p0, entry.p1, seconds);
        } else if (dynamic_cast<Text*>(widget) != nullptr) {
            const bool counter = !counter_text_.empty() && counter_object_ != nullptr &&
                                 IsUnder(widget->object(), counter_object_);
            PaintText(list, entry, canvas.screens_scale * (1.0f + 0.16f * bounce),
                      counter ? &counter_text_ : nullptr);
        } else if (const auto* button = dynamic_cast<const Button*>(widget)) {
            // The one button over a blocker is the one the player is led to: it alone is lit.
            if (over_blocker) PaintFocus(list, entry.p0, entry.p1, seconds);
            PaintButton(list, *button, entry.p0, entry.p1, widget == pressed);
        }
    }
    PaintPurchaseCheers(list, canvas, seconds);
    PaintFlights(list, canvas, flights, seconds);
}

bool UiPainter::AnyPanelShown() const {
    for (const Entry& entry : entries_) {
        const auto* image = dynamic_cast<const Image*>(entry.widget);
        if (!entry.hidden && image != nullptr && image->picture == "Panel") return true;
    }
    return false;
}

void UiPainter::PaintFocus(ImDrawList& list, glm::vec2 p0, glm::vec2 p1, double seconds) {
    const float beat = 0.5f + 0.5f * std::sin(static_cast<float>(seconds) * 5.0f);
    const float h = p1.y - p0.y;
    const float grow = h * (0.06f + 0.08f * beat);
    list.AddRectFilled(Im(p0 - grow), Im(p1 + grow), IM_COL32(255, 236, 120, 70 + int(80 * beat)),
                       (h * 0.5f + grow) * 0.6f);
}

void UiPainter::NoticePurchases(const World& world, double seconds) {
    // A card's level label changes with each purchase; the card cheers where it stands.
    for (const Widget* widget : world.widgets()) {
        const auto* text = dynamic_cast<const Text*>(widget);
        if (text == nullptr || text->object().name() != "LvlText") continue;
        auto [it, first] = levels_.try_emplace(text, text->text);
        if (first || it->second == text->text) continue;
        it->second = text->text;
        const SceneObject* card = &text->object();
        while (card->parent() != nullptr && card->GetComponent<Image>() == nullptr)
            card = card->parent();
        if (const Image* face = card->GetComponent<Image>()) cheers_.push_back({face, seconds});
    }
    std::erase_if(cheers_, [&](const Cheer& c) { return seconds - c.start > kCheerSeconds; });
}

void UiPainter::PaintPurchaseCheers(ImDrawList& list, const CanvasPlacement& canvas,
                                    double seconds) {
    for (const Cheer& cheer : cheers_) {
        if (!cheer.card->object().active_in_hierarchy()) continue;
        const UiRect& r = cheer.card->shown_rect();
        const glm::vec2 p0 = canvas.ToWindow({r.x, r.y});
        const glm::vec2 p1 = canvas.ToWindow({r.x + r.width, r.y + r.height});
        const float dp = canvas.screens_dp();
        const float t = static_cast<float>((seconds - cheer.start) / kCheerSeconds);
        // The card swells once under a light rim, and confetti bursts from it in the menu.
        const float swell = std::sin(std::min(t * 2.0f, 1.0f) * kPi);
        const float grow = 10.0f * dp * swell;
        list.AddRect(Im(p0 - grow), Im(p1 + grow),
                     IM_COL32(255, 236, 120, static_cast<int>(230 * (1.0f - t))),
                     (p1.y - p0.y) * 0.12f, 0, std::max(2.0f, 4.0f * dp));
        const glm::vec2 centre = (p0 + p1) * 0.5f;
        constexpr int kPieces = 28;
        constexpr ImU32 kColors[] = {IM_COL32(255, 92, 92, 255), IM_COL32(255, 214, 70, 255),
                                     IM_COL32(90, 200, 120, 255), IM_COL32(90, 160, 255, 255),
                                     IM_COL32(230, 120, 255, 255)};
        for (int i = 0; i < kPieces; ++i) {
            const float angle = 6.2831853f * (static_cast<float>(i) + 0.37f * (i % 3)) / kPieces;
            const float speed = (160.0f + 60.0f * static_cast<float>(i % 4)) * dp;
            const glm::vec2 at = centre + glm::vec2(std::cos(angle), std::sin(angle)) * speed * t +
                                 glm::vec2(0.0f, 220.0f * dp * t * t);
            const float piece = 5.0f * dp * (1.0f - 0.5f * t);
            list.AddRectFilled(Im(at - piece), Im(at + glm::vec2(piece, piece * 0.5f)),
                               kColors[i % 5]);
        }
    }
}

void UiPainter::PaintLoadingCard(const CanvasPlacement& canvas, const LoadingCardLook& look) {
    painted_.clear();
    const UiRect& rect = look.title_rect;
    // Where the loading screen's own title will stand, so it does not move once the world is up.
    const glm::vec2 p0 = canvas.ScreenToWindow({rect.x, rect.y}, CanvasPlacement::Column::kCentre,
                                               BandOf(rect.y, rect.y + rect.height));
    const glm::vec2 p1 = p0 + glm::vec2(rect.width, rect.height) * canvas.screens_scale;
    ImFont* font = Font();
    ImVec2 extent;
    const float size =
        FittedTextSize(font, look.title, std::max(look.title_size * canvas.screens_scale, 6.0f),
                       p1.x - p0.x, extent);
    const glm::vec2 at = (p0 + p1) * 0.5f - glm::vec2(extent.x, extent.y) * 0.5f;
    ImGui::GetBackgroundDrawList()->AddText(font, size, Im(at), ToColor(glm::vec4(1.0f)),
                                            look.title);
    Record(PaintedItem::Kind::kText, at, at + glm::vec2(extent.x, extent.y), look.title, size);
}

void UiPainter::CollectWidgets(const World& world, const CanvasPlacement& canvas, float bounce) {
    entries_.clear();
    counter_shown_ = false;
    counter_object_ = nullptr;
    const SceneObject* money = nullptr;
    glm::vec2 money_centre{0.0f};
    for (Widget* widget : world.widgets()) {
        if (!widget->object().active_in_hierarchy()) continue;
        Entry entry;
        entry.widget = widget;
        const UiRect& shown = widget->shown_rect();
        entry.p0 = canvas.ToWindow({shown.x, shown.y});
        entry.p1 = entry.p0 + glm::vec2(shown.width, shown.height) * canvas.scale;
        // A picture that fills the canvas (a blocker's dim, the loading screen) fills the view,
        // which in a wide window reaches past the canvas at the sides.
        if (dynamic_cast<const Image*>(widget) != nullptr && FillsCanvas(widget->rect)) {
            entry.p0 = glm::min(entry.p0, view0_);
            entry.p1 = glm::max(entry.p1, view1_);
        }
        if (const auto* image = dynamic_cast<const Image*>(widget);
            image != nullptr && money == nullptr && StyleOf(*image).icon == Icon::kCoin &&
            StyleOf(*image).place == Place::kStart) {
            money = &widget->object();
            money_centre = (entry.p0 + entry.p1) * 0.5f;
        }
        entries_.push_back(entry);
    }
    const float grow = 1.0f + 0.16f * bounce;
    for (Entry& entry : entries_) {
        if (money == nullptr || !IsUnder(entry.widget->object(), money)) continue;
        entry.p0 = money_centre + (entry.p0 - money_centre) * grow;
        entry.p1 = money_centre + (entry.p1 - money_centre) * grow;
        if (&entry.widget->object() == money) {
            const PictureStyle& style = StyleOf(*static_cast<Image*>(entry.widget));
            float side = 0.0f;
            IconSquare(style, entry.p0, entry.p1, counter_, side);
            counter_shown_ = true;
            counter_object_ = money;
        }
    }
    // A widget that an opaque panel drawn later overlaps does not show: the panel hides it, and
    // it must not peek out beside it either (an earlier hint stage behind the current one). A
    // panel of another screen hides the whole screen it overlaps (the menu under the settings).
    hidden_screens_.clear();
    for (std::size_t j = entries_.size(); j-- > 0;) {
        const auto* cover = dynamic_cast<const Image*>(entries_[j].widget);
        if (cover == nullptr || entries_[j].hidden) continue;
        const PictureStyle& style = StyleOf(*cover);
        if (!style.fill || style.color.a * cover->color.a < 0.9f) continue;
        const SceneObject* screen = ScreenOf(cover->object());
        for (std::size_t i = 0; i < j; ++i) {
            const Entry& under = entries_[i];
            // A blocker's dim lies under the one thing it leaves lit, by its purpose: the card
            // over it must not take it away from the rest of the screen.
            if (const auto* dim = dynamic_cast<const Image*>(under.widget);
                dim != nullptr && dim->picture == "Blocker")
                continue;
            // Any opaque picture hides what lies wholly beneath it (a switch's other state).
            if (!style.covers) {
                if (Inside(under.p0, under.p1, entries_[j].p0, entries_[j].p1))
                    entries_[i].hidden = true;
                continue;
            }
            if (!Intersects(under.p0, under.p1, entries_[j].p0, entries_[j].p1)) continue;
            entries_[i].hidden = true;
            const SceneObject* other = ScreenOf(entries_[i].widget->object());
            if (other != screen) hidden_screens_.push_back(other);
        }
    }
    for (Entry& entry : entries_)
        if (std::find(hidden_screens_.begin(), hidden_screens_.end(),
                      ScreenOf(entry.widget->object())) != hidden_screens_.end())
            entry.hidden = true;
}

bool UiPainter::HidesView(const World& world) {
    for (const Widget* widget : world.widgets()) {
        const auto* image = dynamic_cast<const Image*>(widget);
        if (image == nullptr || !widget->object().active_in_hierarchy()) continue;
        if (!FillsCanvas(widget->rect)) continue;
        // Rounded corners would let the view show through.
        const PictureStyle style = StyleOfPicture(image->picture);
        if (style.fill && style.color.a * image->color.a >= 1.0f && style.rounding <= 0.0f)
            return true;
    }
    return false;
}

void UiPainter::CollectSigns(const World& world) {
    signs_.clear();
    goal_ = {};
    const SceneObject* root = world.Find("GameController");
    const NextGoal* next = root != nullptr ? root->GetComponent<NextGoal>() : nullptr;
    if (next == nullptr) return;
    goal_ = next->Current();
    for (const NextGoal::Sign& sign : next->Signs) {
        if (sign.marker == nullptr) continue;
        signs_.push_back({&sign.marker->picture, sign.kind, goal_.sign == &sign});
    }
}

const UiPainter::SignLook* UiPainter::SignOf(const std::string* picture) const {
    for (const SignLook& sign : signs_)
        if (sign.picture == picture) return &sign;
    return nullptr;
}

void UiPainter::PaintSign(ImDrawList& list, const SignLook& sign, const std::string& picture,
                          glm::vec2 centre, float size, double seconds) {
    // The game's own marker pictures say whether the money covers the price.
    const bool affordable = picture == kMarkerUnlockPicture;
    const char* word = sign.kind == NextGoal::Kind::kJunction ? "JUNCTION" : "STATION";
    const float t = static_cast<float>(seconds);
    // An offer breathes softly; the next goal beats stronger, so the eye finds it.
    const float pulse = !affordable ? 0.0f
                                    : (sign.goal ? 0.1f : 0.05f) *
                                          (0.5f + 0.5f * std::sin(t * (sign.goal ? 5.0f : 3.0f)));
    const float h = std::max(size * 0.62f, 22.0f) * (1.0f + pulse);
    ImFont* font = Font();
    const float font_size = h * 0.5f;
    const ImVec2 extent = font->CalcTextSizeA(font_size, FLT_MAX, 0.0f, word);
    const float icon = h * 0.78f;
    const float lock = affordable ? 0.0f : h * 0.7f;
    const float pad = h * 0.22f;
    const float width = pad + icon + pad * 0.6f + extent.x + pad + lock;
    const glm::vec2 p0 = centre - glm::vec2(width, h) * 0.5f;
    const glm::vec2 p1 = p0 + glm::vec2(width, h);
    if (sign.goal) {
        // A ring grows from the sign and fades, once a second.
        const float ring = std::fmod(t, 1.0f);
        const ImU32 glow = IM_COL32(255, 236, 120, static_cast<int>(200 * (1.0f - ring)));
        list.AddRect(Im(p0 - ring * h * 0.5f), Im(p1 + ring * h * 0.5f), glow,
                     h * (0.5f + ring * 0.5f), 0, std::max(2.0f, h * 0.1f));
    }
    const glm::vec4 fill =
        affordable ? glm::vec4(0.2f, 0.72f, 0.3f, 1.0f) : glm::vec4(0.42f, 0.44f, 0.5f, 0.92f);
    list.AddRectFilled(Im(p0 + glm::vec2(0.0f, h * 0.08f)), Im(p1 + glm::vec2(0.0f, h * 0.08f)),
                       IM_COL32(0, 0, 0, 90), h * 0.5f);
    list.AddRectFilled(Im(p0), Im(p1), ToColor(fill), h * 0.5f);
    list.AddRect(Im(p0), Im(p1), affordable ? IM_COL32_WHITE : IM_COL32(30, 30, 40, 200), h * 0.5f,
                 0, std::max(1.5f, h * 0.06f));
    const glm::vec2 icon_centre{p0.x + pad + icon * 0.5f, centre.y};
    DrawIcon(list, sign.kind == NextGoal::Kind::kJunction ? Icon::kJunction : Icon::kStation,
             icon_centre, icon);
    const glm::vec2 text_at{icon_centre.x + icon * 0.5f + pad * 0.6f, centre.y - extent.y * 0.5f};
    list.AddText(font, font_size, Im(text_at),
                 affordable ? IM_COL32_WHITE : IM_COL32(225, 228, 236, 255), word);
    if (!affordable) {
        const glm::vec2 lock_centre{p1.x - pad - lock * 0.5f + pad * 0.5f, centre.y};
        list.AddCircleFilled(Im(lock_centre), lock * 0.55f, IM_COL32(38, 40, 52, 255), 20);
        DrawIcon(list, Icon::kLock, lock_centre, lock * 0.62f);
    }
    RecordOnView(PaintedItem::Kind::kIcon, p0, p1, picture);
    RecordOnView(PaintedItem::Kind::kText, text_at, text_at + glm::vec2(extent.x, extent.y), word,
                 font_size);
}

void UiPainter::PaintGoalMark(ImDrawList& list, const CanvasPlacement& canvas, double seconds) {
    if (camera_ == nullptr || goal_.kind == NextGoal::Kind::kNone) return;
    const glm::vec4 eye = camera_->ViewMatrix() * glm::vec4(goal_.position, 1.0f);
    const glm::vec2 middle = (view0_ + view1_) * 0.5f;
    const float dp = canvas.screens_dp();
    const float margin = 34.0f * dp;
    const float t = static_cast<float>(seconds);
    glm::vec2 towards{eye.x, -eye.y};
    if (eye.z < 0.0f) {
        if (const std::optional<glm::vec2> at = camera_->WorldToScreenPoint(goal_.position)) {
            const glm::vec2 window = canvas.ToWindow(*at);
            const bool in_sight =
                window.x > view0_.x + margin * 0.5f && window.x < view1_.x - margin * 0.5f &&
                window.y > view0_.y + margin * 0.5f && window.y < view1_.y - margin * 0.5f;
            // A sign in sight beats by itself; the shop, which has none, gets a ring.
            if (in_sight) {
                if (goal_.kind == NextGoal::Kind::kShop) {
                    const float ring = std::fmod(t, 1.0f);
                    list.AddCircle(Im(window), (18.0f + 30.0f * ring) * dp,
                                   IM_COL32(255, 236, 120, static_cast<int>(230 * (1.0f - ring))),
                                   32, std::max(2.0f, 4.0f * dp));
                    RecordOnView(PaintedItem::Kind::kIcon, window - 18.0f * dp, window + 18.0f * dp,
                                 "GoalRing");
                }
                return;
            }
            towards = window - middle;
        }
    }
    if (glm::length(towards) < 1e-4f) return;
    const glm::vec2 d = glm::normalize(towards);
    // Where the way from the view's middle towards the goal meets the view's edge, inset.
    const glm::vec2 half = (view1_ - view0_) * 0.5f - glm::vec2(margin);
    const float reach = std::min(std::abs(d.x) > 1e-4f ? half.x / std::abs(d.x) : FLT_MAX,
                                 std::abs(d.y) > 1e-4f ? half.y / std::abs(d.y) : FLT_MAX);
    const float bob = 6.0f * dp * (0.5f + 0.5f * std::sin(t * 6.0f));
    const glm::vec2 at = middle + d * (reach - bob);
    const float side = 40.0f * dp;
    list.AddCircleFilled(Im(at), side * 0.62f, IM_COL32(38, 40, 52, 200), 28);
    DrawIcon(list, Icon::kPointer, at, side, std::atan2(d.y, d.x));
    RecordOnView(PaintedItem::Kind::kIcon, at - side * 0.62f, at + side * 0.62f, "GoalArrow");
}

void UiPainter::PaintOverlay(ImDrawList& list, const CanvasPlacement& canvas,
                             const std::vector<OverlayItem>& overlay, double seconds) {
    const glm::vec2 view = view1_ - view0_;
    wanted_badges_.clear();
    const auto covered = [this](glm::vec2 p0, glm::vec2 p1) {
        for (const Entry& entry : entries_) {
            if (entry.hidden) continue;
            const auto* image = dynamic_cast<const Image*>(entry.widget);
            if (image != nullptr && StyleOf(*image).covers &&
                Intersects(p0, p1, entry.p0, entry.p1))
                return true;
        }
        return false;
    };
    const float dp = canvas.screens_dp();
    for (const OverlayItem& item : overlay) {
        const glm::vec2 centre = view0_ + item.view_point * view;
        const float size = std::clamp(item.view_height * view.y, 16.0f, view.y * 0.2f);
        if (item.picture != nullptr) {
            const SignLook* sign = SignOf(item.picture);
            if (sign != nullptr) {
                PaintSign(list, *sign, *item.picture, centre, size, seconds);
                continue;
            }
            const PictureStyle& style = StyleOfPicture(*item.picture);
            const glm::vec2 half(size * 0.5f);
            if (covered(centre - half, centre + half)) continue;
            list.AddRectFilled(Im(centre - half), Im(centre + half), ToColor(style.color),
                               size * style.rounding);
            list.AddRect(Im(centre - half), Im(centre + half), IM_COL32(30, 30, 40, 200),
                         size * style.rounding, 0, 2.0f);
            if (style.icon != Icon::kNone) DrawIcon(list, style.icon, centre, size * 0.6f);
            RecordOnView(PaintedItem::Kind::kIcon, centre - half, centre + half, *item.picture);
            if (item.text != nullptr && !item.text->empty()) {
                StripMarkup(*item.text, plain_);
                PaintLabel(list, plain_, centre + glm::vec2(0.0f, size * 0.8f), size * 0.5f,
                           IM_COL32_WHITE);
            }
        } else if (item.text == nullptr || item.text->empty()) {
            continue;
        } else if (const int type = BadgeType(*item.text); type != 0) {
            // Badges go down once all are known, so none lands on another. Their numbers
            // must read on a phone however far off the figure stands, and a badge stands on
            // the point over its figure's head, not on the head itself.
            const float radius = std::clamp(size * 0.55f, kBadgeMinRadiusDp * dp, 14.0f * dp);
            wanted_badges_.push_back(
                {centre - glm::vec2(0.0f, radius), radius, type, 0.0f, centre});
        } else if (*item.text == "$" || *item.text == "$$") {
            // The fare's burst: a coin, never a letter that reads as a digit.
            const float side = std::clamp(size * 1.2f, 14.0f * dp, 30.0f * dp);
            if (covered(centre - side * 0.5f, centre + side * 0.5f)) continue;
            DrawIcon(list, item.text->size() == 2 ? Icon::kCoinPile : Icon::kCoin, centre, side);
        } else {
            // Longer labels (prices on the map) on a plate the size of the text, after a coin;
            // on a sign's own plate, which shows its coin, only the number.
            StripMarkup(*item.text, plain_);
            const float font_size = std::clamp(size * 0.5f, 14.0f, 30.0f);
            const ImVec2 extent = Font()->CalcTextSizeA(font_size, FLT_MAX, 0.0f, plain_.c_str());
            if (item.on_plate) {
                const glm::vec2 half = glm::vec2(extent.x, extent.y) * 0.5f;
                if (covered(centre - half, centre + half)) continue;
                PaintLabel(list, plain_, centre, font_size, IM_COL32_WHITE);
                RecordOnView(PaintedItem::Kind::kText, centre - half, centre + half, plain_,
                             font_size);
                continue;
            }
            const glm::vec2 half =
                glm::vec2(extent.x + font_size, extent.y) * 0.5f + glm::vec2(8.0f, 3.0f);
            if (covered(centre - half, centre + half)) continue;
            list.AddRectFilled(Im(centre - half), Im(centre + half), IM_COL32(20, 20, 28, 200),
                               half.y);
            DrawIcon(list, Icon::kCoin, {centre.x - half.x + 4.0f + font_size * 0.5f, centre.y},
                     font_size);
            PaintLabel(list, plain_, centre + glm::vec2(font_size * 0.5f, 0.0f), font_size,
                       IM_COL32_WHITE);
            RecordOnView(PaintedItem::Kind::kText, centre - half, centre + half, plain_, font_size);
        }
    }
    PlaceBadges();
    PaintBadges(list);
}

void UiPainter::CollectObstacles(const SceneObject* except, std::vector<glm::vec4>& out) const {
    out.clear();
    for (const Entry& entry : entries_) {
        if (entry.hidden || (except != nullptr && IsUnder(entry.widget->object(), except)))
            continue;
        bool blocks = false;
        if (const auto* text = dynamic_cast<const Text*>(entry.widget)) {
            blocks = !text->text.empty();
        } else if (const auto* image = dynamic_cast<const Image*>(entry.widget)) {
            const PictureStyle& style = StyleOf(*image);
            blocks =
                style.icon != Icon::kNone || (style.fill && style.color.a * image->color.a >= 0.9f);
        }
        if (blocks) out.push_back({entry.p0, entry.p1});
    }
}

void UiPainter::PlaceBadges() {
    badges_.clear();
    // The screens are painted over the view: a badge keeps clear of them rather than show
    // half under one.
    CollectObstacles(nullptr, badge_obstacles_);
    // Each type's first badge goes down before any type's second, so in a crowd too big for
    // all of them every type that is there still shows its number once.
    std::array<std::size_t, kPassengerTypeColors.size() + 1> first_of_type;
    first_of_type.fill(wanted_badges_.size());
    for (std::size_t i = wanted_badges_.size(); i-- > 0;)
        first_of_type[static_cast<std::size_t>(wanted_badges_[i].type)] = i;
    for (const bool first : {true, false})
        for (std::size_t i = 0; i < wanted_badges_.size(); ++i)
            if ((first_of_type[static_cast<std::size_t>(wanted_badges_[i].type)] == i) == first)
                PlaceBadge(wanted_badges_[i]);
}

void UiPainter::PlaceBadge(const Badge& wanted) {
    const float r = wanted.radius;
    // 0: free; 1: on a badge of its own type, which serves for both; 2: taken. A badge
    // keeps its whole square clear, as every text and icon of the screens does.
    const auto clash = [&](glm::vec2 at) {
        // Wholly on the view, never cut by its edge nor out in the bars.
        if (at.x - r < view0_.x || at.y - r < view0_.y || at.x + r > view1_.x ||
            at.y + r > view1_.y)
            return 2;
        for (const glm::vec4& o : badge_obstacles_)
            if (at.x + r > o.x && at.x - r < o.z && at.y + r > o.y && at.y - r < o.w) return 2;
        for (const Badge& placed : badges_) {
            const glm::vec2 apart = glm::abs(placed.centre - at);
            const float reach = placed.radius + r + 1.0f;
            if (apart.x < reach && apart.y < reach) return placed.type == wanted.type ? 1 : 2;
        }
        return 0;
    };
    // A crowd of one type shares one badge; another type's badge moves aside to the nearest
    // free place, above or beside first, so its number stays near its figure and off its body.
    static constexpr glm::vec2 kOffsets[] = {
        {0.0f, 0.0f},   {0.0f, -2.1f}, {2.1f, 0.0f},   {-2.1f, 0.0f}, {2.1f, -2.1f},
        {-2.1f, -2.1f}, {0.0f, -4.2f}, {4.2f, 0.0f},   {-4.2f, 0.0f}, {4.2f, -2.1f},
        {-4.2f, -2.1f}, {2.1f, -4.2f}, {-2.1f, -4.2f}, {2.1f, 2.1f},  {-2.1f, 2.1f},
        {0.0f, 2.1f},   {4.2f, 2.1f},  {-4.2f, 2.1f},  {0.0f, 4.2f}};
    for (glm::vec2 offset : kOffsets) {
        const glm::vec2 at = wanted.centre + offset * r;
        const int found = clash(at);
        if (found == 1) return;
        if (found == 0) {
            badges_.push_back({at, r, wanted.type, 0.0f, wanted.anchor});
            return;
        }
    }
}

void UiPainter::PaintBadges(ImDrawList& list) {
    // A badge that had to move aside points back at its figure, under all the badges.
    for (const Badge& badge : badges_) {
        const glm::vec2 to_anchor = badge.anchor - badge.centre;
        const float length = glm::length(to_anchor);
        if (length < badge.radius * 1.6f) continue;
        const glm::vec2 rim = badge.centre + to_anchor * (badge.radius / length);
        list.AddLine(Im(rim), Im(badge.anchor), IM_COL32(30, 30, 40, 160),
                     std::max(3.0f, badge.radius * 0.22f));
        list.AddLine(Im(rim), Im(badge.anchor), ToColor(PassengerTypeColor(badge.type)),
                     std::max(1.5f, badge.radius * 0.1f));
    }
    for (Badge& badge : badges_) {
        const glm::vec4 color = PassengerTypeColor(badge.type);
        const ImVec2 c = Im(badge.centre);
        list.AddCircleFilled(ImVec2(c.x, c.y + badge.radius * 0.12f), badge.radius,
                             IM_COL32(0, 0, 0, 90), 24);
        list.AddCircleFilled(c, badge.radius, IM_COL32_WHITE, 24);
        list.AddCircleFilled(c, badge.radius * 0.84f, ToColor(color), 24);
        const char digit[2] = {static_cast<char>('0' + badge.type), '\0'};
        const ImU32 ink = WantsDarkInk(color) ? IM_COL32(30, 30, 40, 255) : IM_COL32_WHITE;
        ImFont* font = Font();
        const ImFontGlyph* glyph = font->FindGlyph(static_cast<ImWchar>(digit[0]));
        if (glyph != nullptr && glyph->Y1 > glyph->Y0) {
            // The digit's ink, not the font's line, fills most of the disc and sits in its
            // middle, whatever the font's own proportions.
            const float size =
                badge.radius * kBadgeNumberShare * font->FontSize / (glyph->Y1 - glyph->Y0);
            const float k = size / font->FontSize;
            list.AddText(font, size,
                         ImVec2(c.x - (glyph->X0 + glyph->X1) * 0.5f * k,
                                c.y - (glyph->Y0 + glyph->Y1) * 0.5f * k),
                         ink, digit);
            badge.number_height = (glyph->Y1 - glyph->Y0) * k;
        }
        const glm::vec2 half(badge.radius);
        Record(PaintedItem::Kind::kIcon, badge.centre - half, badge.centre + half, digit);
    }
}

void UiPainter::PaintImage(ImDrawList& list, const Image& image, glm::vec2 p0, glm::vec2 p1,
                           double seconds) {
    const PictureStyle& style = StyleOf(image);
    glm::vec4 color = style.color * image.color;
    if (color.a <= 0.0f) return;
    // A blocker holds the world and the other cards back far enough to leave one thing lit.
    if (image.picture == "Blocker") color.a = std::max(color.a, 0.6f);
    const float rounding = std::min(p1.x - p0.x, p1.y - p0.y) * style.rounding;
    if (style.fill) {
        // Buttons and cards stand a little off the screen on a darker lip.
        if (style.rounding >= 0.3f && style.icon != Icon::kHand) {
            const float lip = std::max(2.0f, (p1.y - p0.y) * 0.06f);
            list.AddRectFilled(Im(p0 + glm::vec2(0.0f, lip)), Im(p1 + glm::vec2(0.0f, lip)),
                               ToColor(glm::vec4(glm::vec3(color) * 0.62f, color.a)), rounding);
        }
        list.AddRectFilled(Im(p0), Im(p1), ToColor(color), rounding);
    } else if (style.icon == Icon::kNone) {
        // A secondary action: an outline only.
        list.AddRect(Im(p0), Im(p1), ToColor(color), rounding, 0,
                     std::max(2.0f, (p1.y - p0.y) * 0.03f));
    }
    if (style.icon == Icon::kNone) return;
    glm::vec2 centre;
    float side = 0.0f;
    IconSquare(style, p0, p1, centre, side);
    float angle = 0.0f;
    float press = 0.0f;
    if (style.icon == Icon::kHand) {
        press = PressOf(seconds);
        // "HandRight" and "HandLeft" point sideways; a plain "Hand" points up.
        if (image.picture.find("Right") != std::string::npos) angle = kPi * 0.5f;
        if (image.picture.find("Left") != std::string::npos) angle = -kPi * 0.5f;
    }
    const float drawn = side * (style.place == Place::kCorner ? 1.0f : style.icon_scale);
    if (style.place == Place::kCorner)
        list.AddCircleFilled(Im(centre), drawn * 0.62f, IM_COL32(38, 40, 52, 255), 24);
    DrawIcon(list, style.icon, centre, style.place == Place::kCorner ? drawn * 0.7f : drawn, angle,
             press);
    const glm::vec2 half(drawn * 0.5f);
    Record(PaintedItem::Kind::kIcon, centre - half, centre + half, image.picture);
}

void UiPainter::PaintText(ImDrawList& list, const Entry& entry, float scale,
                          const std::string* shown) {
    const Text& text = static_cast<const Text&>(*entry.widget);
    StripMarkup(shown != nullptr ? *shown : text.text, plain_);
    if (plain_.empty()) return;
    glm::vec2 p0 = entry.p0;
    glm::vec2 p1 = entry.p1;
    // A caption shares its picture with the picture's sign; it keeps to the rest of it.
    {
        const SceneObject* parent = text.object().parent();
        const Image* picture = parent != nullptr ? parent->GetComponent<Image>() : nullptr;
        if (picture != nullptr) {
            for (const Entry& other : entries_) {
                // Only a caption on its picture; a label beside it keeps its own rect.
                const glm::vec2 middle = (p0 + p1) * 0.5f;
                if (other.widget != picture ||
                    !Intersects(middle, middle + 0.5f, other.p0, other.p1))
                    continue;
                glm::vec2 a0 = other.p0;
                glm::vec2 a1 = other.p1;
                CaptionArea(StyleOf(*picture), a0, a1);
                p0 = glm::max(p0, a0);
                p1 = glm::min(p1, a1);
                break;
            }
        }
    }
    ImFont* font = Font();
    ImVec2 extent;
    const float size = FittedTextSize(font, plain_.c_str(), std::max(text.font_size * scale, 6.0f),
                                      p1.x - p0.x, extent);
    // A price goes with a coin before it, the two centred together.
    const bool price = text.object().name().rfind("Cost", 0) == 0;
    const float coin = price ? size * 0.95f : 0.0f;
    const float gap = price ? size * 0.2f : 0.0f;
    const glm::vec2 at = (p0 + p1) * 0.5f - glm::vec2(extent.x - coin - gap, extent.y) * 0.5f;
    if (price) {
        const glm::vec2 centre{at.x - gap - coin * 0.5f, at.y + extent.y * 0.5f};
        DrawIcon(list, Icon::kCoin, centre, coin);
        Record(PaintedItem::Kind::kIcon, centre - coin * 0.5f, centre + coin * 0.5f, "Coin");
    }
    list.AddText(font, size, Im(at), ToColor(text.color), plain_.c_str());
    // The line box is taller than the letters; the layout check uses what the letters cover.
    const glm::vec2 ink0 = at + glm::vec2(0.0f, extent.y * 0.16f);
    const glm::vec2 ink1 = at + glm::vec2(extent.x, extent.y * 0.86f);
    Record(PaintedItem::Kind::kText, ink0, ink1, plain_, size);
}

void UiPainter::PaintButton(ImDrawList& list, const Button& button, glm::vec2 p0, glm::vec2 p1,
                            bool pressed) {
    const SceneObject& object = button.object();
    // A button without its own picture still needs a face.
    if (object.GetComponent<Image>() == nullptr)
        list.AddRectFilled(Im(p0), Im(p1), IM_COL32(60, 120, 220, 235),
                           std::min(p1.x - p0.x, p1.y - p0.y) * 0.3f);
    const float rounding = std::min(p1.x - p0.x, p1.y - p0.y) * 0.3f;
    if (!button.interactable) {
        list.AddRectFilled(Im(p0), Im(p1), IM_COL32(60, 60, 66, 90), rounding);
    } else if (pressed) {
        list.AddRectFilled(Im(p0), Im(p1), IM_COL32(0, 0, 0, 50), rounding);
    }
    Record(PaintedItem::Kind::kTouchTarget, p0, p1, object.name());
}

void UiPainter::PaintLoadingAnimation(ImDrawList& list, glm::vec2 p0, glm::vec2 p1,
                                      double seconds) {
    glm::vec2 centre;
    float radius = 0.0f;
    SpinnerCircle(p0, p1, centre, radius);
    constexpr int kDots = 8;
    for (int i = 0; i < kDots; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / kDots;
        const float phase = std::fmod(static_cast<float>(seconds) * 1.5f + i / float(kDots), 1.0f);
        const glm::vec2 at = centre + radius * glm::vec2(std::cos(angle), std::sin(angle));
        list.AddCircleFilled(Im(at), radius * 0.18f,
                             IM_COL32(255, 255, 255, static_cast<int>(60 + 195 * phase)), 12);
    }
    const glm::vec2 half(radius * 1.2f);
    Record(PaintedItem::Kind::kIcon, centre - half, centre + half, "Loading");
}

void UiPainter::PaintFlights(ImDrawList& list, const CanvasPlacement& canvas,
                             const std::vector<CoinFlight>& flights, double seconds) {
    if (!counter_shown_ || flights.empty()) return;
    // A fare goes over the world and its badges, whole; it hides, whole too, while it would
    // cover the screens' words, signs or cards (the hint lies across its way up), so it never
    // shows with a bite out of it, and comes out onto the counter.
    CollectObstacles(counter_object_, words_);
    const auto clear_of_words = [&](glm::vec2 p0, glm::vec2 p1) {
        if (p0.x < view0_.x || p0.y < view0_.y || p1.x > view1_.x || p1.y > view1_.y) return false;
        for (const glm::vec4& w : words_)
            if (Intersects(p0, p1, {w.x, w.y}, {w.z, w.w})) return false;
        return true;
    };
    const float dp = canvas.screens_dp();
    for (const CoinFlight& flight : flights) {
        if (flight.gift) PaintGiftLine(list, canvas, flight, seconds);
        const float t = static_cast<float>((seconds - flight.start) / FareFlights::kFlightSeconds);
        if (t < 0.0f || t >= 1.0f) continue;
        const glm::vec2 from = canvas.ToWindow(flight.from);
        // Up first, then across to the counter, easing in as it goes.
        const float e = t * t * (3.0f - 2.0f * t);
        const glm::vec2 lift{from.x, counter_.y + (from.y - counter_.y) * 0.3f};
        const glm::vec2 a = glm::mix(from, lift, e);
        const glm::vec2 b = glm::mix(lift, counter_, e);
        const glm::vec2 at = glm::mix(a, b, e);
        const float pop = std::min(1.0f, t / 0.15f);
        const float side = (30.0f + 8.0f * (1.0f - t)) * dp * (0.6f + 0.4f * pop);
        if (clear_of_words(at - side * 0.5f, at + side * 0.5f)) {
            list.AddCircleFilled(Im(at + glm::vec2(0.0f, side * 0.08f)), side * 0.52f,
                                 IM_COL32(60, 36, 0, 150), 24);
            DrawIcon(list, Icon::kCoin, at, side);
            Record(PaintedItem::Kind::kIcon, at - side * 0.5f, at + side * 0.5f, "CoinFlight");
        }
        char label[16];
        std::snprintf(label, sizeof label, "+%d", flight.amount);
        // Big enough to read on the grass of a small phone, on a dark plate of its own.
        const float font_size = 26.0f * dp * (0.7f + 0.3f * pop);
        // The "+N" rises from the wagon and fades there, clear of the hint on the coin's way.
        // It climbs at a steady pace, so the labels of fares paid one after another stay apart.
        const float fade = std::clamp((0.75f - t) / 0.3f, 0.0f, 1.0f);
        if (fade <= 0.0f) continue;
        // Beside the coin's way up, which curves off towards the counter.
        const float side_step = (from.x < counter_.x ? -1.0f : 1.0f) * 40.0f * dp;
        const glm::vec2 text_centre = from + glm::vec2(side_step, -(22.0f + 70.0f * t) * dp);
        const ImVec2 extent = Font()->CalcTextSizeA(font_size, FLT_MAX, 0.0f, label);
        const glm::vec2 half = glm::vec2(extent.x, extent.y) * 0.5f + glm::vec2(6.0f, 1.0f) * dp;
        if (!clear_of_words(text_centre - half, text_centre + half)) continue;
        const int alpha = static_cast<int>(255 * fade);
        list.AddRectFilled(Im(text_centre - half), Im(text_centre + half),
                           IM_COL32(40, 26, 6, alpha * 190 / 255), half.y);
        PaintLabel(list, label, text_centre, font_size, IM_COL32(255, 226, 70, alpha));
        Record(PaintedItem::Kind::kText, text_centre - half, text_centre + half, label, font_size);
    }
}

void UiPainter::PaintGiftLine(ImDrawList& list, const CanvasPlacement& canvas,
                              const CoinFlight& gift, double seconds) {
    const double age = seconds - gift.start;
    if (age < 0.0 || age >= FareFlights::kGiftLineSeconds) return;
    char line[64];
    std::snprintf(line, sizeof line, "A gift of %d coins for your first upgrade", gift.amount);
    const float fade =
        static_cast<float>(std::clamp((FareFlights::kGiftLineSeconds - age) / 0.4, 0.0, 1.0));
    // In the hint card's look, low on the canvas where the menu leaves room.
    const glm::vec2 centre = canvas.ScreenToWindow(kGiftLineCentre, CanvasPlacement::Column::kLeft,
                                                   CanvasPlacement::Band::kBottom);
    const glm::vec2 half = glm::vec2(450.0f, 60.0f) * canvas.screens_scale;
    const int alpha = static_cast<int>(235 * fade);
    list.AddRectFilled(Im(centre - half), Im(centre + half), IM_COL32(31, 36, 51, alpha),
                       half.y * 0.6f);
    ImFont* font = Font();
    ImVec2 extent;
    const float size = FittedTextSize(font, line, std::max(44.0f * canvas.screens_scale, 12.0f),
                                      half.x * 2.0f, extent);
    const glm::vec2 at = centre - glm::vec2(extent.x, extent.y) * 0.5f;
    list.AddText(font, size, Im(at), IM_COL32(255, 226, 70, static_cast<int>(255 * fade)), line);
    Record(PaintedItem::Kind::kText, at + glm::vec2(0.0f, extent.y * 0.16f),
           at + glm::vec2(extent.x, extent.y * 0.86f), line, size);
}

void UiPainter::PaintLabel(ImDrawList& list, const std::string& text, glm::vec2 centre, float size,
                           unsigned int color) {
    ImFont* font = Font();
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str());
    const glm::vec2 at = centre - glm::vec2(extent.x, extent.y) * 0.5f;
    // A dark rim keeps the label readable on any ground.
    const ImU32 rim = IM_COL32(0, 0, 0, (color >> IM_COL32_A_SHIFT & 0xFF) * 200 / 255);
    for (glm::vec2 d :
         {glm::vec2(-1, 0), glm::vec2(1, 0), glm::vec2(0, -1), glm::vec2(0, 1), glm::vec2(0, 2)})
        list.AddText(font, size, Im(at + d * std::max(1.0f, size * 0.06f)), rim, text.c_str());
    list.AddText(font, size, Im(at), color, text.c_str());
}

void UiPainter::PaintNotice(const CanvasPlacement& canvas, const char* text) {
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    const float size = std::max(12.0f, 34.0f * canvas.screens_scale);
    ImFont* font = Font();
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text);
    const float pad = 8.0f * canvas.screens_scale;
    const glm::vec2 corner = canvas.ScreenToWindow(kReferenceCanvas, CanvasPlacement::Column::kLeft,
                                                   CanvasPlacement::Band::kBottom) -
                             glm::vec2(extent.x, extent.y) - glm::vec2(3.0f * pad);
    draw->AddRectFilled(Im(corner), Im(corner + glm::vec2(extent.x, extent.y) + 2.0f * pad),
                        IM_COL32(150, 20, 20, 210), pad);
    draw->AddText(font, size, Im(corner + glm::vec2(pad)), IM_COL32(255, 255, 255, 255), text);
    Record(PaintedItem::Kind::kText, corner + glm::vec2(pad),
           corner + glm::vec2(pad) + glm::vec2(extent.x, extent.y), text, size);
}

}  // namespace loopline
