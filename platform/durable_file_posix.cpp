// Power-safe file writes on POSIX: fsync of the file before its rename, of the folder after it.
#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "durable_file.h"

namespace fw::platform {
namespace {

Disk_Result failure(int error_number) { return {std::strerror(error_number)}; }

Disk_Result sync_folder_of(const std::filesystem::path& to) {
    // The rename lives in the folder: until the folder is on the disk, a power cut can bring back
    // the old name.
    std::filesystem::path folder = to.parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};  // renamed all the same; a folder that cannot be opened cannot be synced
    const int synced = ::fsync(fd);
    const int error_number = errno;
    ::close(fd);
    // Some file systems cannot sync a folder and say so; the rename has happened, which is what
    // the caller asked for.
    if (synced != 0 && error_number != EINVAL && error_number != ENOTSUP) return failure(error_number);
    return {};
}

}  // namespace

Disk_Result write_flushed(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return failure(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error_number = n < 0 ? errno : EIO;
            ::close(fd);
            return failure(error_number);
        }
        done += static_cast<std::size_t>(n);
    }
    // Without this a power cut soon after the rename can leave the new name on an empty file: the
    // system may write the folder's change before the file's blocks.
    if (::fsync(fd) != 0) {
        const int error_number = errno;
        ::close(fd);
        return failure(error_number);
    }
    if (::close(fd) != 0) return failure(errno);
    return {};
}

Disk_Result replace_flushed(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return failure(errno);
    return sync_folder_of(to);
}

Disk_Result rename_new_flushed(const std::filesystem::path& from, const std::filesystem::path& to) {
    // rename() would replace an empty folder standing at `to`; the kernel's no-replace rename refuses.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return failure(errno);
        // A file system without it (some network ones): check, then rename, which leaves a moment
        // in which a folder made by someone else could be replaced.
        struct stat st{};
        if (::lstat(to.c_str(), &st) == 0) return failure(EEXIST);
        if (::rename(from.c_str(), to.c_str()) != 0) return failure(errno);
    }
    return sync_folder_of(to);
}

}  // namespace fw::platform
