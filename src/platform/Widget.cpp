#include "platform/Widget.h"

namespace loopline {

Widget::~Widget() = default;

}  // namespace loopline
