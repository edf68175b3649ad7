#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace loopline {

/// Receives each program message as one whole line, "loopline: " included, without the newline.
using LogSink = std::function<void(std::string_view line)>;

/// Says one program message (a store that cannot be read, a file that cannot be written) to the
/// process's sink, with "loopline: " in front, so that every line the game prints names it.
void LogMessage(std::string_view message);

/// The parts printed one after another as `std::ostream <<` prints them, as one message.
template <class... Parts>
requires(sizeof...(Parts) > 1) void LogMessage(const Parts&... parts) {
    std::ostringstream message;
    (message << ... << parts);
    LogMessage(message.str());
}

/// Sends every later message to `sink` (an empty one: back to stderr) and gives back the sink
/// it replaces, so that a test can put it back. Set it before the game starts, on the thread
/// that runs the game: the sink is not locked.
LogSink SetLogSink(LogSink sink);

}  // namespace loopline
