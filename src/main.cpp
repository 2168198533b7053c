/*
 * Hands control to WinMain and returns its result as the exit code.
 */
#include "core/shell.h"

int main() { return WinMain(); }
