// runner/debug: the debug tools. This file: the remote debugger's link. A debug server (a socket
// server whose clients are debugger links) answers the packets an external debugger sends once a
// link has logged in: pause, resume, step, restart, quit, the status reply with frame rates,
// memory, events and the profile, the state of the script machine, breakpoints and watches, the
// game's static picture and the contents of data structures, buffers and surfaces.
//
// Request: u32 0xBE11C0DE, u32 44, u32 total length (header included), u32 command, body.
// Reply:   u32 0xBE11C0DE, u32 total length, u32 command, body. Little-endian throughout.
//
// Every request is read through a bounded reader (DebuggerWire.h): a body shorter than its command
// needs reads as zeros past its end and never past the packet. Ids of objects and arrays and
// breakpoint sites come from the wire and are checked before use (DebugIds.h, Debug_SiteIsValid).
//
// Nothing starts the server unless asked: the runner's "-debugserver PORT" switch does, on the
// loopback address unless the options widen it. Main thread only, except the debugger thread,
// which serves the links while a modal dialog holds the main thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class kzSocket;
class kzServer;

constexpr uint32_t kDebuggerMagic = 0xBE11C0DEu;
// The interface version the game data reply announces.
constexpr uint32_t kDebuggerVersion = 21;

// The start-up step: the interpreter takes its source lines from the code inspection services
// (call stacks, error reports, steps). Starts no server.
void Debug_InitRemoteInterface();

// Starts the debug server on a port (0: any free one), on 127.0.0.1 unless `anyAddress`. False
// when it cannot listen; a server already running is kept (true).
bool Debug_StartServer(int32_t port, bool anyAddress);
// Closes the server and its links and forgets the debugger's state (connection, pause, quit).
void Debug_StopServer();
// The port the debug server listens on, -1 without one.
int32_t Debug_ServerPort();
kzServer* Debug_Server();

// Handles one packet of a debugger link. The reply is built in `reply` (cleared first) and sent on
// the link when there is one (tests and the fuzz target pass none and read `reply`).
void ProcessDebugPacket(kzSocket* link, std::vector<uint8_t>* reply, const uint8_t* data, int32_t size);
// A debugger packet that arrived on a logged-in link (called by the debug server): answered on it.
void Debug_ServeLinkPacket(kzSocket* link, const uint8_t* data, int32_t size);

// The per-frame work: serves the links (with the breakpoint words lifted), samples the frame rate
// while running, picks the instance under the mouse while paused, and destroys the server after a
// quit once no link is left. Returns at once without a server.
void Debug_NetworkUpdate();
// Runs while the game is held paused inside script code: true when a step was requested.
bool Debug_PauseLoop();

bool Debug_IsConnected();
// A link completed its login (true) or the last one closed (false).
void Debug_SetConnected(bool on);
bool Debug_IsPaused();
// Pause or resume as the debugger sees it (a resume outside fullscreen raises the window).
void Debug_SetPaused(bool paused);
// A link closed: breakpoints go, the game resumes, the debugger is disconnected.
void Debug_LinkClosed();
// Frame pacing as the debugger asks for it (status flags bit 1 switches it off).
bool Debug_PacingOff();

// The debugger thread: while a modal dialog blocks the main thread, it keeps serving the links.
void Debug_StartThread();
void Debug_StopThread();

// The mouse picker: on a press of the left button, the first active instance of the room under
// the mouse becomes the instance under the mouse.
void Debug_PickInstanceUnderMouse();
int32_t Debug_InstanceUnderMouse();

// Breakpoint sites are addresses of instruction words: a site is valid when it is an instruction
// boundary inside the byte code of one of the runner's code records. Adding a valid site keeps its
// condition (a compiled expression) beside the interpreter's entry; false for an invalid site or
// a full table.
bool Debug_SiteIsValid(uint64_t site);
bool Debug_AddBreakpoint(uint64_t site, const uint8_t* condition, size_t conditionSize);
// Reads a compiled expression as the debugger sends it (name, byte code, variable, function and
// string fixups, string constants) and applies its fixups to a private copy of the code. False
// when it does not read whole or a fixup lies outside the code; *unknownVariable is set when a
// variable it names does not exist.
bool Debug_PrepareExpression(const uint8_t* data, size_t size, std::vector<uint8_t>* code,
                             std::vector<std::string>* strings, bool* unknownVariable);
// The room switch that restarts the game puts the breakpoints back that a restart command lifted,
// and ends the restart the debugger asked for.
void Debug_ReapplyAfterRestart();
// True from the debugger's restart command until the restarted game has entered its first room:
// game_end then does nothing, so that an end requested while the old game shuts down neither runs
// the game-end code (which runs once per run) nor turns the restart into an end.
bool Debugger_RestartPending();
void Debugger_SetRestartPending(bool pending);

// The script error being shown to the debugger (sent once by the next VM-state reply).
void Debug_SetErrorText(const char* text);
