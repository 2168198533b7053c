#include "ui/combat_forecast.h"

void FORECAST_PairFind() {
    // placeholder: ui combat forecast
}

int FORECAST_Main(int* out) {
    // placeholder: ui combat forecast
    *out = 0;
    return 1;
}
