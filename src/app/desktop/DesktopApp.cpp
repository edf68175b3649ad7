#include "app/desktop/DesktopApp.h"

namespace loopline {

int RunDesktop(const DesktopOptions& options) {
    (void)options;
    return 0;
}

}  // namespace loopline
