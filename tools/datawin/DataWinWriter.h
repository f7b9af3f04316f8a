// The data-file writer: lays a CGame out as a FORM container of chunks, in the canonical chunk
// order, and the debug-information file and options.ini that may go beside it.
//
// Adding a chunk: write a `void Chunk_WriteXXXX(CChunkContext&)` that appends the chunk body to
// ctx.out (the FORM header and the chunk's tag and size are written for it), declare it in
// ChunkWriters.h and add one line to the table in ChunkRegistry.cpp at its place in the order.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/datawin/ByteBuffer.h"
#include "tools/datawin/GameDesc.h"

namespace kztools {

// A chunk whose body is given as bytes, placed before the named chunk (or at the end when the
// named chunk is not written). Loader tests use it for unknown tags and empty chunks; offsets in the
// other chunks stay right because the layout takes it into account.
struct SInjectedChunk {
  std::string tag;
  std::vector<uint8_t> body;
  std::string before;
};

struct SWriteOptions {
  std::vector<std::string> order;  // empty: the canonical order
  std::set<std::string> omit;      // chunks not to write
  std::vector<SInjectedChunk> inject;
};

// Positions the code chunk needs to link variable and function uses; computed before any chunk is
// written so that VARI and FUNC could be placed anywhere.
struct SRefChain {
  std::string name;
  EVarClass cls = EVarClass::Instance;
  std::vector<std::pair<int32_t, uint32_t>> uses;  // (code index, instruction offset), in file order
};

class CChunkContext {
 public:
  // `strings` is the initial string pool: the game's, or one gathered by a first pass so that STRG
  // may be written before the chunks that name its strings.
  CChunkContext(const CGame& game, CByteBuffer& out, const CStringPool& strings, bool gathering);

  const CGame& game;
  CByteBuffer& out;
  int version;  // the format version of the header

  bool NewFormat() const { return version >= 15; }

  // Writes the offset of a string's text (its STRG record + 4); the record is placed by STRG.
  void Name(const std::string& text);
  LabelId StringRecordLabel(const std::string& text);
  const std::vector<std::string>& Strings() const { return m_strings.All(); }
  const CStringPool& Pool() const { return m_strings; }
  void FreezeStrings() { m_frozen = true; }

  // Labels of code blobs (instructions of entry i) for the entries that own their code.
  LabelId CodeBlobLabel(int32_t code);
  std::vector<SRefChain> varChains;
  std::vector<SRefChain> funcChains;

  // Per-chunk scratch shared between writers (TPAG entry labels read by SPRT, ...).
  std::vector<LabelId> pageEntryLabels;

 private:
  CStringPool m_strings;
  std::vector<LabelId> m_stringLabels;
  std::vector<LabelId> m_codeLabels;
  bool m_frozen = false;
  bool m_gathering = false;
};

using ChunkWriterFn = void (*)(CChunkContext&);

struct SChunkRegistration {
  const char* tag;
  ChunkWriterFn write;
  // Optional chunks name a test of the description; the chunk is written only when it says so.
  bool (*present)(const CGame&) = nullptr;
};

// The registered writers in canonical order.
const std::vector<SChunkRegistration>& DataWin_ChunkRegistry();

// Checks the order rules the loader depends on (GEN8 before VARI, SCPT before FUNC, TPAG and TGIN
// before TXTR, ...); returns an empty text when the order is sound.
std::string DataWin_CheckOrder(const std::vector<std::string>& order);

// Builds the data file. Returns false with a message when the description is inconsistent.
bool DataWin_Build(const CGame& game, const SWriteOptions& options, std::vector<uint8_t>& out, std::string& error);
// Convenience for tests: throws CToolError on failure.
std::vector<uint8_t> DataWin_BuildOrThrow(const CGame& game, const SWriteOptions& options = {});

// The debug-information file (".kzdebug"): DBGI with one source text per code entry, SCPT, INST.
std::vector<uint8_t> DataWin_BuildDebugFile(const CGame& game);
// The page files of external textures that carry one, each named as the runner looks for it
// beside the data file: "<directory>/<group>_<n><extension>" (or "<group>_<n><extension>" without a
// directory) for a texture of a group (the first that lists it; n is its file number), else
// "texture_<i>.kztex" for TXTR entry i.
struct SPageFile {
  std::string name;
  std::vector<uint8_t> bytes;
};
std::vector<SPageFile> DataWin_BuildPageFiles(const CGame& game);
// The audio files that go beside the data file, (file name, bytes): "audiogroup%d.dat" for each
// audio group past 0, and each streamed sound's data under its own file name.
std::vector<std::pair<std::string, std::vector<uint8_t>>> DataWin_BuildAudioFiles(const CGame& game);
// options.ini text from game.optionsIni (empty text when there is none).
std::string DataWin_BuildOptionsIni(const CGame& game);

// The instance id the header records: the given one, else the largest placed id (99999 with none).
uint32_t DataWin_LastInstanceId(const CGame& game);

}  // namespace kztools
