// The operating-system built-ins (display_get_dpi_x ... url_get_domain): script-facing argument
// handling over runner/run/SystemQueries.h.
#pragma once

// Registers the 18 rows in their order; they belong to the platform family ("Tavro..").
void OS_RegisterBuiltins();
