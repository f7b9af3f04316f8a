// The particle module's place in the runner: its start-up, room and shutdown steps, the services it
// reads from the main loop, its layers, its handle counts and asset lookups. Called once, at the
// start of pre-initialisation (before the module steps run).
#pragma once

void Particle_InstallModule();
