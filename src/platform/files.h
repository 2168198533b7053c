#pragma once
// Game file access. Every path the game names ("orgdata\\FONT.BIN") goes through resolve_path:
// backslashes become slashes, each component is matched against the directory without regard
// to case, and the result must stay inside the working directory.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The host path of a game path, relative to the working directory, or nothing when the path is
// absolute, has a ".." component or is empty. When a component does not exist yet (a file about to
// be created), the remaining components are kept as written.
std::optional<std::string> resolve_path(std::string_view game_path);

// The shallowest folder on a game path that is not in the player's directory: the folder as the
// game names it and as it resolves ("tdt/fidx/" and "TDT/fidx/"), both ending in '/'. Nothing
// when every folder exists or the resolver refuses the path.
struct MissingFolder {
    std::string game_path;
    std::string resolved;
};
std::optional<MissingFolder> missing_folder(std::string_view game_path);

// Opens a game file with a C stdio mode ("rb", "wb", ...). A path the resolver refuses is treated
// as a missing file: the result is null.
std::FILE* open_file(std::string_view game_path, const char* mode);

// The size of a game file in bytes, or -1 when it cannot be opened.
long file_length(std::string_view game_path);

// The whole game file (empty for an empty file), or nothing when it cannot be opened or read.
std::optional<std::vector<uint8_t>> read_file(std::string_view game_path);

// The same for a data file the game needs: a file that cannot be opened or read is reported to
// the player ("not found", "cannot be read").
std::FILE* open_data_file(std::string_view game_path);
std::optional<std::vector<uint8_t>> read_data_file(std::string_view game_path);

// Writes a whole file through a temporary file beside it ("<name>.tmp"): written whole, synced to
// the disk, renamed over the old file, and the directory synced, so a failed write or a crash at
// any point leaves either the old file or the new one, whole. Returns false on any failure (the
// old file is then untouched) and, when reason is given, says what failed.
bool write_file_atomic(std::string_view game_path, const void* data, std::size_t size,
                       std::string* reason = nullptr);

// The steps of write_file_atomic, in their order. WRITE comes once for every chunk of at most
// WRITE_CHUNK bytes.
enum class WriteStep : uint8_t { CREATE, WRITE, SYNC, CLOSE, RENAME, SYNC_DIR };
constexpr std::size_t WRITE_CHUNK = 1024;
// A test seam called before each step with the bytes written so far; returning false makes that
// step fail as the system would (a full disk, a refused permission). An empty hook removes it.
using WriteHook = std::function<bool(WriteStep step, std::size_t written)>;
void set_write_hook(WriteHook hook);

}  // namespace plat
