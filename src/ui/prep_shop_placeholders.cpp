#include "ui/prep_shop.h"

void SHOP_Init() {
    // placeholder: ui preparation shop
}

int SHOP_Main() {
    // placeholder: ui preparation shop
    return 1;
}
