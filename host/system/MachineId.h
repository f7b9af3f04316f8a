// The machine identifier: a stable text that names this machine to the runner (the device key of
// the secure map files, the "udid" of the system information) without revealing the machine's own
// id. It is the SHA-1, as 40 lower-case hex digits, of the systemd/D-Bus machine id
// ("/etc/machine-id", else "/var/lib/dbus/machine-id") followed by ":" and the game's id, so two
// games on one machine get different identifiers and the raw id never reaches a file or a script.
// "NOT SUPPORTED" when neither file can be read.
#pragma once
#include <cstdint>
#include <string>

std::string OS_GetMachineId(uint32_t gameId);
// The same over the given id files (tests).
std::string OS_GetMachineIdFrom(const char* const* files, int count, uint32_t gameId);
