// The main program of the executables: the command line, host start-up and the restart loop.
#pragma once
#include <string>
#include <vector>

// What an executable adds to the runner's start-up.
struct AppStart {
    // Runs once, after the start room has been entered (instances' create events, the room's
    // creation code, room start events) and before the first frame's step. Null: nothing.
    void (*afterStartRoom)() = nullptr;
    // With -startroom: enter room 0 first (so its persistent instances exist), then the named
    // room, before the first frame is drawn; afterStartRoom runs after the named room.
    bool startRoomThroughFirst = false;
    // Stay in the start room: a room change it asks for while it starts is dropped (a game end is
    // kept); one afterStartRoom asks for is made.
    bool keepStartRoom = false;
};

// Runs games until no restart is asked for; returns the process's exit code. args are the command
// line without the program name. The default game is "data.win" beside the executable, else
// fallbackGame when it is not empty. start applies to the first game only: a game chained to with
// "-exit" is another game.
int App_RunnerMain(std::vector<std::string> args, const std::string& fallbackGame,
                   const AppStart& start = {});
