#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace loopline {

/// Which kinds of message were said about which key this run, so that a message that would
/// come again at every read or every click (a stored value of the wrong kind, a button that
/// calls nothing) is said once per key and run instead of flooding the terminal.
class SaidMessages {
  public:
    /// True the first time `kind` is asked for `key`; false every later time.
    bool FirstTime(std::string_view kind, std::string_view key);

  private:
    std::set<std::pair<std::string, std::string>> said_;
};

}  // namespace loopline
