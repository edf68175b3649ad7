#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "app/FareFlights.h"
#include "app/render/OverlayItem.h"
#include "app/ui/CanvasPlacement.h"
#include "game/NextGoal.h"
#include "platform/Widget.h"

struct ImDrawList;
struct ImFont;

namespace loopline {

class Button;
class Camera;
class Image;
struct LoadingCardLook;
struct PictureStyle;
class SceneObject;
class Text;
class Widget;
class World;

/// Something the painter put on screen in the last frame, in window points, so the layout of
/// every screen can be checked without reading pixels.
struct PaintedItem {
    enum class Kind { kText, kIcon, kTouchTarget };
    Kind kind = Kind::kText;
    glm::vec2 p0{0.0f};
    glm::vec2 p1{0.0f};
    std::string what;   ///< the text, the icon's picture, or the button's object name
    float size = 0.0f;  ///< a text's font size in points
};

/// Draws the engine's UI model with Dear ImGui's draw lists, widget by widget in the world's
/// order, so the screens always show exactly what the game logic holds. It paints and measures
/// only: which widget a press lands on is the world's to decide, for every host alike.
class UiPainter {
  public:
    /// `font` may be null: ImGui's own font serves then.
    explicit UiPainter(ImFont* font) : font_(font) {}

    /// Draws the labels and sprites of the 3D view, then every active widget, then the fares on
    /// their way to the counter; between ImGui::NewFrame and ImGui::Render. `seconds` is the
    /// world's clock, which every animation here follows; `pressed` is the widget under the
    /// press that is down, shown pressed.
    void Paint(World& world, const CanvasPlacement& canvas, const std::vector<OverlayItem>& overlay,
               const std::vector<CoinFlight>& flights = {}, double seconds = 0.0,
               const Widget* pressed = nullptr);
    /// What the money counter shows instead of the balance's text while coins are on their
    /// way to it; empty for the balance itself.
    void set_counter_text(std::string text) { counter_text_ = std::move(text); }
    /// The camera the 3D view is drawn with, so the next goal can be pointed at; null for none.
    void set_camera(const Camera* camera) { camera_ = camera; }
    /// The loading screen's title alone, for a frame drawn before the world is built, on a
    /// canvas already cleared to the card's colour; between ImGui::NewFrame and ImGui::Render.
    void PaintLoadingCard(const CanvasPlacement& canvas, const LoadingCardLook& look);
    /// A small notice in the canvas's lower right corner, above everything.
    void PaintNotice(const CanvasPlacement& canvas, const char* text);
    /// Whether an active, opaque picture covers the whole canvas (the loading and consent
    /// screen), so nothing of the 3D view behind it would show.
    static bool HidesView(const World& world);
    /// The texts, icons and touch targets of the last Paint.
    const std::vector<PaintedItem>& painted() const { return painted_; }

    /// A passenger type's numbered badge over the 3D view, in window points.
    struct Badge {
        glm::vec2 centre{0.0f};
        float radius = 0.0f;
        int type = 0;
        float number_height = 0.0f;  ///< how tall the digit's ink stands
        glm::vec2 anchor{0.0f};      ///< the point over the figure's head it belongs to
    };
    /// The badges of the last Paint.
    const std::vector<Badge>& badges() const { return badges_; }

  private:
    /// An active widget of this frame, where it lands in the window.
    struct Entry {
        Widget* widget = nullptr;
        glm::vec2 p0{0.0f};
        glm::vec2 p1{0.0f};
        bool hidden = false;  ///< wholly or partly under a later opaque panel
    };
    void CollectWidgets(const World& world, const CanvasPlacement& canvas, float bounce);
    /// A purchase point's map marker: what it sells and whether it is the next goal.
    struct SignLook {
        const std::string* picture = nullptr;  ///< the marker's picture, as the overlay has it
        NextGoal::Kind kind = NextGoal::Kind::kStation;
        bool goal = false;
    };
    bool AnyPanelShown() const;
    /// A soft, beating light behind the button the player is led to.
    void PaintFocus(ImDrawList& list, glm::vec2 p0, glm::vec2 p1, double seconds);
    /// Starts a card's cheer when its level has gone up since the last frame.
    void NoticePurchases(const World& world, double seconds);
    void PaintPurchaseCheers(ImDrawList& list, const CanvasPlacement& canvas, double seconds);
    void CollectSigns(const World& world);
    const SignLook* SignOf(const std::string* picture) const;
    void PaintSign(ImDrawList& list, const SignLook& sign, const std::string& picture,
                   glm::vec2 centre, float size, double seconds);
    void PaintOverlay(ImDrawList& list, const CanvasPlacement& canvas,
                      const std::vector<OverlayItem>& overlay, double seconds);
    /// An arrow at the view's edge towards the next goal while it is out of sight.
    void PaintGoalMark(ImDrawList& list, const CanvasPlacement& canvas, double seconds);
    /// The (p0, p1) of every visible text, sign and opaque picture but those under `except`.
    void CollectObstacles(const SceneObject* except, std::vector<glm::vec4>& out) const;
    void PlaceBadges();
    void PlaceBadge(const Badge& wanted);
    void PaintBadges(ImDrawList& list);
    void PaintImage(ImDrawList& list, const Image& image, glm::vec2 p0, glm::vec2 p1,
                    double seconds);
    /// `shown`, when given, stands in for the text's own (the counter while coins fly).
    void PaintText(ImDrawList& list, const Entry& entry, float scale,
                   const std::string* shown = nullptr);
    void PaintButton(ImDrawList& list, const Button& button, glm::vec2 p0, glm::vec2 p1,
                     bool pressed);
    void PaintLoadingAnimation(ImDrawList& list, glm::vec2 p0, glm::vec2 p1, double seconds);
    void PaintFlights(ImDrawList& list, const CanvasPlacement& canvas,
                      const std::vector<CoinFlight>& flights, double seconds);
    /// The line that tells of a gift while its coins fly in.
    void PaintGiftLine(ImDrawList& list, const CanvasPlacement& canvas, const CoinFlight& gift,
                       double seconds);
    void PaintLabel(ImDrawList& list, const std::string& text, glm::vec2 centre, float size,
                    unsigned int color);
    void Record(PaintedItem::Kind kind, glm::vec2 p0, glm::vec2 p1, const std::string& what,
                float size = 0.0f);
    /// Records the part of a thing of the world that shows on the view; false for none.
    bool RecordOnView(PaintedItem::Kind kind, glm::vec2 p0, glm::vec2 p1, const std::string& what,
                      float size = 0.0f);
    ImFont* Font() const;
    /// The look of the image's picture, from the table of picture names.
    const PictureStyle& StyleOf(const Image& image) const;

    /// An image's picture as last resolved into its look.
    struct ResolvedPicture {
        std::string picture;
        const PictureStyle* style = nullptr;
    };

    ImFont* font_;
    mutable std::unordered_map<const Image*, ResolvedPicture> resolved_pictures_;
    std::vector<Entry> entries_;                      ///< reused every frame
    std::vector<Badge> wanted_badges_;                ///< reused every frame
    std::vector<Badge> badges_;                       ///< reused every frame
    std::vector<glm::vec4> badge_obstacles_;          ///< reused every frame, (p0, p1)
    std::vector<const SceneObject*> hidden_screens_;  ///< reused every frame
    std::vector<PaintedItem> painted_;                ///< reused every frame
    std::string plain_;                               ///< reused for text without markup
    /// A purchase in the menu: its card and when it was made.
    struct Cheer {
        const Image* card = nullptr;
        double start = 0.0;
    };
    static constexpr double kCheerSeconds = 0.9;
    std::unordered_map<const Text*, std::string> levels_;  ///< each card's last level label
    std::vector<Cheer> cheers_;
    const Camera* camera_ = nullptr;
    std::string counter_text_;
    std::vector<glm::vec4> words_;  ///< reused every frame, (p0, p1)
    std::vector<SignLook> signs_;   ///< reused every frame
    NextGoal::Goal goal_;           ///< this frame's
    glm::vec2 view0_{0.0f};         ///< the 3D view's corners in the window, this frame
    glm::vec2 view1_{0.0f};
    glm::vec2 counter_{0.0f};  ///< the money counter's coin, where fares fly to
    bool counter_shown_ = false;
    const SceneObject* counter_object_ = nullptr;  ///< the money counter's panel
};

/// The text without rich-text tags such as <color=#fff> or <b>.
void StripMarkup(const std::string& text, std::string& out);

}  // namespace loopline
