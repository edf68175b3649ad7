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

/// The most characters of outside input that one message shows.
inline constexpr std::size_t kMaxQuotedChars = 80;

/// `text` fit for one line of a message: control bytes and every byte that is not part of a
/// valid UTF-8 character written as \xNN (each counting as one character), and cut after
/// `max_chars` characters with "..." when longer.
std::string Printable(std::string_view text, std::size_t max_chars);

/// Outside input (a name, a path, a stored key) as a message shows it: Printable and at most
/// kMaxQuotedChars characters long.
std::string Shown(std::string_view text);

/// A path from outside as a message shows it: Printable, and of a path longer than
/// kMaxQuotedChars characters only the last ones, after "...", since its end names the file.
std::string ShownPath(std::string_view path);

/// `text` as a message quotes outside input: Shown, in double quotes.
std::string Quote(std::string_view text);

}  // namespace loopline
