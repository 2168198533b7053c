#include "ui/combat_forecast.h"

void FORECAST_PairFind() {
    // placeholder: ui combat forecast
}

int FORECAST_Main(int* out) {
    // placeholder: ui combat forecast
    // The attack is confirmed.
    *out = 1;
    return 1;
}
