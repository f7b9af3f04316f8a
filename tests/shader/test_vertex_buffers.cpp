// Script vertex buffers through their built-ins on the null device: the checked writers (element
// matching, out-of-order warnings, colours), begin/end/freeze, submits in chunks and from frozen
// device buffers, the copies from byte buffers and between vertex buffers with their alignment and
// size rules, the release-mode routines, and the buffer built-ins reading vertex buffers.
#include "ShaderFixture.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"

using namespace shadertest;

namespace {

// Calls the script vertex-buffer built-ins by name on a null device and checks the bytes, counts,
// messages and draws that come out. A typical test builds a format, creates a buffer, writes
// vertices between begin and end, then submits, freezes or copies it. Errors and debug lines
// gather in lists that outlive a single call, so a test clears them before a step whose messages
// it compares as a whole list. Get turns a script handle into the live object, whose data, counts
// and device buffer are then read directly, past the built-ins.
class VertexBufferTest : public ShaderTest {
 protected:
  // A finished script format from the add kinds given (0 position 2-D, 1 position 3-D, 2 colour,
  // 3 normal, 4 texture coordinates; 10 + type for a custom element of usage texcoord).
  static RValue Format(std::initializer_list<int> kinds) {
    // The format calls return null on success. These checks do not stop the helper, so a format
    // that fails to build still yields a value, with id 0 if End did not set one.
    EXPECT_EQ(VertexFormat_Begin(), nullptr);
    for (int k : kinds) {
      // Kinds from 10 up carry the custom type as the excess over 10: 12 becomes type 2, which the
      // tests fill with vertex_float2.
      if (k >= 10)
        EXPECT_EQ(VertexFormat_AddCustom(uint32_t(k - 10), VU_TEXCOORD), nullptr);
      else
        EXPECT_EQ(VertexFormat_Add(EVertexFormatAdd(k)), nullptr);
    }
    uint32_t id = 0;
    EXPECT_EQ(VertexFormat_End(&id), nullptr);
    RValue v;
    // A script reference holds its tag in the upper 32 bits and the id in the lower 32. Without
    // the tag the built-ins would see a plain number, as the refused Real(12345) and Real(3)
    // formats below show.
    v.v64 = int64_t((uint64_t(kRefTagVertexFormat) << 32) | id);
    v.kind = VALUE_REF;
    return v;
  }
  // Cutting to 32 bits drops the tag, so this serves both format and vertex buffer references.
  static int32_t Index(const RValue& ref) { return int32_t(uint32_t(uint64_t(ref.v64))); }
  static VertexBuffer* Get(const RValue& ref) { return VertexBuffer_Get(Index(ref)); }
  // n vertices of (position 3-D, colour) written through the checked writers.
  static RValue Filled(const RValue& fmt, int n) {
    // With the 3-D position and colour format a vertex is 12 + 4 = 16 bytes. Vertex i has x = i,
    // so a copied vertex shows which source vertex it came from.
    RValue vb = Call("vertex_create_buffer");
    Call("vertex_begin", {vb, fmt});
    for (int i = 0; i < n; ++i) {
      Call("vertex_position_3d", {vb, Real(i), Real(2 * i), Real(0)});
      Call("vertex_argb", {vb, Real(0xFF000000u + uint32_t(i))});
    }
    Call("vertex_end", {vb});
    return vb;
  }
  int Warnings() const {
    int n = 0;
    // Searching backwards from position 0 can match only at the start of the line, so each line
    // adds 1 if it begins with the prefix and 0 otherwise.
    for (const auto& l : CapturedDebug()) n += l.rfind("warning - ", 0) == 0;
    return n;
  }
};

TEST_F(VertexBufferTest, WritersMatchElementsAndWarnOutOfOrder) {
  const RValue fmt = Format({VFA_POSITION, VFA_COLOUR, VFA_TEXTCOORD});
  const RValue vb = Call("vertex_create_buffer");
  Call("vertex_begin", {vb, fmt});
  for (int i = 0; i < 2; ++i) {
    // The elements are written in the reverse of their declared order. Each must still land at its
    // declared offset: position at 0, colour at 8, texture coordinates at 12.
    Call("vertex_texcoord", {vb, Real(0.25), Real(0.75)});
    Call("vertex_colour", {vb, Real(0x0000FF), Real(1)});
    Call("vertex_position", {vb, Real(10 + i), Real(20)});
  }
  Call("vertex_end", {vb});
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Warnings(), 2 * 3);  // per vertex: two for the texcoord write, one for the colour write
  EXPECT_TRUE(Logged("warning - vertex_texcoord - vertex buffer is being filled out of order, should be filled in "
                     "same order as format declaration\n"));
  const VertexBuffer* v = Get(vb);
  EXPECT_EQ(v->vertexCount, 2);
  // The stride is 8 + 4 + 8 = 20 bytes, so two vertices use 40.
  EXPECT_EQ(v->used, 40u);
  struct Vtx {
    float x, y;
    uint32_t c;
    float u, w;
  } out[2];
  memcpy(out, v->data, sizeof out);
  EXPECT_EQ(out[1].x, 11.0f);
  EXPECT_EQ(out[1].c, 0xFF0000FFu);
  EXPECT_EQ(out[1].w, 0.75f);

  // Colour alphas: trunc(alpha x 255) clamped.
  const RValue cf = Format({VFA_COLOUR});
  const RValue cb = Call("vertex_create_buffer");
  Call("vertex_begin", {cb, cf});
  // Each write completes a 4-byte vertex. Alpha 0.5 gives 127.5, cut to 127 (0x7F); 2.0 is held at
  // 255 and -1.0 at 0. The data is read while the buffer is still being written, so no vertex_end
  // is needed first.
  for (double a : {1.0, 0.5, 2.0, -1.0}) Call("vertex_color", {cb, Real(0x112233), Real(a)});
  uint32_t c[4];
  memcpy(c, Get(cb)->data, 16);
  EXPECT_EQ((std::vector<uint32_t>{c[0], c[1], c[2], c[3]}),
            (std::vector<uint32_t>{0xFF112233u, 0x7F112233u, 0xFF112233u, 0x00112233u}));
  // The same element twice in one vertex; two float2 elements fill in turn.
  const RValue two = Format({VFA_COLOUR, 12, 12});
  const RValue tb = Call("vertex_create_buffer");
  Call("vertex_begin", {tb, two});
  Call("vertex_float2", {tb, Real(1), Real(2)});
  Call("vertex_float2", {tb, Real(3), Real(4)});
  Errors().clear();
  // Both float2 elements of this vertex are taken, so a third write is refused and must not
  // overwrite either. The colour that follows supplies the missing element and completes the
  // vertex.
  Call("vertex_float2", {tb, Real(5), Real(6)});
  Call("vertex_colour", {tb, Real(0), Real(1)});
  Call("vertex_colour", {tb, Real(0), Real(1)});  // a new vertex: colour is written again
  Call("vertex_colour", {tb, Real(0), Real(1)});
  // The format has no normal, which gives a different message from an element that was already
  // written.
  Call("vertex_normal", {tb, Real(0), Real(0), Real(1)});
  EXPECT_EQ(Errors(), (std::vector<std::string>{"VERTEX BUILDER: element already written, must write the whole vertex first\n\n",
                                                "VERTEX BUILDER: element already written, must write the whole vertex first\n\n",
                                                "VERTEX BUILDER: Vertex format does not contain selected type.\n\n"}));
  // The second vertex has its colour but neither float2, so it is not counted yet.
  EXPECT_EQ(Get(tb)->vertexCount, 1);
  float f[4];
  // The 4-byte colour comes first in the format, so the two float2 elements start at byte 4. The
  // refused 5 and 6 must not appear there.
  memcpy(f, Get(tb)->data + 4, 16);
  EXPECT_EQ((std::vector<float>{f[0], f[1], f[2], f[3]}), (std::vector<float>{1, 2, 3, 4}));
}

TEST_F(VertexBufferTest, LifetimeErrorsAndGrowth) {
  const RValue fmt = Format({VFA_POSITION_3D, VFA_COLOUR});
  // Handle 31 names no vertex buffer here. The texts are compared exactly, and they differ between
  // built-ins in prefix and even in the final full stop, so they can't be folded into one message.
  const struct {
    const char* fn;
    std::vector<RValue> args;
    const char* text;
  } rows[] = {
      {"vertex_create_buffer", {Real(1)}, "vertex_create_buffer: Illegal argument count"},
      {"vertex_delete_buffer", {}, "vertex_delete_buffer: Illegal argument count"},
      {"vertex_delete_buffer", {Real(31)}, "vertex_delete_buffer: Invalid vertex buffer specified"},
      {"vertex_get_number", {Real(31)}, "vertex_get_number: specified vertex buffer doesn't exists"},
      {"vertex_get_number", {}, "vertex_get_number: Illegal argument count"},
      {"vertex_get_buffer_size", {Real(31)}, "Vertex Buffer index is out of range"},
      {"vertex_begin", {Real(31), fmt}, "Illegal vertex buffer specified"},
      {"vertex_end", {Real(31)}, "Illegal vertex buffer specified."},
      {"vertex_position", {Real(31), Real(0), Real(0)}, "VERTEX BUILDER: Illegal vertex buffer specified."},
      {"vertex_position", {Real(31), Real(0)}, "VERTEX BUILDER: Illegal argument count"},
      {"vertex_freeze", {Real(31)}, "vertex_freeze: Illegal vertex buffer specified."},
      {"vertex_freeze", {}, "vertex_freeze: Illegal argument count"},
  };
  for (const auto& r : rows) {
    // Clearing before each call lets the comparison also prove that one bad call raises exactly
    // one error.
    Errors().clear();
    Call(r.fn, r.args);
    EXPECT_EQ(Errors(), std::vector<std::string>{r.text}) << r.fn;
  }
  // A negative size is not refused: the buffer is made with 256 bytes.
  const RValue small = Call("vertex_create_buffer_ext", {Real(-5)});
  EXPECT_EQ(Num(Call("vertex_get_buffer_size", {small})), 256);
  EXPECT_EQ(Num(Call("vertex_get_buffer_size", {Call("vertex_create_buffer")})), 32768);
  Errors().clear();
  // The refused begin leaves the buffer outside writing, and the next calls follow from that: the
  // position write is refused, end is silent, and submit complains that the buffer was never
  // finished. Four calls, three errors.
  Call("vertex_begin", {small, Real(12345)});
  Call("vertex_position_3d", {small, Real(0), Real(0), Real(0)});
  Call("vertex_end", {small});  // ends nothing: the data format is "none"
  Call("vertex_submit", {small, Real(4), Real(-1)});
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Illegal vertex format specified",
                                                "VERTEX BUILDER: Must use vertex_begin() before writing to buffer",
                                                "vertex_submit: Must finish with vertex_end() before submitting."}));
  // Growth: by one vertex plus half the capacity, whenever a vertex would not fit.
  Call("vertex_begin", {small, fmt});
  // 256 bytes hold 16 vertices of 16 bytes. The 17th needs 272, so the capacity becomes 256 + 16 +
  // 128 = 400.
  for (int i = 0; i < 17; ++i) {
    Call("vertex_position_3d", {small, Real(i), Real(0), Real(0)});
    Call("vertex_argb", {small, Real(0)});
  }
  EXPECT_EQ(Num(Call("vertex_get_buffer_size", {small})), 256 + 16 + 128);
  Errors().clear();
  Call("vertex_position_3d", {small, Real(0), Real(0), Real(0)});
  // Ending halfway through the 18th vertex is refused but does not close the buffer, so the
  // missing colour can still be written and the second end succeeds with 18 vertices.
  Call("vertex_end", {small});
  EXPECT_EQ(Errors(), std::vector<std::string>{"Must finish writing vertex before end."});
  Call("vertex_argb", {small, Real(0)});
  Call("vertex_end", {small});
  EXPECT_EQ(Num(Call("vertex_get_number", {small})), 18);
  // A format deleted while a buffer is being written.
  Call("vertex_begin", {small, fmt});
  // The buffer refers to its format without keeping it alive, so the next write has to notice that
  // the format has gone.
  VertexFormat_Delete(uint32_t(Index(fmt)));
  Errors().clear();
  Call("vertex_argb", {small, Real(0)});
  EXPECT_EQ(Errors(), std::vector<std::string>{"VERTEX BUILDER: vertex format invalid\n\n"});
  Call("vertex_delete_buffer", {small});
  EXPECT_EQ(Get(small), nullptr);
  int32_t highest, length;
  // The one buffer left is the default-sized one created above for the size check. The refused
  // creation added none, and the small one has been deleted.
  EXPECT_EQ(VertexBuffer_Stats(&highest, &length), 1);
  EXPECT_EQ(length, 32);
}

TEST_F(VertexBufferTest, SubmitRangesChunksAndFrozenBuffers) {
  const RValue fmt = Format({VFA_POSITION_3D, VFA_COLOUR});
  const RValue vb = Filled(fmt, 50);
  Mark();
  // Asking for 100 vertices from vertex 10 of 50 is cut to the 40 that remain.
  Call("vertex_submit_ext", {vb, Real(4), Real(-1), Real(10), Real(100)});
  // An unfrozen buffer is drawn through the batcher, so the device sees nothing until the flush.
  VertexBuilder_Flush();
  ASSERT_EQ(dev->Draws().size(), 1u);
  EXPECT_EQ(dev->Draws()[0].vertexCount, 40u);
  // Starting past the last vertex is not an error. It draws nothing, so the count of draws stays
  // at 1.
  Call("vertex_submit_ext", {vb, Real(4), Real(-1), Real(60), Real(-1)});
  VertexBuilder_Flush();
  EXPECT_EQ(dev->Draws().size(), 1u);
  Errors().clear();
  // Three separate refusals: a negative offset, a primitive kind that is not accepted, and a
  // texture number that names no texture. The -1 passed elsewhere means no texture and is
  // accepted.
  Call("vertex_submit_ext", {vb, Real(4), Real(-1), Real(-1), Real(3)});
  Call("vertex_submit", {vb, Real(7), Real(-1)});
  Call("vertex_submit", {vb, Real(4), Real(987654321)});
  EXPECT_EQ(Errors(), (std::vector<std::string>{"vertex_submit_ext: offset cannot be a negative number!",
                                                "vertex_submit: Primitive type error.",
                                                "vertex_submit: trying to use a texture that does not exist"}));
  // An unfrozen buffer takes a fan (expanded by the batcher); a frozen one refuses it.
  dev->ClearDraws();
  // A fan of 5 vertices makes 3 triangles, which the batcher writes out as 9 separate vertices.
  Call("vertex_submit_ext", {vb, Real(6), Real(-1), Real(0), Real(5)});
  VertexBuilder_Flush();
  ASSERT_EQ(dev->Draws().size(), 1u);
  EXPECT_EQ(dev->Draws()[0].vertexCount, 9u);
  // Freezing returns 0 and moves the vertices into a device buffer. The memory copy goes away, so
  // code that reads data must check for null after this.
  EXPECT_EQ(Num(Call("vertex_freeze", {vb})), 0);
  EXPECT_EQ(Get(vb)->data, nullptr);
  ASSERT_NE(Get(vb)->gpu, nullptr);
  Errors().clear();
  Call("vertex_submit", {vb, Real(6), Real(-1)});
  EXPECT_EQ(Errors(), std::vector<std::string>{"vertex_submit: Primitive type error."});
  dev->ClearDraws();
  // The start vertex becomes a byte offset into the device buffer: vertex 2 at 16 bytes each is
  // byte 32. No flush is needed, because this draw does not pass through the batcher.
  Call("vertex_submit_ext", {vb, Real(5), Real(-1), Real(2), Real(4)});
  ASSERT_EQ(dev->Draws().size(), 1u);  // straight from its own device buffer
  EXPECT_EQ(dev->Draws()[0].vertexBuffer, Get(vb)->gpu->buffer);
  EXPECT_EQ(dev->Draws()[0].offset, 2u * 16u);
  EXPECT_EQ(dev->Draws()[0].vertexCount, 4u);
  Errors().clear();
  // Freezing is one way. A second freeze and a new begin are both refused, with the same texts as
  // for a handle that does not exist.
  Call("vertex_freeze", {vb});
  Call("vertex_begin", {vb, fmt});
  EXPECT_EQ(Errors(), (std::vector<std::string>{"vertex_freeze: Illegal vertex buffer specified.",
                                                "Illegal vertex buffer specified"}));
  // Position without colour: only a user shader can draw it.
  const RValue bare = Format({VFA_POSITION});
  const RValue bb = Call("vertex_create_buffer");
  Call("vertex_begin", {bb, bare});
  Call("vertex_position", {bb, Real(0), Real(0)});
  Call("vertex_end", {bb});
  Call("vertex_submit", {bb, Real(1), Real(-1)});
  EXPECT_TRUE(HasError("vertex_submit: vertex format not supported by fixed function emulation (at a minimum you "
                       "need position and colour)"));
}

TEST_F(VertexBufferTest, LargeSubmitsGoInWholePrimitives) {
  const RValue fmt = Format({VFA_TEXTCOORD, VFA_COLOUR, VFA_POSITION_3D});  // stride 24
  const RValue vb = Call("vertex_create_buffer");
  Call("vertex_begin", {vb, fmt});
  // An empty begin and end give the buffer its format. The test then sets the size and counts by
  // hand instead of making 60,003 writer calls; the contents don't matter, as only counts are
  // checked.
  Call("vertex_end", {vb});
  VertexBuffer* v = Get(vb);
  ASSERT_TRUE(VertexBuffer_Resize(v, 20001ull * 24));
  v->used = 20001 * 24;
  v->vertexCount = 20001;
  Mark();
  // Taken after the set-up, so that the difference shows just the allocations of this submit.
  const uint64_t allocations = VertexBuilder_GetStats().allocations;
  Call("vertex_submit", {vb, Real(4), Real(-1)});
  VertexBuilder_Flush();
  // Two allocations (16,383 and 3,618 vertices, whole triangles each), which the batcher may
  // still draw together.
  EXPECT_EQ(VertexBuilder_GetStats().allocations, allocations + 2);
  uint32_t drawn = 0;
  for (const auto& d : dev->Draws()) drawn += d.vertexCount;
  EXPECT_EQ(drawn, 20001u);
  dev->ClearDraws();
  v->vertexCount = 20000;
  // Kind 5 is not cut into chunks as kind 4 is. The whole submit is dropped with a log line,
  // although it has one vertex fewer.
  Call("vertex_submit", {vb, Real(5), Real(-1)});
  VertexBuilder_Flush();
  EXPECT_TRUE(Logged("vertex_submit()::size exceeds maximum allowable size\n"));
  EXPECT_EQ(dev->Draws().size(), 0u);
}

TEST_F(VertexBufferTest, CopiesFromByteBuffers) {
  const RValue fmt = Format({VFA_TEXTCOORD, VFA_COLOUR, VFA_POSITION_3D});  // stride 24
  const int32_t b = Buffer_Create(100, 0, 1);
  IBuffer* buf = Buffer_Get(b);
  // Each byte holds its own index, so a byte found in a vertex buffer tells which source offset it
  // was read from.
  for (int i = 0; i < 100; ++i) buf->Data()[i] = uint8_t(i);
  buf->SetUsedSize(100);
  const RValue vb = Call("vertex_create_buffer_from_buffer", {Real(b), fmt});
  const VertexBuffer* v = Get(vb);
  ASSERT_NE(v, nullptr);
  // 100 bytes hold 4 whole vertices of 24 and 4 bytes more. The count rounds down, but used and
  // capacity keep all 100 bytes.
  EXPECT_EQ(v->vertexCount, 4);
  EXPECT_EQ(v->used, 100u);
  EXPECT_EQ(v->capacity, 100u);
  EXPECT_EQ(v->data[99], 99);
  // The new buffer is not in the writing state, so it needs no vertex_end.
  EXPECT_EQ(v->writing, kNoVertexFormat);

  // Two vertices from offset 90 of a wrap buffer continue at its start.
  const int32_t w = Buffer_Create(100, 2, 1);
  for (int i = 0; i < 100; ++i) Buffer_Get(w)->Data()[i] = uint8_t(i);
  const RValue wb = Call("vertex_create_buffer_from_buffer_ext", {Real(w), fmt, Real(90), Real(2)});
  ASSERT_NE(Get(wb), nullptr);
  // Two vertices take 48 bytes: the first 10 come from source offsets 90 to 99, then the reading
  // goes on at offset 0.
  EXPECT_EQ(Get(wb)->capacity, 48u);
  EXPECT_EQ(Get(wb)->data[9], 99);
  EXPECT_EQ(Get(wb)->data[10], 0);
  EXPECT_EQ(Get(wb)->vertexCount, 2);

  // The alignment rows use offset 6 and size 10, neither a multiple of 4. In the last row offset 8
  // passes, so the size is what gets refused. 2147483647 vertices of 24 bytes go beyond what a
  // 32-bit size can hold.
  const struct {
    const char* fn;
    std::vector<RValue> args;
    const char* text;
  } rows[] = {
      {"vertex_create_buffer_from_buffer", {Real(b)}, "vertex_create_buffer_from_buffer: Illegal argument count"},
      {"vertex_create_buffer_from_buffer", {Real(b + 50), fmt}, "vertex_create_buffer_from_buffer: specified buffer doesn't exists"},
      {"vertex_create_buffer_from_buffer", {Real(b), Real(3)}, "vertex_create_buffer_from_buffer: specified vertex format doesn't exist"},
      {"vertex_create_buffer_from_buffer_ext", {Real(b), fmt, Real(0), Real(-1)}, "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
      {"vertex_create_buffer_from_buffer_ext", {Real(b), fmt, Real(0), Real(2147483647.0)}, "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
      {"vertex_update_buffer_from_buffer", {vb, Real(0)}, "vertex_update_buffer_from_buffer: Illegal argument count"},
      {"vertex_update_buffer_from_buffer", {Real(31), Real(0), Real(b)}, "vertex_update_buffer_from_buffer: Vertex Buffer index is out of range"},
      {"vertex_update_buffer_from_buffer", {vb, Real(-4), Real(b)}, "vertex_update_buffer_from_buffer: destination offset must be a positive number"},
      {"vertex_update_buffer_from_buffer", {vb, Real(0), Real(b + 50)}, "vertex_update_buffer_from_buffer: specified buffer doesn't exists"},
      {"vertex_update_buffer_from_buffer", {vb, Real(0), Real(b), Real(-1)}, "vertex_update_buffer_from_buffer: source offset must be a positive number"},
      {"vertex_update_buffer_from_buffer", {vb, Real(6), Real(b)}, "vertex_update_buffer_from_buffer: destination offset must be aligned to a vertex element"},
      {"vertex_update_buffer_from_buffer", {vb, Real(8), Real(b), Real(0), Real(10)}, "vertex_update_buffer_from_buffer: destination size must be aligned to a vertex element"},
  };
  const int32_t buffersBefore = [] {
    int32_t h, l;
    return VertexBuffer_Stats(&h, &l);
  }();
  for (const auto& r : rows) {
    Errors().clear();
    Call(r.fn, r.args);
    EXPECT_EQ(Errors(), std::vector<std::string>{r.text}) << r.text;
  }
  int32_t h, l;
  EXPECT_EQ(VertexBuffer_Stats(&h, &l), buffersBefore);  // the refused creations made nothing
  // Overwrite from 48: 16 bytes from offset 4; used and count grow to cover what was written.
  Errors().clear();
  // Writing 16 bytes at 96 ends at 112, past the 100 bytes held, so capacity and used both grow to
  // exactly 112. 112 / 24 still gives 4 whole vertices. The data block may move as it grows, which
  // is why the checks read it through v.
  Call("vertex_update_buffer_from_buffer", {vb, Real(96), Real(b), Real(4), Real(16)});
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(v->capacity, 112u);
  EXPECT_EQ(v->used, 112u);
  EXPECT_EQ(v->vertexCount, 4);
  EXPECT_EQ(v->data[96], 4);
  Call("vertex_update_buffer_from_buffer", {vb, Real(0), Real(b), Real(100)});  // nothing left to copy
  EXPECT_EQ(v->data[0], 0);
  Buffer_Delete(b);
  Buffer_Delete(w);
}

TEST_F(VertexBufferTest, CopiesBetweenVertexBuffers) {
  const RValue f1 = Format({VFA_POSITION_3D, VFA_COLOUR});
  const RValue f2 = Format({VFA_POSITION_3D, VFA_COLOUR});  // built apart, the same elements
  const RValue other = Format({VFA_POSITION, VFA_COLOUR});
  const RValue dst = Filled(f1, 100);
  const RValue src = Filled(f2, 20);
  // Offsets and counts are in vertices here, not bytes. Ten vertices from 95 end at 105, so the
  // destination grows by 5, and vertex 99 receives source vertex 4, whose x is 4 in place of 99.
  Call("vertex_update_buffer_from_vertex", {dst, Real(95), src, Real(0), Real(10)});
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Get(dst)->vertexCount, 105);
  float x;
  memcpy(&x, Get(dst)->data + 99 * 16, 4);
  EXPECT_EQ(x, 4.0f);
  Call("vertex_update_buffer_from_vertex", {dst, Real(0), src, Real(25)});  // beyond the source: nothing
  memcpy(&x, Get(dst)->data, 4);
  EXPECT_EQ(x, 0.0f);
  // A destination without a data format takes the source's.
  const RValue fresh = Call("vertex_create_buffer");
  // With no source start or count given, all 20 vertices are copied.
  Call("vertex_update_buffer_from_vertex", {fresh, Real(0), src});
  EXPECT_EQ(Get(fresh)->format, Get(src)->format);
  EXPECT_EQ(Get(fresh)->vertexCount, 20);

  const RValue odd = Call("vertex_create_buffer");
  Call("vertex_begin", {odd, other});
  Call("vertex_position", {odd, Real(1), Real(1)});
  Call("vertex_argb", {odd, Real(0)});
  Call("vertex_end", {odd});
  const RValue frozen = Filled(f1, 3);
  Call("vertex_freeze", {frozen});
  // Each row breaks one rule while its other arguments are valid, so each message can be told
  // apart. f1 and f2 were accepted above because their elements agree; odd has a 2-D position and
  // is refused.
  const struct {
    std::vector<RValue> args;
    const char* text;
  } rows[] = {
      {{dst, Real(0)}, "vertex_update_buffer_from_vertex: Illegal argument count"},
      {{Real(31), Real(0), src}, "vertex_update_buffer_from_vertex: destination vertex buffer index is out of range"},
      {{dst, Real(-1), src}, "vertex_update_buffer_from_vertex: destination vertex must be a positive number"},
      {{dst, Real(0), Real(31)}, "vertex_update_buffer_from_vertex: source vertex buffer index is out of range"},
      {{dst, Real(0), dst}, "vertex_update_buffer_from_vertex: source and destination cannot be the same vertex buffer"},
      {{frozen, Real(0), src}, "vertex_update_buffer_from_vertex: destination vertex buffer cannot be frozen"},
      {{dst, Real(0), frozen}, "vertex_update_buffer_from_vertex: source vertex buffer cannot be frozen"},
      {{dst, Real(0), Call("vertex_create_buffer")}, "vertex_update_buffer_from_vertex: unknown source vertex buffer format"},
      {{dst, Real(0), odd}, "vertex_update_buffer_from_vertex: source and destination vertex buffers must use the same vertex format"},
      {{dst, Real(0), src, Real(-2)}, "vertex_update_buffer_from_vertex: source vertex must be a positive number"},
      // The end of the copy computed in 64 bits: past the 32-bit capacity it is refused.
      {{dst, Real(2147483647.0), src}, "vertex_update_buffer_from_vertex: the copy does not fit a vertex buffer"},
  };
  for (const auto& r : rows) {
    Errors().clear();
    Call("vertex_update_buffer_from_vertex", r.args);
    EXPECT_EQ(Errors(), std::vector<std::string>{r.text}) << r.text;
  }
  // No refused copy may change the destination, so it still has the 105 vertices from the first
  // copy.
  EXPECT_EQ(Get(dst)->vertexCount, 105);
}

TEST_F(VertexBufferTest, ReleaseModeSwapsTheRoutinesInAndBack) {
  const RValue fmt = Format({VFA_POSITION_3D, VFA_COLOUR});
  // The switch affects the built-ins as a whole, not one buffer, so it has to be turned off again
  // before the checked messages can be expected.
  VertexBuffer_SetReleaseMode(true);
  const RValue vb = Call("vertex_create_buffer");
  Call("vertex_position_3d", {vb, Real(1), Real(2), Real(3)});  // never begun: nothing
  Call("vertex_begin", {vb, fmt});
  // Unchecked: the bytes land in the order written, whatever the format says.
  Call("vertex_argb", {vb, Real(0xAABBCCDDu)});
  Call("vertex_position_3d", {vb, Real(1), Real(2), Real(3)});
  Call("vertex_position", {Real(31), Real(0), Real(0)});  // a bad handle: nothing
  Call("vertex_position", {Real(-7), Real(0), Real(0)});
  Call("vertex_end", {vb});
  EXPECT_TRUE(Errors().empty());
  const VertexBuffer* v = Get(vb);
  EXPECT_EQ(v->vertexCount, 1);
  EXPECT_EQ(v->used, 16u);
  uint32_t c;
  memcpy(&c, v->data, 4);
  EXPECT_EQ(c, 0xAABBCCDDu);
  Mark();
  Call("vertex_freeze", {vb});
  Call("vertex_submit", {vb, Real(6), Real(-1)});  // a frozen fan: nothing drawn, nothing raised
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(dev->Draws().size(), 0u);
  // Release mode does not silence everything: submits still report a bad handle and a negative
  // offset.
  Call("vertex_submit", {Real(31), Real(4), Real(-1)});
  Call("vertex_submit_ext", {vb, Real(4), Real(-1), Real(-2), Real(1)});
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Vertex Submit being passed an invalid buffer index",
                                                "vertex_submit_ext: offset cannot be a negative number!"}));
  // Each element makes room for a whole vertex: the last element of the vertex that fills 256
  // bytes exactly already grows the block (by one vertex and half the capacity).
  const RValue small = Call("vertex_create_buffer_ext", {Real(256)});
  Call("vertex_begin", {small, fmt});
  // Before the 16th position 240 bytes are used, and 240 + 16 just fits in 256. That position
  // brings used to 252, so the colour asks for 268 and the block grows, although the vertex itself
  // would have ended at 256.
  for (int i = 0; i < 16; ++i) {
    Call("vertex_position_3d", {small, Real(i), Real(0), Real(0)});
    EXPECT_EQ(Num(Call("vertex_get_buffer_size", {small})), 256) << i;
    Call("vertex_argb", {small, Real(0)});
  }
  EXPECT_EQ(Num(Call("vertex_get_buffer_size", {small})), 256 + 16 + 128);
  EXPECT_EQ(Get(small)->vertexCount, 16);
  VertexBuffer_SetReleaseMode(false);
  Errors().clear();
  // The same call that was silent in release mode raises its error again, which proves the checked
  // routines are back.
  Call("vertex_position", {Real(31), Real(0), Real(0)});
  EXPECT_EQ(Errors(), std::vector<std::string>{"VERTEX BUILDER: Illegal vertex buffer specified."});
}

TEST_F(VertexBufferTest, BufferBuiltinsReadVertexBuffers) {
  const RValue fmt = Format({VFA_POSITION_3D, VFA_COLOUR});
  const RValue vb = Filled(fmt, 3);
  const RValue b = Call("buffer_create_from_vertex_buffer", {vb, Real(0), Real(1)});
  // The reference is cut to its low 32 bits, as Index does, to find the byte buffer behind it.
  IBuffer* buf = Buffer_Get(int32_t(uint32_t(uint64_t(b.v64))));
  ASSERT_NE(buf, nullptr);
  // Three vertices of 16 bytes give 48, copied byte for byte.
  EXPECT_EQ(buf->UsedSize(), 48);
  EXPECT_EQ(memcmp(buf->Data(), Get(vb)->data, 48), 0);
}

}  // namespace
