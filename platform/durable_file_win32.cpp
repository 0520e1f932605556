// Power-safe file writes on Windows: FlushFileBuffers before the rename, a write-through rename.
#include "durable_file.h"
#include "win32_text.h"

#include <windows.h>  // last: it must not change how the C++ headers above are read

namespace fw::platform {
namespace {

Disk_Result failure(DWORD error) { return {win32::error_text(error)}; }

}  // namespace

Disk_Result write_flushed(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return failure(GetLastError());
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1U << 30));
        DWORD written = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            const DWORD error = GetLastError();
            CloseHandle(h);
            return failure(error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT);
        }
        done += written;
    }
    // The bytes must be on the disk before the rename that makes them the file.
    if (!FlushFileBuffers(h)) {
        const DWORD error = GetLastError();
        CloseHandle(h);
        return failure(error);
    }
    if (!CloseHandle(h)) return failure(GetLastError());
    return {};
}

Disk_Result replace_flushed(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Like any replace on Windows, this refuses a read-only target.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return failure(GetLastError());
    }
    return {};
}

Disk_Result rename_new_flushed(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when anything stands at `to`.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return failure(GetLastError());
    return {};
}

}  // namespace fw::platform
