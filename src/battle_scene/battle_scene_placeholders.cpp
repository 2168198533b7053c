#include "battle_scene/battle_scene.h"
