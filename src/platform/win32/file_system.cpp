/*
 * Implements the file system calls on Win32 with wide-character paths. Existence checks use file
 * attributes. Stamps and RegularFileReader work on an opened handle, so their checks apply to the
 * file actually opened, and reads and writes go in chunks of at most 1 GiB. replaceFile writes and
 * flushes a new file beside the target, then renames it over the target. Handle closes a handle on
 * every early return.
 */
#include "platform/file_system.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

using win32::widen;

std::int64_t fileTimeNs(const FILETIME& t) {
    // 100-ns ticks since 1601; only differences and equality matter.
    return std::int64_t((std::uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) * 100);
}

// The volume serial and file index identify the file; the last write time fills both of the last
// two fields.
FileStamp stampOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {true,
            std::uint64_t(info.dwVolumeSerialNumber),
            std::uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow,
            std::int64_t(std::uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow),
            fileTimeNs(info.ftLastWriteTime),
            fileTimeNs(info.ftLastWriteTime)};
}

// Closes a handle on every path out of a function.
class Handle {
public:
    explicit Handle(HANDLE h) : m_h(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (valid())
            ::CloseHandle(m_h);
    }
    HANDLE get() const { return m_h; }
    // Both INVALID_HANDLE_VALUE, which CreateFileW returns on failure, and null count as no
    // handle.
    bool valid() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
    // Hands the handle over without closing it; the destructor then does nothing.
    HANDLE release() {
        HANDLE h = m_h;
        m_h = INVALID_HANDLE_VALUE;
        return h;
    }

private:
    HANDLE m_h;
};

DWORD attributesOf(const std::string& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(widen(path).c_str());
}

// An invalid name or an unreachable network path counts as missing, not unreadable.
bool missingError(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

std::string folderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // WriteFile takes a DWORD length, so writes go in pieces of at most 1 GiB. A write of zero
        // bytes counts as failure, so the loop cannot spin forever.
        const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

bool fileExists(const std::string& path) {
    const DWORD a = attributesOf(path);
    // Folders and devices do not count as files.
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY) &&
           !(a & FILE_ATTRIBUTE_DEVICE);
}

bool folderExists(const std::string& path) {
    const DWORD a = attributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<FolderEntry> listFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    if (folder.empty())
        return entries;
    // Example: "C:\Saves" becomes the pattern "C:\Saves\*".
    std::string pattern = folder;
    if (pattern.back() != '\\' && pattern.back() != '/')
        pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW found{};
    HANDLE find = ::FindFirstFileW(widen(pattern).c_str(), &found);
    // A folder that cannot be listed gives an empty list, just like an empty folder.
    if (find == INVALID_HANDLE_VALUE)
        return entries;
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        // The second member is true for every entry not flagged as a directory.
        entries.push_back(
            {win32::narrow(name), !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)});
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return entries;
}

FileStamp fileStamp(const std::string& path) {
    if (path.empty())
        return {};
    // FILE_READ_ATTRIBUTES with all share modes reads the stamp without blocking other users.
    // FILE_FLAG_BACKUP_SEMANTICS lets folders open too, so they also get stamps.
    Handle file(::CreateFileW(widen(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info))
        return {};
    return stampOf(info);
}

RegularFileReader::RegularFileReader(const std::string& path) {
    using Status = BoundedFileContents::Status;
    const DWORD a = attributesOf(path);
    if (a == INVALID_FILE_ATTRIBUTES) {
        // An empty path counts as missing. GetLastError is read right after the failing call.
        m_status = path.empty() || missingError(::GetLastError()) ? Status::Missing
                                                                   : Status::Unreadable;
        return;
    }
    if (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
        m_status = Status::NotRegular;
        return;
    }
    // The file is opened for reading while others may still write, rename or delete it.
    Handle file(::CreateFileW(widen(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        m_status = missingError(::GetLastError()) ? Status::Missing : Status::Unreadable;
        return;
    }
    // The name may have been taken over by a pipe or device meanwhile: check the opened one.
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
        m_status = Status::NotRegular;
        return;
    }
    if (!::GetFileInformationByHandle(file.get(), &info)) {
        m_status = Status::Unreadable;
        return;
    }
    // The stamp comes from the opened handle, so its size and identity belong to the file that
    // will be read.
    m_stamp = stampOf(info);
    // The reader now owns the handle, and ~RegularFileReader closes it.
    m_handle = file.release();
    m_status = Status::Read;
}

RegularFileReader::~RegularFileReader() {
    if (m_handle)
        ::CloseHandle(m_handle);
}

// Returns the bytes read, 0 at end of file, or -1 on error or when the constructor failed.
std::int64_t RegularFileReader::readSome(void* into, std::size_t count) {
    if (!m_handle)
        return -1;
    DWORD n = 0;
    // The count is capped at 1 GiB to fit ReadFile's DWORD, so one call may return less than
    // asked.
    const bool ok = ::ReadFile(m_handle, into, DWORD(std::min<std::size_t>(count, 1u << 30)), &n,
                               nullptr);
    return ok ? std::int64_t(n) : -1;
}

bool replaceFile(const std::string& path, std::string_view contents) {
    const std::string folder = folderOf(path);
    // Example: "C:\s\a.ini" splits into folder "C:\s\" and name "a.ini". A path ending in a
    // separator has no name and fails.
    const std::string name = path.substr(folder.size());
    if (name.empty())
        return false;
    // A name no other writer uses: this process, a per-process counter, and CREATE_NEW.
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    HANDLE created = INVALID_HANDLE_VALUE;
    // The temporary name looks like "C:\s\.a.ini.1234.0.new". If CREATE_NEW fails with
    // ERROR_FILE_EXISTS, the next counter value is tried, up to 100 times; any other error ends
    // the call at once.
    for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = folder + "." + name + "." + std::to_string(::GetCurrentProcessId()) + "." +
                    std::to_string(counter++) + ".new";
        created = ::CreateFileW(widen(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    if (created == INVALID_HANDLE_VALUE)
        return false;
    Handle file(created);
    // FlushFileBuffers puts the contents on disk before the rename, so the renamed file holds
    // everything written.
    bool ok = writeAll(file.get(), contents) && ::FlushFileBuffers(file.get());
    // The handle is closed before the rename, and a failed close also counts as failure.
    ok = ::CloseHandle(file.release()) && ok;
    // MOVEFILE_WRITE_THROUGH: the call returns once the rename is on disk.
    ok = ok && ::MoveFileExW(widen(temporary).c_str(), widen(path).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    // On any failure the temporary is removed and the target is left untouched.
    if (!ok) {
        ::DeleteFileW(widen(temporary).c_str());
        return false;
    }
    return true;
}

}  // namespace platform
