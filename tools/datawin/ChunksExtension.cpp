// EXTN: extension packages. Layout: package count and offsets; each package {owner, name, version,
// extra, file list offset, option list offset}; lists are "count, offsets"; a file {name, final,
// init, kind, function count, function offsets}; a function {name, id, kind, return type, external
// name, argument count, argument types}; an option {name, base64 value, kind}.
#include "tools/datawin/ChunkWriters.h"

namespace kztools {
namespace {

// Encodes raw bytes with the standard Base64 alphabet, three bytes into four characters, and pads
// the last group with "=". The two bytes of "Ma" (77, 97) give indices 19, 22 and 4, so the result
// is "TWE=". Empty input gives an empty string.
std::string Base64(const std::string& in) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Written as i + 2 < size because size() - 2 would wrap around for inputs shorter than two
  // bytes.
  for (; i + 2 < in.size(); i += 3) {
    // The uint8_t casts stop bytes above 127 from sign-extending into the neighbouring bits of v.
    uint32_t v = uint8_t(in[i]) << 16 | uint8_t(in[i + 1]) << 8 | uint8_t(in[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += alphabet[(v >> s) & 63];
  }
  // The loop leaves i at the first unread byte. When the length is a multiple of three, i equals
  // size() and neither tail branch runs.
  if (i + 1 == in.size()) {
    uint32_t v = uint8_t(in[i]) << 16;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    uint32_t v = uint8_t(in[i]) << 16 | uint8_t(in[i + 1]) << 8;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

void OptionalName(CChunkContext& ctx, const std::string& text) {
  if (text.empty())
    ctx.out.U32(0);
  else
    ctx.Name(text);
}

}  // namespace

bool Chunk_HasEXTN(const CGame& game) { return !game.extensions.empty(); }

void Chunk_WriteEXTN(CChunkContext& ctx) {
  const auto& packages = ctx.game.extensions;
  CByteBuffer& out = ctx.out;
  auto packageLabels = Chunk_WriteOffsetList(ctx, packages.size());
  for (size_t p = 0; p < packages.size(); ++p) {
    const SExtensionPackage& pkg = packages[p];
    out.BindHere(packageLabels[p]);
    ctx.Name(pkg.owner);
    ctx.Name(pkg.name);
    ctx.Name(pkg.version);
    OptionalName(ctx, pkg.extra);
    // Both offsets sit in the package record, but the option list can only be bound after all the
    // files and functions, whose size varies.
    LabelId fileList = out.NewLabel(), optionList = out.NewLabel();
    out.OffsetTo(fileList);
    out.OffsetTo(optionList);
    out.BindHere(fileList);
    auto fileLabels = Chunk_WriteOffsetList(ctx, pkg.files.size());
    for (size_t f = 0; f < pkg.files.size(); ++f) {
      const SExtensionFile& file = pkg.files[f];
      out.BindHere(fileLabels[f]);
      ctx.Name(file.fileName);
      OptionalName(ctx, file.finalFunction);
      OptionalName(ctx, file.initFunction);
      out.I32(file.kind);
      auto fnLabels = Chunk_WriteOffsetList(ctx, file.functions.size());
      for (size_t k = 0; k < file.functions.size(); ++k) {
        const SExtensionFunction& fn = file.functions[k];
        out.BindHere(fnLabels[k]);
        ctx.Name(fn.name);
        out.I32(fn.id);
        out.I32(fn.kind);
        out.I32(fn.returnType);
        ctx.Name(fn.externalName);
        // The count comes from argTypes itself, so it cannot disagree with the words that follow.
        out.U32(static_cast<uint32_t>(fn.argTypes.size()));
        for (int32_t t : fn.argTypes) out.I32(t);
      }
    }
    out.BindHere(optionList);
    auto optLabels = Chunk_WriteOffsetList(ctx, pkg.options.size());
    for (size_t o = 0; o < pkg.options.size(); ++o) {
      const SExtensionOption& opt = pkg.options[o];
      out.BindHere(optLabels[o]);
      ctx.Name(opt.name);
      // Encoding turns arbitrary option bytes into plain ASCII before they are stored as a text.
      ctx.Name(Base64(opt.value));
      out.I32(opt.kind);
    }
  }
}

}  // namespace kztools
