// Placeholder pictures of the stand-in data file: boxes in a colour of their own, with a darker rim
// and their name written on them in DejaVu Sans, packed onto texture pages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace standin {

struct Image {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    Image() = default;
    Image(int32_t width, int32_t height) : w(width), h(height), rgba(size_t(width) * size_t(height) * 4, 0) {}
};

// The label writer: the installed DejaVu Sans rendered at a few sizes; false with a message when
// the face cannot be found or rendered.
bool Labels_Init(std::string& error);

// A placeholder w x h: a box whose colour is chosen by the name, with the label written on it in
// the largest size whose lines (broken after underscores) fit. A 1 x 1 placeholder is one pixel.
Image Placeholder(const std::string& name, const std::string& label, int32_t w, int32_t h);

// The pictures drawn as what they show rather than as labelled boxes, because the game's drawing
// depends on their shape: the pointing hand ("spr_maozinha_1k", "spr_maozinha_2k"), a white glove
// with a dark rim pointing up on a clear background, and the text cursor (a white bar, origin at
// the top of the bar), the blessing screen's list window ("spr_benzedeira_janela_1k", "_2k": its
// backdrop, the mask of the list's place and the list's frame, by frame), the card's frame (a rim
// round a clear middle) and backgrounds (boxes with round corners, the card's shape). False for any
// other name; the picture is frame `frame` at w x h, and a drawn picture that has an origin of its
// own sets originX, originY (others leave them).
bool DrawnPicture(const std::string& name, int32_t frame, int32_t w, int32_t h, Image& out, int32_t& originX, int32_t& originY);
// The origin of a placeholder that is not at its centre, for the pictures the code places by a
// corner or an edge: the guide screen's button and feedback button and the planning screen's
// buttons, card slots, period markers and backdrop hang from their top-left corner, the wish-list
// picture from the middle of its top edge. False leaves the centre.
bool PlaceholderOrigin(const std::string& name, int32_t w, int32_t& originX, int32_t& originY);

// A box on a page: the picture `item` at (x, y) of page `page`.
struct Placement {
    int32_t page = 0, x = 0, y = 0;
};

// Shelf packing of the pictures onto pages `pageWidth` wide and at most `maxHeight` high, in the
// order given (tallest first is the caller's choice); each page is as high as its shelves need. A
// picture wider than the page gets a page of its own width. Returns the pages' pixels.
std::vector<Image> Pack(const std::vector<const Image*>& items, int32_t pageWidth, int32_t maxHeight,
                        std::vector<Placement>& placements);

}  // namespace standin
