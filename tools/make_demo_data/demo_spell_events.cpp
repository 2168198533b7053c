#include "demo_spell_events.h"

#include <string>

namespace demo {

namespace {

constexpr uint8_t FORD_SCENARIO = 1;
constexpr int BATTLE_PART = 1;

// After the first spell of the operations (trigger 11) the commander answers with a spell of
// his own on himself.
std::string ford_events() {
    return "event " + std::to_string(FORD_SPELL_EVENT) +
           " trigger 11\n"
           "  always\n"
           "  cast_at_unit " +
           std::to_string(FORD_COMMANDER_SPELL) + " " + std::to_string(FORD_COMMANDER) + " " +
           std::to_string(FORD_COMMANDER) +
           "\n"
           "  end\n";
}

}  // namespace

void add_spell_events(std::vector<CampaignScenario>& campaign) {
    for (CampaignScenario& s : campaign) {
        if (s.number != FORD_SCENARIO || !s.parts[BATTLE_PART]) continue;
        CampaignPart& battle = *s.parts[BATTLE_PART];
        // The script text must outlive the campaign table, which keeps a pointer to it.
        static const std::string script = std::string(battle.script) + ford_events();
        battle.script = script.c_str();
    }
}

}  // namespace demo
