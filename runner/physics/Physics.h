// The physics module's face to the runner: installing its services (instance bodies, the phy_
// variables, the room loader's game speed) and registering the 100 physics built-ins in the
// "Physics.." group. The world itself is PhysicsWorld.h.
#pragma once

// Installs the instance services, the built-in variables' body and contact hooks and the room
// services the module answers.
void Physics_InstallModule();
// Registers the built-ins in their table order.
void Physics_RegisterBuiltins();
