// What the overlay's own files share: Dear ImGui (only runner/debug includes it), the window chain
// and the overlay's state. Not for the rest of the runner (DebugOverlay.h is).
#pragma once
#include <imgui.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/debug/DebugOverlay.h"
#include "runner/flex/FlexPanel.h"

struct GPUTexture;

// The overlay windows share one frame protocol: their open and collapsed state is a bit in the
// overlay's window and collapsed bits, so built-ins, the command line and the "Debug" menu all
// open and close windows through the same bits. The mask 0xBFFFFFFF keeps the overlay-shown bit
// out of every window's test and clear.
class VXDebugWindowBase {
public:
    VXDebugWindowBase(const char* name, uint32_t bit) : m_name(name), m_bit(bit) {}
    virtual ~VXDebugWindowBase() = default;
    VXDebugWindowBase(const VXDebugWindowBase&) = delete;
    VXDebugWindowBase& operator=(const VXDebugWindowBase&) = delete;

    // open := the window's bit is set in the window bits.
    virtual void SyncOpen();
    // The Dear ImGui window of this frame is collapsed as the collapsed bit says; background alpha.
    virtual void BeforeBegin();
    virtual void Draw() = 0;
    virtual void AfterDraw() {}
    // The current Dear ImGui window's collapsed state into the collapsed bits (Draw calls it).
    virtual void StoreCollapsed();
    // The open flag back into the window bits.
    virtual void StoreOpen();

    const char* Name() const { return m_name.c_str(); }
    uint32_t Bit() const { return m_bit; }
    bool open = false;

private:
    std::string m_name;
    uint32_t m_bit;
};

// The window chain in drawing and menu order (FPS, Log, Audio, Memory, Texture, FlexPanel, DebugView); made by the first
// overlay frame.
std::vector<std::unique_ptr<VXDebugWindowBase>>& DebugOverlay_Windows();
VXDebugWindowBase* DebugOverlay_FindWindow(const char* name);
std::unique_ptr<VXDebugWindowBase> DebugOverlay_MakeFPSWindow();
std::unique_ptr<VXDebugWindowBase> DebugOverlay_MakeLogWindow();
std::unique_ptr<VXDebugWindowBase> DebugOverlay_MakeAudioWindow();
std::unique_ptr<VXDebugWindowBase> DebugOverlay_MakeMemoryWindow();
std::unique_ptr<VXDebugWindowBase> DebugOverlay_MakeTextureWindow();
std::unique_ptr<VXDebugWindowBase> DebugOverlay_MakeFlexPanelWindow();
std::unique_ptr<VXDebugWindowBase> DebugOverlay_MakeDebugViewWindow();

// The flex-panel window's steps. Apply parses the JSON text and applies it to the node (made when
// *root is null), its old children freed: "" when it took, else the parser's or the flex panel's
// error text (the node then keeps what it had when the text is not JSON). MeasureNode grows the
// extent by a node's box (origin + its left and top) and its children's; DrawNode draws a node and
// its children at a scale, each filled in the next colour of the table (counter) and outlined.
// Scale: 1, or what fits the extent in the available region (both factors multiply). DrawTree
// lays the tree out for 1920 x 1080, left to right, and draws it at `at`.
const char* FlexPanelView_DefaultLayout();
std::string FlexPanelView_Apply(const char* text, FlexNode* root);
void FlexPanelView_MeasureNode(FlexNode node, ImVec2 origin, int32_t* extentX, int32_t* extentY);
void FlexPanelView_DrawNode(FlexNode node, ImVec2 origin, ImDrawList* draw, float scale, int32_t* counter);
float FlexPanelView_Scale(ImVec2 available, int32_t extentX, int32_t extentY);
void FlexPanelView_DrawTree(FlexNode root, ImVec2 at, ImVec2 available, ImDrawList* draw);

// Overlay state read by the windows.
struct DebugOverlayCounters {
    uint32_t textureSwaps = 0;
    uint32_t vertexBatches = 0;
};
const DebugOverlayCounters& DebugOverlay_Counters();
uint64_t DebugOverlay_FrameStart();
float DebugOverlay_FullScale();
bool DebugOverlay_ContextReady();

// The debug font's texture and line height (DebugOverlay_Init).
void DebugOverlay_InitText();
// The device is going, with every texture made on it.
void DebugOverlay_ForgetTextTexture();
void DebugOverlay_ForgetFontTexture();

// The renderer back end: the draw data of a finished Dear ImGui frame through the batcher, the
// render state of the overlay's passes, and the font atlas texture.
void DebugOverlay_RenderDrawData(ImDrawData* data);
void DebugOverlay_SetupRenderState(int displayWidth, int displayHeight);
void DebugOverlay_CreateFontTexture();
void DebugOverlay_DropFontTexture();
GPUTexture* DebugOverlay_FontTexture();
// Dear ImGui's texture ids are the runner's GPU textures.
inline ImTextureID DebugOverlay_TextureId(GPUTexture* t) { return static_cast<ImTextureID>(t); }

// The Dear ImGui key of a virtual key (ImGuiKey_COUNT when it has none); the platform back end
// feeds io.KeysDown by virtual key and binds the named keys through io.KeyMap.
int DebugOverlay_MapVirtualKey(int virtualKey);

// The console's command runner (tests drive it without a window): splits and executes one line
// as the Enter key does, printing the echo and the result.
void DebugConsole_Submit(const char* line);
// Splits a command line in place into tokens; quotes keep blanks and stay in the token.
std::vector<char*> DebugConsole_Tokenize(char* line);
// Candidates for a word: built-in functions (no "@" in the first two characters), built-in
// variables, object names and the game's blank-free strings, names starting with the word first,
// then shorter, then byte order.
std::vector<const char*> DebugConsole_FindCandidates(const char* word);
// The command line's history browsing (Up / Down): the entry now in the line, "" with no history.
std::string DebugConsole_BrowseHistory(bool up);
// Tab at the end of a line: the candidates the popup lists (empty: no popup).
std::vector<const char*> DebugConsole_Complete(const char* line);
