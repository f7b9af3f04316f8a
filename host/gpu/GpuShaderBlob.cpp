/*
 * Converts a shader blob to its in-memory description and back. Parsing checks that each table and
 * the code block fit as a whole, then walks the records and follows their name offsets through a
 * bounded reader; the first failure writes the error text and ends the parse. Building lays out
 * header, tables, names and code in that order and fills the header last. Both directions spell
 * out the record sizes and field offsets as plain numbers, so a layout change has to be made in
 * both.
 */
#include "host/gpu/GpuShaderBlob.h"

#include <cstdio>
#include <cstring>

namespace {

// Bounds-checked reader over the blob bytes.
struct BlobReader {
  const uint8_t* p;
  size_t size;
  std::string* error;

  // Returns false in every case so that a check can report and leave in one statement. A null
  // error drops the text but not the failure.
  bool Fail(const char* what, size_t at) {
    if (error) {
      char buf[160];
      snprintf(buf, sizeof buf, "shader blob: %s at offset %zu (blob size %zu)", what, at, size);
      *error = buf;
    }
    return false;
  }
  bool U32(size_t at, uint32_t* v) {
    // The first test keeps size - at from wrapping below zero. With size 10, offset 6 leaves 4
    // bytes and passes, while offset 7 leaves 3 and fails.
    if (at > size || size - at < 4) return Fail("truncated field", at);
    *v = uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
    return true;
  }
  // A NUL-terminated name inside the blob; offset 0 gives an empty name.
  bool Name(uint32_t at, std::string* s) {
    s->clear();
    if (at == 0) return true;
    if (at >= size) return Fail("name offset out of range", at);
    // The search is limited to the rest of the blob, so a name without its NUL is reported instead
    // of being read past the end.
    const void* end = memchr(p + at, 0, size - at);
    if (!end) return Fail("unterminated name", at);
    s->assign(reinterpret_cast<const char*>(p + at), static_cast<const uint8_t*>(end) - (p + at));
    return true;
  }
  // Checks that count records of recSize bytes fit at offset.
  bool Table(uint32_t offset, uint32_t count, uint32_t recSize, const char* what) {
    // An empty table passes whatever its offset is, because no record of it is ever read.
    if (count == 0) return true;
    if (offset == 0 || offset >= size) return Fail(what, offset);
    // The product is taken in 64 bits: 0x10000000 records of 32 bytes make 2^33, which would wrap
    // to 0 in 32 bits and pass.
    if (uint64_t(count) * recSize > size - offset) return Fail(what, offset);
    return true;
  }
};

void Put(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = uint8_t(v);
  out[at + 1] = uint8_t(v >> 8);
  out[at + 2] = uint8_t(v >> 16);
  out[at + 3] = uint8_t(v >> 24);
}

}  // namespace

bool GpuShaderBlob_Parse(const void* blob, size_t size, GpuShaderBlobInfo* out, std::string* error) {
  BlobReader r{static_cast<const uint8_t*>(blob), size, error};
  *out = GpuShaderBlobInfo{};
  if (!blob || size < kGpuShaderBlobHeaderSize) return r.Fail("blob shorter than its header", 0);
  uint32_t h[13] = {};
  // The results can be ignored: 13 fields of 4 bytes are exactly the 52 header bytes checked
  // above. The field reads in the record loops rely on the table checks in the same way.
  for (int i = 0; i < 13; ++i) r.U32(size_t(i) * 4, &h[i]);
  const uint32_t nBuf = h[1], nVar = h[2], nSmp = h[3], nIn = h[5], codeSize = h[6];
  if (!r.Table(h[7], nBuf, 20, "constant buffer table out of range")) return false;
  if (!r.Table(h[8], nVar, 32, "variable table out of range")) return false;
  if (!r.Table(h[9], nSmp, 12, "sampler table out of range")) return false;
  if (!r.Table(h[11], nIn, 20, "vertex input table out of range")) return false;
  // The order matters: h[12] is known to be below size before it is subtracted from it.
  if (codeSize == 0 || h[12] == 0 || h[12] >= size || codeSize > size - h[12])
    return r.Fail("device code out of range", h[12]);

  // The table check has already bounded nBuf by the blob's size, so a huge count is refused before
  // it can ask for memory.
  out->buffers.resize(nBuf);
  for (uint32_t i = 0; i < nBuf; ++i) {
    size_t at = h[7] + size_t(i) * 20;
    uint32_t name = 0;
    r.U32(at, &name);
    r.U32(at + 4, &out->buffers[i].reg);
    r.U32(at + 16, &out->buffers[i].size);
    // A bad name ends the parse with the tables read so far still in *out, so the content counts
    // only when the result is true.
    if (!r.Name(name, &out->buffers[i].name)) return false;
  }
  out->variables.resize(nVar);
  for (uint32_t i = 0; i < nVar; ++i) {
    size_t at = h[8] + size_t(i) * 32;
    GpuBlobVariable& v = out->variables[i];
    uint32_t name = 0;
    r.U32(at, &name);
    r.U32(at + 4, &v.buffer);
    r.U32(at + 8, &v.offset);
    r.U32(at + 12, &v.size);
    r.U32(at + 16, &v.cls);
    r.U32(at + 20, &v.columns);
    r.U32(at + 24, &v.rows);
    r.U32(at + 28, &v.elements);
    if (!r.Name(name, &v.name)) return false;
  }
  out->samplers.resize(nSmp);
  for (uint32_t i = 0; i < nSmp; ++i) {
    size_t at = h[9] + size_t(i) * 12;
    uint32_t name = 0;
    r.U32(at, &name);
    r.U32(at + 4, &out->samplers[i].reg);
    if (!r.Name(name, &out->samplers[i].name)) return false;
  }
  out->inputs.resize(nIn);
  for (uint32_t i = 0; i < nIn; ++i) {
    size_t at = h[11] + size_t(i) * 20;
    uint32_t name = 0;
    r.U32(at, &name);
    r.U32(at + 4, &out->inputs[i].index);
    if (!r.Name(name, &out->inputs[i].semantic)) return false;
  }
  // The code may or may not carry its own terminating NUL; stop at the first one.
  const char* code = reinterpret_cast<const char*>(r.p + h[12]);
  const void* nul = memchr(code, 0, codeSize);
  out->code.assign(code, nul ? static_cast<const char*>(nul) - code : codeSize);
  return true;
}

std::vector<uint8_t> GpuShaderBlob_Build(const GpuShaderBlobInfo& info) {
  const uint32_t nBuf = uint32_t(info.buffers.size()), nVar = uint32_t(info.variables.size());
  const uint32_t nSmp = uint32_t(info.samplers.size()), nIn = uint32_t(info.inputs.size());
  // The tables follow the header without gaps. One constant buffer and one variable give bufTab
  // 52, varTab 52 + 20 = 72 and smpTab 72 + 32 = 104.
  size_t at = kGpuShaderBlobHeaderSize;
  const size_t bufTab = at;
  at += nBuf * 20;
  const size_t varTab = at;
  at += nVar * 32;
  const size_t smpTab = at;
  at += nSmp * 12;
  const size_t inTab = at;
  at += nIn * 20;
  // Zero filling gives a value to the header words and record fields that no Put below writes.
  std::vector<uint8_t> out(at, 0);
  auto addName = [&out](const std::string& s) {
    uint32_t off = uint32_t(out.size());
    // Appending may move the vector's storage, which is why names and records are addressed by
    // offset and not by pointer.
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
    return off;
  };
  for (uint32_t i = 0; i < nBuf; ++i) {
    uint32_t name = addName(info.buffers[i].name);
    Put(out, bufTab + i * 20, name);
    Put(out, bufTab + i * 20 + 4, info.buffers[i].reg);
    Put(out, bufTab + i * 20 + 16, info.buffers[i].size);
  }
  for (uint32_t i = 0; i < nVar; ++i) {
    const GpuBlobVariable& v = info.variables[i];
    uint32_t name = addName(v.name);
    size_t r = varTab + i * 32;
    Put(out, r, name);
    Put(out, r + 4, v.buffer);
    Put(out, r + 8, v.offset);
    Put(out, r + 12, v.size);
    Put(out, r + 16, v.cls);
    Put(out, r + 20, v.columns);
    Put(out, r + 24, v.rows);
    Put(out, r + 28, v.elements);
  }
  for (uint32_t i = 0; i < nSmp; ++i) {
    uint32_t name = addName(info.samplers[i].name);
    Put(out, smpTab + i * 12, name);
    Put(out, smpTab + i * 12 + 4, info.samplers[i].reg);
  }
  for (uint32_t i = 0; i < nIn; ++i) {
    uint32_t name = addName(info.inputs[i].semantic);
    Put(out, inTab + i * 20, name);
    Put(out, inTab + i * 20 + 4, info.inputs[i].index);
  }
  uint32_t code = uint32_t(out.size());
  out.insert(out.end(), info.code.begin(), info.code.end());
  out.push_back(0);
  Put(out, 4, nBuf);
  Put(out, 8, nVar);
  Put(out, 12, nSmp);
  Put(out, 20, nIn);
  // The size counts the NUL pushed after the code; the parser stops at the first NUL, so the text
  // comes back without it.
  Put(out, 24, uint32_t(info.code.size() + 1));
  // An empty table gets offset 0, since its computed position would be that of whatever follows
  // it.
  Put(out, 28, nBuf ? uint32_t(bufTab) : 0);
  Put(out, 32, nVar ? uint32_t(varTab) : 0);
  Put(out, 36, nSmp ? uint32_t(smpTab) : 0);
  Put(out, 44, nIn ? uint32_t(inTab) : 0);
  Put(out, 48, code);
  return out;
}
