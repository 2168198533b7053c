#pragma once
// The supplies the party finds before the first battle, so that every screen of the preparation
// has something to work on.
namespace demo {

// Items given to the party: a sword and a better one, and a tonic to use.
inline constexpr unsigned char DEMO_SUPPLIED_ITEMS[] = {2, 3, 141};

// The talk script with the supplies handed over just before its last window closes.
const char* with_supplies(const char* talk_script);

}  // namespace demo
