#pragma once

#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace loopline {

class PlaceController;
class SceneObject;
class Text;

/// Says once, in a card like the guide's, which passengers a bought junction brings and where
/// they go ("New passengers: blue, stop 2"), and takes the card away a few seconds later. What
/// was open at start-up is not news.
class NewTypeNotice final : public Cloneable<NewTypeNotice, Behaviour> {
  public:
    SceneObject* Card = nullptr;
    Text* CardText = nullptr;
    PlaceController* Platform = nullptr;  ///< any platform: its `PlatformCount` types appear
    std::vector<std::string> TypeNames;   ///< by type - 1, the colour a player sees
    float Seconds = 4.0f;

    void Update() override;
    void RemapReferences(const CloneMap& map) override;

    /// The text for the type that has just opened.
    std::string Announcement(int type) const;

  private:
    int known_ = 0;  ///< the types open when last looked at; 0 before the first look
    double shown_at_ = -1.0;
};

}  // namespace loopline
