// The table of chunk writers in canonical order, the order rules and the container layout.
#include <algorithm>
#include <cstring>

#include "tools/datawin/ChunkWriters.h"

namespace kztools {

const std::vector<SChunkRegistration>& DataWin_ChunkRegistry() {
  // Canonical order of the chunks this writer knows. New writers go in at their place in the full
  // order of the format: GEN8 OPTN LANG EXTN SOND AGRP SPRT BGND PATH SCPT GLOB SHDR FONT TMLN OBJT
  // ACRV SEQN TAGS ROOM DAFL EMBI TPAG TGIN CODE VARI FUNC FEAT STRG TXTR AUDO FEDS PSEM PSYS UILR
  // (LINE, the code entries' line tables, is ours and follows CODE).
  static const std::vector<SChunkRegistration> table = {
      {"GEN8", Chunk_WriteGEN8}, {"OPTN", Chunk_WriteOPTN}, {"LANG", Chunk_WriteLANG, Chunk_HasLANG},
      {"EXTN", Chunk_WriteEXTN, Chunk_HasEXTN}, {"SOND", Chunk_WriteSOND, Chunk_HasSOND},
      {"AGRP", Chunk_WriteAGRP, Chunk_HasAGRP}, {"SPRT", Chunk_WriteSPRT}, {"BGND", Chunk_WriteBGND, Chunk_HasBGND},
      {"PATH", Chunk_WritePATH}, {"SCPT", Chunk_WriteSCPT}, {"GLOB", Chunk_WriteGLOB},
      {"SHDR", Chunk_WriteSHDR, Chunk_HasSHDR}, {"FONT", Chunk_WriteFONT, Chunk_HasFONT},
      {"VXEN", Chunk_WriteVXEN, Chunk_HasVXEN},
      {"TMLN", Chunk_WriteTMLN}, {"OBJT", Chunk_WriteOBJT}, {"ACRV", Chunk_WriteACRV, Chunk_HasACRV},
      {"SEQN", Chunk_WriteSEQN, Chunk_HasSEQN},
      {"TAGS", Chunk_WriteTAGS, Chunk_HasTAGS},
      {"ROOM", Chunk_WriteROOM}, {"EMBI", Chunk_WriteEMBI, Chunk_HasEMBI},
      {"TPAG", Chunk_WriteTPAG}, {"TGIN", Chunk_WriteTGIN, Chunk_HasTGIN}, {"CODE", Chunk_WriteCODE},
      {"LINE", Chunk_WriteLINE, Chunk_HasLINE}, {"VARI", Chunk_WriteVARI},
      {"FUNC", Chunk_WriteFUNC}, {"STRG", Chunk_WriteSTRG}, {"TXTR", Chunk_WriteTXTR},
      {"AUDO", Chunk_WriteAUDO, Chunk_HasAUDO}, {"FEDS", Chunk_WriteFEDS, Chunk_HasFEDS},
      {"PSEM", Chunk_WritePSEM, Chunk_HasParticles}, {"PSYS", Chunk_WritePSYS, Chunk_HasParticles},
      {"UILR", Chunk_WriteUILR, Chunk_HasUILR},
  };
  return table;
}

std::string DataWin_CheckOrder(const std::vector<std::string>& order) {
  // Pairs (a, b): when both are present, a must come first. The header decides the layouts of the
  // code, variable and asset chunks; FUNC resolves script names; TXTR renumbers the page entries of
  // TPAG and maps the textures of the TGIN groups; the sounds exist before their groups take them and
  // before AUDO finds them by group and index; the ACRV entries take the first slots of the
  // curve table, whose indices the tracks of SEQN name.
  static const char* const rules[][2] = {
      {"GEN8", "CODE"}, {"GEN8", "VARI"}, {"GEN8", "FUNC"}, {"GEN8", "OBJT"}, {"GEN8", "ROOM"},
      {"SCPT", "FUNC"}, {"TPAG", "TXTR"}, {"TGIN", "TXTR"}, {"ACRV", "SEQN"},
      {"SOND", "AGRP"}, {"SOND", "AUDO"},
  };
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t j = i + 1; j < order.size(); ++j)
      if (order[i] == order[j]) return "chunk " + order[i] + " appears twice";
  auto pos = [&](const char* tag) -> long {
    auto it = std::find(order.begin(), order.end(), tag);
    return it == order.end() ? -1 : it - order.begin();
  };
  for (const auto& r : rules) {
    long a = pos(r[0]), b = pos(r[1]);
    if (a >= 0 && b >= 0 && a > b) return std::string("chunk ") + r[0] + " must come before " + r[1];
  }
  return {};
}

}  // namespace kztools
