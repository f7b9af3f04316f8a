// Writers of the header, options, scripts, global scripts, objects, rooms, paths and timelines.
#include <algorithm>
#include <cstring>

#include "tools/datawin/ChunkWriters.h"

namespace kztools {

// Writes the count and one offset per entry, and returns the labels in entry order. The caller
// must bind label i just before it writes record i. A count of 0 leaves a single zero word and no
// labels.
std::vector<LabelId> Chunk_WriteOffsetList(CChunkContext& ctx, size_t count) {
  std::vector<LabelId> labels;
  ctx.out.U32(static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    labels.push_back(ctx.out.NewLabel());
    ctx.out.OffsetTo(labels.back());
  }
  return labels;
}

// Writes a one-entry list whose offset points at the word right after itself. If the offset word
// lands at byte 104, its value is 108, where the action record starts. The value is computed from
// the buffer size and not from a label, so the buffer position has to equal the file position.
void Chunk_WriteEventActions(CChunkContext& ctx, int32_t code) {
  CByteBuffer& out = ctx.out;
  out.U32(1);  // action count: the loader reads the first action only
  out.U32(static_cast<uint32_t>(out.Size() + 4));
  // Action record: 14 words; the loader reads only the code index at byte 32.
  for (int w = 0; w < 14; ++w) out.I32(w == 8 ? code : 0);
}

// Where the room order starts in the header body for each format version.
static size_t RoomOrderPos(int v) {
  // The room order moves back as later versions put more fixed fields ahead of it. GEN8 uses this
  // position both to size the body and to place the count.
  if (v < 8) return 44;
  if (v <= 9) return 100;
  if (v == 10) return 104;
  if (v == 11) return 112;
  if (v == 12) return 120;
  if (v == 13) return 124;
  return 128;
}

// Reserves the whole body as zeros and then patches known offsets, so a field that is not patched
// reads as 0. The offsets in the helpers are relative to the body start, not to the file.
void Chunk_WriteGEN8(CChunkContext& ctx) {
  const SHeader& h = ctx.game.header;
  CByteBuffer& out = ctx.out;
  const int v = h.formatVersion;
  // Without an explicit order the rooms run in index order: three rooms give 0, 1, 2.
  std::vector<int32_t> order = h.roomOrder;
  if (order.empty())
    for (size_t i = 0; i < ctx.game.rooms.size(); ++i) order.push_back(static_cast<int32_t>(i));
  const size_t orderPos = RoomOrderPos(v);
  size_t size = orderPos + 4 + 4 * order.size();
  if (v >= 8) size = std::max<size_t>(size, 72);
  if (v >= 10) size = std::max<size_t>(size, 104);
  if (v >= 12) size = std::max<size_t>(size, 120);
  // From version 14 the body goes on for 44 bytes after the room order, with the speed as its last
  // word. For three rooms the count is at 128, the entries at 132 to 143, the speed at 184, and
  // the size is 188.
  if (v >= 14) size = 176 + 4 * order.size();
  // Taken before the zeros are appended; afterwards Size() would give the end of the body.
  const size_t base = out.Size();
  out.Zeros(size);
  auto u32 = [&](size_t off, uint32_t val) { out.PatchU32(base + off, val); };
  auto name = [&](size_t off, const std::string& text) { out.FixupAt(base + off, ctx.StringRecordLabel(text), 4); };
  // The byte is inverted: a debug game stores 0 and any other stores 1.
  out.Bytes()[base + 0] = h.debug ? 0 : 1;
  out.Bytes()[base + 1] = static_cast<uint8_t>(v);
  name(8, h.configName);
  u32(12, DataWin_LastInstanceId(ctx.game));
  u32(16, h.lastTileId);
  u32(20, h.gameId);
  name(40, h.projectName);
  if (v >= 8) {
    u32(60, h.windowWidth);
    u32(64, h.windowHeight);
    u32(68, h.windowFlags);
  }
  if (v >= 10) name(100, h.displayName);
  if (v >= 12) {
    // The 64-bit mask is split with the low half first: 0x0000000500000002 puts 2 at byte 112 and
    // 5 at byte 116.
    u32(112, static_cast<uint32_t>(h.featureMask));
    u32(116, static_cast<uint32_t>(h.featureMask >> 32));
  }
  u32(orderPos, static_cast<uint32_t>(order.size()));
  for (size_t i = 0; i < order.size(); ++i) u32(orderPos + 4 + 4 * i, static_cast<uint32_t>(order[i]));
  if (v >= 14) {
    float speed = h.gameSpeed;
    uint32_t bits;
    static_assert(sizeof(bits) == sizeof(speed));
    // Copies the bit pattern, because the patch helper takes an integer and a cast would convert
    // the number. A speed of 60 becomes 0x42700000.
    std::memcpy(&bits, &speed, 4);
    u32(172 + 4 * order.size(), bits);
  }
}

void Chunk_WriteOPTN(CChunkContext& ctx) {
  const SOptions& o = ctx.game.options;
  CByteBuffer& out = ctx.out;
  out.I32(-1);  // marker of the current layout
  out.I32(2);   // version
  out.U64(o.flags);
  out.U32(0);
  out.U32(o.windowColour);
  // These 36 bytes follow 24 bytes of fields and bring the constant count to byte 60 of the chunk
  // body.
  out.Zeros(9 * 4);
  out.I32(static_cast<int32_t>(o.constants.size()));
  for (const auto& [k, val] : o.constants) {
    ctx.Name(k);
    ctx.Name(val);
  }
}

void Chunk_WriteSCPT(CChunkContext& ctx) {
  const auto& scripts = ctx.game.scripts;
  auto labels = Chunk_WriteOffsetList(ctx, scripts.size());
  for (size_t i = 0; i < scripts.size(); ++i) {
    ctx.out.BindHere(labels[i]);
    ctx.Name(scripts[i].name);
    // Bit 31 is kept for the constructor flag, so the code index has only the low 31 bits. Index 5
    // gives 5 for a plain script and 0x80000005 for a constructor.
    uint32_t code = static_cast<uint32_t>(scripts[i].code) & 0x7FFFFFFFu;
    // A negative index means no code and becomes all ones in those 31 bits, still leaving the flag
    // free to be set.
    if (scripts[i].code < 0) code = 0x7FFFFFFFu;
    if (scripts[i].constructor) code |= 0x80000000u;
    ctx.out.U32(code);
  }
}

// The game-end code list: a count and the code indices, written only when the game has some.
void Chunk_WriteVXEN(CChunkContext& ctx) {
  ctx.out.U32(static_cast<uint32_t>(ctx.game.gameEndScripts.size()));
  for (int32_t c : ctx.game.gameEndScripts) ctx.out.I32(c);
}
bool Chunk_HasVXEN(const CGame& game) { return !game.gameEndScripts.empty(); }

// A flat list: the entries are code indices stored in place, with no offset table. An empty list
// still writes its zero count.
void Chunk_WriteGLOB(CChunkContext& ctx) {
  ctx.out.U32(static_cast<uint32_t>(ctx.game.globalScripts.size()));
  for (int32_t c : ctx.game.globalScripts) ctx.out.I32(c);
}

// The moment table interleaves each time with an offset, which is why it does not use
// Chunk_WriteOffsetList. The action lists come only after the whole table, so a reader can step
// through the moments at a fixed 8 bytes each.
void Chunk_WriteTMLN(CChunkContext& ctx) {
  const auto& tls = ctx.game.timelines;
  auto labels = Chunk_WriteOffsetList(ctx, tls.size());
  for (size_t i = 0; i < tls.size(); ++i) {
    const STimeline& t = tls[i];
    ctx.out.BindHere(labels[i]);
    ctx.Name(t.name);
    ctx.out.I32(static_cast<int32_t>(t.moments.size()));
    std::vector<LabelId> ev;
    for (const SMoment& m : t.moments) {
      ctx.out.I32(m.time);
      ev.push_back(ctx.out.NewLabel());
      ctx.out.OffsetTo(ev.back());
    }
    for (size_t j = 0; j < t.moments.size(); ++j) {
      ctx.out.BindHere(ev[j]);
      Chunk_WriteEventActions(ctx, t.moments[j].code);
    }
  }
}

void Chunk_WriteOBJT(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  const auto& objs = ctx.game.objects;
  auto labels = Chunk_WriteOffsetList(ctx, objs.size());
  for (size_t i = 0; i < objs.size(); ++i) {
    const SObject& o = objs[i];
    out.BindHere(labels[i]);
    ctx.Name(o.name);
    out.I32(o.sprite);
    out.U32(o.visible);
    out.U32(o.managed);
    out.U32(o.solid);
    out.I32(o.depth);
    out.U32(o.persistent);
    out.I32(o.parent);
    out.I32(o.mask);
    // Objects below version 6 have no physics block at all, and the event table follows the mask
    // directly.
    if (ctx.version >= 6) {
      const SPhysics& p = o.physics;
      out.U32(p.enabled);
      out.U32(p.sensor);
      out.I32(p.shape);
      out.F32(p.density);
      out.F32(p.restitution);
      out.I32(p.group);
      out.F32(p.linearDamping);
      out.F32(p.angularDamping);
      out.I32(static_cast<int32_t>(p.vertices.size()));
      // From version 9 three more words stand between the vertex count and the vertices. The count
      // must therefore stay ahead of them and the vertex loop after them.
      if (ctx.version >= 9) {
        out.F32(p.friction);
        out.U32(p.awake);
        out.U32(p.kinematic);
      }
      for (const auto& [x, y] : p.vertices) {
        out.F32(x);
        out.F32(y);
      }
    }
    // Event table: one list per event type 0..14.
    constexpr int kTypes = 15;
    // The outer count is fixed, and a type without events still gets a list with count 0, so a
    // type number can be used directly as an index into the table.
    out.U32(kTypes);
    std::vector<LabelId> lists;
    for (int t = 0; t < kTypes; ++t) {
      lists.push_back(out.NewLabel());
      out.OffsetTo(lists.back());
    }
    for (int t = 0; t < kTypes; ++t) {
      out.BindHere(lists[t]);
      // Collects pointers to the events of one type, in the order they have in the object. An
      // event whose type is outside 0 to 14 matches no pass and is not written.
      std::vector<const SEvent*> evs;
      for (const SEvent& e : o.events)
        if (e.type == t) evs.push_back(&e);
      std::vector<LabelId> entries;
      out.U32(static_cast<uint32_t>(evs.size()));
      for (size_t k = 0; k < evs.size(); ++k) {
        entries.push_back(out.NewLabel());
        out.OffsetTo(entries.back());
      }
      for (size_t k = 0; k < evs.size(); ++k) {
        out.BindHere(entries[k]);
        out.I32(evs[k]->subtype);
        Chunk_WriteEventActions(ctx, evs[k]->code);
      }
    }
  }
}

// An empty "count, offsets" list, for the room lists this writer has nothing to put in.
static void EmptyList(CByteBuffer& out, LabelId label) {
  out.BindHere(label);
  out.U32(0);
}

// Run-length packs 32-bit cells. A control byte with bit 7 set repeats one word, its low bits
// holding the length minus one; with bit 7 clear it gives the number of literal words that follow.
// The cells 5, 5, 5, 7, 9 become 0x82 and the word 5, then 0x02 and the words 7 and 9: 14 bytes
// instead of 20.
std::vector<uint8_t> PackTileCells(const std::vector<uint32_t>& cells) {
  std::vector<uint8_t> out;
  auto word = [&out](uint32_t w) {
    // Emits the low byte first, whatever the byte order of the machine running the tool.
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(w >> (8 * k)));
  };
  size_t i = 0;
  while (i < cells.size()) {
    // The run stops at 128 because the length minus one has to fit in seven bits. A stretch of 200
    // equal cells becomes runs of 128 and 72.
    size_t same = 1;
    while (i + same < cells.size() && same < 128 && cells[i + same] == cells[i]) ++same;
    if (same >= 2) {
      out.push_back(static_cast<uint8_t>(0x80 | (same - 1)));
      word(cells[i]);
      i += same;
      continue;
    }
    // Words as they are, up to the next pair of equal words.
    size_t n = 0;
    while (i + n < cells.size() && n < 127 && !(i + n + 1 < cells.size() && cells[i + n + 1] == cells[i + n])) ++n;
    if (n == 0) n = 1;
    // The count is at most 127, which keeps bit 7 clear and marks the block as literal. The scan
    // stops in front of an equal pair so that the next pass can store it as a run: 1, 2, 2 gives
    // one literal and a run of two.
    out.push_back(static_cast<uint8_t>(n));
    for (size_t k = 0; k < n; ++k) word(cells[i + k]);
    i += n;
  }
  return out;
}

// The five asset lists of an assets layer: legacy tiles, sprites, sequences, particle systems, texts.
static void WriteAssetLists(CChunkContext& ctx, const SLayer& l) {
  // The five offsets come first and each is bound by its list call below. Their order is part of
  // the format, so a new kind of asset cannot be slipped in between.
  CByteBuffer& out = ctx.out;
  LabelId lists[5];
  for (LabelId& label : lists) {
    label = out.NewLabel();
    out.OffsetTo(label);
  }
  // Shared frame of the five lists: bind, count, offset table, then one bound record per entry
  // through the callback. An empty list still binds its label and writes a zero count, so its
  // offset always has a target.
  auto list = [&](LabelId label, size_t count, auto&& record) {
    out.BindHere(label);
    out.U32(static_cast<uint32_t>(count));
    std::vector<LabelId> records;
    for (size_t k = 0; k < count; ++k) {
      records.push_back(out.NewLabel());
      out.OffsetTo(records.back());
    }
    for (size_t k = 0; k < count; ++k) {
      out.BindHere(records[k]);
      record(k);
    }
  };
  list(lists[0], l.legacyTiles.size(), [&](size_t k) {
    const SLegacyTile& t = l.legacyTiles[k];
    // The braces fix the field order on disk as well as the common type, so rearranging them
    // changes the format.
    for (int32_t w : {t.x, t.y, t.background, t.sourceX, t.sourceY, t.width, t.height, t.depth, t.id}) out.I32(w);
    out.F32(t.xscale);
    out.F32(t.yscale);
    out.U32(t.colour);
  });
  list(lists[1], l.sprites.size(), [&](size_t k) {
    const SAssetSprite& a = l.sprites[k];
    ctx.Name(a.name);
    out.I32(a.sprite);
    out.I32(a.x);
    out.I32(a.y);
    out.F32(a.xscale);
    out.F32(a.yscale);
    out.U32(a.colour);
    out.F32(a.imageSpeed);
    out.I32(a.speedType);
    out.F32(a.imageIndex);
    out.F32(a.angle);
  });
  list(lists[2], l.sequences.size(), [&](size_t k) {
    const SAssetSequence& a = l.sequences[k];
    ctx.Name(a.name);
    out.I32(a.sequence);
    out.I32(a.x);
    out.I32(a.y);
    out.F32(a.xscale);
    out.F32(a.yscale);
    out.U32(a.colour);
    out.F32(a.imageSpeed);
    out.I32(a.speedType);
    out.F32(a.headPosition);
    out.F32(a.angle);
  });
  // This record has no animation speed, speed type or frame position; the angle follows the colour
  // directly.
  list(lists[3], l.particleSystems.size(), [&](size_t k) {
    const SAssetParticles& a = l.particleSystems[k];
    ctx.Name(a.name);
    out.I32(a.system);
    out.I32(a.x);
    out.I32(a.y);
    out.F32(a.xscale);
    out.F32(a.yscale);
    out.U32(a.colour);
    out.F32(a.angle);
  });
  // Here the colour comes after the angle, unlike in the sprite, sequence and particle records.
  list(lists[4], l.texts.size(), [&](size_t k) {
    const SAssetText& a = l.texts[k];
    ctx.Name(a.name);
    out.I32(a.x);
    out.I32(a.y);
    out.I32(a.font);
    out.F32(a.xscale);
    out.F32(a.yscale);
    out.F32(a.angle);
    out.U32(a.colour);
    out.F32(a.xorigin);
    out.F32(a.yorigin);
    ctx.Name(a.text);
    out.I32(a.alignment);
    out.F32(a.charSpacing);
    out.F32(a.lineSpacing);
    out.F32(a.frameWidth);
    out.F32(a.frameHeight);
    out.U32(a.wrap);
  });
}

void Chunk_WriteROOM(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  const auto& rooms = ctx.game.rooms;
  auto labels = Chunk_WriteOffsetList(ctx, rooms.size());
  for (size_t i = 0; i < rooms.size(); ++i) {
    const SRoom& r = rooms[i];
    out.BindHere(labels[i]);
    // Each of these labels is used in the fixed part and bound once further down. The backgrounds,
    // tiles and sequences are bound to empty lists, so their offsets lead to a zero count.
    LabelId backgrounds = out.NewLabel(), views = out.NewLabel(), instances = out.NewLabel(),
            tiles = out.NewLabel(), order = out.NewLabel(), layers = out.NewLabel(), sequences = out.NewLabel();
    ctx.Name(r.name);
    ctx.Name(r.caption);
    out.I32(r.width);
    out.I32(r.height);
    out.I32(r.speed);
    out.U32(r.persistent);
    out.U32(0);
    out.U32(0);
    out.I32(r.code);
    // Bit 2 is inverted: it is set when the display is not cleared. Views enabled with the display
    // cleared gives 1, and all three settings off gives 4.
    uint16_t flags = (r.enableViews ? 1 : 0) | (r.clearWindow ? 2 : 0) | (r.clearDisplay ? 0 : 4);
    out.U16(flags);
    out.I16(4);  // record version: layers, sequences and the creation order list
    out.OffsetTo(backgrounds);
    out.OffsetTo(views);
    out.OffsetTo(instances);
    out.OffsetTo(tiles);
    out.OffsetTo(order);
    out.U32(r.physics);
    out.Zeros(16);
    out.F32(r.gravityX);
    out.F32(r.gravityY);
    out.F32(r.pixelsToMetres);
    out.OffsetTo(layers);
    out.OffsetTo(sequences);

    EmptyList(out, backgrounds);
    // Views: always 8 records, the missing ones with defaults.
    out.BindHere(views);
    // Works on a copy, so the padding does not alter the game's own views. Only the first eight
    // are written.
    std::vector<SView> vs = r.views;
    while (vs.size() < 8) vs.push_back(SView{});
    auto viewLabels = std::vector<LabelId>();
    out.U32(8);
    for (int k = 0; k < 8; ++k) {
      viewLabels.push_back(out.NewLabel());
      out.OffsetTo(viewLabels.back());
    }
    for (int k = 0; k < 8; ++k) {
      const SView& v = vs[k];
      out.BindHere(viewLabels[k]);
      for (int32_t w : {static_cast<int32_t>(v.visible), v.viewX, v.viewY, v.viewW, v.viewH, v.portX, v.portY, v.portW,
                        v.portH, v.borderH, v.borderV, v.speedH, v.speedV, v.follow})
        out.I32(w);
    }
    out.BindHere(instances);
    std::vector<LabelId> instLabels;
    out.U32(static_cast<uint32_t>(r.instances.size()));
    for (size_t k = 0; k < r.instances.size(); ++k) {
      instLabels.push_back(out.NewLabel());
      out.OffsetTo(instLabels.back());
    }
    for (size_t k = 0; k < r.instances.size(); ++k) {
      const SInstance& inst = r.instances[k];
      out.BindHere(instLabels[k]);
      out.I32(inst.x);
      out.I32(inst.y);
      out.I32(inst.object);
      out.I32(inst.id);
      out.I32(inst.code);
      out.F32(inst.scaleX);
      out.F32(inst.scaleY);
      out.F32(inst.imageSpeed);
      out.I32(inst.imageIndex);
      out.U32(inst.colour);
      out.F32(inst.angle);
      out.I32(inst.preCreateCode);
    }
    EmptyList(out, tiles);
    out.BindHere(order);
    // A given order is used even when it is empty. Without one, the instance ids follow the order
    // of the room's instance list.
    if (r.creationOrder) {
      out.U32(static_cast<uint32_t>(r.creationOrder->size()));
      for (int32_t id : *r.creationOrder) out.I32(id);
    } else {
      out.U32(static_cast<uint32_t>(r.instances.size()));
      for (const SInstance& inst : r.instances) out.I32(inst.id);
    }
    out.BindHere(layers);
    out.U32(static_cast<uint32_t>(r.layers.size()));
    std::vector<LabelId> layerLabels;
    for (size_t k = 0; k < r.layers.size(); ++k) {
      layerLabels.push_back(out.NewLabel());
      out.OffsetTo(layerLabels.back());
    }
    for (size_t k = 0; k < r.layers.size(); ++k) {
      // Every layer starts with the same fields and effect properties, then has a body chosen by
      // its type. No length is stored, so the reader relies on the type to know what follows; a
      // type outside 1 to 4 has no body.
      const SLayer& l = r.layers[k];
      out.BindHere(layerLabels[k]);
      ctx.Name(l.name);
      out.I32(l.id);
      out.I32(l.type);
      out.I32(l.depth);
      out.F32(l.xoffset);
      out.F32(l.yoffset);
      out.F32(l.hspeed);
      out.F32(l.vspeed);
      out.U32(l.visible);
      out.U32(l.effectEnabled);
      if (l.effectType.empty()) out.U32(0);
      else ctx.Name(l.effectType);
      out.U32(static_cast<uint32_t>(l.effectProperties.size()));
      for (const SEffectProperty& p : l.effectProperties) {
        out.I32(p.type);
        ctx.Name(p.name);
        ctx.Name(p.value);
      }
      if (l.type == 1) {
        // The casts give the list one element type and keep the bits, so a sprite of -1 is written
        // as 0xFFFFFFFF.
        for (uint32_t w : {uint32_t(l.bgVisible), uint32_t(l.bgForeground), uint32_t(l.bgSprite), uint32_t(l.bgHTiled),
                           uint32_t(l.bgVTiled), uint32_t(l.bgStretch), l.bgColour})
          out.U32(w);
        out.F32(l.bgImageIndex);
        out.F32(l.bgImageSpeed);
        out.I32(l.bgSpeedType);
      } else if (l.type == 2) {
        // Holds only instance ids; the full records are in the room's instance list.
        out.U32(static_cast<uint32_t>(l.instances.size()));
        for (int32_t id : l.instances) out.I32(id);
      } else if (l.type == 3) {
        WriteAssetLists(ctx, l);
      } else if (l.type == 4) {
        out.I32(l.tileset);
        out.I32(l.tilesWide);
        out.I32(l.tilesHigh);
        // Tiles that are already packed go out byte for byte, and only plain cells are run through
        // the packer.
        std::vector<uint8_t> packed = l.packedTiles ? *l.packedTiles : PackTileCells(l.tiles);
        out.Raw(packed.data(), packed.size());
        // Packed data can end on any byte: a single run takes 5. The padding puts the next record
        // back on a multiple of four.
        out.Align(4);
      }
    }
    EmptyList(out, sequences);
  }
}

// Points are stored in place after their count, 12 bytes each, so they need no offsets.
void Chunk_WritePATH(CChunkContext& ctx) {
  const auto& paths = ctx.game.paths;
  auto labels = Chunk_WriteOffsetList(ctx, paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    const SPath& p = paths[i];
    ctx.out.BindHere(labels[i]);
    ctx.Name(p.name);
    ctx.out.I32(p.kind);
    ctx.out.U32(p.closed);
    ctx.out.I32(p.precision);
    ctx.out.I32(static_cast<int32_t>(p.points.size()));
    for (const SPathPoint& pt : p.points) {
      ctx.out.F32(pt.x);
      ctx.out.F32(pt.y);
      ctx.out.F32(pt.speed);
    }
  }
}

}  // namespace kztools
