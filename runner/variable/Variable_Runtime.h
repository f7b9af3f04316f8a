// Start-up wiring of the built-in variables and the time sources into the script runtime.
#pragma once

// Installs, once per start:
//  - the interpreter's access to the built-in variables: a variable scope that sends built-in
//    variable ids of instances (and the built-in scope's global group) to the built-in variable
//    table, finds byte-code scripts by number in the script table, and hands everything else to
//    the scope that was installed before it;
//  - the time sources' script calls (callbacks that are scripts, methods and compiled functions).
void Variable_BuiltIn_InstallRuntime();
