#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace loopline {

class World;

/// A script of the simulator's language played in the window in real time, with one more
/// command, `capture FILE`, which saves the window as presented.
class WindowScript {
  public:
    /// Reads and checks the whole file; null with the file, line number and reason otherwise.
    static std::unique_ptr<WindowScript> Load(const std::string& path, std::string& error);

    /// Runs the commands that are due at the world's time; false once the script has ended
    /// (see exit_code()).
    bool Update(World& world);
    /// 0 when every command ran, 1 when one failed (the reason is on stderr).
    int exit_code() const { return exit_code_; }
    /// The file a `capture` asked for in this frame, once; empty when none.
    std::string TakeCaptureRequest();

  private:
    struct Command {
        std::string verb;
        std::vector<std::string> words;
        int line = 0;
    };

    /// Runs one command; false when it has to wait for time to pass.
    bool Execute(World& world, const Command& command);
    void Fail(const Command& command, const std::string& reason);

    std::string path_;
    std::vector<Command> commands_;
    std::size_t next_ = 0;
    double wait_until_ = -1.0;  ///< world seconds the running wait ends at; negative for none
    bool release_after_wait_ = false;
    int exit_code_ = 0;
    bool failed_ = false;
    std::string capture_request_;
};

}  // namespace loopline
