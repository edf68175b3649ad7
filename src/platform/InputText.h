#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace loopline {

/// The largest scene or script file the game reads: far above any real one, and small enough
/// that reading and parsing it stays quick.
inline constexpr std::size_t kMaxInputFileBytes = std::size_t(8) << 20;

/// A text file from outside, or why it cannot be had.
struct InputFile {
    std::optional<std::string> text;
    std::string error;  ///< "PATH: reason", set when there is no text
};

/// Reads a whole regular file of at most kMaxInputFileBytes; "-" reads standard input, with the
/// same limit. A folder, a device, a pipe or a larger file is refused without reading it.
InputFile ReadInputFile(const std::string& path);

/// `text` fit for one line of a message: control bytes written as \xNN, and cut after
/// `max_chars` characters with "..." when longer.
std::string Printable(std::string_view text, std::size_t max_chars);

/// `text` as a message quotes outside input: in double quotes, Printable and at most 80
/// characters long.
std::string Quote(std::string_view text);

}  // namespace loopline
