#pragma once
// The Windows shell: the process entry and start-up.

int WinMain();
