// Writes frames of a demo battle scene as PCX pictures: the demo scene directory is written into
// DIRECTORY, and the frames (by default 20, 60, 100, 150, 200, 300 and 450) are rendered there.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "battle_scene_data.h"
#include "datakit/datakit.h"
#include "scene_preview.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: scene_preview DIRECTORY [FRAME...]\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir / "BTSRC", ec);
    for (const auto& f : demo::battle_scene_files())
        if (!datakit::write_file((dir / "BTSRC" / f.name).string(), f.data)) {
            std::fprintf(stderr, "scene_preview: cannot write %s\n",
                         (dir / "BTSRC" / f.name).string().c_str());
            return 1;
        }
    std::filesystem::current_path(dir, ec);
    if (ec) return 1;
    std::vector<int> frames;
    for (int i = 2; i < argc; ++i) frames.push_back(std::atoi(argv[i]));
    if (frames.empty()) frames = {20, 60, 100, 150, 200, 300, 450};
    const int n = demo::write_scene_frames(frames, 1);
    std::printf("%d frames written to %s\n", n, dir.string().c_str());
    return n > 0 ? 0 : 1;
}
