#pragma once
// The logo, title, game-over and ending screens.
#include <cstdint>

uint8_t LOGO_LogoMain();   // placeholder: core title screens
uint8_t LOGO_TitleMain();  // placeholder: core title screens
