/*
 * Records each address and log line before passing it to the callback, if one is set.
 */
#include "platform/DeviceServices.h"

namespace loopline {

void DeviceServices::OpenUrl(const std::string& url) {
    urls_opened_.push_back(url);
    if (url_opener_) url_opener_(url);
}

void DeviceServices::DebugLog(const std::string& line) {
    log_.push_back(line);
    if (log_sink_) log_sink_(line);
}

}  // namespace loopline
