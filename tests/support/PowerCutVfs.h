#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace loopline {

/// An SQLite VFS shim over the default one that loses power on request, the way SQLite's own
/// crash tests do (and that can play a full disk): once armed, a write reaches the file only
/// when the file is synced. Until then it lives
/// in this shim (reads see it, as they would in the operating system's cache); at the cut, what
/// was written since each file's last sync is dropped (or, in the torn mode, each such write
/// reaches the disk or not at random), and from then on nothing reaches the disk at all.
class PowerCutVfs {
  public:
    /// Registers the shim as the default VFS, once per process, and returns it.
    static PowerCutVfs& Install() {
        static PowerCutVfs vfs;
        return vfs;
    }

    /// Cuts the power after `ops` more writes, truncations and syncs; a negative count never.
    /// In the torn mode, each write not yet synced survives the cut at random.
    void Arm(long ops, bool torn, unsigned seed) {
        ops_left_ = ops;
        buffering_ = ops >= 0;
        torn_ = torn;
        random_.seed(seed);
    }
    /// A full disk, or room again: while full, a write that would make a file larger fails
    /// with SQLITE_FULL, as on a disk without a free block.
    void SetFull(bool full) { full_ = full; }
    /// Power is back: nothing is pending, every file is as the disk holds it.
    void Restore() {
        files_.clear();
        cut_ = false;
        ops_left_ = -1;
        buffering_ = false;
    }
    bool cut() const { return cut_; }
    /// Writes, truncations and syncs seen since the counter was last reset.
    long ops() const { return ops_; }
    void ResetOps() { ops_ = 0; }

  private:
    /// What the operating system holds of one file beyond what its disk holds.
    struct Pending {
        struct Op {
            bool truncate = false;
            sqlite3_int64 offset = 0;  ///< or the new size
            std::string data;
        };
        std::vector<Op> ops;
        sqlite3_file* real = nullptr;  ///< an open handle of the file, for the torn writes
    };

    struct File {
        sqlite3_file base;
        PowerCutVfs* vfs;
        Pending* pending;  ///< null for files without a name (temporary files): passed through
        sqlite3_file* real;
    };

    PowerCutVfs() {
        root_ = sqlite3_vfs_find(nullptr);
        vfs_.iVersion = 1;
        vfs_.szOsFile = static_cast<int>(RealOffset() + root_->szOsFile);
        vfs_.mxPathname = root_->mxPathname;
        vfs_.zName = "powercut";
        vfs_.pAppData = this;
        vfs_.xOpen = &Open;
        vfs_.xDelete = [](sqlite3_vfs* v, const char* name, int sync_dir) {
            PowerCutVfs& self = Self(v);
            if (self.cut_) return SQLITE_IOERR_DELETE;
            self.files_.erase(name);
            return self.root_->xDelete(self.root_, name, sync_dir);
        };
        vfs_.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
            return Self(v).root_->xAccess(Self(v).root_, name, flags, out);
        };
        vfs_.xFullPathname = [](sqlite3_vfs* v, const char* name, int size, char* out) {
            return Self(v).root_->xFullPathname(Self(v).root_, name, size, out);
        };
        vfs_.xDlOpen = [](sqlite3_vfs* v, const char* name) {
            return Self(v).root_->xDlOpen(Self(v).root_, name);
        };
        vfs_.xDlError = [](sqlite3_vfs* v, int size, char* out) {
            Self(v).root_->xDlError(Self(v).root_, size, out);
        };
        vfs_.xDlSym = [](sqlite3_vfs* v, void* handle, const char* symbol) {
            return Self(v).root_->xDlSym(Self(v).root_, handle, symbol);
        };
        vfs_.xDlClose = [](sqlite3_vfs* v, void* handle) {
            Self(v).root_->xDlClose(Self(v).root_, handle);
        };
        vfs_.xRandomness = [](sqlite3_vfs* v, int size, char* out) {
            return Self(v).root_->xRandomness(Self(v).root_, size, out);
        };
        vfs_.xSleep = [](sqlite3_vfs* v, int micros) {
            return Self(v).root_->xSleep(Self(v).root_, micros);
        };
        vfs_.xCurrentTime = [](sqlite3_vfs* v, double* out) {
            return Self(v).root_->xCurrentTime(Self(v).root_, out);
        };
        vfs_.xGetLastError = [](sqlite3_vfs* v, int size, char* out) {
            return Self(v).root_->xGetLastError(Self(v).root_, size, out);
        };
        methods_.iVersion = 2;  // no memory-mapped reads: every read comes through here
        methods_.xClose = [](sqlite3_file* f) {
            if (Of(f).pending != nullptr && Of(f).pending->real == Real(f))
                Of(f).pending->real = nullptr;
            return Real(f)->pMethods->xClose(Real(f));
        };
        methods_.xRead = &Read;
        methods_.xWrite = &Write;
        methods_.xTruncate = &Truncate;
        methods_.xSync = &Sync;
        methods_.xFileSize = &FileSize;
        methods_.xLock = [](sqlite3_file* f, int lock) {
            return Real(f)->pMethods->xLock(Real(f), lock);
        };
        methods_.xUnlock = [](sqlite3_file* f, int lock) {
            return Real(f)->pMethods->xUnlock(Real(f), lock);
        };
        methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
        };
        methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return Real(f)->pMethods->xFileControl(Real(f), op, arg);
        };
        methods_.xSectorSize = [](sqlite3_file* f) {
            return Real(f)->pMethods->xSectorSize(Real(f));
        };
        methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
            return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
        };
        // The wal-index lives in shared memory and is rebuilt by the first connection after a
        // crash, so it passes straight through.
        methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** p) {
            return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, p);
        };
        methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
        };
        methods_.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
        methods_.xShmUnmap = [](sqlite3_file* f, int del) {
            return Real(f)->pMethods->xShmUnmap(Real(f), del);
        };
        sqlite3_vfs_register(&vfs_, 1);
    }

    static constexpr std::size_t RealOffset() { return (sizeof(File) + 15) / 16 * 16; }
    static PowerCutVfs& Self(sqlite3_vfs* v) { return *static_cast<PowerCutVfs*>(v->pAppData); }
    static File& Of(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }
    static sqlite3_file* Real(sqlite3_file* f) { return Of(f).real; }

    static int Open(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags,
                    int* out_flags) {
        PowerCutVfs& self = Self(v);
        File& file = Of(f);
        file.vfs = &self;
        file.real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + RealOffset());
        file.pending = name != nullptr ? &self.files_[name] : nullptr;
        const int rc = self.root_->xOpen(self.root_, name, file.real, flags, out_flags);
        file.base.pMethods = rc == SQLITE_OK ? &self.methods_ : nullptr;
        if (rc == SQLITE_OK && file.pending != nullptr) file.pending->real = file.real;
        return rc;
    }

    /// Counts one operation that changes a file; true when the power is (now) off.
    bool PowerGoesOff() {
        if (cut_) return true;
        ++ops_;
        if (ops_left_ < 0 || --ops_left_ > 0) return false;
        Cut();
        return true;
    }

    void Cut() {
        cut_ = true;
        for (auto& [name, pending] : files_) {
            (void)name;
            // Torn: some of what was not synced had reached the disk after all, in no order.
            if (torn_ && pending.real != nullptr)
                for (const Pending::Op& op : pending.ops)
                    if (!op.truncate && random_() % 2 == 0)
                        pending.real->pMethods->xWrite(pending.real, op.data.data(),
                                                       static_cast<int>(op.data.size()), op.offset);
            pending.ops.clear();
        }
    }

    static int Write(sqlite3_file* f, const void* data, int size, sqlite3_int64 offset) {
        File& file = Of(f);
        if (file.pending == nullptr) return Real(f)->pMethods->xWrite(Real(f), data, size, offset);
        if (file.vfs->full_) {
            sqlite3_int64 size_now = 0;
            if (FileSize(f, &size_now) != SQLITE_OK || offset + size > size_now) return SQLITE_FULL;
        }
        if (file.vfs->PowerGoesOff()) return SQLITE_IOERR_WRITE;
        if (!file.vfs->buffering_) return Real(f)->pMethods->xWrite(Real(f), data, size, offset);
        file.pending->ops.push_back(
            {false, offset, std::string(static_cast<const char*>(data), size)});
        return SQLITE_OK;
    }

    static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
        File& file = Of(f);
        if (file.pending == nullptr) return Real(f)->pMethods->xTruncate(Real(f), size);
        if (file.vfs->PowerGoesOff()) return SQLITE_IOERR_TRUNCATE;
        if (!file.vfs->buffering_) return Real(f)->pMethods->xTruncate(Real(f), size);
        file.pending->ops.push_back({true, size, {}});
        return SQLITE_OK;
    }

    static int Sync(sqlite3_file* f, int flags) {
        File& file = Of(f);
        if (file.pending == nullptr) return Real(f)->pMethods->xSync(Real(f), flags);
        if (file.vfs->PowerGoesOff()) return SQLITE_IOERR_FSYNC;
        for (const Pending::Op& op : file.pending->ops) {
            const int rc = op.truncate ? Real(f)->pMethods->xTruncate(Real(f), op.offset)
                                       : Real(f)->pMethods->xWrite(Real(f), op.data.data(),
                                                                   static_cast<int>(op.data.size()),
                                                                   op.offset);
            if (rc != SQLITE_OK) return rc;
        }
        file.pending->ops.clear();
        return Real(f)->pMethods->xSync(Real(f), flags);
    }

    /// The file's size as the operating system would report it.
    static sqlite3_int64 LogicalSize(sqlite3_file* f, sqlite3_int64 real_size) {
        sqlite3_int64 size = real_size;
        if (Of(f).pending == nullptr || Of(f).vfs->cut_) return size;
        for (const Pending::Op& op : Of(f).pending->ops)
            size = op.truncate ? op.offset
                               : std::max<sqlite3_int64>(
                                     size, op.offset + static_cast<sqlite3_int64>(op.data.size()));
        return size;
    }

    static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
        sqlite3_int64 real_size = 0;
        const int rc = Real(f)->pMethods->xFileSize(Real(f), &real_size);
        if (rc != SQLITE_OK) return rc;
        *size = LogicalSize(f, real_size);
        return SQLITE_OK;
    }

    static int Read(sqlite3_file* f, void* out, int size, sqlite3_int64 offset) {
        File& file = Of(f);
        const int rc = Real(f)->pMethods->xRead(Real(f), out, size, offset);
        if (file.pending == nullptr || file.vfs->cut_ || file.pending->ops.empty()) return rc;
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
        sqlite3_int64 real_size = 0;
        Real(f)->pMethods->xFileSize(Real(f), &real_size);
        auto* bytes = static_cast<char*>(out);
        // Replay what the disk does not have yet over what it has.
        sqlite3_int64 size_now = real_size;
        for (const Pending::Op& op : file.pending->ops) {
            if (op.truncate) {
                size_now = op.offset;
                const sqlite3_int64 from = std::max(op.offset, offset);
                if (from < offset + size)
                    std::memset(bytes + (from - offset), 0, offset + size - from);
                continue;
            }
            const sqlite3_int64 end = op.offset + static_cast<sqlite3_int64>(op.data.size());
            size_now = std::max(size_now, end);
            const sqlite3_int64 from = std::max(op.offset, offset);
            const sqlite3_int64 to = std::min(end, offset + size);
            if (from < to)
                std::memcpy(bytes + (from - offset), op.data.data() + (from - op.offset),
                            static_cast<std::size_t>(to - from));
        }
        if (size_now >= offset + size) return SQLITE_OK;
        const sqlite3_int64 valid = std::max<sqlite3_int64>(size_now - offset, 0);
        std::memset(bytes + valid, 0, static_cast<std::size_t>(size - valid));
        return SQLITE_IOERR_SHORT_READ;
    }

    sqlite3_vfs* root_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    std::map<std::string, Pending> files_;
    long ops_ = 0;
    long ops_left_ = -1;
    bool buffering_ = false;  ///< armed: writes wait for their sync
    bool cut_ = false;
    bool torn_ = false;
    bool full_ = false;
    std::mt19937 random_;
};

}  // namespace loopline
