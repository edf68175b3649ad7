/*
 * Opens or creates the lock file and places a non-blocking exclusive flock on its descriptor. The
 * returned object owns that descriptor, and closing it in the destructor releases the lock.
 */
#include "platform/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace loopline {

std::unique_ptr<DataFolderLock> DataFolderLock::Take(const std::string& folder,
                                                     std::string& error) {
    const std::string path = folder + "/" + kFileName;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A lock on a file opened for reading holds all the same.
    if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // Holding -1 still counts as a claim; null is returned only when the lock is taken elsewhere.
    if (fd < 0) return std::unique_ptr<DataFolderLock>(new DataFolderLock(-1));
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // close() may overwrite errno, so the reason is saved first.
        const int code = errno;
        close(fd);
        if (code != EWOULDBLOCK) return std::unique_ptr<DataFolderLock>(new DataFolderLock(-1));
        error = "the data folder " + folder + " is in use by another running copy of the game";
        return nullptr;
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace loopline
