#pragma once
// Spells the demo campaign's scripts cast themselves.
#include <vector>

#include "demo_campaign.h"

namespace demo {

// Character id of the ford's enemy commander and the support spell he casts on himself once the
// first spell of the battle has been cast.
inline constexpr uint16_t FORD_COMMANDER = 20;
inline constexpr uint8_t FORD_COMMANDER_SPELL = 22;
// Event number of that cast in the ford battle's script.
inline constexpr uint16_t FORD_SPELL_EVENT = 14;

// Adds the scripted casts to the campaign's battle scripts.
void add_spell_events(std::vector<CampaignScenario>& campaign);

}  // namespace demo
