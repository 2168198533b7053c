#pragma once
// The PC screens that hold the main loop inside one frame and present frames themselves: the
// maker's logo, the picture show at the end of a route and the exit question; and the wait for
// the window focus that they share.

// Pumps the waiting messages; while the main window lacks the focus, waits for it with the CD
// music paused.
void wait_focus();
void show_route_pictures();
// Sets quit_requested when the player chooses to quit.
void exit_question();
void show_maker_logo();
