// The script built-ins of the instance, place, collision and motion commands.
#pragma once

// Registers them, in the order the command table gives (indices depend on it).
void Command_RegisterBuiltins();
