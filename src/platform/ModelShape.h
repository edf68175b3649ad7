#pragma once

#include <string>

#include "platform/Component.h"

namespace loopline {

/// What the renderer draws for an object whose look is a model file: the name of a model in
/// the scene's model table (the scene file's "models"), which says which file holds it.
class ModelShape final : public Cloneable<ModelShape> {
  public:
    std::string model;
    float scale = 1.0f;  ///< the same on every axis, about the object's origin
};

}  // namespace loopline
