#include "platform/InputText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace loopline {
namespace {

constexpr std::size_t kQuoteChars = 80;

std::string Limit() {
    return std::to_string(kMaxInputFileBytes >> 20) + " MiB";
}

/// Reads up to one byte more than the limit, so a file that grows while it is read (or one
/// whose size the system does not know) is still caught.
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

}  // namespace

InputFile ReadInputFile(const std::string& path) {
    if (path == "-") return ReadAll(STDIN_FILENO, "standard input");
    // The kind is checked on the opened file itself, so nothing can swap it in between;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == EISDIR) return {std::nullopt, path + ": is a folder"};
        return {std::nullopt, path + ": cannot be opened"};
    }
    struct stat info {};
    InputFile result;
    if (fstat(fd, &info) != 0) {
        result.error = path + ": cannot be read (" + std::strerror(errno) + ")";
    } else if (const std::string problem = KindProblem(info); !problem.empty()) {
        result.error = path + ": " + problem;
    } else if (static_cast<std::size_t>(info.st_size) > kMaxInputFileBytes) {
        result.error = path + ": is larger than " + Limit();
    } else {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        result = ReadAll(fd, path);
    }
    close(fd);
    return result;
}

std::string Printable(std::string_view text, std::size_t max_chars) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A character is counted at its first byte; UTF-8 continuation bytes go with it.
        const bool continuation = (byte & 0xc0) == 0x80;
        if (!continuation && chars == max_chars) {
            out += "...";
            return out;
        }
        if (!continuation) ++chars;
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
            out += escaped;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string Quote(std::string_view text) {
    return "\"" + Printable(text, kQuoteChars) + "\"";
}

}  // namespace loopline
