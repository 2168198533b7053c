#pragma once
// Windows, menus and text.
#include "core/core.h"
