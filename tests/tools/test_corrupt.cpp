// The corruption mutators, checked with a plain walk of the container, and the byte buffer's
// labels and fix-ups that every writer relies on.
#include <gtest/gtest.h>

#include "tools/DataWinReader.h"
#include "tools/datawin/ByteBuffer.h"
#include "tools/datawin/Corrupt.h"
#include "tools/datawin/DataWinWriter.h"

using namespace kztools;

namespace {

// Builds a new container on each call, because the mutators edit the bytes in place. The two
// objects give the OBJT list entries 0 and 1, so the misalignment test can shift entry 1, check
// that entry 0 stays put and use index 2 as out of range.
std::vector<uint8_t> Sample() {
  CGame g;
  SObject o;
  o.name = "obj";
  g.objects = {o, o};
  g.objects[1].name = "obj2";
  SRoom r;
  r.name = "rm";
  g.rooms = {r};
  return DataWin_BuildOrThrow(g);
}

// Reads a little-endian word. The top byte is cast before its shift, since a promoted int holding
// 0x80 or more would be shifted into the sign bit. Nothing checks the range, so p + 3 must lie
// inside b.
uint32_t U32(const std::vector<uint8_t>& b, size_t p) {
  return b[p] | b[p + 1] << 8 | b[p + 2] << 16 | static_cast<uint32_t>(b[p + 3]) << 24;
}

}  // namespace

TEST(Corrupt, ListsTheChunksOfAValidFile) {
  auto file = Sample();
  auto chunks = DataWin_ListChunks(file);
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks.front().tag, "GEN8");
  EXPECT_EQ(chunks.back().data + chunks.back().size, file.size());
  EXPECT_FALSE(DataWin_FindChunk(file, "NOPE"));
  // Two bytes cannot even hold the 8-byte container header, and the result is an empty list.
  EXPECT_TRUE(DataWin_ListChunks(std::vector<uint8_t>{'F', 'O'}).empty());
}

TEST(Corrupt, FormSizeOffByOne) {
  auto file = Sample();
  ASSERT_TRUE(Corrupt_FormSize(file, 1));
  // The word at 4 counts what follows the 8-byte header, so a delta of 1 claims one byte more than
  // the file has.
  EXPECT_EQ(U32(file, 4), file.size() - 8 + 1);
  EXPECT_THROW(kzread::File{file}, std::runtime_error);
}

TEST(Corrupt, AppendedChunksKeepTheContainerConsistent) {
  auto file = Sample();
  size_t before = file.size();
  ASSERT_TRUE(Corrupt_AppendChunk(file, "XXXX", {1, 2, 3, 4}));
  ASSERT_TRUE(Corrupt_AppendChunk(file, "OBJT"));  // a size-0 chunk after the real one
  // The first append adds an 8-byte header and 4 payload bytes, the second a bare header.
  EXPECT_EQ(file.size(), before + 12 + 8);
  auto chunks = DataWin_ListChunks(file);
  EXPECT_EQ(chunks[chunks.size() - 2].tag, "XXXX");
  EXPECT_EQ(chunks.back().tag, "OBJT");
  EXPECT_EQ(chunks.back().size, 0u);
  EXPECT_EQ(U32(file, 4), file.size() - 8);
}

TEST(Corrupt, InjectedChunksSitInPlaceWithEveryOffsetRight) {
  CGame g;
  SObject o;
  o.name = "obj";
  g.objects = {o};
  SWriteOptions opt;
  // The fields are the tag, the payload and the tag of the chunk to go in front of. No chunk is
  // tagged NONE, and TAIL ends up last.
  opt.inject = {{"QQQQ", {9, 9, 9, 9}, "GEN8"}, {"TAIL", {}, "NONE"}};
  kzread::File f(DataWin_BuildOrThrow(g, opt));
  EXPECT_EQ(f.Order().front(), "QQQQ");
  EXPECT_EQ(f.Order().back(), "TAIL");
  EXPECT_EQ(kzread::ReadObjects(f)[0]->name, "obj");  // offsets account for the extra chunk
  // A size-0 chunk with a known tag placed before the real one.
  opt.inject = {{"OBJT", {}, "OBJT"}};
  auto file = DataWin_BuildOrThrow(g, opt);
  auto chunks = DataWin_ListChunks(file);
  size_t empty = 0, real = 0;
  for (size_t i = 0; i < chunks.size(); ++i) {
    if (chunks[i].tag != "OBJT") continue;
    (chunks[i].size == 0 ? empty : real) = i;
  }
  EXPECT_EQ(empty + 1, real);
  EXPECT_EQ(chunks.back().data + chunks.back().size, file.size());
}

TEST(Corrupt, RenamedAndResizedChunks) {
  auto file = Sample();
  ASSERT_TRUE(Corrupt_RenameChunk(file, "ROOM", "ZZZZ"));
  EXPECT_TRUE(DataWin_FindChunk(file, "ZZZZ"));
  EXPECT_FALSE(DataWin_FindChunk(file, "ROOM"));
  EXPECT_FALSE(Corrupt_RenameChunk(file, "ROOM", "QQQQ"));
  ASSERT_TRUE(Corrupt_SetChunkSize(file, "GEN8", 0));
  // Stop at the first entry: with the size set to 0, the bytes after this header are still the old
  // GEN8 payload and not a real chunk header.
  EXPECT_EQ(DataWin_ListChunks(file)[0].size, 0u);
}

TEST(Corrupt, TruncatedChunkClaimsMoreThanTheFileHolds) {
  auto file = Sample();
  auto objt = *DataWin_FindChunk(file, "OBJT");
  ASSERT_TRUE(Corrupt_TruncateChunk(file, "OBJT", 6));
  // Six payload bytes stay and all later chunks are gone, while the chunk's own size field keeps
  // its old, larger value.
  EXPECT_EQ(file.size(), objt.data + 6);
  EXPECT_EQ(U32(file, 4), file.size() - 8);  // the container itself checks out
  auto last = DataWin_ListChunks(file).back();
  EXPECT_EQ(last.tag, "OBJT");
  EXPECT_GT(last.data + last.size, file.size());
  EXPECT_FALSE(Corrupt_TruncateChunk(file, "OBJT", 1000000));

  auto file2 = Sample();
  size_t n = file2.size();
  ASSERT_TRUE(Corrupt_TruncateFile(file2, n - 3));
  // Unlike the chunk truncation, this one leaves the container size alone: it still says n - 8
  // although n - 3 bytes remain. Asking for n afterwards would grow the file, so it is refused.
  EXPECT_EQ(U32(file2, 4), n - 8);
  EXPECT_FALSE(Corrupt_TruncateFile(file2, n));
}

TEST(Corrupt, OffsetsPastTheEndAndMisalignedRecords) {
  auto file = Sample();
  auto objt = *DataWin_FindChunk(file, "OBJT");
  // The payload starts with a count, so entry 0 is the word at 4 and entry 1 the word at 8.
  uint32_t first = U32(file, objt.data + 4);
  ASSERT_TRUE(Corrupt_OffsetPastEnd(file, "OBJT", 4, 16));
  EXPECT_EQ(U32(file, objt.data + 4), file.size() + 16);
  EXPECT_FALSE(Corrupt_OffsetPastEnd(file, "OBJT", objt.size, 0));

  auto file2 = Sample();
  ASSERT_TRUE(Corrupt_MisalignEntry(file2, "OBJT", 1, 2));
  EXPECT_EQ(U32(file2, objt.data + 8) % 4, 2u);
  // The value of first comes from the other copy, which works because Sample gives the same layout
  // each time.
  EXPECT_EQ(U32(file2, objt.data + 4), first);
  EXPECT_FALSE(Corrupt_MisalignEntry(file2, "OBJT", 2));
  EXPECT_TRUE(Corrupt_PatchU32(file2, 8, 0x12345678));
  // Two bytes are left at that position, too few for a 32-bit word.
  EXPECT_FALSE(Corrupt_PatchU32(file2, file2.size() - 2, 0));
}

TEST(ByteBuffer, LabelsResolveForwardAndBackward) {
  CByteBuffer b;
  LabelId later = b.NewLabel(), early = b.NewLabel();
  b.BindHere(early);
  b.U8(7);
  b.Align(4);
  EXPECT_EQ(b.Size(), 4u);
  // Both labels are written as placeholder words, at 4 and 8. The 16-bit value at 12 is padded up
  // to 16, where later is bound, so with the addend 4 the first word resolves to 20.
  b.OffsetTo(later, 4);
  b.OffsetTo(early);
  b.U16(0xBEEF);
  b.Align();
  b.BindHere(later);
  b.I32(-2);
  b.Resolve();
  EXPECT_EQ(b.ReadU32(4), 16u + 4);
  EXPECT_EQ(b.ReadU32(8), 0u);
  EXPECT_EQ(b.ReadU32(12), 0xBEEFu);
  EXPECT_EQ(b.ReadU32(16), 0xFFFFFFFEu);
}

TEST(ByteBuffer, UnboundLabelsAndBadTagsAreErrors) {
  CByteBuffer b;
  b.OffsetTo(b.NewLabel());
  EXPECT_THROW(b.Resolve(), CToolError);
  EXPECT_THROW(b.Tag("ABC"), CToolError);
  // The buffer holds the one placeholder word, so a patch at 2 would run to byte 6 of 4.
  EXPECT_THROW(b.PatchU32(2, 0), CToolError);
}
