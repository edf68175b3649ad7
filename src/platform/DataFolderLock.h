#pragma once

#include <memory>
#include <string>

namespace loopline {

/// The claim of one running game on its data folder: a lock on a file in the folder, held while
/// the game runs, so a second copy on the same folder cannot mix its saves into the first's. The
/// operating system lets it go when the process ends, however it ends.
class DataFolderLock {
  public:
    /// Takes the folder's lock; null with `error` (one line naming the folder) when another
    /// running copy holds it. A folder that cannot hold the lock file (read-only) is claimed
    /// without one: nothing can be saved into it anyway.
    static std::unique_ptr<DataFolderLock> Take(const std::string& folder, std::string& error);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    /// The name of the lock file inside the folder.
    static constexpr const char* kFileName = "loopline.lock";

  private:
    explicit DataFolderLock(int fd) : fd_(fd) {}

    int fd_ = -1;  ///< the locked file, or -1 when there is none
};

}  // namespace loopline
