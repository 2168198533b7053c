#include "combat/fight_context.h"

uint8_t striking_side;  // placeholder: core scenario flow
