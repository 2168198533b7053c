#include "map/map.h"

void CUR_MoveAct(ActionSlot* slot) { (void)slot; }  // placeholder: map cursor
