#pragma once
// The 3D battle scene.
#include "core/core.h"
