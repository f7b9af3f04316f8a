// One writer per chunk; each appends the chunk body (after tag and size) to ctx.out.
#pragma once

#include "tools/datawin/DataWinWriter.h"

namespace kztools {

void Chunk_WriteGEN8(CChunkContext& ctx);
void Chunk_WriteOPTN(CChunkContext& ctx);
void Chunk_WriteEXTN(CChunkContext& ctx);
bool Chunk_HasEXTN(const CGame& game);
void Chunk_WriteSPRT(CChunkContext& ctx);
// One sequence record (the SEQN chunk's, also a sprite's own sequence after its version word).
void Chunk_WriteSequenceRecord(CChunkContext& ctx, const SSequence& sequence);
void Chunk_WriteBGND(CChunkContext& ctx);
bool Chunk_HasBGND(const CGame& game);
void Chunk_WritePATH(CChunkContext& ctx);
void Chunk_WriteSCPT(CChunkContext& ctx);
void Chunk_WriteGLOB(CChunkContext& ctx);
void Chunk_WriteVXEN(CChunkContext& ctx);
bool Chunk_HasVXEN(const CGame& game);
void Chunk_WriteTMLN(CChunkContext& ctx);
void Chunk_WriteOBJT(CChunkContext& ctx);
void Chunk_WriteROOM(CChunkContext& ctx);
void Chunk_WriteTPAG(CChunkContext& ctx);
void Chunk_WriteCODE(CChunkContext& ctx);
void Chunk_WriteLINE(CChunkContext& ctx);
bool Chunk_HasLINE(const CGame& game);
void Chunk_WriteVARI(CChunkContext& ctx);
void Chunk_WriteFUNC(CChunkContext& ctx);
void Chunk_WriteSTRG(CChunkContext& ctx);
void Chunk_WriteTXTR(CChunkContext& ctx);
void Chunk_WriteEMBI(CChunkContext& ctx);
bool Chunk_HasEMBI(const CGame& game);
// TGIN (texture groups) and FEDS (effect descriptions), ChunksTextures.cpp.
void Chunk_WriteTGIN(CChunkContext& ctx);
bool Chunk_HasTGIN(const CGame& game);
void Chunk_WriteFEDS(CChunkContext& ctx);
bool Chunk_HasFEDS(const CGame& game);
// Optional chunks (ChunksTags.cpp): written only when the description has them.
void Chunk_WriteTAGS(CChunkContext& ctx);
bool Chunk_HasTAGS(const CGame& game);
void Chunk_WriteLANG(CChunkContext& ctx);
bool Chunk_HasLANG(const CGame& game);
// ACRV (ChunksCurves.cpp): written only when the description has curves.
void Chunk_WriteACRV(CChunkContext& ctx);
bool Chunk_HasACRV(const CGame& game);
// SEQN (ChunksSequences.cpp): written only when the description has sequences.
void Chunk_WriteSEQN(CChunkContext& ctx);
bool Chunk_HasSEQN(const CGame& game);

// PSEM and PSYS (ChunksParticles.cpp): written when the description has particle emitters or
// systems (both together, PSEM first).
void Chunk_WritePSEM(CChunkContext& ctx);
void Chunk_WritePSYS(CChunkContext& ctx);
bool Chunk_HasParticles(const CGame& game);

// SHDR (ChunksShaders.cpp): written only when the description has shaders.
void Chunk_WriteSHDR(CChunkContext& ctx);
bool Chunk_HasSHDR(const CGame& game);
// FONT (ChunksFonts.cpp): written only when the description has fonts.
void Chunk_WriteFONT(CChunkContext& ctx);
// UILR (ChunksUILayers.cpp): written only when the description has UI layers.
void Chunk_WriteUILR(CChunkContext& ctx);
bool Chunk_HasUILR(const CGame& game);
bool Chunk_HasFONT(const CGame& game);

// SOND, AGRP, AUDO (ChunksAudio.cpp): written when the description has sounds (AGRP also for
// audio groups alone).
void Chunk_WriteSOND(CChunkContext& ctx);
bool Chunk_HasSOND(const CGame& game);
void Chunk_WriteAGRP(CChunkContext& ctx);
bool Chunk_HasAGRP(const CGame& game);
void Chunk_WriteAUDO(CChunkContext& ctx);
bool Chunk_HasAUDO(const CGame& game);

// Shared by OBJT and TMLN: an event record {action count 1, action offset} followed by its action
// record, whose code index sits at byte 32.
void Chunk_WriteEventActions(CChunkContext& ctx, int32_t code);
// Writes "count, then count offsets" and returns the labels to bind at each record.
std::vector<LabelId> Chunk_WriteOffsetList(CChunkContext& ctx, size_t count);

}  // namespace kztools
