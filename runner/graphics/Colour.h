// Conversions between script colours (0xBBGGRR, red in the low byte) and hue / saturation / value
// triples on a 0-255 scale, colour blending and multiplication: shared by the colour built-ins,
// health bars, particle colour modes and text gradients.
#pragma once
#include <cstdint>

struct ColourHSV {
  float hue = 0, saturation = 0, value = 0;  // each 0..255
};

// Three bytes; byte 0 is the most significant once packed.
struct ColourByteTriple {
  uint8_t b[3] = {0, 0, 0};
};

ColourHSV Colour_RGBToHSV(uint32_t colour);
// Each part clamped to 0..255.
ColourHSV Colour_MakeHSV(float hue, float saturation, float value);
uint32_t Colour_HSVToRGB(const ColourHSV& hsv);
// Per channel a x (1 - amount) + b x amount, rounded to the nearest integer (ties to even); the top
// byte of the result is 0.
uint32_t Colour_Merge(uint32_t a, uint32_t b, double amount);
// Per channel a x b / 255, the fraction dropped.
uint32_t Colour_Multiply(uint32_t a, uint32_t b);
// {third, second, first}: byte 0 holds the third argument.
ColourByteTriple Colour_MakeByteTriple(uint8_t first, uint8_t second, uint8_t third);
// byte 0 << 16 | byte 1 << 8 | byte 2.
uint32_t Colour_PackByteTriple(const ColourByteTriple& t);
