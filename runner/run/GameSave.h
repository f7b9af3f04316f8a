// Game save and load: a snapshot of the running game (header, globals, cameras, every live room
// with its layers, views and instances, the virtual keys) written into a buffer at once, and
// restored at the start of the next step (before input is polled and before any event runs).
//
// The stream is typed little-endian values, with the buffer's alignment between them:
//   header      s32 854, game id, current room, pending room change, transition kind, score,
//               show score, score display set; string score caption; s32 lives, show lives;
//               string lives caption; f64 health; s32 show health; string health caption;
//               s32 cursor sprite, frame counter, drawing enabled
//   globals     slot count and values, flag-byte count and values, map count and (slot, value)
//   cameras     slot count; per slot present and the camera record
//   rooms       room count, next instance id, last tile id; per room present and the room record
//   virtual keys s32 854, count, per key two s16 and ten s32
//
// A load walks the whole stream first and applies nothing unless every count, id and length in it
// is sound: a truncated or corrupt save is refused with a message and the game stays as it was.
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class IBuffer;

constexpr int32_t kGameSaveVersion = 854;

// Writes the snapshot into the save area. False when a room could not be written (physics).
bool GameSave_Save(const char* name);
// Writes the snapshot at the buffer's position; false when there is no such buffer.
bool GameSave_SaveToBuffer(int32_t bufferIndex);
// The five sections at the buffer's position; false when a part refused (a physics room).
bool GameSave_Write(IBuffer* buffer);

// Queues the file (save area first, then the bundle) for the next step.
void GameSave_QueueLoad(const char* name);
// Queues a script buffer (the script keeps it); false when there is none or a file load is queued.
bool GameSave_QueueLoadFromBuffer(int32_t bufferIndex);
bool GameSave_IsLoadQueued();
// The step's hook: applies a queued load, from the start of its buffer. True when one was applied.
bool GameSave_ApplyQueuedLoad();

// Walks a stream from the buffer's position to the end of the virtual keys, checking every count,
// id and length against what the game holds and what the buffer holds; the position is restored.
// On failure *why says what is wrong.
bool GameSave_Check(IBuffer* buffer, std::string* why);
// Checks, then applies, the stream at the buffer's position. False (nothing changed) when the
// check fails. Every reader the apply uses must accept what the check passed; should one refuse a
// room record all the same, the load stops there and returns false with a current room in place
// (the rooms read so far, or the saved current room entered afresh from its record).
bool GameSave_Apply(IBuffer* buffer);
