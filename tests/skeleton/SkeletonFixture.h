// A small skeleton (a three-bone chain, a region, a mesh, a bounding box and a clipping slot) with
// its atlas, shared by the runtime tests.
#pragma once

namespace skelfix {

// Holds the atlas text and skeleton JSON that the runtime tests load together. Attachments find
// their regions by name, or by path where one is given, so body and head must exist in both texts.
// The page is 64 x 32, which turns the 32 x 16 body into texture coordinates up to 0.5. The head
// is rotated, so its 16 x 8 takes 8 x 16 of the page.
inline const char kAtlas[] = R"(
demo.png
size: 64,32
format: RGBA8888
filter: Linear,Linear
repeat: none
pma: true
body
  rotate: false
  xy: 0, 0
  size: 32, 16
  orig: 32, 16
  offset: 0, 0
  index: -1
head
  rotate: true
  xy: 32, 0
  size: 16, 8
  orig: 16, 8
  offset: 0, 0
  index: -1
)";

// The tests work from these numbers and from list order, so a change here shifts their expected
// values. Slots are found by index: body 0, clip 1, head 2, hitbox 3, with clipping running from
// clip to head. Each bone follows its parent. The walk key at 0.5 overrides the step event's int 7
// with 3 but keeps its string. In squash, offset 2 skips the two floats of vertex 0, so (4, 0)
// moves vertex 1.
inline const char kJson[] = R"({
"skeleton": {"hash": "h", "spine": "3.8.99"},
"bones": [
  {"name": "root"},
  {"name": "hip", "parent": "root", "y": 10},
  {"name": "arm", "parent": "hip", "x": 20, "rotation": 90}
],
"slots": [
  {"name": "body", "bone": "hip", "attachment": "body"},
  {"name": "clip", "bone": "root", "attachment": "clip"},
  {"name": "head", "bone": "arm", "attachment": "head", "blend": "additive", "color": "ff000080"},
  {"name": "hitbox", "bone": "root", "attachment": "box"}
],
"skins": [
  {"name": "default", "attachments": {
    "body": {"body": {"width": 32, "height": 16}},
    "clip": {"clip": {"type": "clipping", "end": "head", "vertexCount": 4,
                      "vertices": [-100, -100, 100, -100, 100, 100, -100, 100]}},
    "head": {"head": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1, 0, 1],
                      "triangles": [0, 1, 2, 2, 3, 0], "hull": 4,
                      "vertices": [0, 0, 8, 0, 8, 16, 0, 16]},
             "head2": {"path": "head", "width": 16, "height": 8}},
    "hitbox": {"box": {"type": "boundingbox", "vertexCount": 4,
                       "vertices": [-10, -10, 10, -10, 10, 10, -10, 10]}}
  }},
  {"name": "alt", "attachments": {"body": {"body": {"width": 64, "height": 16}}}}
],
"events": {"step": {"int": 7, "float": 0.5, "string": "thud"}, "blink": {}},
"animations": {
  "walk": {
    "bones": {
      "hip": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}],
              "translate": [{"time": 0, "x": 0, "y": 0, "curve": "stepped"}, {"time": 1, "x": 10, "y": 4}]},
      "arm": {"scale": [{"time": 0, "x": 1, "y": 1, "curve": [0, 1, 0, 1]}, {"time": 1, "x": 3, "y": 1}]}
    },
    "slots": {"head": {"attachment": [{"time": 0.5, "name": "head2"}],
                       "color": [{"time": 0, "color": "ffffffff"}, {"time": 1, "color": "00000000"}]}},
    "events": [{"time": 0, "name": "blink"}, {"time": 0.5, "name": "step", "int": 3},
               {"time": 1, "name": "blink", "string": "end"}]
  },
  "a": {"bones": {"hip": {"rotate": [{"time": 0, "angle": 20}], "scale": [{"time": 0, "x": 2, "y": 1}]}}},
  "b": {"bones": {"hip": {"rotate": [{"time": 0, "angle": 60}], "translate": [{"time": 0, "x": 10, "y": 0}]}},
        "drawOrder": [{"time": 0, "offsets": [{"slot": "body", "offset": 2}]}]},
  "wrap": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 170}, {"time": 1, "angle": -170}]}}},
  "squash": {"deform": {"default": {"head": {"head": [{"time": 0}, {"time": 1, "offset": 2, "vertices": [4, 0]}]}}}}
}
})";

}  // namespace skelfix
