#pragma once
// The combat forecast.
#include <cstdint>

// Looks the current pair up in the scenario's pair table before the forecast.
void FORECAST_PairFind();
// The combat forecast; 1 when finished with out 0 backed out, non-zero confirmed.
int FORECAST_Main(int* out);
