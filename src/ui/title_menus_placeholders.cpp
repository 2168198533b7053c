#include "ui/title_menus.h"

int TITLE_Menu(int* out) {
    // placeholder: ui title menus
    *out = 0;
    return 1;
}
