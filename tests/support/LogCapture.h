#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"

namespace loopline::testing {

/// Takes the program's messages while it lives, each without its "loopline: ", and gives the
/// sink back when it goes.
class LogCapture {
  public:
    LogCapture()
        : previous_(SetLogSink([this](std::string_view line) {
              constexpr std::string_view kPrefix = "loopline: ";
              if (line.starts_with(kPrefix)) line.remove_prefix(kPrefix.size());
              lines_.emplace_back(line);
          })) {}
    ~LogCapture() { SetLogSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace loopline::testing
