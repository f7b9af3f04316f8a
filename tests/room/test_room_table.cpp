// The room table: ROOM chunk, names, room order and the run-time additions.
#include <gtest/gtest.h>

#include "runner/datafile/DataFile.h"
#include "runner/object/Object.h"
#include "runner/path/Path.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "tools/datawin/Corrupt.h"
#include "tools/datawin/DataWinWriter.h"

namespace {
// Fixture that builds a data file in memory, loads it as a game and checks the room table through
// its functions. What was loaded is freed again after the test.
class RoomTableTest : public ::testing::Test {
protected:
    // The rooms and the other tables go first, and the game data they were read from goes last.
    void TearDown() override {
        Room_Free();
        Object_FreeAll();
        Path_FreeAll();
        Game_Unload();
    }
    // LoadGameData stands first in the condition, so it runs even when Code_Load failed; the
    // result is true when both succeeded.
    bool Load(const std::vector<uint8_t>& bytes) {
        Game_Unload();
        DataFile_SetImageCopy(bytes.data(), (uint32_t)bytes.size());
        bool first = Code_Load(DataImage_Start(), DataImage_Size());
        return LoadGameData() && first;
    }
    // Rooms are named rm_0, rm_1 and so on by index. The order is separate and may leave rooms
    // out.
    static kztools::CGame Game(int rooms, std::vector<int32_t> order, int version = 17) {
        kztools::CGame g;
        g.header.formatVersion = version;
        g.header.roomOrder = std::move(order);
        g.header.lastInstanceId = 100123;
        g.header.lastTileId = 777;
        for (int i = 0; i < rooms; ++i) {
            kztools::SRoom r;
            r.name = "rm_" + std::to_string(i);
            g.rooms.push_back(r);
        }
        return g;
    }
};
}  // namespace

TEST_F(RoomTableTest, LoadNamesOrderAndCounters) {
    ASSERT_TRUE(Load(kztools::DataWin_BuildOrThrow(Game(4, {3, 1, 2}))));
    EXPECT_EQ(Room_GetCount(), 4);
    EXPECT_STREQ(Room_GetName(2), "rm_2");
    EXPECT_EQ(Room_FindByName("rm_3"), 3);
    EXPECT_EQ(Room_FindByName("rm_9"), -1);
    EXPECT_EQ(Room_GetFirst(), 3);
    EXPECT_EQ(Room_GetLast(), 2);
    // With the order 3, 1, 2 the chain runs from 3 to 1 to 2 and then gives -1; neighbours follow
    // the order, not the index.
    EXPECT_EQ(Room_GetNext(3), 1);
    EXPECT_EQ(Room_GetNext(1), 2);
    EXPECT_EQ(Room_GetNext(2), -1);
    EXPECT_EQ(Room_GetPrevious(2), 1);
    EXPECT_EQ(Room_GetPrevious(3), -1);
    EXPECT_EQ(Room_GetNext(0), -1);  // not in the order
    EXPECT_TRUE(Room_IsFirst(Room_GetByIndex(3)));
    EXPECT_FALSE(Room_IsFirst(Room_GetByIndex(1)));
    EXPECT_FALSE(Room_IsFirst(nullptr));
    EXPECT_EQ(Room_GetNextInstanceId(), 100123u);
    EXPECT_EQ(Room_GetSecondIdCounter(), 777u);
    EXPECT_TRUE(Room_GetByIndex(0)->hasRecord);
    EXPECT_NE(Room_GetByIndex(0)->recordOffset, 0u);
    EXPECT_STREQ(Room_GetByIndex(2)->name, "rm_2");
    EXPECT_EQ(Room_GetByIndex(-1), nullptr);
    EXPECT_EQ(Room_GetByIndex(4), nullptr);
}

TEST_F(RoomTableTest, EmptySlotsAndVersionNineOrder) {
    auto bytes = kztools::DataWin_BuildOrThrow(Game(3, {2, 0}, 9));
    auto room = kztools::DataWin_FindChunk(bytes, "ROOM");
    ASSERT_TRUE(room);
    // The chunk data holds a count and then one four-byte offset per slot, so the entry of slot 1
    // lies at 4 + 4 = 8.
    ASSERT_TRUE(kztools::Corrupt_PatchU32(bytes, room->data + 8, 0));  // slot 1 empty
    ASSERT_TRUE(Load(bytes));
    EXPECT_FALSE(Room_Exists(1));
    EXPECT_STREQ(Room_GetName(1), "<undefined>");
    // Used rooms are counted apart from slots: two here, while Room_GetCount stays at three.
    EXPECT_EQ(Room_CountUsed(), 2);
    std::vector<int32_t> ids;
    Room_ListIndices(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(Room_GetFirst(), 2);
    EXPECT_EQ(Room_GetNext(2), 0);
    // An empty slot cannot be copied, and the failed call adds no slot.
    EXPECT_EQ(Room_Duplicate(1), -1);
    EXPECT_EQ(Room_GetCount(), 3);
}

TEST_F(RoomTableTest, AddDuplicateAssign) {
    ASSERT_TRUE(Load(kztools::DataWin_BuildOrThrow(Game(5, {0, 1}))));
    // The new index is the old count; the room joins the end of the table but not the room order.
    EXPECT_EQ(Room_Add(), 5);
    EXPECT_STREQ(Room_GetName(5), "__newroom5");
    EXPECT_EQ(Room_GetByIndex(5)->speed, 30);
    EXPECT_TRUE(Room_GetByIndex(5)->hasRecord);
    EXPECT_EQ(Room_GetByIndex(5)->instanceTable, nullptr);
    EXPECT_EQ(Room_GetNext(5), -1);
    EXPECT_EQ(Room_GetPrevious(5), -1);
    const int32_t d = Room_Duplicate(2);
    EXPECT_EQ(d, 6);
    EXPECT_STREQ(Room_GetName(6), "__newroom6");
    EXPECT_TRUE(Room_GetByIndex(6)->createdAtRunTime);
    EXPECT_FALSE(Room_GetByIndex(2)->createdAtRunTime);
    // The duplicate has a synthetic record of its own and the source's size and speed.
    EXPECT_TRUE(Room_GetByIndex(6)->hasRecord);
    EXPECT_EQ(Room_GetByIndex(6)->recordOffset, 0u);
    EXPECT_EQ(Room_GetByIndex(6)->speed, Room_GetByIndex(2)->speed);
    // Assign replaces the target by a new copy; the old record stays alive (it may be in use) and
    // is freed with the table (checked by the sanitizer build).
    CRoom* before = Room_GetByIndex(0);
    EXPECT_TRUE(Room_Assign(0, 3));
    EXPECT_NE(Room_GetByIndex(0), before);
    // The copy keeps the offset of the record it came from, unlike the duplicate above with its
    // synthetic record at 0.
    EXPECT_EQ(Room_GetByIndex(0)->recordOffset, Room_GetByIndex(3)->recordOffset);
    EXPECT_EQ(Room_GetByIndex(0)->active.count, 0);  // placed instances are made on entry
    EXPECT_FALSE(Room_Assign(0, 99));
    EXPECT_FALSE(Room_Assign(99, 0));
    // TearDown calls this again, so it has to work on an already empty table.
    Room_Free();
    EXPECT_EQ(Room_GetCount(), 0);
    EXPECT_EQ(Room_GetFirst(), -1);
}

TEST_F(RoomTableTest, CorruptRoomRecord) {
    auto bytes = kztools::DataWin_BuildOrThrow(Game(2, {}));
    // Offset 4 is the entry of room 0. Its bad value makes the whole load report failure, yet room
    // 1 is still read.
    ASSERT_TRUE(kztools::Corrupt_OffsetPastEnd(bytes, "ROOM", 4));
    EXPECT_FALSE(Load(bytes));
    EXPECT_FALSE(Room_Exists(0));
    EXPECT_TRUE(Room_Exists(1));
}
