#include "demo_campaign.h"

#include <cstdio>
#include <filesystem>

#include "canvas.h"
#include "core/data_loader.h"
#include "datakit/event_assembler.h"
#include "datakit/qk_writer.h"
#include "datakit/sound_writer.h"
#include "datakit/tdt_writer.h"
#include "demo_preparation.h"
#include "demo_shop.h"
#include "demo_spell_events.h"
#include "demo_unit_sprites.h"

namespace fs = std::filesystem;
using datakit::Bytes;
using datakit::ScenarioUnitDesc;

namespace demo {
namespace {

constexpr int cell_pixels = 16;  // a map cell on the PC picture

// Speakers: heroes 0..3 by their ids, the enemy commanders from id 20 on. Each has a face index
// of its own (the face-number texts turn index i into picture i).
const std::vector<datakit::FaceEntryDesc> speakers = {
    {0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {19, 4, 0}, {20, 5, 0}, {21, 6, 0}, {22, 7, 0},
};

// A computer unit: a commander of class cls at a point, with soldiers of troop 0, heading for
// the main hero (goal mode 2, character 0) or holding its point (goal mode 1). A weakness takes
// that much off the class's attack and hit point bases and half of it off the defence, so that
// the demo's few heroes, who lead no soldiers of their own, win the battles in a few turns.
ScenarioUnitDesc enemy(uint16_t id, uint16_t cls, uint8_t point, uint8_t level, uint8_t soldiers,
                       bool holds, int8_t weakness = 0) {
    ScenarioUnitDesc u;
    u.character_id = id;
    u.class_code = cls;
    u.point = point;
    u.side = 4;  // the enemy army; the player's is side 1
    u.level = level;
    u.soldier_count = soldiers;
    u.troop_class = soldiers ? 0 : 0xFFFF;
    u.spell_chance = 20;
    u.stat_offsets = {static_cast<int8_t>(-weakness),
                      static_cast<int8_t>(-weakness / 2),
                      static_cast<int8_t>(-weakness),
                      0,
                      0,
                      0};
    u.ai_params = holds ? std::array<uint8_t, 8>{0, 1, point, 0, 0, 0, 0, 0}
                        : std::array<uint8_t, 8>{0, 2, 0, 0, 0, 0, 0, 0};
    return u;
}

// Heroes standing on their points in a talk part or an epilogue.
datakit::DeploymentDesc story_heroes() {
    datakit::DeploymentDesc d;
    d.heroes = {{0, 20}, {1, 21}};
    return d;
}

// ---- Scenario 0: the prologue ----

// A new game starts here: the messenger tells of the war on the demo map, then scenario 1 follows.
constexpr const char* S0_TALK = R"(
base 0
event 1 trigger 0
  always
  music 0
  fade 0 30 0
  msg 0 0 1 19 0 0 0
  msg 0 0 1 19 0 0 1
  close 2
  wait 20
  fade 1 30 0
  wait 30
  end
)";

// ---- Scenario 1: the border ford ----

// The talk part: the new game's hero is named, then the hero and a companion come onto the
// village square and meet a messenger; the hero's answer to the question is kept in lasting flag
// 100.
constexpr const char* S1_TALK = R"(
base 0
condtexts 0 1
event 1 trigger 0
  always
  music 0
  fade 0 30 0
  name_entry
  enter_at 20 0
  enter_at 21 1
  msg 0 0 0 0 0 0 0
  msg 0 0 1 19 0 0 1
  msg 0 0 0 1 0 0 3
  msg 0 0 1 19 0 0 4
  wait 20
  ask 0 0 0 0 0 0 2 yes no
yes:
  game_flag 0 100
  goto done
no:
  game_flag 1 100
done:
  close 2
  end
)";

// The battle: the deployed heroes and the enemy appear, the commander's challenge before the
// first turn, a hint at turn 2, victory when the commander falls (on to scenario 2), defeat when
// the main hero does.
constexpr const char* S1_BATTLE = R"(
base 0
condtexts 0 1
event 10 trigger 0
  always
  unit_enter 0
  unit_enter 1
  unit_enter 2
  unit_enter 20
  unit_enter 23
  unit_enter 24
  unit_enter 25
  victory_text 0
  defeat_text 1
  msg 0 0 1 20 0 0 2
  msg 0 0 0 0 0 0 3
  close 2
  end
event 11 trigger 8
  turn 2
  msg 0 0 0 1 0 0 4
  close 2
  end
event 12 trigger 5 4
  gone 1 20
  msg 0 0 1 20 0 0 5
  close 2
  victory 2 200 300
  end
event 13 trigger 5 4
  gone 1 0
  msg 0 0 0 0 0 0 6
  close 2
  defeat
  end
)";

constexpr const char* S1_EPILOGUE = R"(
base 0
event 20 trigger 0
  always
  music 4
  fade 0 30 0
  enter_at 20 0
  enter_at 21 1
  msg 0 0 0 0 0 0 0
  msg 0 0 1 2 0 0 1
  msg 0 0 0 0 0 0 2
  close 2
  end
)";

// ---- Scenario 2: the hill fort ----

constexpr const char* S2_TALK = R"(
base 0
event 1 trigger 0
  always
  music 3
  fade 0 30 0
  enter_at 20 0
  enter_at 21 1
  msg 0 0 0 2 0 0 0
  msg 0 0 1 0 0 0 1
  msg 0 0 0 3 0 0 2
  close 2
  end
)";

// The battle: the deployed heroes and the fort's army appear, the fort's commander speaks, at
// turn 3 the scout on the hill heads for the commander's point, victory when the commander and
// his second fall (on to scenario 4), defeat when the main hero falls.
constexpr const char* S2_BATTLE = R"(
base 0
condtexts 0 1
event 10 trigger 0
  always
  unit_enter 0
  unit_enter 1
  unit_enter 2
  unit_enter 3
  unit_enter 21
  unit_enter 22
  unit_enter 26
  unit_enter 27
  unit_enter 28
  unit_enter 23
  victory_text 0
  defeat_text 1
  msg 0 0 1 21 0 0 2
  msg 0 0 0 0 0 0 3
  close 2
  end
event 11 trigger 8
  turn 3
  goal_point 8 23
  msg 0 0 1 22 0 0 4
  close 2
  end
event 12 trigger 5 4
  gone 2 21 22
  msg 0 0 1 21 0 0 5
  close 2
  victory 4 300 500
  end
event 13 trigger 5 4
  gone 1 0
  msg 0 0 0 0 0 0 6
  close 2
  defeat
  end
)";

constexpr const char* S2_EPILOGUE = R"(
base 0
event 20 trigger 0
  always
  music 4
  fade 0 30 0
  enter_at 20 0
  enter_at 21 1
  msg 0 0 0 0 0 0 0
  msg 0 0 1 3 0 0 1
  close 2
  end
)";

// ---- Scenario 4: the mountain pass ----

constexpr const char* S4_TALK = R"(
base 0
event 1 trigger 0
  always
  music 5
  fade 0 30 0
  enter_at 20 0
  enter_at 21 1
  msg 0 0 0 3 0 0 0
  msg 0 0 1 0 0 0 1
  close 2
  end
)";

// The battle: the deployed heroes and the last of the enemy appear, who hold the pass; at turn 2
// its guards come down, victory when their captain falls (the end of the route), defeat when the
// main hero falls.
constexpr const char* S4_BATTLE = R"(
base 0
condtexts 0 1
event 10 trigger 0
  always
  unit_enter 0
  unit_enter 1
  unit_enter 2
  unit_enter 3
  unit_enter 29
  unit_enter 30
  unit_enter 31
  unit_enter 32
  victory_text 0
  defeat_text 1
  msg 0 0 0 1 0 0 2
  msg 0 0 1 0 0 0 3
  close 2
  end
event 11 trigger 8
  turn 2
  goal_point 9 0
  msg 0 0 0 2 0 0 4
  close 2
  end
event 12 trigger 5 4
  gone 1 29
  msg 0 0 0 0 0 0 5
  close 2
  victory 253 400 600
  end
event 13 trigger 5 4
  gone 1 0
  msg 0 0 0 0 0 0 6
  close 2
  defeat
  end
)";

constexpr const char* S4_EPILOGUE = R"(
base 0
event 20 trigger 0
  always
  music 4
  fade 0 30 0
  enter_at 20 0
  enter_at 21 1
  msg 0 0 0 0 0 0 0
  msg 0 0 1 1 0 0 1
  close 2
  end
)";

// ---- Scene 43: the end of the route ----

constexpr const char* ENDING_TALK = R"(
base 0
event 1 trigger 0
  always
  music 0
  fade 0 60 0
  enter_at 20 0
  enter_at 21 1
  msg 0 0 0 0 0 0 0
  msg 0 0 1 1 0 0 1
  close 2
  fade 1 60 0
  wait 60
  end
)";

// ---- Scenario 41: the demo the idle title shows ----

constexpr const char* DEMO_TALK = R"(
base 0
event 1 trigger 0
  always
  music 2
  fade 0 30 0
  enter_at 20 0
  enter_at 21 1
  msg 0 0 1 20 0 0 0
  msg 0 0 0 0 0 0 1
  msg 0 0 1 20 0 0 2
  close 2
  wait 40
  fade 1 30 0
  wait 30
  end
)";

// Texts shared by the battles' message files (the first seven of each).
const std::vector<std::string> shared_texts = {
    "드디어 국경에 도착했다.\n저 너머가 적의 요새다.#모두 준비는 되었나?",
    "언제든지 좋습니다.\n명령만 내려 주십시오.",
    "첫째 줄\n둘째 줄\n셋째 줄\n넷째 줄\n다섯째 줄\n여섯째 줄",
    "정면으로 돌격한다",
    "숲으로 돌아간다",
    "여기서 기다린다",
    "요새를 지켜라!",
};

std::vector<CampaignScenario> make_campaign() {
    std::vector<CampaignScenario> c;

    CampaignScenario s0{0, {}};
    s0.parts[0] = CampaignPart{
        0,
        S0_TALK,
        {{"THE WAR BEGINS", "북쪽에서 전쟁이 시작되었다.\nWar has come from the north."},
         {"TO THE BORDER", "국경 마을로 가십시오.\nGo to the border village."}},
        speakers,
        {},
        {}};
    c.push_back(s0);

    CampaignScenario s1{1, {}};
    s1.parts[0] = CampaignPart{
        0,
        S1_TALK,
        {{"WELCOME", "마을에 온 것을 환영하네.\nWelcome to the village."},
         {"THE ROAD IS LONG", "국경까지 가는 길은 멀다.\nThe road to the border is long."},
         {"SHALL WE GO", "지금 떠나겠는가?\nShall we go now?"},
         {"THE FORD IS HELD", "여울목을 적이 지키고 있습니다.\nThe enemy holds the ford."},
         {"HURRY", "서두르십시오.\nPlease hurry."}},
        speakers,
        story_heroes(),
        {}};
    {
        CampaignPart battle{2, S1_BATTLE, {}, speakers, {}, {}};
        battle.texts = {
            {"DEFEAT THE COMMANDER", "적장을 쓰러뜨려라\nDefeat the commander"},
            {"THE HERO FALLS", "주인공이 쓰러지면 패배\nLost if the hero falls"},
            {"NONE SHALL CROSS", "아무도 이 여울을 건너지 못한다!\nNone shall cross this ford!"},
            {"FORWARD", "모두 앞으로!\nForward, all of you!"},
            {"MIND THE RIVER",
             "강을 조심하십시오. 다리로 건너야 합니다.\nMind the river: cross "
             "at the bridge."},
            {"I YIELD", "이럴 수가...\nThis cannot be..."},
            {"WE FALL BACK", "여기까지인가...\nIs this the end...?"}};
        battle.deployment.heroes = {{0, 255}, {1, 255}, {2, 255}};
        battle.deployment.squares = {0, 1, 2, 3};
        battle.units = {enemy(20, 0, 8, 1, 0, true, 20), enemy(23, 1, 9, 1, 0, false, 20),
                        enemy(24, 4, 10, 1, 0, false, 20), enemy(25, 0, 11, 1, 0, false, 20)};
        battle.shop_stock = demo_shop_stock();
        s1.parts[1] = battle;
    }
    s1.parts[2] = CampaignPart{
        4,
        S1_EPILOGUE,
        {{"WE HOLD THE FORD", "여울목을 되찾았다.\nThe ford is ours again."},
         {"THE FORT LIES AHEAD", "언덕 위 요새가 남아 있습니다.\nThe hill fort lies ahead."},
         {"ONWARD", "내일 새벽에 출발한다.\nWe leave at dawn."}},
        speakers,
        story_heroes(),
        {}};
    s1.parts[0]->script = with_supplies(s1.parts[0]->script);
    c.push_back(s1);

    CampaignScenario s2{2, {}};
    s2.parts[0] =
        CampaignPart{3,
                     S2_TALK,
                     {{"THE FORT", "저것이 언덕 위의 요새입니다.\nThere stands the hill fort."},
                      {"WE TAKE IT", "오늘 안에 함락시킨다.\nWe take it before nightfall."},
                      {"I AM WITH YOU", "저도 함께 싸우겠습니다.\nI will fight at your side."}},
                     speakers,
                     story_heroes(),
                     {}};
    {
        CampaignPart battle{3, S2_BATTLE, {}, speakers, {}, {}};
        battle.texts = {
            {"TAKE THE FORT",
             "요새의 적장과 부장을 쓰러뜨려라\nDefeat the commander and his "
             "second"},
            {"THE HERO FALLS", "주인공이 쓰러지면 패배\nLost if the hero falls"},
            {"THE WALLS STAND", "이 성벽은 무너지지 않는다!\nThese walls will not fall!"},
            {"THROUGH THE GATE", "성문을 노려라!\nMake for the gate!"},
            {"BACK TO THE FORT", "요새로 돌아가라!\nBack to the fort!"},
            {"THE FORT FALLS", "요새가... 무너진다...\nThe fort... falls..."},
            {"WE FALL BACK", "여기까지인가...\nIs this the end...?"}};
        battle.deployment.heroes = {{0, 255}, {1, 255}, {2, 255}, {3, 255}};
        battle.deployment.squares = {0, 1, 2, 3, 4};
        battle.units = {enemy(21, 5, 8, 2, 0, true, 20),   enemy(22, 4, 13, 2, 0, true, 20),
                        enemy(26, 1, 9, 1, 0, false, 20),  enemy(27, 0, 10, 1, 0, false, 20),
                        enemy(28, 4, 11, 1, 0, false, 20), enemy(23, 0, 12, 1, 0, false, 20)};
        battle.shop_stock = demo_shop_stock();
        s2.parts[1] = battle;
    }
    s2.parts[2] = CampaignPart{
        4,
        S2_EPILOGUE,
        {{"THE FORT IS OURS", "요새를 손에 넣었다.\nThe fort is ours."},
         {"THE PASS REMAINS",
          "남은 적은 산길을 지키고 있습니다.\nThe last of them hold the mountain pass."}},
        speakers,
        story_heroes(),
        {}};
    c.push_back(s2);

    CampaignScenario s4{4, {}};
    s4.parts[0] = CampaignPart{
        5,
        S4_TALK,
        {{"THE PASS", "산길 위에 적의 마지막 진지가 있다.\nThe enemy's last camp is up the pass."},
         {"ONE MORE FIGHT", "이것이 마지막 싸움이다.\nThis is the last fight."}},
        speakers,
        story_heroes(),
        {}};
    {
        CampaignPart battle{5, S4_BATTLE, {}, speakers, {}, {}};
        battle.texts = {
            {"DEFEAT THE CAPTAIN", "산길의 대장을 쓰러뜨려라\nDefeat the captain of the pass"},
            {"THE HERO FALLS", "주인공이 쓰러지면 패배\nLost if the hero falls"},
            {"THEY HOLD THE HEIGHTS", "적이 높은 곳을 차지하고 있다.\nThey hold the heights."},
            {"UP THE ROAD", "길을 따라 올라갑시다.\nLet us go up the road."},
            {"THE GUARDS COME", "경비병들이 내려옵니다!\nThe guards are coming down!"},
            {"THE PASS IS OPEN", "산길이 열렸다.\nThe pass is open."},
            {"WE FALL BACK", "여기까지인가...\nIs this the end...?"}};
        battle.deployment.heroes = {{0, 255}, {1, 255}, {2, 255}, {3, 255}};
        battle.deployment.squares = {0, 1, 2, 3};
        battle.units = {enemy(29, 5, 8, 2, 0, true, 20), enemy(30, 1, 9, 2, 0, true, 20),
                        enemy(31, 4, 10, 1, 0, false, 20), enemy(32, 0, 11, 1, 0, false, 20)};
        battle.shop_stock = demo_shop_stock();
        s4.parts[1] = battle;
    }
    s4.parts[2] = CampaignPart{
        4,
        S4_EPILOGUE,
        {{"THE WAR IS WON", "전쟁이 끝났다.\nThe war is won."},
         {"PEACE AT LAST", "이제 국경에 평화가 옵니다.\nPeace comes to the border at last."}},
        speakers,
        story_heroes(),
        {}};
    c.push_back(s4);

    CampaignScenario demo_scene{41, {}};
    demo_scene.parts[0] =
        CampaignPart{2,
                     DEMO_TALK,
                     {{"THE BORDER BURNS", "국경의 마을이 불타고 있다.\nThe border villages burn."},
                      {"WHO GOES THERE", "누구냐!\nWho goes there?"},
                      {"YOU WILL SEE", "곧 알게 될 것이다.\nYou will see soon enough."}},
                     speakers,
                     story_heroes(),
                     {}};
    c.push_back(demo_scene);

    CampaignScenario ending{43, {}};
    ending.parts[0] = CampaignPart{0,
                                   ENDING_TALK,
                                   {{"IT IS OVER", "긴 싸움이 끝났다.\nThe long fight is over."},
                                    {"HOME", "이제 집으로 돌아갑시다.\nLet us go home."}},
                                   speakers,
                                   story_heroes(),
                                   {}};
    c.push_back(ending);
    add_spell_events(c);
    return c;
}

// Talk and epilogue maps: 40 x 28 cells, one screen, the heroes on points 20 and 21.
CampaignMap story_map(uint8_t number, uint8_t ground, std::vector<TerrainPatch> patches) {
    CampaignMap m{number, 40, 28, ground, std::move(patches), {}};
    m.points.resize(22, {0, 0});
    m.points[20] = {16, 12};
    m.points[21] = {20, 12};
    return m;
}

std::vector<CampaignMap> make_maps() {
    std::vector<CampaignMap> maps;
    // Map 1, the border ford: a river from north to south with one bridge on the road, the
    // enemy's camp behind it.
    CampaignMap ford{1,
                     56,
                     40,
                     T_GRASS,
                     {{T_FOREST, 6, 3, 8, 6},
                      {T_FOREST, 40, 29, 8, 6},
                      {T_HILL, 36, 5, 8, 6},
                      {T_RIVER, 28, 0, 3, 40},
                      {T_ROAD, 0, 19, 56, 2},
                      {T_BRIDGE, 28, 18, 3, 4},
                      {T_FORTRESS, 44, 16, 8, 8}},
                     {}};
    ford.points.resize(17, {0, 0});
    ford.points[0] = {5, 15};
    ford.points[1] = {5, 23};
    ford.points[2] = {9, 17};
    ford.points[3] = {9, 21};
    ford.points[8] = {46, 19};
    ford.points[9] = {40, 12};
    ford.points[10] = {40, 26};
    ford.points[11] = {34, 19};
    ford.points[MARKER_POINT] = {49, 21};
    maps.push_back(ford);

    // Map 2, the hill fort: the sea to the north, a mountain ridge with a pass, the walled fort
    // in the east with its gate on the road.
    CampaignMap fort{2,
                     64,
                     44,
                     T_PLAIN,
                     {{T_SEA, 0, 0, 64, 4},
                      {T_MOUNTAIN, 22, 10, 6, 12},
                      {T_FOREST, 10, 30, 14, 8},
                      {T_ROAD, 0, 19, 44, 2},
                      {T_FORTRESS, 45, 13, 12, 14},
                      {T_WALL, 44, 12, 14, 1},
                      {T_WALL, 44, 27, 14, 1},
                      {T_WALL, 44, 12, 1, 16},
                      {T_WALL, 57, 12, 1, 16},
                      {T_ROAD, 44, 19, 1, 2}},
                     {}};
    fort.points.resize(17, {0, 0});
    fort.points[0] = {4, 10};
    fort.points[1] = {4, 16};
    fort.points[2] = {4, 24};
    fort.points[3] = {8, 13};
    fort.points[4] = {8, 21};
    fort.points[8] = {50, 19};
    fort.points[9] = {38, 15};
    fort.points[10] = {38, 23};
    fort.points[11] = {30, 30};
    fort.points[12] = {32, 7};
    fort.points[13] = {50, 15};
    fort.points[MARKER_POINT] = {53, 20};
    maps.push_back(fort);

    // Map 4, the mountain pass: a road winding up between the ridges to the captain's camp on
    // the heights in the north-east.
    CampaignMap pass{4,
                     48,
                     36,
                     T_GRASS,
                     {{T_MOUNTAIN, 0, 0, 14, 16},
                      {T_MOUNTAIN, 20, 14, 10, 22},
                      {T_HILL, 30, 0, 18, 12},
                      {T_FOREST, 34, 18, 10, 8},
                      {T_ROAD, 0, 28, 24, 2},
                      {T_ROAD, 14, 6, 2, 24},
                      {T_ROAD, 14, 6, 28, 2}},
                     {}};
    pass.points.resize(17, {0, 0});
    pass.points[0] = {4, 26};
    pass.points[1] = {4, 31};
    pass.points[2] = {8, 28};
    pass.points[3] = {10, 32};
    pass.points[8] = {42, 4};
    pass.points[9] = {36, 8};
    pass.points[10] = {30, 9};
    pass.points[11] = {38, 20};
    pass.points[MARKER_POINT] = {44, 2};
    maps.push_back(pass);

    // The village of the talk parts.
    maps.push_back(story_map(74, T_GRASS,
                             {{T_VILLAGE, 6, 5, 6, 4},
                              {T_VILLAGE, 26, 16, 8, 5},
                              {T_FOREST, 30, 1, 8, 6},
                              {T_ROAD, 0, 12, 40, 2}}));
    // The camp by the river after the first battle.
    maps.push_back(story_map(43, T_GRASS, {{T_RIVER, 0, 20, 40, 3}, {T_FOREST, 2, 2, 10, 5}}));
    // The taken fort after the second battle.
    maps.push_back(story_map(65, T_PLAIN, {{T_FORTRESS, 8, 4, 24, 18}, {T_ROAD, 0, 12, 40, 2}}));
    // The hills of the route's end.
    maps.push_back(story_map(55, T_GRASS, {{T_HILL, 4, 2, 12, 6}, {T_HILL, 24, 18, 12, 6}}));
    // The crossroads between two scenarios.
    maps.push_back(
        story_map(INTERLUDE_MAP, T_GRASS, {{T_ROAD, 0, 12, 40, 2}, {T_ROAD, 18, 0, 2, 28}}));
    return maps;
}

uint8_t terrain_colour(uint8_t t) {
    switch (t) {
    case T_GRASS: return GREEN;
    case T_ROAD: return BROWN;
    case T_FOREST: return DARK_GREEN;
    case T_BRIDGE: return ORANGE;
    case T_FORTRESS: return GREY;
    case T_HILL: return GOLD;
    case T_RIVER: return BLUE;
    case T_SEA: return NAVY;
    case T_MOUNTAIN: return DARK_GREY;
    case T_VILLAGE: return RED;
    case T_WALL: return BLACK;
    default: return YELLOW;
    }
}

Bytes map_picture(const CampaignMap& m) {
    const Bytes terrain = campaign_terrain(m);
    Canvas c(m.width * cell_pixels, m.height * cell_pixels);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            c.rect(x * cell_pixels, y * cell_pixels, cell_pixels, cell_pixels,
                   terrain_colour(terrain[std::size_t(y) * m.width + x]));
            c.pixel(x * cell_pixels, y * cell_pixels, DARK_GREY);
        }
    return c.pcx8();
}

Bytes map_entry_of(const CampaignMap& m) {
    datakit::MapEntryDesc d;
    d.width = m.width;
    d.height = m.height;
    d.terrain = true;
    d.terrain_bytes = campaign_terrain(m);
    d.header[0x22] = 1;  // upper unit layer
    d.header[0x23] = 2;  // ground units
    for (std::size_t i = 0; i < m.points.size() && i < d.points.size(); ++i)
        d.points[i] = m.points[i];
    return datakit::map_entry(d);
}

// The console face file of a part: an offset per face index, then a header per face (no eye or
// mouth frames of their own).
Bytes face_file() {
    constexpr uint32_t faces = 8;
    constexpr uint32_t header = 36;
    Bytes b(4 * faces + header * faces, 0);
    for (uint32_t i = 0; i < faces; ++i) datakit::put_be32(b, 4 * i, 4 * faces + header * i);
    return b;
}

// The console text of a message: one 16-bit code a character, ended by 0.
std::vector<uint16_t> console_text(const char* text) {
    std::vector<uint16_t> t;
    for (const char* c = text; *c; ++c) t.push_back(static_cast<uint8_t>(*c));
    t.push_back(0);
    return t;
}

// The message texts and links of a part: the shared texts with their ids, then each message's
// own text under the link id of its entry in the message table (the entry's two bytes read
// least significant first).
bool message_files(const CampaignPart& part, const Bytes& entry,
                   const datakit::ScenarioEntryLayout& l, Bytes* texts, Bytes* links) {
    std::vector<std::string> all = shared_texts;
    std::vector<datakit::TdtLink> rows;
    for (std::size_t i = 0; i < shared_texts.size(); ++i)
        rows.push_back({static_cast<uint16_t>(0x0100 + i), 0, static_cast<uint16_t>(i + 1)});
    for (std::size_t i = 0; i < part.texts.size(); ++i) {
        const std::size_t e = l.message_table + 4 + 2 * i;
        const uint16_t id = static_cast<uint16_t>(entry[e] | (entry[e + 1] << 8));
        all.emplace_back(part.texts[i].pc);
        rows.push_back({id, 0, static_cast<uint16_t>(all.size())});
    }
    *links = datakit::tdt_links(rows);
    return datakit::tdt_messages(all, *texts);
}

// The voice of each of a part's own messages: a short rising call, pitched by the message, and a
// lower one for its variant "a" (a script may play a line's variant after the line).
void add_voices(std::vector<datakit::QkMember>& voices, uint8_t face_entry, std::size_t first,
                std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        for (const char* variant : {"", "a"}) {
            char name[24];
            std::snprintf(name, sizeof name, "s%03d%03d%s.dsf", face_entry, int(first + i),
                          variant);
            datakit::DsfFields f;
            f.frequency = 11025;
            const uint32_t hz = static_cast<uint32_t>(300 + 40 * (i % 8)) - (*variant ? 80 : 0);
            const Bytes samples = datakit::tone16(f.frequency, hz, 180);
            voices.push_back({name, datakit::dsf(f, samples), datakit::QkBlockKind::STORED});
        }
    }
}

// The map sprite archive of a map without map objects: one marker sprite.
Bytes map_sprite_archive() {
    Canvas c(32, 32);
    c.disc(16, 16, 8, YELLOW);
    return datakit::qk_archive({{"mspr0001.pcx", c.pcx8()}});
}

// Tree tops drawn over the units on maps 2 and 65, members spr00..spr10.
Bytes tree_top_archive() {
    std::vector<datakit::QkMember> m;
    for (int i = 0; i <= 10; ++i) {
        Canvas c(64, 48);
        c.disc(32, 24, 22, DARK_GREEN);
        c.disc(24, 18, 8 + i % 3, GREEN);
        char name[16];
        std::snprintf(name, sizeof name, "spr%02d.pcx", i);
        m.push_back({name, c.pcx8()});
    }
    return datakit::qk_archive(m);
}

bool put(const fs::path& p, const Bytes& data) {
    fs::create_directories(p.parent_path());
    if (datakit::write_file(p.string(), data)) return true;
    std::fprintf(stderr, "make_demo_data: cannot write %s\n", p.c_str());
    return false;
}

void set_entry(std::vector<Bytes>& entries, uint8_t n, const Bytes& data) {
    if (entries.size() <= n) entries.resize(std::size_t(n) + 1);
    entries[n] = data;
}

}  // namespace

const std::vector<CampaignScenario>& demo_campaign() {
    static const std::vector<CampaignScenario> c = make_campaign();
    return c;
}

const std::vector<CampaignMap>& demo_campaign_maps() {
    static const std::vector<CampaignMap> m = make_maps();
    return m;
}

const CampaignMap* campaign_map(uint8_t number) {
    for (const CampaignMap& m : demo_campaign_maps())
        if (m.number == number) return &m;
    return nullptr;
}

Bytes campaign_terrain(const CampaignMap& m) {
    Bytes t(std::size_t(m.width) * m.height, m.ground);
    for (const TerrainPatch& p : m.patches)
        for (int y = p.y; y < p.y + p.h && y < m.height; ++y)
            for (int x = p.x; x < p.x + p.w && x < m.width; ++x)
                t[std::size_t(y) * m.width + x] = p.kind;
    return t;
}

const std::vector<std::string>& shared_message_texts() { return shared_texts; }

bool campaign_scenario_entry(const CampaignPart& part, Bytes* entry,
                             datakit::ScenarioEntryLayout* layout, std::string* error) {
    datakit::ScenarioEntryDesc s;
    if (!datakit::assemble_events(part.script, &s.events, error)) return false;
    s.music = part.music;
    s.deployment = part.deployment;
    s.units = part.units;
    s.shop_stock = part.shop_stock;
    s.faces = part.faces;
    for (const CampaignText& t : part.texts) s.messages.push_back(console_text(t.console));
    *entry = datakit::scenario_entry(s, layout);
    return true;
}

bool write_demo_campaign(const std::string& directory, const Bytes& map_zero) {
    const fs::path dir = directory;
    bool ok = true;
    std::vector<Bytes> scripts, faces, maps{map_zero}, map_sprites{Bytes(256, 0)};
    std::vector<uint8_t> script_entries;
    for (const CampaignScenario& s : demo_campaign()) {
        for (int p = 0; p < 3; ++p) {
            const uint8_t* row = scenario_part_table + s.number * 9 + p * 3;
            if (row[0] == 255) continue;
            if (!s.parts[p]) {
                std::fprintf(stderr, "make_demo_data: scenario %d has no part %d\n", s.number, p);
                ok = false;
                continue;
            }
            const CampaignPart& part = *s.parts[p];
            Bytes entry;
            datakit::ScenarioEntryLayout layout;
            std::string error;
            if (!campaign_scenario_entry(part, &entry, &layout, &error)) {
                std::fprintf(stderr, "make_demo_data: scenario %d part %d: %s\n", s.number, p,
                             error.c_str());
                ok = false;
                continue;
            }
            set_entry(scripts, row[0], entry);
            script_entries.push_back(row[0]);
            set_entry(faces, row[2], face_file());
            // Map 0 is the demo map, written apart.
            if (row[1] != 0 && !campaign_map(row[1])) {
                std::fprintf(stderr, "make_demo_data: scenario %d part %d: no map %d\n", s.number,
                             p, row[1]);
                ok = false;
            }
            Bytes texts, links;
            if (!message_files(part, entry, layout, &texts, &links)) {
                std::fprintf(stderr,
                             "make_demo_data: scenario %d part %d: a text has no code "
                             "page 949 form\n",
                             s.number, p);
                ok = false;
            }
            std::vector<datakit::QkMember> voices;
            add_voices(voices, row[2], shared_texts.size() + 1, part.texts.size());
            char path[40];
            std::snprintf(path, sizeof path, "voice/v%03d.qk", row[2]);
            ok = put(dir / path, datakit::qk_archive(voices)) && ok;
            std::snprintf(path, sizeof path, "tdt/sibr/sibr%03d.tdt", row[0]);
            ok = put(dir / path, texts) && ok;
            std::snprintf(path, sizeof path, "tdt/tlnk/tlnk%03d.tdt", row[0]);
            ok = put(dir / path, links) && ok;
        }
    }
    for (const CampaignMap& m : demo_campaign_maps()) {
        set_entry(maps, m.number, map_entry_of(m));
        set_entry(map_sprites, m.number, Bytes(256, 0));
        char path[40];
        std::snprintf(path, sizeof path, "map/sma%02d.pct", m.number);
        ok = put(dir / path, map_picture(m)) && ok;
        std::snprintf(path, sizeof path, "mapsp/s%03d.qk", m.number);
        ok = put(dir / path, map_sprite_archive()) && ok;
    }
    ok = put(dir / "mao" / "stg02.qk", tree_top_archive()) && ok;
    ok = write_demo_unit_sprites(directory, script_entries) && ok;
    ok = put(dir / "orgdata" / "scen" / "D00.DAT", datakit::console_archive(scripts)) && ok;
    ok = put(dir / "orgdata" / "scen" / "F00.DAT", datakit::console_archive(faces)) && ok;
    ok = put(dir / "orgdata" / "scen" / "S00.MAP", datakit::console_archive(maps)) && ok;
    ok = put(dir / "orgdata" / "scen" / "S00.SP", datakit::console_archive(map_sprites)) && ok;
    return ok;
}

}  // namespace demo
