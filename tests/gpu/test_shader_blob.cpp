// The shader blob reader: a written blob reads back whole, and every offset, count and name that
// points outside the blob is refused with a message naming the offset.
#include <gtest/gtest.h>

#include "host/gpu/GpuShaderBlob.h"

namespace {

GpuShaderBlobInfo Sample() {
  GpuShaderBlobInfo i;
  i.buffers = {{"Globals", 0, 64}, {"Material", 2, 32}};
  i.variables = {{"vx_Matrices", 0, 0, 64, 5, 4, 4, 0}, {"tint", 1, 16, 12, 1, 3, 1, 0}};
  i.samplers = {{"sampler__tex", 3}};
  i.inputs = {{"POSITION", 0}, {"TEXCOORD", 1}};
  i.code = "#version 330 core\nvoid main() {}\n";
  return i;
}

uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
void SetWord(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

TEST(ShaderBlob, RoundTrip) {
  auto blob = GpuShaderBlob_Build(Sample());
  GpuShaderBlobInfo out;
  std::string err;
  ASSERT_TRUE(GpuShaderBlob_Parse(blob.data(), blob.size(), &out, &err)) << err;
  ASSERT_EQ(out.buffers.size(), 2u);
  EXPECT_EQ(out.buffers[1].name, "Material");
  EXPECT_EQ(out.buffers[1].reg, 2u);
  EXPECT_EQ(out.buffers[1].size, 32u);
  ASSERT_EQ(out.variables.size(), 2u);
  EXPECT_EQ(out.variables[0].cls, 5u);
  EXPECT_EQ(out.variables[1].offset, 16u);
  EXPECT_EQ(out.variables[1].columns, 3u);
  EXPECT_EQ(out.samplers[0].name, "sampler__tex");
  EXPECT_EQ(out.samplers[0].reg, 3u);
  EXPECT_EQ(out.inputs[1].semantic, "TEXCOORD");
  EXPECT_EQ(out.inputs[1].index, 1u);
  EXPECT_EQ(out.code, Sample().code);
}

TEST(ShaderBlob, RefusesOutOfRangeFields) {
  const auto good = GpuShaderBlob_Build(Sample());
  struct Case {
    const char* what;
    size_t field;
    uint32_t value;
  };
  const Case cases[] = {
      {"cbuffer count past the end", 4, 100000},   {"cbuffer table offset", 28, 0xFFFFFF00},
      {"variable table offset 0", 32, 0},          {"sampler table past end", 36, uint32_t(good.size() - 4)},
      {"input count huge", 20, 0x40000000},        {"code size past end", 24, uint32_t(good.size())},
      {"code offset past end", 48, uint32_t(good.size() + 10)},
  };
  for (const Case& c : cases) {
    auto b = good;
    SetWord(b, c.field, c.value);
    GpuShaderBlobInfo out;
    std::string err;
    EXPECT_FALSE(GpuShaderBlob_Parse(b.data(), b.size(), &out, &err)) << c.what;
    EXPECT_NE(err.find("offset"), std::string::npos) << c.what << ": " << err;
  }
  // A name offset past the end, and a name without its terminating NUL.
  auto b = good;
  SetWord(b, Word(b, 28), uint32_t(b.size()) + 3);
  GpuShaderBlobInfo out;
  EXPECT_FALSE(GpuShaderBlob_Parse(b.data(), b.size(), &out, nullptr));
  b = good;
  b.pop_back();  // drop the code's NUL: still fine, the code size then reaches the end
  SetWord(b, 24, Word(b, 24) - 1);
  EXPECT_TRUE(GpuShaderBlob_Parse(b.data(), b.size(), &out, nullptr));
  for (size_t n = 0; n < good.size(); n += 7) EXPECT_FALSE(GpuShaderBlob_Parse(good.data(), n, &out, nullptr)) << n;
}

}  // namespace
