// The mixer: turns the active sources of the current context into one block of device samples.
//
// For every block a device's render thread (or the silent device's pacing thread, or a WAV step)
// calls CatchUpSources (system device only), MixSources, then AdvanceSources; Device_Render
// does the last two. MixSources resamples each source into the scratch buffer with 14-bit
// fixed-point stepping and linear interpolation, spreads it over the output channels with gains
// ramped across the block into the buffer of the source's bus, lets the buses run their effects and
// sum into the output, and converts the result to the device's sample format. AdvanceSources then
// moves every playing source's stored position by the same amount and handles loops, queued buffers
// and ends.
//
// Locks: MixSources takes the bus manager's lock, then the context lock; AdvanceSources takes
// only the context lock. The per-frame loops allocate nothing: they write into the bus buffers and
// the scratch buffer, sized once per block (and reallocated only when they must grow).
#pragma once
#include <cstdint>

class ALCdevice_struct;
class AudioBuffer;
struct ALSource;
struct ALBuffer;

// Largest resampling step (in 1/16384 frames per output frame). Pitch (up to 256), Doppler and the
// rate ratio multiply, so the step is computed in 64 bits and capped here.
constexpr int64_t kKzalMaxStep = int64_t(1) << 31;

// Mixes `frames` frames into out in the device's format. Without a current context or bus manager,
// and for sample sizes other than 2 and 4 bytes, out receives silence.
void MixSources(ALCdevice_struct* device, void* out, uint32_t frames);
// Advances every playing source by the frames of the last block (or by its frames-this-block when
// it started inside it), finishes sources that ran out or faded out, and hands the finished ids on.
void AdvanceSources(ALCdevice_struct* device, uint32_t frames);
// With the device's catch-up flag set: advances the sources by the frames that passed beyond one
// block since the last mix (waiting until at least one block has passed), then clears the flag.
void CatchUpSources(ALCdevice_struct* device, uint32_t frames);
// MixSources, then AdvanceSources: the one render function of the device backends.
void Device_Render(ALCdevice_struct* device, void* out, uint32_t frames);

// The resampling step of a source: trunc(((doppler * pitch) * bufferRate) / deviceRate * 16384) in
// single precision, 0 for a NaN or negative value, capped at kKzalMaxStep.
int64_t Mixer_Step(float dopplerRatio, float pitch, int32_t bufferRate, uint32_t deviceRate);

// The gain with which source channel j of a source with srcCh channels reaches output position k of
// a device with outCh channels (the speaker order names the channel at each position).
float ChannelGain(const ALCdevice_struct* device, int32_t srcCh, int32_t outCh, int32_t j, int32_t k);

// Adds `count` frames of the scratch (srcCh interleaved) into dest (outCh interleaved), ramping
// from the old to the new gains over rampLen frames; old[k] takes the gain reached.
void MixWithGainRamp(const ALCdevice_struct* device, int32_t srcCh, const float* scratch, int32_t outCh, float* dest,
                     float* oldGains, const float* newGains, uint32_t rampLen, uint32_t count);

// Nanoseconds on the layer's clock at the end of the last mix (0 before the first).
int64_t AudioMixer_LastMixTime();
// Clears the last mix time (layer start-up and tests).
void AudioMixer_Reset();

// A tap on the final float block of each mix (the audio debug view's signal buffer); null: none.
// Called on the render thread with the bus lock held.
void AudioMixer_SetDebugTap(void (*tap)(void* user, const AudioBuffer& block), void* user);
