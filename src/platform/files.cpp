// Game paths on a Linux file system, file times and safe saves.
#include "platform/files.h"
#include "platform/text_codes.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace platform {
namespace {

// Comparing lengths first keeps b[i] in range for each index of a. Folding is done byte by byte.
bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiToLower(a[i]) != AsciiToLower(b[i]))
            return false;
    return true;
}

bool PathExists(const std::string& path)
{
    struct stat info {};
    // lstat looks at the name itself, so a symbolic link whose target is gone still counts as
    // present and NativePath keeps its spelling.
    return lstat(path.c_str(), &info) == 0;
}

// Finds an entry of the folder whose name equals the component but for case.
bool FindComponentIgnoringCase(const std::string& folder, std::string_view component, std::string* found)
{
    // An empty folder string stands for the current folder, which opendir only accepts as ".".
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    bool ok = false;
    std::string best;
    while (struct dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (SameNameIgnoringCase(name, component)) {
            // Several names can differ only by case on Linux: take the
            // smallest in byte order so the choice is stable.
            if (!ok || name < best)
                best = name;
            ok = true;
        }
    }
    closedir(dir);
    if (ok)
        *found = best;
    return ok;
}

int64_t UnixTo100ns(int64_t seconds, int64_t nanoseconds)
{
    // Shifts the origin from 1970 to 1601, then scales to 100 ns units, dropping the remainder.
    // For example, 1 s and 250 ns give 11644473601 * 10000000 + 2 = 116444736010000002.
    return (seconds + UnixEpochIn1601Minutes * 60) * 10000000LL + nanoseconds / 100;
}

} // namespace

std::string NativePath(std::string_view gamePath)
{
    std::string path(gamePath);
    std::replace(path.begin(), path.end(), '\\', '/');
    // An exact match wins before any folder is read, so a file spelt exactly as asked is preferred
    // to one that differs in case.
    if (path.empty() || PathExists(path))
        return path;

    // Walk the components, replacing each that is missing by a match that
    // differs only in case. Once one matches nothing, the rest is kept.
    std::string resolved;
    size_t start = 0;
    if (path[0] == '/') {
        resolved = "/";
        start = 1;
    }
    // Cleared at the first component without a match: nothing can exist below a missing folder, so
    // later components are appended without further lookups.
    bool searching = true;
    // With folders data/misc on disk, "Data\Misc\New.bin" grows as "data", "data/misc",
    // "data/misc/New.bin". After a trailing slash start equals path.size(), which yields one empty
    // component and ends the loop.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string component = path.substr(start, end - start);
        // Empty components come from doubled or trailing slashes and are skipped, so "a//b" is
        // rebuilt as "a/b".
        if (!component.empty()) {
            std::string candidate = resolved;
            if (!candidate.empty() && candidate.back() != '/')
                candidate += '/';
            std::string exact = candidate + component;
            if (searching && !PathExists(exact)) {
                std::string found;
                std::string folder = resolved.empty() ? "." : resolved;
                if (component != "." && component != ".." && FindComponentIgnoringCase(folder, component, &found))
                    component = found;
                else
                    searching = false;
            }
            resolved = candidate + component;
        }
        if (end == path.size())
            break;
        start = end + 1;
    }
    // The walk drops a trailing slash, so it is put back here: "Data/" becomes "data/".
    if (!path.empty() && path.back() == '/' && (resolved.empty() || resolved.back() != '/'))
        resolved += '/';
    return resolved;
}

FILE* OpenFile(std::string_view gamePath, const char* mode)
{
    return std::fopen(NativePath(gamePath).c_str(), mode);
}

bool FileExists(std::string_view gamePath)
{
    struct stat info {};
    return stat(NativePath(gamePath).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderExists(std::string_view gamePath)
{
    struct stat info {};
    return stat(NativePath(gamePath).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int64_t FileSize(std::string_view gamePath)
{
    struct stat info {};
    if (stat(NativePath(gamePath).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<int64_t>(info.st_size);
}

int MakeFolder(std::string_view gamePath)
{
    std::string path = NativePath(gamePath);
    if (mkdir(path.c_str(), 0755) == 0)
        return 1;
    // mkdir reports EEXIST for a plain file of that name too, hence the folder check. errno must
    // be tested first, because FolderExists makes system calls that may change it.
    return (errno == EEXIST && FolderExists(path)) ? 1 : 0;
}

int RemoveFile(std::string_view gamePath)
{
    return unlink(NativePath(gamePath).c_str()) == 0 ? 1 : 0;
}

// Both names go through NativePath, so a target differing only in case from an existing file
// resolves to that file. Use RenameFileNoReplace to change the case of a name.
int RenameFile(std::string_view fromGamePath, std::string_view toGamePath)
{
    return std::rename(NativePath(fromGamePath).c_str(), NativePath(toGamePath).c_str()) == 0 ? 1 : 0;
}

int RenameFileNoReplace(std::string_view fromGamePath, std::string_view toGamePath)
{
    std::string to(toGamePath);
    std::replace(to.begin(), to.end(), '\\', '/');
    const size_t slash = to.rfind('/');
    const std::string name = slash == std::string::npos ? to : to.substr(slash + 1);
    if (name.empty())
        return 0;
    // Only the folder part is resolved. For a target directly under the root, the part before the
    // slash is empty and the result is still "/" + name.
    const std::string target =
        slash == std::string::npos ? name : NativePath(std::string_view(to).substr(0, slash)) + "/" + name;
    const std::string from = NativePath(fromGamePath);
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 1;
    // These two errors mean the call or its flag is unsupported. Others, such as EEXIST for a
    // taken name, are final and must not reach the fallback.
    if (errno != EINVAL && errno != ENOSYS)
        return 0;
    // A file system without the no-replace rename: a hard link fails on an
    // existing name just as well, then the old name goes.
    if (link(from.c_str(), target.c_str()) != 0)
        return 0;
    // If the old name cannot be removed, the new link is taken back so the file does not stay
    // under two names.
    if (unlink(from.c_str()) != 0) {
        unlink(target.c_str());
        return 0;
    }
    return 1;
}

int64_t FileTime100ns(std::string_view gamePath)
{
    struct stat info {};
    if (stat(NativePath(gamePath).c_str(), &info) != 0)
        return -1;
    return UnixTo100ns(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

int TouchFile(std::string_view gamePath)
{
    const std::string path = NativePath(gamePath);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    // A null times argument sets both the access and the modification time to now. The check above
    // limits this to regular files.
    return utimensat(AT_FDCWD, path.c_str(), nullptr, 0) == 0 ? 1 : 0;
}

int64_t FileTimeMinutes(std::string_view gamePath)
{
    struct stat info {};
    if (stat(NativePath(gamePath).c_str(), &info) != 0)
        return -1;
    // Floor division, so times before 1970 still fall in the right minute.
    int64_t seconds = static_cast<int64_t>(info.st_mtim.tv_sec) + UnixEpochIn1601Minutes * 60;
    // Integer division truncates toward zero, so negative values are rounded away from it by hand:
    // -1 and -60 give -1, -61 gives -2. After the shift to 1601, only times before that year are
    // negative.
    return seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60);
}

// Reads the system clock directly, so UseManualClock has no effect on this value.
int64_t NowFileTime100ns()
{
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return UnixTo100ns(ts.tv_sec, ts.tv_nsec);
}

// A folder that cannot be opened gives an empty list, the same as one without matches.
std::vector<FolderEntry> ListFolder(std::string_view gameFolder, std::string_view pattern)
{
    std::vector<FolderEntry> entries;
    std::string folder = NativePath(gameFolder);
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return entries;
    std::string patternText(pattern);
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // FNM_PERIOD makes a leading dot match only a literal dot, so "*" leaves out names such as
        // ".cache".
        if (fnmatch(patternText.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) != 0)
            continue;
        struct stat info {};
        std::string full = folder.empty() ? name : folder + "/" + name;
        // stat follows symbolic links, so a link is listed with its target's type, time and size.
        // Dangling links and entries deleted since readdir are skipped.
        if (stat(full.c_str(), &info) != 0)
            continue;
        FolderEntry item;
        item.name = name;
        item.isFolder = S_ISDIR(info.st_mode);
        item.fileTime100ns = UnixTo100ns(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
        item.size = static_cast<int64_t>(info.st_size);
        entries.push_back(std::move(item));
    }
    closedir(dir);
    // readdir gives no fixed order; sorting makes the listing repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

int ReadWholeFile(std::string_view gamePath, std::vector<uint8_t>& bytes)
{
    FILE* file = OpenFile(gamePath, "rb");
    if (!file)
        return 0;
    std::vector<uint8_t> data;
    uint8_t block[65536];
    size_t got = 0;
    // fread returns 0 both at the end and on an error, so ferror has to be asked before the stream
    // is closed. Data is gathered locally, leaving the caller's buffer untouched on failure.
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        data.insert(data.end(), block, block + got);
    bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok)
        return 0;
    bytes = std::move(data);
    return 1;
}

int ReadTextFile(std::string_view gamePath, std::string& text)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(gamePath, bytes))
        return 0;
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = static_cast<char>(bytes[i]);
        if (c == 0x1A)
            break;
        // Only a CR directly before LF is dropped; a lone CR stays. "a\r\nb\rc" becomes "a\nb\rc".
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        out += c;
    }
    text = std::move(out);
    return 1;
}

// Each LF gains a CR without a look at what precedes it, so the input should have bare LF ends:
// "a\r\n" would become "a\r\r\n".
std::string TextWithCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

AtomicFile::~AtomicFile() { Abandon(); }

int AtomicFile::Open(std::string_view gamePath)
{
    Abandon();
    finalPath = NativePath(gamePath);
    // The temporary sits beside the final file because rename cannot move a file across file
    // systems.
    tempPath = finalPath + ".tmp";
    failed = false;
    stream = std::fopen(tempPath.c_str(), "wb");
    return stream ? 1 : 0;
}

int AtomicFile::Write(const void* data, size_t size)
{
    if (!stream)
        return 0;
    // A failure sticks: later calls return 0 too, and Commit will refuse to replace the old file.
    if (size != 0 && std::fwrite(data, 1, size, stream) != size)
        failed = true;
    return failed ? 0 : 1;
}

int AtomicFile::Commit()
{
    if (!stream)
        return 0;
    bool ok = !failed && std::fflush(stream) == 0 && !std::ferror(stream);
    // fclose comes first in the expression so the stream is closed even when an earlier step
    // failed. Buffered data may fail to reach the file as late as this, so its result counts.
    ok = (std::fclose(stream) == 0) && ok;
    stream = nullptr;
    // rename swaps the name in one step: a reader opening the final path gets either the old file
    // or the complete new one.
    if (ok)
        ok = std::rename(tempPath.c_str(), finalPath.c_str()) == 0;
    if (!ok)
        unlink(tempPath.c_str());
    return ok ? 1 : 0;
}

void AtomicFile::Abandon()
{
    // A null stream means nothing is pending. After Commit the destructor therefore leaves the
    // saved file alone.
    if (!stream)
        return;
    std::fclose(stream);
    stream = nullptr;
    unlink(tempPath.c_str());
}

int WriteWholeFile(std::string_view gamePath, const void* data, size_t size)
{
    AtomicFile file;
    if (!file.Open(gamePath))
        return 0;
    // The result can be ignored because Commit checks the recorded failure.
    file.Write(data, size);
    return file.Commit();
}

} // namespace platform
