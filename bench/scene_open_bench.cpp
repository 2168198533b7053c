// Opening a battle scene on the demo scene directory, held against plain reads of the same files.
// "open" is the game's own path at a fight start: the resident pictures and the sprite list, then
// the fight's terrain pictures, field file and model pack, alternating the two terrains so each
// begin reads them all. "files" is the scene file reader alone on every file of the directory.
// The reference of both reads each file whole with fread into a buffer of its size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "battle_scene/battle_field.h"
#include "battle_scene/battle_scene.h"
#include "battle_scene/model_packs.h"
#include "battle_scene_data.h"
#include "core/emu_memory.h"
#include "datakit/datakit.h"
#include "media/dd_context.h"
#include "media/pixel_format.h"
#include "paired.h"
#include "scene_preview.h"

namespace {

struct SceneDirectory {
    std::vector<std::string> names;
    SceneDirectory() {
        const auto dir = std::filesystem::temp_directory_path() / "korvane-scene-open-bench";
        std::filesystem::create_directories(dir / "BTSRC");
        for (const auto& f : demo::battle_scene_files()) {
            datakit::write_file((dir / "BTSRC" / f.name).string(), f.data);
            names.push_back(f.name);
        }
        std::filesystem::current_path(dir);
        set_pixel_format(0xF800, 0x07E0, 0x001F);
        alloc_screen_buffer();
        rand16_seed(5);
    }
};

const SceneDirectory& scene_directory() {
    static const SceneDirectory d;
    return d;
}

// Every file of the directory read whole; the bytes read.
std::size_t plain_reads(const std::vector<std::string>& names) {
    std::size_t total = 0;
    for (const std::string& name : names) {
        std::FILE* f = std::fopen(("BTSRC/" + name).c_str(), "rb");
        if (!f) continue;
        std::fseek(f, 0, SEEK_END);
        std::vector<uint8_t> bytes(static_cast<std::size_t>(std::ftell(f)));
        std::rewind(f);
        total += std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(bytes.data());
    }
    return total;
}

void BM_SceneOpen(benchmark::State& state) {
    const SceneDirectory& d = scene_directory();
    Paired paired;
    uint32_t terrain = 0;
    for (auto _ : state) {
        paired.work([&] {
            battle_scene_startup();
            demo::scene_demo_sprites();
            demo::scene_demo_input(terrain, 0, 20);
            battle_scene_begin();
        });
        terrain ^= 1;
        paired.reference([&] { benchmark::DoNotOptimize(plain_reads(d.names)); });
    }
    paired.report(state);
}
BENCHMARK(BM_SceneOpen)->Unit(benchmark::kMicrosecond);

void BM_SceneFileRead(benchmark::State& state) {
    const SceneDirectory& d = scene_directory();
    Paired paired;
    for (auto _ : state) {
        paired.work([&] {
            for (const std::string& name : d.names) {
                auto bytes = scene_file_read(btsrc_path(name), MODEL_PACK_LIMIT);
                benchmark::DoNotOptimize(bytes);
            }
        });
        paired.reference([&] { benchmark::DoNotOptimize(plain_reads(d.names)); });
    }
    paired.report(state);
}
BENCHMARK(BM_SceneFileRead)->Unit(benchmark::kMicrosecond);

}  // namespace
