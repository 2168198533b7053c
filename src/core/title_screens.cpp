#include "core/title_screens.h"

uint8_t LOGO_LogoMain() { return 1; }   // placeholder: core title screens
uint8_t LOGO_TitleMain() { return 0; }  // placeholder: core title screens
