// The NeuQuant neural-network colour quantiser (Anthony Dekker's published algorithm, floating-point
// form) with three reserved colours: entry 0 black, entry 1 white, entry 2 the first sampled pixel
// (the background). GIF recording uses it to give each true-colour frame a 256-colour palette.
//
// Pixels are 32-bit words with red in bits 0-7, green in 8-15 and blue in 16-23. The network works
// on channel 0 = blue, 1 = green, 2 = red; the palette it gives is red, green, blue.
#pragma once
#include <cstdint>

class NeuQuant {
public:
    static constexpr int32_t kNetSize = 256;
    static constexpr int32_t kReserved = 3;

    // Learns a palette from `count` pixels (the caller keeps them), sampling every `sampleFactor`
    // pixel along a prime step (1: every pixel). Fewer than 100 sampled pixels still adapt the
    // network (the learning-rate steps then come after every sample).
    void Learn(const uint32_t* pixels, int32_t count, int32_t sampleFactor);
    // After Learn: the palette in its sorted order (256 x red, green, blue).
    void Palette(uint8_t rgb[kNetSize * 3]) const;
    // After Learn: the sorted position of the palette entry nearest to a pixel.
    int32_t Map(uint32_t pixel) const;

private:
    void Setup();
    int32_t Contest(double c0, double c1, double c2);
    void AlterSingle(double a, int32_t i, double c0, double c1, double c2);
    void AlterNeighbours(double a, int32_t radius, int32_t i, double c0, double c1, double c2);
    void BuildIndex();

    double m_net[kNetSize][3];
    double m_bias[kNetSize];
    double m_freq[kNetSize];
    int32_t m_map[kNetSize][4];   // three channels and the entry's own index, sorted by channel 1
    int32_t m_greenIndex[256];
};
