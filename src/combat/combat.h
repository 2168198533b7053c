#pragma once
// Combat, magic and items.
#include "core/core.h"
