#include "combat/combat.h"
