// The room save record: a live room written into a save-game buffer as typed values (caption,
// size, speed, persistence, creation code, views, layers with their background, tilemap, sprite
// and tile elements, then the active and the deactivated instances).
// Main thread only.
#pragma once

class CRoom;
class IBuffer;

// Appends the room's save record. A room that uses physics cannot be saved: the script error
// "ERROR: game_save unavailable for rooms using physics" is reported and nothing is written.
// False when nothing (or not everything) was written.
bool Room_WriteToSaveBuffer(CRoom* room, IBuffer* buffer);
