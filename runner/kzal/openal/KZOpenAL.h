// The audio layer's OpenAL-style core: parameter, state, error and format codes.
//
// The codes follow OpenAL 1.1's numbering, plus a few values of the layer's own (pending start,
// stopping, bus, stream, linked start, flat). They are plain integers here: the core includes no
// header of any audio library.
#pragma once
#include <cstdint>

// ---- Source and listener parameters ----
constexpr int32_t KZAL_SOURCE_RELATIVE = 0x0202;
constexpr int32_t KZAL_CONE_INNER_ANGLE = 0x1001;
constexpr int32_t KZAL_CONE_OUTER_ANGLE = 0x1002;
constexpr int32_t KZAL_PITCH = 0x1003;
constexpr int32_t KZAL_POSITION = 0x1004;
constexpr int32_t KZAL_DIRECTION = 0x1005;
constexpr int32_t KZAL_VELOCITY = 0x1006;
constexpr int32_t KZAL_LOOPING = 0x1007;
constexpr int32_t KZAL_BUFFER = 0x1009;
constexpr int32_t KZAL_GAIN = 0x100A;
constexpr int32_t KZAL_MIN_GAIN = 0x100D;
constexpr int32_t KZAL_MAX_GAIN = 0x100E;
constexpr int32_t KZAL_ORIENTATION = 0x100F;
constexpr int32_t KZAL_SOURCE_STATE = 0x1010;
constexpr int32_t KZAL_BUFFERS_QUEUED = 0x1015;
constexpr int32_t KZAL_BUFFERS_PROCESSED = 0x1016;
constexpr int32_t KZAL_LOOP_START = 0x1018;       // seconds (double), on the current buffer
constexpr int32_t KZAL_LOOP_END = 0x1019;         // seconds (double), on the current buffer
constexpr int32_t KZAL_PENDING_STATE = 0x101C;
constexpr int32_t KZAL_REFERENCE_DISTANCE = 0x1020;
constexpr int32_t KZAL_ROLLOFF_FACTOR = 0x1021;
constexpr int32_t KZAL_CONE_OUTER_GAIN = 0x1022;
constexpr int32_t KZAL_MAX_DISTANCE = 0x1023;
constexpr int32_t KZAL_SEC_OFFSET = 0x1024;
constexpr int32_t KZAL_SAMPLE_OFFSET = 0x1025;
constexpr int32_t KZAL_BYTE_OFFSET = 0x1026;
constexpr int32_t KZAL_SOURCE_TYPE = 0x1027;
constexpr int32_t KZAL_BUS = 0x102A;              // pointer to an engine bus (AudioMixBus)
constexpr int32_t KZAL_STREAM = 0x102B;           // pointer to a stream (IKzalSourceStream)
constexpr int32_t KZAL_LINKED_START = 0x102C;     // id of the master source
constexpr int32_t KZAL_REPORT_PROCESSED = 0x102D;
constexpr int32_t KZAL_DOPPLER_FACTOR = 0xC000;
constexpr int32_t KZAL_DISTANCE_MODEL = 0xD000;
constexpr int32_t KZAL_FLAT = 0xE000;             // the source is not spatialised

// ---- Source states ----
constexpr int32_t KZAL_INITIAL = 0x1011;
constexpr int32_t KZAL_PLAYING = 0x1012;
constexpr int32_t KZAL_PAUSED = 0x1013;
constexpr int32_t KZAL_STOPPED = 0x1014;
constexpr int32_t KZAL_PENDING_START = 0x101A;   // waiting for data or for its linked group
constexpr int32_t KZAL_STOPPING = 0x101B;        // fading out to silence

// ---- Source types ----
constexpr int32_t KZAL_STATIC = 0x1028;
constexpr int32_t KZAL_STREAMING = 0x1029;
constexpr int32_t KZAL_UNDETERMINED = 0x1030;

// ---- Distance models (0 means none: attenuation 1) ----
constexpr int32_t KZAL_INVERSE_DISTANCE = 0xD001;
constexpr int32_t KZAL_INVERSE_DISTANCE_CLAMPED = 0xD002;
constexpr int32_t KZAL_LINEAR_DISTANCE = 0xD003;
constexpr int32_t KZAL_LINEAR_DISTANCE_CLAMPED = 0xD004;
constexpr int32_t KZAL_EXPONENT_DISTANCE = 0xD005;
constexpr int32_t KZAL_EXPONENT_DISTANCE_CLAMPED = 0xD006;
constexpr int32_t KZAL_LINEAR_INVERSE_DISTANCE = 0xD007;     // layer's own
constexpr int32_t KZAL_LINEAR_EXPONENT_DISTANCE = 0xD008;    // layer's own

// ---- Errors ----
constexpr int32_t KZAL_NO_ERROR = 0;
constexpr int32_t KZAL_INVALID_NAME = 0xA001;
constexpr int32_t KZAL_INVALID_ENUM = 0xA002;
constexpr int32_t KZAL_INVALID_VALUE = 0xA003;
constexpr int32_t KZAL_INVALID_OPERATION = 0xA004;
constexpr int32_t KZAL_OUT_OF_MEMORY = 0xA005;

// ---- Buffer and device formats ----
constexpr uint32_t KZAL_FORMAT_MONO8 = 0x1100;
constexpr uint32_t KZAL_FORMAT_MONO16 = 0x1101;
constexpr uint32_t KZAL_FORMAT_STEREO8 = 0x1102;
constexpr uint32_t KZAL_FORMAT_STEREO16 = 0x1103;
constexpr uint32_t KZAL_FORMAT_QUAD8 = 0x1204;
constexpr uint32_t KZAL_FORMAT_QUAD16 = 0x1205;
constexpr uint32_t KZAL_FORMAT_QUAD32 = 0x1206;
constexpr uint32_t KZAL_FORMAT_REAR8 = 0x1207;
constexpr uint32_t KZAL_FORMAT_REAR16 = 0x1208;
constexpr uint32_t KZAL_FORMAT_REAR32 = 0x1209;
constexpr uint32_t KZAL_FORMAT_51CHN8 = 0x120A;
constexpr uint32_t KZAL_FORMAT_51CHN16 = 0x120B;
constexpr uint32_t KZAL_FORMAT_51CHN32 = 0x120C;
constexpr uint32_t KZAL_FORMAT_61CHN8 = 0x120D;
constexpr uint32_t KZAL_FORMAT_61CHN16 = 0x120E;
constexpr uint32_t KZAL_FORMAT_61CHN32 = 0x120F;
constexpr uint32_t KZAL_FORMAT_71CHN8 = 0x1210;
constexpr uint32_t KZAL_FORMAT_71CHN16 = 0x1211;
constexpr uint32_t KZAL_FORMAT_71CHN32 = 0x1212;
constexpr uint32_t KZAL_FORMAT_MONO_FLOAT32 = 0x10010;
constexpr uint32_t KZAL_FORMAT_STEREO_FLOAT32 = 0x10011;
constexpr uint32_t KZAL_FORMAT_MONO_DOUBLE = 0x10012;
constexpr uint32_t KZAL_FORMAT_STEREO_DOUBLE = 0x10013;

// Channel count and bytes per sample of a format code; 0 for any code the layer does not know.
int Format_Channels(uint32_t format);
int Format_BytesPerSample(uint32_t format);
// True for the formats the buffer-data calls accept (mono and stereo 8- and 16-bit, float, double).
bool Format_IsBufferDataFormat(uint32_t format);
// The device format code for a channel count (1, 2, 4, 6, 7, 8) and a sample size (1, 2 or 4
// bytes; 4 = float), or 0 when no code exists.
uint32_t Format_ForDevice(int channels, int bytesPerSample);

// ---- Device queries ----
constexpr int32_t KZALC_DEVICE_SPECIFIER = 0x1005;
constexpr int32_t KZALC_CAPTURE_DEVICE_SPECIFIER = 0x310;
constexpr int32_t KZALC_CAPTURE_SAMPLES = 0x312;
