// The buffer built-ins as scripts call them: the handle table, each built-in's checks and texts,
// stride copies, compression, the text and digest transforms, file loads and saves in a save area of
// the test's own, and the surface and vertex-buffer built-ins over stand-in graphics services.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/BuiltinCall.h"
#include "common/ConsoleCapture.h"
#include "runner/buffer/BufferServices.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/file/FileResolve.h"
#include "runner/function/Function_Buffer.h"
#include "runner/datafile/Options.h"

namespace fs = std::filesystem;
using namespace builtin_call;

namespace {

// Builds a reference to a slot without asking whether a buffer is there, so the tests can also
// name freed slots and indices outside the table, such as 40 and 60.
RValue Ref(int32_t index)
{
    RValue v;
    Buffer_SetRef(&v, index);
    return v;
}
// A reference keeps the buffer tag in its upper 32 bits and the index in the lower 32. The cast
// through uint32_t and back to int32_t turns a low word of 0xFFFFFFFF into -1, the index of the
// reference that failing built-ins such as buffer_decompress return.
int32_t IndexOf(const RValue& v)
{
    EXPECT_EQ(v.Kind(), VALUE_REF);
    EXPECT_EQ(uint64_t(v.v64) >> 32, uint64_t(kRefTagBuffer));
    return int32_t(uint32_t(v.v64));
}
// Copies the bytes up to the used size, not the allocated size. A missing buffer also gives an
// empty vector, so comparing with an empty result does not prove that the buffer exists.
std::vector<uint8_t> Used(int32_t index)
{
    IBuffer* b = Buffer_Get(index);
    return b ? std::vector<uint8_t>(b->Data(), b->Data() + b->UsedSize()) : std::vector<uint8_t>();
}
// Reads in binary mode so that bytes compare exactly. A file that cannot be opened reads as an
// empty string.
std::string ReadFileText(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Gives each test an empty buffer table, newly registered built-ins and a directory named after
// the test, with the save area and the bundle side by side in it. The literal indices in the tests
// rely on numbering that starts at 0.
class BufferBuiltins : public ::testing::Test {
protected:
    void SetUp() override
    {
        Code_Function_Free();
        Buffer_RegisterBuiltins();
        Buffer_FreeTable();
        root = fs::path(KZ_TEST_BINARY_DIR) / "buffer_builtins" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Files left by an earlier run would otherwise satisfy the load and existence checks.
        fs::remove_all(root);
        fs::create_directories(root / "save");
        fs::create_directories(root / "bundle");
        File_SetRoots((root / "bundle").c_str(), (root / "save").c_str());
        // This option outlives a single test, so it is set here; the refused save to outside.bin
        // depends on it being off.
        Options_Get().allowLeavingSandbox = false;
    }
    void TearDown() override
    {
        Buffer_FreeTable();
        File_SetRoots(nullptr, nullptr);
        Buffer_SetSurfaceServices(nullptr);
        Buffer_SetVertexServices(nullptr);
        Code_Function_Free();
    }
    // For creations expected to succeed: IndexOf records a failure when the result is not a buffer
    // reference. Tests of refused arguments call buffer_create directly.
    int32_t Create(int size, int type, int alignment = 1)
    {
        return IndexOf(Call("buffer_create", {size, type, alignment}));
    }
    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
    // whole test.
    ErrorRecorder errors;
    fs::path root;
};

// Positions are measured from buffer_create, so built-ins registered ahead of the buffer ones
// would not disturb the test. The first four must be consecutive, and two later entries pin the
// distances 12 and 44.
TEST_F(BufferBuiltins, RegisteredInTableOrder)
{
    const char* first[] = {"buffer_create", "buffer_delete", "buffer_write", "buffer_read"};
    int32_t base = -1;
    ASSERT_TRUE(Code_Function_Find("buffer_create", &base));
    for (int i = 0; i < 4; ++i) {
        int32_t at = -1;
        ASSERT_TRUE(Code_Function_Find(first[i], &at));
        EXPECT_EQ(at, base + i);
    }
    int32_t last = -1, async = -1;
    ASSERT_TRUE(Code_Function_Find("buffer_decompress", &last));
    EXPECT_EQ(last, base + 44);
    ASSERT_TRUE(Code_Function_Find("buffer_save_async", &async));
    EXPECT_EQ(async, base + 12);
    // The table is still empty and the handle is a plain number instead of a reference; index 0 is
    // therefore refused by the built-in's own check.
    Call("buffer_save_async", {0, "x", 0, 1});
    EXPECT_TRUE(HasError("Illegal Buffer Index 0"));
}

// The first creation makes 32 slots, indices 0 to 31 fill them, and the 33rd buffer (index 32)
// doubles the table to 64. Deleting 3 makes the next creation take 3 again instead of 33.
TEST_F(BufferBuiltins, TableGrowsBy32ThenDoublesAndReusesTheLowestIndex)
{
    EXPECT_EQ(Buffer_TableLength(), 0);
    EXPECT_EQ(Create(4, eBuffer_Grow), 0);
    EXPECT_EQ(Buffer_TableLength(), 32);
    for (int i = 1; i < 32; ++i) EXPECT_EQ(Create(4, eBuffer_Grow), i);
    EXPECT_EQ(Buffer_TableLength(), 32);
    EXPECT_EQ(Create(4, eBuffer_Grow), 32);
    EXPECT_EQ(Buffer_TableLength(), 64);
    Call("buffer_delete", {Ref(3)});
    EXPECT_EQ(Create(4, eBuffer_Grow), 3);
    int32_t highest = 0, length = 0;
    // 33 creations, one deletion and one more creation leave 33 live buffers in slots 0 to 32,
    // while the length counts all 64 slots.
    EXPECT_EQ(Buffer_CountLive(&highest, &length), 33);
    EXPECT_EQ(highest, 32);
    EXPECT_EQ(length, 64);
    EXPECT_TRUE(Errors().empty());
}

// Freed indices come back lowest first whatever order they were freed in, a slot handed out but
// not yet filled is never handed out twice, and after everything is freed numbering starts at 0.
TEST_F(BufferBuiltins, FreedIndicesReturnLowestFirst)
{
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Create(4, eBuffer_Grow), i);
    for (int i : {70, 5, 99, 40, 6}) Call("buffer_delete", {Ref(i)});
    // Takes an index without storing a buffer in it. The slot still looks empty, so the creations
    // below show that the reservation itself keeps 5 from being handed out again: they get 6, 40,
    // 70 and 99, then the new indices 100 and 101.
    const int32_t reserved = Buffer_AllocIndex();
    EXPECT_EQ(reserved, 5);
    for (int expected : {6, 40, 70, 99, 100, 101}) EXPECT_EQ(Create(4, eBuffer_Grow), expected);
    Buffer_SetSlot(reserved, nullptr); // given back unfilled
    EXPECT_EQ(Create(4, eBuffer_Grow), 5);
    Buffer_FreeAll();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Create(4, eBuffer_Grow), i);
    EXPECT_TRUE(Errors().empty());
}

// Each case breaks one argument and leaves the others valid, so the expected text belongs to a
// single check. The table length of 0 afterwards shows that the checks come before a slot is
// allocated.
TEST_F(BufferBuiltins, CreateChecksAndTexts)
{
    struct Case {
        int size, type, alignment;
        const char* error;
    } cases[] = {
        {-1, 1, 1, "buffer_create: Illegal size -1"},
        {4, 1, 0, "buffer_create: Illegal alignment size 0"},
        {4, 1, 1025, "buffer_create: Illegal alignment size 1025"},
        {4, 9, 1, "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                  "buffer_vbuffer"},
    };
    for (const Case& c : cases) {
        Errors().clear();
        RValue r = Call("buffer_create", {c.size, c.type, c.alignment});
        EXPECT_EQ(Num(r), -1.0) << c.error;
        EXPECT_TRUE(HasError(c.error)) << c.error;
    }
    EXPECT_EQ(Buffer_TableLength(), 0);  // no slot was taken
    const int32_t fast = Create(16, eBuffer_Fast, 512);
    EXPECT_EQ(Num(Call("buffer_get_type", {Ref(fast)})), 3.0);
    EXPECT_EQ(Num(Call("buffer_get_alignment", {Ref(fast)})), 512.0);
}

// Buffer c gets index 0 and b gets index 1, which is the number in the texts below. Once b is
// deleted its slot is free but still inside the table, a different case from an index beyond the
// table's end.
TEST_F(BufferBuiltins, MissingBuffersAndTheirTexts)
{
    const int32_t c = Create(4, eBuffer_Grow);
    const int32_t b = Create(4, eBuffer_Fixed);
    Call("buffer_delete", {Ref(b)});
    Call("buffer_delete", {Ref(b)});  // a free slot is ignored silently
    EXPECT_TRUE(Errors().empty());
    // buffer_get_type and buffer_exists answer for a missing buffer without raising an error,
    // unlike buffer_get_size below.
    EXPECT_EQ(Num(Call("buffer_get_type", {Ref(b)})), -1.0);
    EXPECT_EQ(Num(Call("buffer_get_type", {"text"})), -1.0);
    EXPECT_FALSE(Call("buffer_exists", {Ref(b)}).val != 0);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Num(Call("buffer_get_size", {Ref(b)})), -1.0);
    EXPECT_TRUE(HasError("Illegal Buffer Index 1"));
    Errors().clear();
    // The two creations made a table of 32 slots, so 40 fails on the range before any slot is
    // looked at.
    Call("buffer_get_size", {Ref(40)});  // outside the table: the reference getter's text
    EXPECT_TRUE(HasError("invalid reference to (buffer) - requested 40 max is 32"));
    Errors().clear();
    RValue undef;
    // The error text counts arguments from one, so the undefined value is argument 3.
    Call("buffer_write", {Ref(c), 1, undef});
    EXPECT_TRUE(HasError("buffer_write: argument 3 incorrect type (undefined) expecting a Number (KZGR)"));
    Errors().clear();
    Call("buffer_copy", {Ref(c), 0, 1, Ref(c), 0});
    EXPECT_TRUE(HasError("Source and Destination buffers can't be the same"));
    // The live buffer c takes the other side in both copies, so the text tells which of the two
    // handles was bad.
    Call("buffer_copy", {Ref(c), 0, 1, Ref(b), 0});
    EXPECT_TRUE(HasError("Illegal Destination Buffer Index 1"));
    Call("buffer_copy", {Ref(b), 0, 1, Ref(c), 0});
    EXPECT_TRUE(HasError("Illegal Source Buffer Index 1"));
    Call("buffer_set_used_size", {Ref(c), -2});
    EXPECT_TRUE(HasError("Illegal size passed to buffer_set_used_size -2"));
    Errors().clear();
    // Unlike the texts above, those of compress and decompress carry no index.
    Call("buffer_compress", {Ref(b), 0, -1});
    EXPECT_TRUE(HasError("Error in buffer_compress(): Illegal Buffer Index"));
    Call("buffer_decompress", {Ref(b)});
    EXPECT_TRUE(HasError("Error in buffer_decompress(): Illegal Buffer Index"));
}

// Type 5 takes four bytes, as the position and used size after the write below show, so reading it
// from a two-byte fixed buffer runs past the end.
TEST_F(BufferBuiltins, ReadPastTheEndAndUsedSize)
{
    const int32_t fixed = Create(2, eBuffer_Fixed);
    EXPECT_EQ(Num(Call("buffer_read", {Ref(fixed), 5})), 0.0);
    EXPECT_TRUE(HasError("Attempting to read from outside the buffer, returning 0"));
    Errors().clear();
    const int32_t fast = Create(1, eBuffer_Fast);
    // Moves to position 1, the end of the one-byte buffer, so the next read has nothing left.
    Call("buffer_seek", {Ref(fast), 0, 1});
    EXPECT_EQ(Num(Call("buffer_read", {Ref(fast), 1})), 0.0);
    EXPECT_TRUE(Errors().empty());  // a fast buffer's end is silent
    const int32_t g = Create(8, eBuffer_Grow);
    Call("buffer_write", {Ref(g), 5, 7});
    // Asking for 2 yields 4, the bytes already written and the current position. Asking for 100
    // yields 8, the created size: the request is clamped and does not enlarge even a grow buffer.
    // Neither call moves the position.
    Call("buffer_set_used_size", {Ref(g), 2});
    EXPECT_EQ(Num(Call("buffer_get_used_size", {Ref(g)})), 4.0);
    Call("buffer_set_used_size", {Ref(g), 100});
    EXPECT_EQ(Num(Call("buffer_get_used_size", {Ref(g)})), 8.0);
    EXPECT_EQ(Num(Call("buffer_tell", {Ref(g)})), 4.0);
    EXPECT_EQ(Num(Call("buffer_sizeof", {9})), 8.0);
    EXPECT_EQ(Num(Call("buffer_sizeof", {11})), 0.0);
    // Peeks at offset 0 and compares the integer payload of the result directly, without
    // converting it to a real.
    RValue peek = Call("buffer_peek", {Ref(g), 0, 5});
    EXPECT_EQ(peek.v64, 7);
}

TEST_F(BufferBuiltins, ResizeAndDeleteWaitForQueuedLoads)
{
    const int32_t b = Create(4, eBuffer_Grow);
    // Sets by hand the count that a queued load would hold, so the test needs no asynchronous file
    // work.
    Buffer_Get(b)->m_AsyncRefCount = 1;
    Call("buffer_delete", {Ref(b)});
    EXPECT_TRUE(HasError("Cannot delete buffer, it's in use by 1 others"));
    Call("buffer_resize", {Ref(b), 64});
    EXPECT_TRUE(HasError("Cannot resize buffer, it's in use by 1 others"));
    EXPECT_EQ(Buffer_Get(b)->Size(), 4);
    // The hold must be dropped first, or the calls below would be refused for it and never reach
    // the size check.
    Buffer_Get(b)->m_AsyncRefCount = 0;
    Call("buffer_resize", {Ref(b), -3});
    EXPECT_TRUE(HasError("buffer_resize: Illegal size -3"));
    Call("buffer_resize", {Ref(b), 16});
    EXPECT_EQ(Buffer_Get(b)->Size(), 16);
}

// The arguments are source, source offset, size, source stride, count, destination, destination
// offset and destination stride. The handles are passed here as plain numbers, which the built-in
// accepts as well as references.
TEST_F(BufferBuiltins, CopyStride)
{
    const int32_t src = Create(10, eBuffer_Fixed);
    // Byte i holds 10 + i, so a copied value shows which offset it came from.
    for (int i = 0; i < 10; ++i) Call("buffer_write", {Ref(src), 1, 10 + i});
    // From a fixed source of 10 bytes at offset 8, size 4, count 1: two bytes, then the end.
    const int32_t dst = Create(8, eBuffer_Fixed);
    EXPECT_EQ(Num(Call("buffer_copy_stride", {src, 8, 4, 0, 1, dst, 0, 0})), 0.0);
    EXPECT_EQ(Used(dst), (std::vector<uint8_t>{18, 19}));
    // Two bytes of every third into every second place, into a grow buffer sized for it.
    const int32_t g = Create(1, eBuffer_Grow);
    // The chunks start at 0, 3 and 6 in the source and land at 0, 4 and 8. The last one ends at 8
    // + 2 = 10, which becomes the size of the grow buffer, and the gaps read as zero.
    Call("buffer_copy_stride", {src, 0, 2, 3, 3, g, 0, 4});
    EXPECT_EQ(Buffer_Get(g)->Size(), 10);
    EXPECT_EQ(Used(g), (std::vector<uint8_t>{10, 11, 0, 0, 13, 14, 0, 0, 16, 17}));
    // A negative source offset counts back from the end.
    const int32_t d2 = Create(2, eBuffer_Fixed);
    // -2 + 10 = 8, so the last two bytes are copied.
    Call("buffer_copy_stride", {src, -2, 2, 0, 1, d2, 0, 0});
    EXPECT_EQ(Used(d2), (std::vector<uint8_t>{18, 19}));
    // So does a negative destination offset, and a grow destination is sized from that place.
    const int32_t g2 = Create(8, eBuffer_Grow);
    // -2 + 8 = 6, and four bytes from there end at 10, so the buffer grows from 8 to 10 and the
    // six bytes in front stay zero.
    Call("buffer_copy_stride", {src, 0, 4, 0, 1, g2, -2, 0});
    EXPECT_EQ(Used(g2), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 10, 11, 12, 13}));
    // Empty buffers copy nothing (and never divide by their size).
    const int32_t empty = Create(0, eBuffer_Wrap);
    // Returning from these two calls is the whole check: wrapping an offset by a size of 0 would
    // be a division by zero.
    Call("buffer_copy_stride", {empty, -1, 2, 0, 1, d2, 0, 0});
    Call("buffer_copy_stride", {src, 0, 2, 0, 1, empty, -1, 0});
    Call("buffer_copy_stride", {src, 0, -1, 0, 1, d2, 0, 0});
    EXPECT_TRUE(HasError("Size cannot be a negative number"));
    Call("buffer_copy_stride", {src, 0, 1, 0, -1, d2, 0, 0});
    EXPECT_TRUE(HasError("Count cannot be a negative number"));
}

// With alignment 8 the one-byte writes land at 0, 8, up to 56 and then start again at 0, so 64
// writes go round the buffer eight times. The used size ends at 57, not 64.
TEST_F(BufferBuiltins, CompressKeepsTypeAndAlignment)
{
    const int32_t w = Create(64, eBuffer_Wrap, 8);
    for (int i = 0; i < 64; ++i) Call("buffer_write", {Ref(w), 1, i % 4});
    const int32_t z = IndexOf(Call("buffer_compress", {Ref(w), 0, -1}));
    // The buffer is dereferenced right below, so a failed compression has to stop the test here.
    ASSERT_GE(z, 0);
    IBuffer* zb = Buffer_Get(z);
    EXPECT_EQ(zb->Type(), eBuffer_Wrap);
    EXPECT_EQ(zb->Alignment(), 8);
    // The result is exactly as large as the compressed stream, with its position at the start.
    EXPECT_EQ(zb->UsedSize(), zb->Size());
    EXPECT_EQ(zb->Tell(), 0);
    EXPECT_EQ(zb->Data()[0], 0x78);  // zlib header
    const int32_t back = IndexOf(Call("buffer_decompress", {Ref(z)}));
    EXPECT_EQ(Used(back), Used(w));
    // A fast buffer decompresses into a fast buffer positioned at its end.
    const int32_t fz = IndexOf(Call("buffer_create", {zb->Size(), eBuffer_Fast, 1}));
    std::memcpy(Buffer_Get(fz)->Data(), zb->Data(), size_t(zb->Size()));
    // The memcpy goes around Write, which would have raised the used size, so it is set by hand.
    Buffer_Get(fz)->SetUsedSize(zb->Size());
    const int32_t fb = IndexOf(Call("buffer_decompress", {Ref(fz)}));
    EXPECT_EQ(Buffer_Get(fb)->Type(), eBuffer_Fast);
    EXPECT_EQ(Buffer_Get(w)->UsedSize(), 57);  // the last byte written sits at 56
    EXPECT_EQ(Buffer_Get(fb)->Size(), 57);
    EXPECT_EQ(Buffer_Get(fb)->Tell(), 57);
    // Bytes that are not a zlib stream: the -1 reference and the inflate line, which the debug
    // console prints (silent unless that console is on).
    const int32_t junk = Create(4, eBuffer_Grow);
    // 12345 is 0x3039, stored low byte first as 39 30 00 00. A zlib header read as a big-endian
    // 16-bit number must be a multiple of 31; 0x3930 is 14640, which leaves 8, hence the header
    // error below.
    Call("buffer_write", {Ref(junk), 5, 12345});
    {
        CConsoleCapture quiet(false);
        Call("buffer_decompress", {Ref(junk)});
        EXPECT_EQ(quiet.Get(), "");
    }
    CConsoleCapture cap;
    EXPECT_EQ(IndexOf(Call("buffer_decompress", {Ref(junk)})), -1);
    EXPECT_TRUE(cap.Has("inflate failed with error:-3 incorrect header check\n"));
    // The buffer has a size of 4 but nothing was written, so its used size is 0 and there is
    // nothing to compress.
    const int32_t empty = Create(4, eBuffer_Grow);
    EXPECT_EQ(IndexOf(Call("buffer_compress", {Ref(empty), 0, -1})), -1);
}

// Writing type 13 adds no terminating zero: the buffer holds exactly the three bytes of abc, so a
// size of -1, meaning up to the used end, gives the same base64 text as a size of 3 would.
TEST_F(BufferBuiltins, TextAndDigestVectors)
{
    const int32_t b = Create(0, eBuffer_Grow);
    Call("buffer_write", {Ref(b), 13, "abc"});
    EXPECT_EQ(Str(Call("buffer_base64_encode", {Ref(b), 0, -1})), "YWJj");
    EXPECT_EQ(Str(Call("buffer_base64_encode", {Ref(b), 0, 2})), "YWI=");
    EXPECT_EQ(Str(Call("buffer_md5", {Ref(b), 0, 3})), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Str(Call("buffer_sha1", {Ref(b), 0, 3})), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The built-in returns the CRC without the usual final inversion. The common CRC-32 of abc is
    // 0x352441C2, and its complement is 0xCADBBE3D. The wrap check below writes the same inversion
    // out as an XOR.
    EXPECT_EQ(Num(Call("buffer_crc32", {Ref(b), 0, 3})), double(0xCADBBE3Du));
    const int32_t empty = Create(0, eBuffer_Grow);
    // The three transforms treat an empty range differently: base64 gives an empty text, SHA-1
    // gives the digest of zero bytes, and MD5 gives undefined.
    EXPECT_EQ(Str(Call("buffer_base64_encode", {Ref(empty), 0, -1})), "");
    EXPECT_EQ(Str(Call("buffer_sha1", {Ref(empty), 0, -1})), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Call("buffer_md5", {Ref(empty), 0, -1}).Kind(), VALUE_UNDEFINED);
    // A wrap range continues at the start: CRC of abcd from 2 for 4 is the CRC of cdab.
    const int32_t w = Create(4, eBuffer_Wrap);
    Call("buffer_write", {Ref(w), 13, "abcd"});
    EXPECT_EQ(Num(Call("buffer_crc32", {Ref(w), 2, 4})), double(0xFFFFFFFFu ^ 0x9853BE9Fu));
    // Decoding.
    const int32_t d = IndexOf(Call("buffer_base64_decode", {"YWJj"}));
    EXPECT_EQ(Used(d), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(Buffer_Get(d)->Size(), 3);
    EXPECT_EQ(IndexOf(Call("buffer_base64_decode", {""})), -1);
    // Texts that decode to nothing give no buffer, even where their length promises bytes; a text
    // that stops early keeps what it decoded up to there.
    struct DecodeCase {
        const char* text;
        std::vector<uint8_t> bytes;  // empty: no buffer
    } decodes[] = {{"=", {}}, {"====", {}}, {"Y", {}}, {"!!!!", {}}, {"!AAAA", {}}, {"=AAAA", {}},
                   {"YQ", {'a'}}, {"YW Jj", {'a'}}, {"YWJj====", {'a', 'b', 'c'}}};
    // Each character carries 6 bits, so Y alone cannot fill a byte, while YQ gives 12 bits and
    // therefore one byte. YW Jj stops at the space after 12 bits and keeps the a; surplus padding
    // after a complete text changes nothing.
    for (const DecodeCase& c : decodes) {
        const RValue r = Call("buffer_base64_decode", {c.text});
        if (c.bytes.empty()) {
            EXPECT_EQ(IndexOf(r), -1) << c.text;
        } else {
            ASSERT_GE(IndexOf(r), 0) << c.text;
            EXPECT_EQ(Used(IndexOf(r)), c.bytes) << c.text;
            Call("buffer_delete", {r});
        }
    }
    const int32_t two = Create(2, eBuffer_Fixed);
    // The text decodes to three bytes, but the fixed buffer has room for two; the third is dropped
    // and the buffer keeps its size.
    Call("buffer_base64_decode_ext", {Ref(two), "YWJj", 0});
    EXPECT_EQ(Used(two), (std::vector<uint8_t>{'a', 'b'}));
}

TEST_F(BufferBuiltins, SaveAndLoadThroughTheSaveArea)
{
    // Save with offset 10 on a buffer whose used size is 4 writes its last byte only.
    const int32_t b = Create(8, eBuffer_Fixed);
    // Stored low byte first as 11 22 33 44, so the last used byte is 0x44 although the buffer has
    // eight bytes.
    Call("buffer_write", {Ref(b), 5, 0x44332211});
    // An offset beyond the used size is pulled back to the last used byte, 3 here.
    // buffer_save_async differs: its offset past the end produces an empty file.
    Call("buffer_save_ext", {Ref(b), "one.bin", 10, -1});
    EXPECT_EQ(ReadFileText(root / "save" / "one.bin"), "\x44");
    // SetUp creates no sub folder, so the save has to create it.
    EXPECT_EQ(Num(Call("buffer_save", {Ref(b), "sub/all.bin"})), 0.0);
    EXPECT_EQ(ReadFileText(root / "save" / "sub" / "all.bin"), std::string("\x11\x22\x33\x44", 4));
    // Partial load: source offset 2, size 100 of a 5-byte file into an empty grow buffer at 1.
    std::ofstream(root / "bundle" / "five.bin", std::ios::binary) << "ABCDE";
    const int32_t g = Create(0, eBuffer_Grow);
    // Three bytes remain after offset 2, so the size of 100 is cut to 3. Written at offset 1 they
    // grow the empty buffer to 4 bytes, and the skipped byte 0 is zero.
    Call("buffer_load_partial", {Ref(g), "five.bin", 2, 100, 1});
    EXPECT_EQ(Used(g), (std::vector<uint8_t>{0, 'C', 'D', 'E'}));
    // buffer_load prefers the save area; a missing file gives -1 and the console line.
    std::ofstream(root / "save" / "five.bin", std::ios::binary) << "saved";
    const int32_t l = IndexOf(Call("buffer_load", {"five.bin"}));
    EXPECT_EQ(Used(l), (std::vector<uint8_t>{'s', 'a', 'v', 'e', 'd'}));
    EXPECT_EQ(Buffer_Get(l)->Type(), eBuffer_Grow);
    {
        CConsoleCapture quiet(false);  // the failure line is the debug console's
        Call("buffer_load", {"none.bin"});
        EXPECT_EQ(quiet.Get(), "");
    }
    CConsoleCapture cap;
    EXPECT_EQ(Num(Call("buffer_load", {"none.bin"})), -1.0);
    EXPECT_TRUE(cap.Has("ERROR!!! :: Failed to open file: none.bin for buffer_load()\n"));
    EXPECT_EQ(Num(Call("buffer_load", {"http://example.com/x"})), -1.0);
    // A name outside the sandbox is refused with the console line; nothing is written.
    Call("buffer_save", {Ref(b), (root / "outside.bin").string()});
    // The path lies in the test's own directory, next to the save area and the bundle but inside
    // neither.
    EXPECT_FALSE(fs::exists(root / "outside.bin"));
    EXPECT_TRUE(cap.Has("Error! not allowing file operation with filename '" + (root / "outside.bin").string() + "'.\n"));
}

// Stand-in surfaces: 2 x 2 pixels of 4 bytes, and one whose byte count passes 32 bits.
std::map<int32_t, std::vector<uint8_t>> g_pixels;
// Counts the calls that reach writeColour, so a test can tell that a refused request never got
// that far. It is file-wide like g_pixels because the lambdas below capture nothing, and a test
// has to reset both before use.
int g_writes = 0;
BufferSurfaceServices FakeSurfaces()
{
    BufferSurfaceServices s;
    s.exists = [](int32_t id) { return id == 1 || id == 2; };
    // Surface 1 needs 2 * 2 * 4 = 16 bytes. Surface 2 needs 65536 * 65536 * 4 = 2^34 bytes, whose
    // low 32 bits are all zero, so a 32-bit product would come out as 0 and pass any size check.
    s.colourFormat = [](int32_t id, int32_t* w, int32_t* h, int32_t* b) {
        *w = id == 1 ? 2 : 65536;
        *h = id == 1 ? 2 : 65536;
        *b = 4;
        return true;
    };
    // Fails unless the caller asks for exactly the number of bytes stored, which catches a wrong
    // size computed by the built-in.
    s.readColour = [](int32_t id, uint8_t* out, size_t n) {
        if (g_pixels[id].size() != n) return false;
        std::memcpy(out, g_pixels[id].data(), n);
        return true;
    };
    s.writeColour = [](int32_t id, const uint8_t* in, size_t n) {
        ++g_writes;
        g_pixels[id].assign(in, in + n);
        return true;
    };
    return s;
}

// A transfer that does not fit is skipped without an error, while an unknown surface raises one.
// The write counter separates the transfer that happened from those that were skipped.
TEST_F(BufferBuiltins, SurfaceRoundTripOverStandInServices)
{
    const int32_t b = Create(20, eBuffer_Fixed);
    Call("buffer_get_surface", {Ref(b), 1, 0});
    EXPECT_TRUE(HasError("surface does not exist 1"));  // no surface module: no surfaces
    Errors().clear();
    const BufferSurfaceServices s = FakeSurfaces();
    Buffer_SetSurfaceServices(&s);
    g_pixels.clear();
    g_writes = 0;
    for (int i = 0; i < 20; ++i) Buffer_Get(b)->Data()[i] = uint8_t(i);
    // 4 + 16 = 20 fills the buffer to its last byte, the largest offset that still fits.
    Call("buffer_set_surface", {Ref(b), 1, 4});
    EXPECT_EQ(g_pixels[1], std::vector<uint8_t>(Buffer_Get(b)->Data() + 4, Buffer_Get(b)->Data() + 20));
    Call("buffer_set_surface", {Ref(b), 1, 5});   // 5 + 16 > 20: nothing
    Call("buffer_set_surface", {Ref(b), 1, -1});  // negative offset: nothing
    Call("buffer_set_surface", {Ref(b), 2, 0});   // 2^34 bytes: nothing (the product is 64-bit)
    EXPECT_EQ(g_writes, 1);
    // Starts with no bytes at all, so the read has to grow it to the 16 bytes of the surface.
    const int32_t g = Create(0, eBuffer_Grow);
    Call("buffer_get_surface", {Ref(g), 1, 0});
    EXPECT_EQ(Used(g), g_pixels[1]);
    // A fixed buffer takes whole rows only: 12 bytes hold one row of 8.
    const int32_t f = Create(12, eBuffer_Fixed);
    Call("buffer_get_surface", {Ref(f), 1, 0});
    EXPECT_EQ(Buffer_Get(f)->Tell(), 8);
    EXPECT_TRUE(Errors().empty());
    Call("buffer_get_surface", {Ref(f), 7, 0});
    EXPECT_TRUE(HasError("surface does not exist 7"));
}

// Vertex buffer 3 is usable, 4 is frozen, 5 is empty, and other ids do not exist. Before the
// services are set, even 3 is unknown.
TEST_F(BufferBuiltins, VertexBufferBuiltinsOverStandInServices)
{
    Call("buffer_create_from_vertex_buffer", {3, eBuffer_Fixed, 1});
    EXPECT_TRUE(HasError("buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist."));
    Errors().clear();
    // A byte's value is its offset plus 1, so the three 16-byte vertices begin with 1, 17 and 33.
    // The array is static, which lets the lambda below use it without a capture.
    static const uint8_t verts[3 * 16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                          33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48};
    BufferVertexServices vs;
    vs.get = [](int32_t id, BufferVertexSource* out) {
        if (id < 3 || id > 5) return false;
        out->frozen = id == 4;
        out->vertexCount = id == 5 ? 0 : 3;
        out->format = 16;  // the built-in 16-byte format
        out->bytes = verts;
        return true;
    };
    Buffer_SetVertexServices(&vs);
    const int32_t b = IndexOf(Call("buffer_create_from_vertex_buffer", {3, eBuffer_Grow, 4}));
    EXPECT_EQ(Used(b), std::vector<uint8_t>(verts, verts + 48));
    // Starts at vertex 1 and asks for 10, but two vertices remain, so the count is cut to 2 and
    // the buffer holds bytes 16 to 47.
    const int32_t e = IndexOf(Call("buffer_create_from_vertex_buffer_ext", {3, eBuffer_Fixed, 1, 1, 10}));
    EXPECT_EQ(Used(e), std::vector<uint8_t>(verts + 16, verts + 48));
    struct Case {
        const char* name;
        std::vector<Arg> args;
        const char* error;
    };
    // Valid start vertices are 0 to 2, so 3 is the first one out of range.
    const Case cases[] = {
        {"buffer_create_from_vertex_buffer", {4, 1, 1}, "Can't create buffer from frozen vertex buffer."},
        {"buffer_create_from_vertex_buffer", {5, 1, 1}, "Can't create buffer from empty vertex buffer."},
        {"buffer_create_from_vertex_buffer", {3, 1, 2000}, "buffer_create_from_vertex_buffer: Illegal alignment size"},
        {"buffer_create_from_vertex_buffer_ext", {3, 1, 1, 0, 0}, "buffer_create_from_vertex_buffer_ext: Specified number of verts invalid."},
        {"buffer_create_from_vertex_buffer_ext", {3, 1, 1, 3, 1}, "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range."},
        {"buffer_copy_from_vertex_buffer", {9, 0, 1, Ref(b), 0}, "buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index"},
        {"buffer_copy_from_vertex_buffer", {3, 0, 1, Ref(60), 0}, "buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index"},
    };
    for (const Case& c : cases) {
        Errors().clear();
        int32_t index = -1;
        // Stops the test when the name is unknown; the index would stay -1 and read in front of
        // the function table.
        ASSERT_TRUE(Code_Function_Find(c.name, &index));
        std::vector<RValue> a;
        for (const Arg& x : c.args) a.push_back(x.v);
        RValue r;
        // The routine is entered by hand, so the current built-in is set around the call and the
        // previous one put back afterwards.
        const BuiltinFunction* prev = Code_SetCurrentBuiltin(&g_BuiltinFunctions[index]);
        g_BuiltinFunctions[index].routine(r, nullptr, nullptr, int32_t(a.size()), a.data());
        Code_SetCurrentBuiltin(prev);
        EXPECT_TRUE(HasError(c.error)) << c.error;
    }
    // Copy two vertices from the second into a wrap destination at 40: the copy runs round.
    const int32_t w = Create(48, eBuffer_Wrap);
    // Two vertices are 32 bytes, starting with the value 17. Eight of them fill offsets 40 to 47,
    // and the ninth, 25, lands at offset 0.
    Call("buffer_copy_from_vertex_buffer", {3, 1, 2, Ref(w), 40});
    EXPECT_EQ(Buffer_Get(w)->Data()[40], 17);
    EXPECT_EQ(Buffer_Get(w)->Data()[0], 25);
}

}  // namespace
