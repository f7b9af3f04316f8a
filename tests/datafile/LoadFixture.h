// Shared helpers of the data-file loader tests: console capture and a load of writer-built bytes.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/ConsoleCapture.h"
#include "runner/object/Object.h"
#include "runner/path/Path.h"
#include "runner/room/RoomTable.h"
#include "runner/datafile/DataFile.h"
#include "tools/datawin/Corrupt.h"
#include "tools/datawin/DataWinWriter.h"

namespace loadtest {

struct SLoadResult {
    bool firstPass = false;
    bool secondPass = false;
};

// Frees everything a load made (as shutdown does), so no test leaves tables behind.
inline void UnloadAll() {
    Game_Unload();
    Path_FreeAll();
    Object_FreeAll();
    Room_Free();
}

// Copies the bytes into a fresh data image and runs both passes.
inline SLoadResult LoadBytes(const std::vector<uint8_t>& bytes) {
    Game_Unload();
    DataFile_SetImageCopy(bytes.data(), (uint32_t)bytes.size());
    SLoadResult r;
    r.firstPass = Code_Load(DataImage_Start(), DataImage_Size());
    r.secondPass = LoadGameData();
    return r;
}

// A small game with a bit of everything the writer knows.
inline kztools::CGame SampleGame() {
    kztools::CGame g;
    g.header.formatVersion = 17;
    g.header.projectName = "sample";
    g.header.displayName = "Sample Game";
    g.header.gameId = 4242;
    g.header.windowFlags = 1;  // fullscreen
    g.header.gameSpeed = 60.0f;
    g.options.constants = {{"@@SleepMargin", "3"}, {"@@VersionMajor", "1"}, {"level", "hard"}};
    kztools::SPath square;
    square.name = "pth_square";
    square.points = {{0, 0, 100}, {10, 0, 100}, {10, 10, 100}, {0, 10, 100}};
    g.paths.push_back(square);
    kztools::SPath curve;
    curve.name = "pth_curve";
    curve.kind = 1;
    curve.closed = false;
    curve.points = {{0, 0, 100}, {100, 0, 50}, {100, 100, 100}};
    g.paths.push_back(curve);
    kztools::SRoom room;
    room.name = "rm_first";
    g.rooms.push_back(room);
    room.name = "rm_second";
    g.rooms.push_back(room);
    kztools::SObject obj;
    obj.name = "obj_thing";
    g.objects.push_back(obj);
    return g;
}

}  // namespace loadtest
