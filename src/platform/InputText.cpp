#include "platform/InputText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace loopline {
namespace {

/// The bytes of the printable UTF-8 character at the start of `text`: 1 to 4, or 0 for a
/// control byte or anything that is not a whole, shortest-form character (overlong forms,
/// surrogates and code points past U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x20 || lead == 0x7f) return 0;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3f);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    // C1 controls move a terminal's cursor as the C0 ones do.
    if (code >= 0x80 && code <= 0x9f) return 0;
    return length;
}

std::string Limit() {
    return std::to_string(kMaxInputFileBytes >> 20) + " MiB";
}

/// Reads up to one byte more than the limit, so a file that grows while it is read (or one
/// whose size the system does not know) is still caught.
/// `path` is the file's name as messages show it.
InputFile ReadAll(int fd, const std::string& path) {
    std::string text;
    char buffer[65536];
    while (text.size() <= kMaxInputFileBytes) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n == 0) return {std::move(text), {}};
        if (n < 0) {
            if (errno == EINTR) continue;
            return {std::nullopt, path + ": cannot be read (" + std::strerror(errno) + ")"};
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return {std::nullopt, path + ": is larger than " + Limit()};
}

/// Why a file of this kind is not read; empty for a regular file.
std::string KindProblem(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return {};
    if (S_ISDIR(info.st_mode)) return "is a folder";
    return "is not a regular file";
}

/// The characters of `text` as messages write them, up to `max_units` of them: each valid
/// UTF-8 character as it is, each control byte and each byte of an invalid sequence as \xNN.
std::vector<std::string> PrintableUnits(std::string_view text, std::size_t max_units) {
    std::vector<std::string> units;
    std::size_t i = 0;
    while (i < text.size() && units.size() < max_units) {
        if (const std::size_t length = Utf8SequenceLength(text.substr(i)); length > 0) {
            units.emplace_back(text.substr(i, length));
            i += length;
            continue;
        }
        // Neither a terminal nor a log reader ever sees such a byte raw.
        char escaped[5];
        std::snprintf(escaped, sizeof(escaped), "\\x%02x", static_cast<unsigned char>(text[i]));
        units.emplace_back(escaped);
        ++i;
    }
    return units;
}

}  // namespace

InputFile ReadInputFile(const std::string& path) {
    if (path == "-") return ReadAll(STDIN_FILENO, "standard input");
    const std::string shown = ShownPath(path);
    // The kind is checked on the opened file itself, so nothing can swap it in between;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == EISDIR) return {std::nullopt, shown + ": is a folder"};
        return {std::nullopt, shown + ": cannot be opened"};
    }
    struct stat info {};
    InputFile result;
    if (fstat(fd, &info) != 0) {
        result.error = shown + ": cannot be read (" + std::strerror(errno) + ")";
    } else if (const std::string problem = KindProblem(info); !problem.empty()) {
        result.error = shown + ": " + problem;
    } else if (static_cast<std::size_t>(info.st_size) > kMaxInputFileBytes) {
        result.error = shown + ": is larger than " + Limit();
    } else {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        result = ReadAll(fd, shown);
    }
    close(fd);
    return result;
}

std::string Printable(std::string_view text, std::size_t max_chars) {
    const std::vector<std::string> units = PrintableUnits(text, max_chars + 1);
    std::string out;
    for (std::size_t i = 0; i < units.size() && i < max_chars; ++i)
        out += units[i];
    if (units.size() > max_chars) out += "...";
    return out;
}

std::string Shown(std::string_view text) {
    return Printable(text, kMaxQuotedChars);
}

std::string ShownPath(std::string_view path) {
    const std::vector<std::string> units = PrintableUnits(path, path.size());
    // The end of a path (the file's own name) says most; a long one loses its start.
    const std::size_t first = units.size() > kMaxQuotedChars ? units.size() - kMaxQuotedChars : 0;
    std::string out = first > 0 ? "..." : "";
    for (std::size_t i = first; i < units.size(); ++i)
        out += units[i];
    return out;
}

std::string Quote(std::string_view text) {
    return "\"" + Shown(text) + "\"";
}

}  // namespace loopline
