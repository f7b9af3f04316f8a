// The window built-ins (window_*, show_message).
#pragma once

// Registers the window built-ins in their table order (the display group).
void Function_Window_Register();
// Registers show_message, which opens the interaction group.
void Function_Window_RegisterMessages();
