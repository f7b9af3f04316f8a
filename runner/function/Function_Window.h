// The window built-ins (window_*, show_message).
#pragma once

// Registers the window built-ins in their table order.
void Function_Window_Register();
