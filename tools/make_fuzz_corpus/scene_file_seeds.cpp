/*
 * Writes two sprite lists and a field file for the scene_file target.
 */
#include "datakit/battle_scene_writer.h"
#include "make_fuzz_corpus/seeds.h"

KORVANE_FUZZ_SEEDS(scene_file) {
    datakit::FieldCells cells{};
    // Cells count up row by row and wrap at row 14, column 4, where 14 * 18 + 4 = 256 becomes 0.
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 18; ++c) cells[r][c] = static_cast<uint8_t>(r * 18 + c);
    return {{"sprite list", datakit::sprite_list({"; comment", "smoke00.pcx", "-tree.pcx",
                                                  "name.pcx extra words", "!"})},
            {"long line", datakit::sprite_list({std::string(200, 'x'), "/skip", "a.pcx"})},
            {"field", datakit::field_file(cells)}};
}
