#pragma once
// The demo data set's campaign: the scenarios a new game plays, each with its talk part, battle
// part and epilogue, written into the archive entries that the game's scenario part table names
// for them. A scenario is one row of the campaign table; a map is one row of the map table.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "datakit/console_data_writer.h"

namespace demo {

// One message of a part: the console text in the scenario entry and the text the PC window shows
// (UTF-8; Korean and Latin lines).
struct CampaignText {
    const char* console;
    const char* pc;
};

struct CampaignPart {
    uint8_t music = 0;
    const char* script = "";  // the event script, in the assembler's text form
    std::vector<CampaignText> texts;
    std::vector<datakit::FaceEntryDesc> faces;
    datakit::DeploymentDesc deployment;
    std::vector<datakit::ScenarioUnitDesc> units;
    std::array<uint32_t, 8> shop_stock{};  // the items the preparation's shop sells
};

// Parts 0 (talk), 1 (battle) and 2 (epilogue) of a scenario; a part the scenario part table
// names must be present.
struct CampaignScenario {
    uint8_t number;
    std::array<std::optional<CampaignPart>, 3> parts;
};

// A rectangle of one terrain kind drawn over the map's ground.
struct TerrainPatch {
    uint8_t kind;
    uint8_t x, y, w, h;
};

// Terrain kinds of the move cost table's columns that the campaign maps use.
enum TerrainKind : uint8_t {
    T_PLAIN = 0,
    T_GRASS = 1,
    T_ROAD = 2,
    T_FOREST = 3,
    T_BRIDGE = 5,
    T_FORTRESS = 7,
    T_HILL = 8,
    T_RIVER = 13,
    T_SEA = 14,
    T_MOUNTAIN = 15,
    T_VILLAGE = 21,
    T_WALL = 26,
};

struct CampaignMap {
    uint8_t number;
    uint16_t width, height;
    uint8_t ground;
    std::vector<TerrainPatch> patches;  // drawn in order
    // Cells of points 0, 1, ...; the points past them lie at (0, 0).
    std::vector<std::array<uint8_t, 2>> points;
};

// The point of a map that the marker stands on at the start of a battle.
inline constexpr int MARKER_POINT = 16;
// The map the flow shows between two scenarios.
inline constexpr uint8_t INTERLUDE_MAP = 80;

const std::vector<CampaignScenario>& demo_campaign();
const std::vector<CampaignMap>& demo_campaign_maps();
// The map of that number in the map table, or null.
const CampaignMap* campaign_map(uint8_t number);
// The terrain kind of every cell, row by row.
datakit::Bytes campaign_terrain(const CampaignMap& m);

// The texts every message file starts with, linked by the ids 0x0100 + i.
const std::vector<std::string>& shared_message_texts();

// The scenario entry of a part, its script assembled; false with a message on a script error.
bool campaign_scenario_entry(const CampaignPart& part, datakit::Bytes* entry,
                             datakit::ScenarioEntryLayout* layout, std::string* error);

// Writes the campaign's scenario, face, map and map sprite archives, its message texts and links,
// and the map pictures and map sprites into directory. map_zero is entry 0 of the map archive.
bool write_demo_campaign(const std::string& directory, const datakit::Bytes& map_zero);

}  // namespace demo
