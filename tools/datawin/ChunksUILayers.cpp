// UILR: the UI layers. A u32 layer count, the layer node offsets, then every node record followed by
// its property record and its children, depth first. Offsets are absolute file offsets.
#include "tools/datawin/ChunkWriters.h"

namespace kztools {

namespace {

// Eight bytes per length: the float value, then the unit word. Padding and the node sizes both go
// through here, so a change of layout moves all the fields after them.
void Length(CByteBuffer& out, const SUILength& l) {
  out.F32(l.value);
  out.U32(l.unit);
}

void Flex(CByteBuffer& out, const SUIFlex& f) {
  out.I32(f.alignItems);
  out.I32(f.flexDirection);
  out.I32(f.flexWrap);
  out.I32(f.alignContent);
  out.F32(f.rowGap);
  out.F32(f.columnGap);
  for (const SUILength& p : f.padding) Length(out, p);
  out.I32(f.justifyContent);
  out.I32(f.direction);
}

// An empty name becomes offset 0 and adds no text to STRG. Layer names and the text of kind 6 call
// ctx.Name directly, so they get a string record even when empty.
void UiOptionalName(CChunkContext& ctx, const std::string& name) {
  if (name.empty()) ctx.out.U32(0);
  else ctx.Name(name);
}

// A flag takes a whole 32-bit word, so five flags add 20 bytes.
void Flags(CByteBuffer& out, std::initializer_list<bool> flags) {
  for (bool f : flags) out.U32(f ? 1 : 0);
}

// Declared ahead because Container and Node call each other to walk the tree.
void Node(CChunkContext& ctx, const SUINode& n);

// Header of a layer or panel: kind, property record, children; then the children themselves.
template <class Props>
void Container(CChunkContext& ctx, uint32_t kind, const std::vector<SUINode>& children, Props props) {
  CByteBuffer& out = ctx.out;
  // The property record starts after a child list of varying length, so its offset goes through a
  // label. With two children the header is 3 + 2 words, which puts the record 20 bytes after the
  // kind word.
  const LabelId propsLabel = out.NewLabel();
  out.U32(kind);
  out.OffsetTo(propsLabel);
  out.U32(uint32_t(children.size()));
  // All child offsets are written before any child, because the list must stay contiguous while
  // the child records differ in length.
  std::vector<LabelId> labels;
  for (size_t i = 0; i < children.size(); ++i) {
    labels.push_back(out.NewLabel());
    out.OffsetTo(labels.back());
  }
  out.BindHere(propsLabel);
  props();
  // A child that is itself a container writes its whole subtree here before the next sibling
  // starts, so children[i] must be bound just before its own record.
  for (size_t i = 0; i < children.size(); ++i) {
    out.BindHere(labels[i]);
    Node(ctx, children[i]);
  }
}

void Node(CChunkContext& ctx, const SUINode& n) {
  CByteBuffer& out = ctx.out;
  switch (n.kind) {
    case 1:
      Container(ctx, 1, n.children, [&] {
        UiOptionalName(ctx, n.name);
        // The sizes are split around other fields: entries 0 to 9 come here, 10 to 13 after
        // alignSelf.
        for (int i = 0; i < 10; ++i) Length(out, n.sizes[i]);
        Flags(out, {n.clipContent});
        out.I32(n.positionType);
        out.I32(n.alignSelf);
        for (int i = 10; i < 14; ++i) Length(out, n.sizes[i]);
        out.F32(n.flexGrow);
        out.F32(n.flexShrink);
        Flex(out, n.flex);
      });
      return;
    case 3:
      // These three words keep the header shape of Container, with property offset 0 and child
      // count 0. The fields follow directly, and n.children is not written for this kind.
      out.U32(3);
      out.U32(0);
      out.U32(0);
      out.I32(n.x);
      out.I32(n.y);
      out.I32(n.asset);
      out.I32(n.instanceId);
      out.I32(n.creationCode);
      out.F32(n.xscale);
      out.F32(n.yscale);
      out.F32(n.imageSpeed);
      // Cut to a whole number here, so 2.75 is stored as 2; kinds 4 and 5 store the same field as
      // a float.
      out.I32(int32_t(n.imageIndex));
      out.U32(n.colour);
      out.F32(n.angle);
      out.I32(n.preCreateCode);
      Flags(out, {n.flexVisible});
      out.I32(n.flexAnchor);
      Flags(out, {n.stretchWidth, n.stretchHeight, n.tileH, n.tileV, n.keepAspect});
      return;
    case 4:
    case 5:
      // Both kinds share one field layout, and the kind word alone tells them apart.
      out.U32(n.kind);
      out.U32(0);
      out.U32(0);
      UiOptionalName(ctx, n.name);
      out.I32(n.asset);
      out.I32(n.x);
      out.I32(n.y);
      out.F32(n.xscale);
      out.F32(n.yscale);
      out.U32(n.colour);
      out.F32(n.imageSpeed);
      out.I32(n.speedType);
      out.F32(n.imageIndex);
      out.F32(n.angle);
      Flags(out, {n.flexVisible});
      out.I32(n.flexAnchor);
      Flags(out, {n.stretchWidth, n.stretchHeight, n.tileH, n.tileV, n.keepAspect});
      return;
    case 6:
      out.U32(6);
      out.U32(0);
      out.U32(0);
      UiOptionalName(ctx, n.name);
      out.I32(n.x);
      out.I32(n.y);
      out.I32(n.asset);
      out.F32(n.xscale);
      out.F32(n.yscale);
      out.F32(n.angle);
      out.U32(n.colour);
      out.F32(n.originX);
      out.F32(n.originY);
      ctx.Name(n.text);
      out.I32(n.alignment);
      out.F32(n.charSpacing);
      out.F32(n.lineSpacing);
      out.F32(n.frameWidth);
      out.F32(n.frameHeight);
      Flags(out, {n.wrap, n.flexVisible});
      out.I32(n.flexAnchor);
      Flags(out, {n.stretchWidth, n.stretchHeight, n.tileH, n.tileV, n.keepAspect});
      return;
    default:
      // A bare header of another kind, with no property record and no children.
      out.U32(n.kind);
      out.U32(0);
      out.U32(0);
      return;
  }
}

}  // namespace

bool Chunk_HasUILR(const CGame& game) { return !game.uiLayers.empty(); }

void Chunk_WriteUILR(CChunkContext& ctx) {
  const std::vector<SUILayer>& layers = ctx.game.uiLayers;
  auto labels = Chunk_WriteOffsetList(ctx, layers.size());
  for (size_t i = 0; i < layers.size(); ++i) {
    const SUILayer& l = layers[i];
    ctx.out.BindHere(labels[i]);
    // A layer uses the container layout with kind 0, and its lambda runs between the child offset
    // list and the first child.
    Container(ctx, 0, l.children, [&] {
      ctx.Name(l.name);
      ctx.out.I32(l.type);
      Flags(ctx.out, {l.visible});
      Flex(ctx.out, l.flex);
    });
  }
}

}  // namespace kztools
