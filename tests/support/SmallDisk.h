#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/StoreFiles.h"

namespace loopline {

/// A tmpfs of a few MiB on a fresh folder, for a full disk or a read-only one. It needs root;
/// `mounted()` says whether it could be made, so a test can skip cleanly without it.
class SmallDisk {
  public:
    SmallDisk(const std::string& test, int mebibytes) : folder_(FreshFolder(test)) {
        const std::string options = "size=" + std::to_string(mebibytes) + "m,mode=0755";
        mounted_ =
            ::geteuid() == 0 && ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted_) reason_ = ::geteuid() != 0 ? "not root" : std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }
    const std::filesystem::path& folder() const { return folder_; }

    /// Fills what room is left with one file; Free() gives it back.
    void Fill() {
        const int fd = ::open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd < 0) return;
        const std::string block(64 * 1024, 'f');
        for (std::size_t size = block.size(); size > 0; size /= 2)
            while (::write(fd, block.data(), size) == static_cast<ssize_t>(size))
                ;
        ::close(fd);
    }
    void Free() {
        std::error_code ignored;
        std::filesystem::remove(folder_ / "filler", ignored);
    }
    /// Makes the whole disk read-only, or writable again.
    bool SetReadOnly(bool read_only) {
        const unsigned long flags = MS_REMOUNT | (read_only ? MS_RDONLY : 0);
        return ::mount("tmpfs", folder_.c_str(), "tmpfs", flags, nullptr) == 0;
    }

  private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string reason_;
};

}  // namespace loopline
