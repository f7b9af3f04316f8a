// Start-up of the sequence module, once per run after the collector was (re)initialised: forgets
// every table and prototype of a previous run (their objects went with the collector), restarts
// track ids, and installs the module's services (the plain-struct maker of the collector and the
// shutdown step that empties the animation-curve table).
#pragma once

void Sequence_Init();
