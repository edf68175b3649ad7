#include "platform/Log.h"

#include <iostream>
#include <utility>

namespace loopline {
namespace {

constexpr std::string_view kPrefix = "loopline: ";

// The one process-wide sink, against the rule of no globals: messages come from places that
// have no world to carry it, such as a store opening or a data folder being locked before the
// world exists, or a store closing after it is gone.
LogSink& Sink() {
    static LogSink sink;
    return sink;
}

}  // namespace

void LogMessage(std::string_view message) {
    std::string line;
    line.reserve(kPrefix.size() + message.size());
    line.append(kPrefix).append(message);
    if (const LogSink& sink = Sink()) {
        sink(line);
        return;
    }
    // std::cerr rather than the raw descriptor, so that a redirected std::cerr hears it too.
    std::cerr << line << '\n';
}

LogSink SetLogSink(LogSink sink) {
    return std::exchange(Sink(), std::move(sink));
}

}  // namespace loopline
