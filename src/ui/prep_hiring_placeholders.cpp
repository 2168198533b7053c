#include "ui/prep_hiring.h"

int16_t merc_type_list[MERC_TYPE_LIST_SIZE];  // placeholder: ui preparation hiring

void MERC_Init() {
    // placeholder: ui preparation hiring
}

int MERC_Main(uint8_t) {
    // placeholder: ui preparation hiring
    return 1;
}

int16_t MERC_TroopCheck(int, int, int) {
    // placeholder: ui preparation hiring
    return 0;
}

int MERC_TypeListMake(uint8_t) {
    // placeholder: ui preparation hiring
    for (int16_t& t : merc_type_list) t = MERC_TYPE_NONE;
    return 0;
}
