// The layer's audio input entries over the capture devices (runner/kzal/openal/ALCcapture.h).
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/input/AudioInput.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/kzal/openal/ALCcapture.h"

namespace {

const char kNullText[] = "A given parameter was nullptr\n";
const char kHandleText[] = "Handle did not map to an active audio input\n";

// A device index is a position in this list, and the pointer KZAL_InputGetName hands out points
// into its strings. Both hold only until a refresh replaces the list.
std::vector<std::string> g_devices;  // the stored device list
// A recorder is in here from a successful start until its stop or the shutdown, so the size is
// also the number of active inputs. The map is ordered, which makes handle listings ascending.
std::map<int32_t, std::unique_ptr<AudioRecorder>> g_recorders;
std::deque<int32_t> g_freed;  // stopped handles, oldest first
int32_t g_nextHandle = 0;

int32_t Missing() { return KZAL_ReportError(KZAL_MISSING, kNullText); }

// Reads the names again; keeps the stored order when the new list is a permutation of it.
void RefreshDevices()
{
    std::vector<std::string> names;
    const char* p = CaptureDeviceList();
    const char* end = p + kCaptureListBytes;
    // The list is a run of null-terminated names closed by an empty one: "A\0B\0\0" gives A and B.
    // The scan is also bounded by the list's byte size, so a missing terminator cannot carry it
    // past the end.
    while (p < end && *p) {
        const size_t n = strnlen(p, size_t(end - p));
        names.emplace_back(p, n);
        p += n + 1;
    }
    // A permutation test counts duplicates too: {A, A, B} does not match {A, B, B}. On a match the
    // freshly read names are dropped and the indices callers already hold keep their meaning.
    if (names.size() == g_devices.size() && std::is_permutation(names.begin(), names.end(), g_devices.begin()))
        return;
    g_devices = std::move(names);
}

// With handles 0, 1 and 2 open, stopping 1 and then 0 makes the next two starts answer 1 and 0,
// and the third 3. The caller must either register the handle or put it back on the freed list.
int32_t TakeHandle()
{
    if (!g_freed.empty()) {
        const int32_t h = g_freed.front();
        g_freed.pop_front();
        return h;
    }
    return g_nextHandle++;
}

// Answers null both for an unknown handle and for a recorder that is not capturing, so the entries
// below need a single check.
AudioRecorder* Capturing(int32_t handle)
{
    auto it = g_recorders.find(handle);
    return it != g_recorders.end() && it->second->Capturing() ? it->second.get() : nullptr;
}

}  // namespace

AudioRecorder::AudioRecorder(std::string name) : m_name(std::move(name))
{
    m_device = OpenCaptureDeviceByName(m_name.c_str());
    if (!m_device) KZAL_LogTextArg("Error: Unable to open audio input device '%s'\n", m_name.c_str());
}

AudioRecorder::~AudioRecorder()
{
    // Capture is stopped before the device is closed, and the record is deleted last. After an
    // explicit Stop the flag is already false, so the device is not stopped twice.
    if (m_device) {
        if (m_capturing) m_device->StopCapturing();
        m_device->CloseCapture();
        delete m_device;
    }
}

bool AudioRecorder::Start()
{
    if (!m_device) {
        KZAL_LogTextArg("Error: Unable to capture from audio input device '%s'\n", m_name.c_str());
        return false;
    }
    m_device->StartCapturing();
    m_capturing = true;
    return true;
}

bool AudioRecorder::Stop()
{
    if (!m_capturing) {
        KZAL_LogTextArg("Error: Audio input device '%s' is not currently capturing\n", m_name.c_str());
        return false;
    }
    m_device->StopCapturing();
    m_capturing = false;
    return true;
}

void AudioInput_Shutdown()
{
    for (auto& [handle, r] : g_recorders)
        if (r->Capturing()) r->Stop();
    // Destroying the recorders closes their devices. Handles then start from 0 again, so those
    // from before the shutdown must not be kept; the stored device list stays as it is.
    g_recorders.clear();
    g_freed.clear();
    g_nextHandle = 0;
}

int32_t KZAL_InputGetCount(int32_t* count)
{
    if (!count) return Missing();
    RefreshDevices();
    *count = int32_t(g_devices.size());
    return KZAL_OK;
}

int32_t KZAL_InputGetName(int32_t index, const char** name)
{
    if (!name) return Missing();
    RefreshDevices();
    if (index < 0 || size_t(index) >= g_devices.size())
        return KZAL_ReportError(KZAL_BAD_HANDLE, "Index did not map to an existing audio input device\n");
    *name = g_devices[size_t(index)].c_str();
    return KZAL_OK;
}

int32_t KZAL_InputStart(int32_t index, int32_t* handle)
{
    if (!handle) return Missing();
    RefreshDevices();
    if (index < 0 || size_t(index) >= g_devices.size())
        return KZAL_ReportError(KZAL_BAD_HANDLE, "Index does not map to an existing audio input device\n");
    const std::string& name = g_devices[size_t(index)];
    // Recorders are matched by name, not by index, because an index can change meaning when the
    // list is replaced. Two devices with the same name therefore count as one, and the second
    // start reports it as already active.
    auto it = std::find_if(g_recorders.begin(), g_recorders.end(),
                           [&](const auto& e) { return e.second->Name() == name; });
    if (it == g_recorders.end()) {
        const int32_t h = TakeHandle();
        auto r = std::make_unique<AudioRecorder>(name);
        if (!r->HasDevice()) {
            // The unused handle goes to the back of the queue: with {0, 2} freed, a failed open of
            // 0 leaves {2, 0}, and the next start tries 2. The caller's handle is written only on
            // success.
            g_freed.push_back(h);
            return KZAL_ReportError(KZAL_FAILED, "Failed to open audio input device\n");
        }
        it = g_recorders.emplace(h, std::move(r)).first;
    }
    if (it->second->Capturing()) return KZAL_ReportError(KZAL_NOT_ALLOWED, "Audio input device is already active\n");
    if (!it->second->Start()) return KZAL_ReportError(KZAL_FAILED, "Failed to start audio input device\n");
    *handle = it->first;
    return KZAL_OK;
}

int32_t KZAL_InputStop(int32_t handle)
{
    AudioRecorder* r = Capturing(handle);
    if (!r) return KZAL_ReportError(KZAL_BAD_HANDLE, kHandleText);
    if (!r->Stop()) return KZAL_ReportError(KZAL_FAILED, "Failed to close audio input device\n");
    // Erasing destroys the recorder and so closes its device; the handle becomes reusable only
    // after that.
    g_recorders.erase(handle);
    g_freed.push_back(handle);
    return KZAL_OK;
}

int32_t KZAL_InputGetNumActive(int32_t* count)
{
    if (!count) return Missing();
    *count = int32_t(g_recorders.size());
    return KZAL_OK;
}

int32_t KZAL_InputGetActiveHandles(int32_t* out, int32_t capacity, int32_t* written)
{
    if (!out || !written) return Missing();
    int32_t n = 0;
    // Handles beyond the capacity are left out without an error, and a capacity of 0 or less
    // writes none.
    for (const auto& [handle, r] : g_recorders)
        if (n < capacity) out[n++] = handle;
    *written = n;
    return KZAL_OK;
}

int32_t KZAL_InputGetAvailable(int32_t handle, int32_t* bytes)
{
    if (!bytes) return Missing();
    AudioRecorder* r = Capturing(handle);
    if (!r) return KZAL_ReportError(KZAL_BAD_HANDLE, kHandleText);
    // One mono 16-bit sample is 2 bytes, so 800 samples answer 1600. The product is formed in 64
    // bits and capped at 2147483646, the largest even int32_t, so the answer always suits the
    // multiple-of-2 rule of KZAL_InputRead.
    const int64_t samples = r->Device()->AvailableCaptureSamples();
    *bytes = int32_t(std::min<int64_t>(samples * 2, INT32_MAX - 1) & ~int64_t(1));
    return KZAL_OK;
}

int32_t KZAL_InputRead(int32_t handle, void* destination, int32_t size)
{
    if (!destination) return Missing();
    if (size < 0) return KZAL_ReportError(KZAL_BAD_VALUE, "Requested audio input data size cannot be less than 0\n");
    if (size % 2) return KZAL_ReportError(KZAL_BAD_VALUE, "Requested audio input data size must be a multiple of 2\n");
    AudioRecorder* r = Capturing(handle);
    if (!r) return KZAL_ReportError(KZAL_BAD_HANDLE, kHandleText);
    // The size is in bytes but the device counts samples: 640 bytes ask for 320. A size of 0 still
    // needs a valid handle, yet does not touch the device.
    if (size > 0) r->Device()->ReadCaptureSamples(destination, size / 2);
    return KZAL_OK;
}
