#pragma once

#include <filesystem>
#include <string>

namespace loopline {

/// The scene the game plays when none is given: `scenes/main.json` in `working_folder` (a
/// clone of the repository), then in the `scenes` folder beside `executable` (an unpacked or
/// built game), then in the installed data folder found from the executable
/// (`<prefix>/bin/loopline` reads `<prefix>/share/loopline/scenes/main.json`). The first that
/// exists wins; when none does, the working folder's, so the message names the usual place.
std::string FindDefaultScene(const std::filesystem::path& executable,
                             const std::filesystem::path& working_folder);

/// The same for this process: its executable as the system reports it, the current folder.
std::string DefaultScenePath();

}  // namespace loopline
