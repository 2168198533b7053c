/*
 * Turns game paths into host paths and does the reading and writing of files through them.
 * resolve_path is the gate: the open, read, length and write functions pass through it and fail
 * when it refuses. Reading builds on open_file, and the data-file variants add a report to the
 * player. Writing goes through a temporary file in a fixed order of steps, each of which first
 * asks the shared write_hook for leave, and the first failure supplies the reason text.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/data_report.h"

namespace plat {

namespace {

// Empty components vanish, so doubled and trailing separators do no harm: "a\\\\b/" gives "a" and
// "b".
std::vector<std::string> split_components(std::string_view path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!cur.empty()) parts.push_back(std::move(cur));
            // A moved-from string has no specified content, so it must be cleared before it is
            // used again.
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// The entry of directory dir whose name equals name without regard to case; an exact match wins.
std::optional<std::string> match_in_dir(const std::string& dir, const std::string& name) {
    // An empty dir stands for the working directory, so no leading '/' may be put before the name.
    const std::string exact = dir.empty() ? name : dir + "/" + name;
    if (exists(exact)) return name;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = ::readdir(d)) {
        // When several entries differ only in case and none is exact, the first one readdir
        // returns is taken.
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = std::string(e->d_name);
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

std::optional<std::string> resolve_path(std::string_view game_path) {
    if (game_path.empty() || game_path.front() == '/' || game_path.front() == '\\')
        return std::nullopt;
    // A drive letter ("C:...") is an absolute path on the original platform.
    if (game_path.size() >= 2 && game_path[1] == ':') return std::nullopt;
    const auto parts = split_components(game_path);
    if (parts.empty()) return std::nullopt;
    // This check comes before any lookup, so a ".." is refused wherever it stands, even if the
    // path would end up back inside the directory.
    for (const auto& p : parts)
        if (p == "..") return std::nullopt;

    std::string out;
    // Turns false at the first component with no match, since nothing below a folder that does not
    // exist can be looked up. With only "ORGDATA" on disk, "orgdata\\New\\X.bin" becomes
    // "ORGDATA/New/X.bin".
    bool matching = true;
    for (const auto& p : parts) {
        if (p == ".") continue;
        std::string comp = p;
        if (matching) {
            if (auto m = match_in_dir(out, p))
                comp = *m;
            else
                matching = false;
        }
        out = out.empty() ? comp : out + "/" + comp;
    }
    // A path made only of "." components names no file and is refused.
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<MissingFolder> missing_folder(std::string_view game_path) {
    if (!resolve_path(game_path)) return std::nullopt;
    const auto parts = split_components(game_path);
    std::string shown;
    std::string resolved;
    // The last component is the file itself, so the loop stops before it; a missing file in an
    // existing folder is not reported here.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] == ".") continue;
        const auto m = match_in_dir(resolved, parts[i]);
        shown += parts[i] + "/";
        if (!m)
            return MissingFolder{shown, resolved.empty() ? shown : resolved + "/" + parts[i] + "/"};
        resolved = resolved.empty() ? *m : resolved + "/" + *m;
        struct stat st;
        // A plain file bearing the folder's name counts as a missing folder too, because nothing
        // can be opened beneath it.
        if (::stat(resolved.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return MissingFolder{shown, resolved + "/"};
    }
    return std::nullopt;
}

std::FILE* open_file(std::string_view game_path, const char* mode) {
    auto host = resolve_path(game_path);
    if (!host) return nullptr;
    return std::fopen(host->c_str(), mode);
}

long file_length(std::string_view game_path) {
    std::FILE* f = open_file(game_path, "rb");
    if (!f) return -1;
    long size = -1;
    // -1 also comes back when seeking fails, and ftell itself gives -1 on failure.
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fclose(f);
    return size;
}

std::optional<std::vector<uint8_t>> read_file(std::string_view game_path) {
    std::FILE* f = open_file(game_path, "rb");
    if (!f) return std::nullopt;
    std::vector<uint8_t> out;
    uint8_t buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    // fread returns 0 both at the end of the file and on an error, so ferror must tell them apart
    // before the file is closed.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) return std::nullopt;
    return out;
}

std::FILE* open_data_file(std::string_view game_path) {
    std::FILE* f = open_file(game_path, "rb");
    // The path is resolved again only to choose the text: a path that resolves was allowed but
    // could not be opened.
    if (!f) report_data_file(game_path, resolve_path(game_path) ? "not found" : "refused path");
    return f;
}

// The first open serves to report a file that cannot be opened; the bytes then come from a second
// open in read_file, so a failure there gets the other text.
std::optional<std::vector<uint8_t>> read_data_file(std::string_view game_path) {
    std::FILE* f = open_data_file(game_path);
    if (!f) return std::nullopt;
    std::fclose(f);
    auto bytes = read_file(game_path);
    if (!bytes) report_data_file(game_path, "cannot be read");
    return bytes;
}

namespace {

// Shared by all writes in the process. While it is empty, step_allowed lets each step go ahead.
WriteHook write_hook;

bool step_allowed(WriteStep step, std::size_t written) {
    return !write_hook || write_hook(step, written);
}

// The directory part of a host path ("." for a bare name).
std::string parent_dir(const std::string& host) {
    // Looking for '/' alone is enough, since resolve_path joins components with it, and a leading
    // one cannot occur because absolute paths are refused.
    const std::size_t slash = host.rfind('/');
    return slash == std::string::npos ? "." : host.substr(0, slash);
}

// For 2500 bytes written without interruption the chunks are 1024, 1024 and 452, and the hook sees
// 0, 1024 and 2048. A partial write only advances done by what was taken, and the next round goes
// on from there.
bool write_all(int fd, const uint8_t* data, std::size_t size, std::string& why) {
    std::size_t done = 0;
    while (done < size) {
        if (!step_allowed(WriteStep::WRITE, done)) {
            why = std::strerror(ENOSPC);
            return false;
        }
        const std::size_t n = std::min(WRITE_CHUNK, size - done);
        const ssize_t w = ::write(fd, data + done, n);
        // A signal arrived before anything was written, so the same chunk is tried again.
        if (w < 0 && errno == EINTR) continue;
        // Zero bytes written counts as a failure, as retrying could loop forever.
        if (w <= 0) {
            why = w < 0 ? std::strerror(errno) : "short write";
            return false;
        }
        done += static_cast<std::size_t>(w);
    }
    return true;
}

bool sync_dir(const std::string& dir, std::string& why) {
    if (!step_allowed(WriteStep::SYNC_DIR, 0)) {
        why = std::strerror(EIO);
        return false;
    }
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // A file system that cannot sync a directory (EINVAL) keeps the rename all the same.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    if (!ok) why = std::strerror(errno);
    ::close(fd);
    return ok;
}

}  // namespace

void set_write_hook(WriteHook hook) { write_hook = std::move(hook); }

bool write_file_atomic(std::string_view game_path, const void* data, std::size_t size,
                       std::string* reason) {
    std::string why;
    // The lambda lets each step return early while the reason is still handed over in one place.
    const bool ok = [&] {
        auto host = resolve_path(game_path);
        if (!host) {
            why = "refused path";
            return false;
        }
        // Being in the same directory keeps the temporary file on the same file system, which
        // rename needs in order to replace the target in one step.
        const std::string tmp = *host + ".tmp";
        if (!step_allowed(WriteStep::CREATE, 0)) {
            why = std::strerror(EACCES);
            return false;
        }
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            why = std::strerror(errno);
            return false;
        }
        bool written = write_all(fd, static_cast<const uint8_t*>(data), size, why);
        if (written && !step_allowed(WriteStep::SYNC, size)) {
            why = std::strerror(EIO);
            written = false;
        }
        // The data must reach the disk before the rename; otherwise a crash could leave the final
        // name on a file with incomplete contents.
        if (written && ::fsync(fd) != 0) {
            why = std::strerror(errno);
            written = false;
        }
        if (written && !step_allowed(WriteStep::CLOSE, size)) {
            why = std::strerror(EIO);
            written = false;
        }
        // close runs even after a failure, so the descriptor is not leaked, but its error is kept
        // only if no earlier step has already given a reason.
        if (::close(fd) != 0 && written) {
            why = std::strerror(errno);
            written = false;
        }
        if (written && !step_allowed(WriteStep::RENAME, size)) {
            why = std::strerror(EACCES);
            written = false;
        }
        if (written && std::rename(tmp.c_str(), host->c_str()) != 0) {
            why = std::strerror(errno);
            written = false;
        }
        if (!written) {
            ::unlink(tmp.c_str());
            return false;
        }
        return sync_dir(parent_dir(*host), why);
    }();
    if (!ok && reason) *reason = why;
    return ok;
}

}  // namespace plat
