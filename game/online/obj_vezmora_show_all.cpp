// obj_vezmora_show_all: the developers' viewer of the feedback players have sent. It asks the
// feedback service for its list (setting feedback_list_url), downloads and unpacks each entry's
// archive under "feedbacks/", then lists the entries with their recorded frames played as an
// animation, filters by type and review status, scrolls, copies an entry to the clipboard and cycles
// its review status (sent to feedback_status_url).
//
// The list and the archives are outside data:
//   - an entry id that is no plain name ([A-Za-z0-9_-], at most 64) never becomes part of a path:
//     the record index stands in for it;
//   - an archive is fetched only over https from the list's own host and port (a link whose host
//     part holds "@", a backslash or a blank is refused); any other link
//     counts as an entry without frames;
//   - an archive over kMaxArchiveBytes stays packed; unpacking keeps every entry inside the
//     entry's own folder, and only the frames "gif_1.png" to "gif_<max_frames>.png" are read back;
//   - every value of the status update is percent-encoded.
// The screen is laid out in GUI pixels of its reference size, 1920 x 1080: while the viewer exists
// the GUI has that size, so the whole screen (the scroll bar at its right edge included) fits the
// window whatever the window's size.
// A failed download counts as done (the entry shows without frames), and the list is complete only
// once its own reply has come. Frames are loaded as sprites only for the entries on screen and
// freed when an entry scrolls away and when the viewer goes.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Settings.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/online/Online.h"

namespace game {
namespace vezmora_show_all {

Builtin b_http_get("http_get"), b_http_get_file("http_get_file"), b_http_post_string("http_post_string");
Builtin b_ini_open_from_string("ini_open_from_string"), b_ini_read_string("ini_read_string"), b_ini_close("ini_close");
Builtin b_string_replace_all("string_replace_all"), b_string("string"), b_show_debug_message("show_debug_message");
Builtin b_json_encode("json_encode"), b_ds_map_find_value("ds_map_find_value"), b_zip_unzip("zip_unzip");
Builtin b_file_bin_open("file_bin_open"), b_file_bin_size("file_bin_size"), b_file_bin_close("file_bin_close");
Builtin b_sprite_add("sprite_add"), b_sprite_exists("sprite_exists"), b_sprite_delete("sprite_delete");
Builtin b_sprite_get_width("sprite_get_width"), b_sprite_get_height("sprite_get_height"), b_array_create("array_create");
Builtin b_display_set_gui_size("display_set_gui_size"), b_ds_map_replace("ds_map_replace");
Builtin b_window_set_cursor("window_set_cursor"), b_instance_number("instance_number"), b_keyboard_check("keyboard_check");
Builtin b_mouse_check_button("mouse_check_button"), b_mouse_check_button_pressed("mouse_check_button_pressed");
Builtin b_device_mouse_x_to_gui("device_mouse_x_to_gui"), b_device_mouse_y_to_gui("device_mouse_y_to_gui");
Builtin b_display_get_gui_width("display_get_gui_width"), b_display_get_gui_height("display_get_gui_height");
Builtin b_draw_set_font("draw_set_font"), b_draw_set_colour("draw_set_colour"), b_draw_set_alpha("draw_set_alpha");
Builtin b_draw_set_halign("draw_set_halign"), b_draw_set_valign("draw_set_valign"), b_draw_rectangle("draw_rectangle");
Builtin b_draw_text("draw_text"), b_draw_text_transformed("draw_text_transformed");
Builtin b_draw_text_ext_transformed("draw_text_ext_transformed"), b_draw_sprite("draw_sprite");
Builtin b_string_width("string_width"), b_string_height("string_height"), b_string_height_ext("string_height_ext");
Builtin b_point_in_rectangle("point_in_rectangle"), b_clipboard_set_text("clipboard_set_text");
Variable v_async_load("async_load"), v_alarm("alarm"), v_id("id");
OwnVariable v_downloading("downloading"), v_http_id_get_feedbacks("http_id_get_feedbacks"), v_dados_feedbacks("dados_feedbacks");
OwnVariable v_frame_img("frame_img"), v_max_frames_own("max_frames"), v_y_scroll("y_scroll"), v_y_scroll_max("y_scroll_max");
OwnVariable v_is_scroll("is_scroll"), v_is_scroll_player("is_scroll_player");
OwnVariable v_filtro_bug("filtro_bug"), v_filtro_comentario("filtro_comentario"), v_filtro_status_novo("filtro_status_novo");
OwnVariable v_filtro_status_descartado("filtro_status_descartado"), v_filtro_status_validado("filtro_status_validado");
// Whether the list's own reply has come (the completion test waits for it).
OwnVariable v_lista_recebida("lista_recebida");
Variable v_max_frames("max_frames");

namespace k {
const Const fim{"_FIM_"}, noone{"_noone_"}, id_kordi{"id_kordi"}, nl_escape{"[|n|]"}, nl{"\n"};
const Const versao{"versao"}, horario{"horario"}, level{"level"}, id_feedback{"id_feedback"}, status{"status"};
const Const email{"email"}, discord{"discord"}, nome{"nome"}, msg{"msg"}, tipo{"tipo"}, zip{"zip"};
const Const log_update{"http_update: {0}"}, log_http{"HTTP: {0}"}, log_zip{"Zip baixado!"}, log_imagens{"Imagens recuperadas!"};
const Const s_id{"id"}, url{"url"}, result{"result"}, baixando{"Baixando feedbacks..."}, filtrar{"Filtrar:"};
const Const novo{"novo"}, descartado{"descartado"}, validado{"validado"}, comentario{"Coment\xC3\xA1rio"}, bug{"BUG"};
const Const bugs{"BUGs"}, novo_rotulo{"NOVO"}, descartado_rotulo{"DESCARTADO"}, validado_rotulo{"VALIDADO"};
}  // namespace k

// The record's positions.
enum Field : int32_t {
    kIdKordi, kVersao, kHorario, kLevel, kIdFeedback, kStatus, kEmail, kDiscord, kNome, kMsg, kTipo, kZip,
    kRequest,  // the archive's download request; -1 once it is in (or failed, or was never started)
    kFrames,   // the frame sprites while the entry is loaded, else empty
    kFrameSize,  // [width, height] of the entry's frames, [0, 0] when it has none
    kFieldCount
};
const Const* const kKeys[] = {&k::id_kordi, &k::versao, &k::horario, &k::level, &k::id_feedback, &k::status,
                              &k::email,    &k::discord, &k::nome,   &k::msg,   &k::tipo,        &k::zip};

constexpr double kMaxArchiveBytes = 64.0 * 1024 * 1024;
double s_archiveLimit = kMaxArchiveBytes;
constexpr size_t kMaxIdLength = 64;
constexpr double kWhite = 0xFFFFFF, kTopBar = 0x242424;
constexpr int kFaLeft = 0, kFaCentre = 1, kFaTop = 0, kFaMiddle = 1;
constexpr int kVkShift = 16, kVkSpace = 32, kLeftButton = 1;
constexpr double kGuiWidth = 1920, kGuiHeight = 1080, kListTop = 100, kClickRight = 1060;

int32_t SelfId(CInstance* self) { return int32_t(GetReal(self, v_id)); }
void Log(CInstance* self, const Arg& text) { Call(self, nullptr, b_show_debug_message, {text}); }

// A server id usable as part of a file name: letters, digits, '_' and '-', at most 64 of them.
bool PlainName(const std::string& id)
{
    if (id.empty() || id.size() > kMaxIdLength) return false;
    return std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

// The "https://host[:port]" part of a URL, lower-cased; "" for anything but a plain https URL
// (another scheme, a user part, an empty host). The host part ends where the transfer's own parser
// ends it, at "/", "?" or "#"; a backslash, a space or a control character in it refuses the link,
// since "host\@other" is a fetch from "other" for the transfer.
std::string HttpsOrigin(const std::string& url)
{
    static const std::string scheme = "https://";
    if (url.size() <= scheme.size()) return "";
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return "";
    const size_t end = url.find_first_of("/?#", scheme.size());
    std::string origin = url.substr(0, end);
    if (origin.size() == scheme.size()) return "";
    for (const unsigned char c : origin)
        if (c == '@' || c == '\\' || c <= ' ' || c == 0x7F) return "";
    for (char& c : origin) c = char(std::tolower(static_cast<unsigned char>(c)));
    return origin;
}

// The archive's download, only from the list's own origin; -1 when the link is refused.
double StartDownload(CInstance* self, const std::string& link, int32_t index, const std::string& id)
{
    const std::string origin = HttpsOrigin(link);
    if (origin.empty() || origin != HttpsOrigin(Settings_FeedbackListUrl())) return -1;
    const std::string name = PlainName(id) ? id : std::to_string(index);
    const std::string file = "feedbacks/feedback_" + std::to_string(index) + "_" + name + "_.zip";
    return CallReal(self, nullptr, b_http_get_file, {link.c_str(), file.c_str()});
}

std::string UnzipFolder(int32_t index) { return "feedbacks/unzip_" + std::to_string(index) + "/"; }
std::string FramePath(int32_t index, int32_t frame) { return UnzipFolder(index) + "gif_" + std::to_string(frame) + ".png"; }

double FileSize(CInstance* self, const RValue& path)
{
    const double file = CallReal(self, nullptr, b_file_bin_open, {path, 0});
    if (file < 0) return -1;
    const double size = CallReal(self, nullptr, b_file_bin_size, {file});
    Call(self, nullptr, b_file_bin_close, {file});
    return size;
}

// Reads the list's sections "0", "1", ... up to the first without an id (or with the end mark).
void ReadList(CInstance* self, const RValue& text)
{
    Call(self, nullptr, b_ini_open_from_string, {text});
    const RValue list = Get(self, v_dados_feedbacks);
    for (int32_t i = 0;; ++i) {
        const std::string section = std::to_string(i);
        if (Equal(Call(self, nullptr, b_ini_read_string, {section.c_str(), k::id_kordi, k::fim}), k::fim.v)) break;
        const RValue record = Call(self, nullptr, b_array_create, {kFieldCount, 0});
        for (int32_t f = 0; f <= kZip; ++f) {
            const RValue raw = Call(self, nullptr, b_ini_read_string, {section.c_str(), *kKeys[f], k::noone});
            StoreElement(record, f, Call(self, nullptr, b_string_replace_all, {raw, k::nl_escape, k::nl}));
        }
        const std::string link = Text(ElementOf(record, kZip)), id = Text(ElementOf(record, kIdFeedback));
        StoreElement(record, kRequest, StartDownload(self, link, i, id));
        StoreElement(record, kFrames, Call(self, nullptr, b_array_create, {0}));
        StoreElement(record, kFrameSize, Call(self, nullptr, b_array_create, {2, 0}));
        StoreElement(list, LengthOf(list), record);
    }
    Call(self, nullptr, b_ini_close);
}

// An archive's reply: a saved archive within the size limit is unpacked into its record's folder;
// any final reply, success or failure, marks the download done.
void ArchiveReply(CInstance* self, const RValue& request, double status, const RValue& path)
{
    const RValue list = Get(self, v_dados_feedbacks);
    for (int32_t i = 0; i < LengthOf(list); ++i) {
        const RValue record = ElementOf(list, i);
        if (!Equal(ElementOf(record, kRequest), request)) continue;
        StoreElement(record, kRequest, -1);
        if (status != 0) continue;
        const double size = FileSize(self, path);
        if (size < 0 || size > s_archiveLimit) continue;
        Call(self, nullptr, b_zip_unzip, {path, UnzipFolder(i).c_str()});
        Log(self, k::log_zip);
    }
}

// The reply's map as JSON for the log, its address without sign-in details (a password written
// into the configured list or status address stays out of the log). The address is put back
// before the event goes on.
RValue LoggedReply(CInstance* self, const RValue& map)
{
    const RValue url = Call(self, nullptr, b_ds_map_find_value, {map, k::url});
    if (RValue_Kind(&url) != VALUE_STRING) return Call(self, nullptr, b_json_encode, {map});
    const std::string shown = Online_UrlForLog(Text(url));
    if (shown == Text(url)) return Call(self, nullptr, b_json_encode, {map});
    Call(self, nullptr, b_ds_map_replace, {map, k::url, shown.c_str()});
    const RValue text = Call(self, nullptr, b_json_encode, {map});
    Call(self, nullptr, b_ds_map_replace, {map, k::url, url});
    return text;
}

void CompletionTest(CInstance* self)
{
    if (!Equal(Get(self, v_downloading), Arg(true).v) || !Truthy(Get(self, v_lista_recebida))) return;
    const RValue list = Get(self, v_dados_feedbacks);
    for (int32_t i = 0; i < LengthOf(list); ++i)
        if (!Equal(ElementOf(ElementOf(list, i), kRequest), Arg(-1).v)) return;
    Set(self, v_downloading, 2);
    SetOnAt(SelfId(self), v_alarm, 0, 10);
}

double AddFrame(CInstance* self, int32_t index, int32_t frame)
{
    return CallReal(self, nullptr, b_sprite_add, {FramePath(index, frame).c_str(), 1, false, false, 0, 0});
}

// The entry's frames as sprites (-1 for a frame that is missing or unreadable).
void LoadFrames(CInstance* self, int32_t index, const RValue& record)
{
    const RValue frames = ElementOf(record, kFrames);
    const int32_t count = int32_t(GetReal(self, v_max_frames_own));
    for (int32_t j = 1; j <= count; ++j) StoreElement(frames, j - 1, AddFrame(self, index, j));
}

void FreeFrames(CInstance* self, const RValue& record)
{
    const RValue frames = ElementOf(record, kFrames);
    const int32_t n = LengthOf(frames);
    if (n == 0) return;
    for (int32_t j = 0; j < n; ++j) {
        const RValue sprite = ElementOf(frames, j);
        if (Real(sprite) >= 0 && CallReal(self, nullptr, b_sprite_exists, {sprite}) > 0.5) Call(self, nullptr, b_sprite_delete, {sprite});
    }
    StoreElement(record, kFrames, Call(self, nullptr, b_array_create, {0}));
}

// The size of the entry's frames, from its first frame that loads (then freed again), so the
// layout of an entry does not change when its frames are loaded or freed.
void MeasureFrames(CInstance* self, int32_t index, const RValue& record)
{
    const int32_t count = int32_t(GetReal(self, v_max_frames_own));
    for (int32_t j = 1; j <= count; ++j) {
        const double sprite = AddFrame(self, index, j);
        if (sprite < 0) continue;
        const RValue size = ElementOf(record, kFrameSize);
        StoreElement(size, 0, CallReal(self, nullptr, b_sprite_get_width, {sprite}));
        StoreElement(size, 1, CallReal(self, nullptr, b_sprite_get_height, {sprite}));
        Call(self, nullptr, b_sprite_delete, {sprite});
        return;
    }
}

void Pointer(CInstance* self, double& px, double& py)
{
    px = CallReal(self, nullptr, b_device_mouse_x_to_gui, {0});
    py = CallReal(self, nullptr, b_device_mouse_y_to_gui, {0});
}
bool In(CInstance* self, double px, double py, double x1, double y1, double x2, double y2)
{
    return CallReal(self, nullptr, b_point_in_rectangle, {px, py, x1, y1, x2, y2}) > 0.5;
}
void Rectangle(CInstance* self, double x1, double y1, double x2, double y2)
{
    Call(self, nullptr, b_draw_rectangle, {x1, y1, x2, y2, false});
}
void TranslucentRectangle(CInstance* self, double alpha, double x1, double y1, double x2, double y2)
{
    Call(self, nullptr, b_draw_set_alpha, {alpha});
    Rectangle(self, x1, y1, x2, y2);
    Call(self, nullptr, b_draw_set_alpha, {1});
}
void Align(CInstance* self, int h, int v)
{
    Call(self, nullptr, b_draw_set_halign, {h});
    Call(self, nullptr, b_draw_set_valign, {v});
}
double Remap(CInstance* self, double value, double a1, double b1, double a2, double b2)
{
    return Real(CallFn(self, nullptr, &math_remap, {value, a1, b1, a2, b2}));
}

// A record is hidden by the type filters and then the status filters; other texts never hide it.
bool Hidden(CInstance* self, const RValue& record)
{
    const RValue type = ElementOf(record, kTipo), status = ElementOf(record, kStatus);
    if (Equal(type, k::comentario.v) && !Truthy(Get(self, v_filtro_comentario))) return true;
    if (Equal(type, k::bug.v) && !Truthy(Get(self, v_filtro_bug))) return true;
    if (Equal(status, k::novo.v) && !Truthy(Get(self, v_filtro_status_novo))) return true;
    if (Equal(status, k::descartado.v) && !Truthy(Get(self, v_filtro_status_descartado))) return true;
    return Equal(status, k::validado.v) && !Truthy(Get(self, v_filtro_status_validado));
}

// The status after a click: the review cycle, any other text unchanged.
const RValue& NextStatus(const RValue& status)
{
    if (Equal(status, k::novo.v)) return k::descartado.v;
    if (Equal(status, k::descartado.v)) return k::validado.v;
    if (Equal(status, k::validado.v)) return k::novo.v;
    return status;
}

void SendStatus(CInstance* self, const RValue& id, const RValue& status)
{
    const std::string url = Settings_FeedbackStatusUrl();
    if (url.empty()) return;
    const std::string body = "id=" + Online_FormEncode(Text(id)) + "&status=" + Online_FormEncode(Text(status)) +
                             "&t=" + Online_FormEncode(Settings_AnalyticsToken());
    Call(self, nullptr, b_http_post_string, {url.c_str(), body.c_str()});
}

struct Input {
    double px, py;
    bool held, pressed;
};

// The frame sprite the entry shows, or -1: the shown frame clamped into the entry's frames (a
// scrub left of the image makes frame_img negative; an entry may have no frames at all).
double ShownSprite(CInstance* self, const RValue& frames, double frameImg)
{
    const int32_t n = LengthOf(frames);
    if (n == 0) return -1;
    const double last = std::min(double(n), GetReal(self, v_max_frames_own)) - 1;
    const double f = std::clamp(std::floor(frameImg), 0.0, std::max(0.0, last));
    const RValue sprite = ElementOf(frames, int32_t(f));
    if (Real(sprite) < 0 || CallReal(self, nullptr, b_sprite_exists, {sprite}) < 0.5) return -1;
    return Real(sprite);
}

// One entry: its image with the frame bar, its five lines, and its clickable areas. Returns the
// next entry's top.
double DrawEntry(CInstance* self, int32_t i, const RValue& record, double top, const Input& in)
{
    const double maxFrames = GetReal(self, v_max_frames_own);
    double x = 0, sw = 0, sh = 0;
    const double sprite = ShownSprite(self, ElementOf(record, kFrames), GetReal(self, v_frame_img));
    if (sprite >= 0) {
        sw = CallReal(self, nullptr, b_sprite_get_width, {sprite});
        sh = CallReal(self, nullptr, b_sprite_get_height, {sprite});
        Call(self, nullptr, b_draw_sprite, {sprite, 0, 0, top});
        const bool active = In(self, in.px, in.py, 0, top + sh, sw, top + sh + 15) || GetReal(self, v_is_scroll_player) == i;
        const double filled = std::clamp(sw * GetReal(self, v_frame_img) / maxFrames, 0.0, sw);
        Rectangle(self, 0, top + sh, filled, top + sh + (active ? 15 : 5));
        if (active) {
            if (in.held) {
                Set(self, v_is_scroll_player, i);
                Set(self, v_frame_img, Remap(self, in.px, 0, sw, 0, maxFrames));
            } else {
                Set(self, v_is_scroll_player, -10);
            }
        }
        x = sw + 50;
    } else if (LengthOf(ElementOf(record, kFrames)) == 0) {
        // Frames not loaded (the entry was off screen): the layout keeps the place they take.
        sh = Real(ElementOf(ElementOf(record, kFrameSize), 1));
    }

    Align(self, kFaLeft, kFaTop);
    auto field = [&](Field f) { return std::string(Text(ElementOf(record, f))); };
    const std::string lines[5] = {"[" + std::to_string(i) + "] | Tipo: " + field(kTipo) + " | Status: " + field(kStatus),
                                  "Quem: " + field(kNome) + " | " + field(kEmail) + " | discord: " + field(kDiscord),
                                  "Versao: " + field(kVersao) + " | horario: " + field(kHorario), "Level: " + field(kLevel),
                                  "Feedback:\n" + field(kMsg)};
    double y = top, afterFirst = top;
    for (int l = 0; l < 4; ++l) {
        Call(self, nullptr, b_draw_text_transformed, {x, y, lines[l].c_str(), 0.75, 0.75, 0});
        y += CallReal(self, nullptr, b_string_height, {lines[l].c_str()}) * 0.75 + 15;
        if (l == 0) afterFirst = y;
    }
    Call(self, nullptr, b_draw_text_ext_transformed, {x, y, lines[4].c_str(), 45, 1500, 0.75, 0.75, 0});
    y += CallReal(self, nullptr, b_string_height_ext, {lines[4].c_str(), 45, 1500}) * 0.75 + 15;
    const double next = y > top + sh ? y + 50 : top + sh + 50;

    if (in.py > kListTop && in.px < kClickRight) {
        const double n = afterFirst;
        struct Area {
            double x1, y1, x2, y2;
            int action;
        };
        const Area areas[] = {{x, n - 60, 3000, n - 3, 0}, {x, n, 3000, next - 50, 1}, {0, n - 60, x - 50, next - 50, 2}};
        for (const Area& a : areas) {
            if (a.action == 2 && x == 0) continue;  // no image column
            if (!In(self, in.px, in.py, a.x1, a.y1, a.x2, a.y2)) continue;
            if (in.pressed) {
                if (a.action == 0) {
                    const RValue status = NextStatus(ElementOf(record, kStatus));
                    StoreElement(record, kStatus, status);
                    SendStatus(self, ElementOf(record, kIdFeedback), status);
                } else if (a.action == 1) {
                    std::string all = lines[0];
                    for (int l = 1; l < 5; ++l) all += "\n" + lines[l];
                    Call(self, nullptr, b_clipboard_set_text, {all.c_str()});
                } else {
                    Call(self, nullptr, b_clipboard_set_text, {ElementOf(record, kZip)});
                }
            }
            TranslucentRectangle(self, 0.1, a.x1, a.y1, a.x2, a.y2);
        }
    }

    // Frames only for the entries on screen: loaded as an entry comes into view (shown from the
    // next frame), freed as it leaves.
    const bool onScreen = top < kGuiHeight && next - 50 > 0;
    const RValue size = ElementOf(record, kFrameSize);
    const bool hasFrames = Real(ElementOf(size, 0)) > 0;
    const bool loaded = LengthOf(ElementOf(record, kFrames)) > 0;
    if (onScreen && hasFrames && !loaded) LoadFrames(self, i, record);
    else if (!onScreen && loaded) FreeFrames(self, record);
    return next;
}

struct FilterButton {
    const Const* label;
    const OwnVariable* filter;
    double gap;
};
const FilterButton kFilters[] = {{&k::bugs, &v_filtro_bug, 50},
                                 {&k::comentario, &v_filtro_comentario, 250},
                                 {&k::novo_rotulo, &v_filtro_status_novo, 50},
                                 {&k::descartado_rotulo, &v_filtro_status_descartado, 50},
                                 {&k::validado_rotulo, &v_filtro_status_validado, 0}};

void DrawTopBar(CInstance* self, const Input& in)
{
    Call(self, nullptr, b_draw_set_colour, {kTopBar});
    Rectangle(self, 0, 0, 3000, kListTop);
    Call(self, nullptr, b_draw_set_colour, {kWhite});
    Align(self, kFaLeft, kFaMiddle);
    Call(self, nullptr, b_draw_text, {20, 50, k::filtrar});
    double d = CallReal(self, nullptr, b_string_width, {k::filtrar}) + 100;
    for (const FilterButton& b : kFilters) {
        const double l = d + CallReal(self, nullptr, b_string_width, {*b.label});
        const bool on = Truthy(Get(self, *b.filter));
        TranslucentRectangle(self, on ? 0.3 : 0.05, d - 10, 10, l + 10, 90);
        Call(self, nullptr, b_draw_text, {d, 50, *b.label});
        if (in.pressed && In(self, in.px, in.py, d - 10, 10, l + 10, 90)) Set(self, *b.filter, !on);
        d = l + b.gap;
    }
}

void Wheel(CInstance* self, double direction)
{
    double step = 10;
    if (CallReal(self, nullptr, b_keyboard_check, {kVkShift}) > 0.5) step += 20;
    Set(self, v_y_scroll, GetReal(self, v_y_scroll) + direction * step);
}

}  // namespace vezmora_show_all
using namespace vezmora_show_all;

void Online_SetViewerArchiveLimit(double bytes) { s_archiveLimit = bytes > 0 ? bytes : kMaxArchiveBytes; }

void obj_vezmora_show_all_create(CInstance* self, CInstance* other)
{
    Set(self, v_downloading, true);
    Set(self, v_lista_recebida, false);
    const std::string url = Settings_FeedbackListUrl();
    Set(self, v_http_id_get_feedbacks, url.empty() ? -1.0 : CallReal(self, other, b_http_get, {url.c_str()}));
    SetValue(self, v_dados_feedbacks, Call(self, other, b_array_create, {0}));
    Set(self, v_frame_img, 0);
    const int32_t controller = objects::obj_vezmora_controller;
    Set(self, v_max_frames_own, CallReal(self, other, b_instance_number, {controller}) > 0 ? GetRealOn(controller, v_max_frames) : 0);
    Set(self, v_y_scroll, 150);
    Set(self, v_y_scroll_max, 500);
    Set(self, v_is_scroll, false);
    Set(self, v_is_scroll_player, -10);
    for (const FilterButton& b : kFilters) Set(self, *b.filter, true);
    Call(self, other, b_window_set_cursor, {0});
    Call(self, other, b_display_set_gui_size, {kGuiWidth, kGuiHeight});
    // No list address (or one the runtime refuses): no reply will come, so the list is empty now.
    if (GetReal(self, v_http_id_get_feedbacks) < 0) {
        Set(self, v_lista_recebida, true);
        CompletionTest(self);
    }
}

// Alarm 0: the frames' sizes are taken; the list is shown.
void obj_vezmora_show_all_alarm_0(CInstance* self, CInstance*)
{
    const RValue list = Get(self, v_dados_feedbacks);
    for (int32_t i = 0; i < LengthOf(list); ++i) MeasureFrames(self, i, ElementOf(list, i));
    Log(self, k::log_imagens);
    Set(self, v_downloading, false);
}

void obj_vezmora_show_all_wheel_up(CInstance* self, CInstance*) { Wheel(self, 1); }
void obj_vezmora_show_all_wheel_down(CInstance* self, CInstance*) { Wheel(self, -1); }

void obj_vezmora_show_all_async_http(CInstance* self, CInstance* other)
{
    const RValue map = GetBuiltinGlobal(v_async_load);
    Log(self, Call(self, other, b_string, {k::log_update, LoggedReply(self, map)}));
    const RValue id = Call(self, other, b_ds_map_find_value, {map, k::s_id});
    const double status = Real(Call(self, other, b_ds_map_find_value, {map, k::status}));
    const RValue reply = status == 0 ? Call(self, other, b_ds_map_find_value, {map, k::result}) : RValue();
    if (status == 0) Log(self, Call(self, other, b_string, {k::log_http, reply}));
    if (status > 0) return;  // a progress report
    if (Equal(id, Get(self, v_http_id_get_feedbacks))) {
        Set(self, v_lista_recebida, true);
        Set(self, v_http_id_get_feedbacks, -1);
        if (status == 0 && !Truthy(CallFn(self, other, &error_net_conexao))) ReadList(self, reply);
    } else {
        ArchiveReply(self, id, status, reply);
    }
    CompletionTest(self);
}

void obj_vezmora_show_all_draw_gui(CInstance* self, CInstance*)
{
    Call(self, nullptr, b_draw_set_font, {int(fonts::fnt_vezmora_ui)});
    Call(self, nullptr, b_draw_set_colour, {kWhite});
    Align(self, kFaCentre, kFaMiddle);
    if (Truthy(Get(self, v_downloading))) {
        Call(self, nullptr, b_draw_text, {CallReal(self, nullptr, b_display_get_gui_width) / 2,
                                          CallReal(self, nullptr, b_display_get_gui_height) / 2, k::baixando});
        return;
    }
    const double maxFrames = GetReal(self, v_max_frames_own);
    double frameImg = GetReal(self, v_frame_img) + 0.1;
    if (frameImg >= maxFrames + 10) frameImg = 0;
    if (CallReal(self, nullptr, b_keyboard_check, {kVkSpace}) > 0.5) frameImg = 0;
    Set(self, v_frame_img, frameImg);

    Input in{};
    Pointer(self, in.px, in.py);
    in.held = CallReal(self, nullptr, b_mouse_check_button, {kLeftButton}) > 0.5;
    in.pressed = CallReal(self, nullptr, b_mouse_check_button_pressed, {kLeftButton}) > 0.5;

    const double scroll = GetReal(self, v_y_scroll);
    double top = scroll;
    const RValue list = Get(self, v_dados_feedbacks);
    for (int32_t i = 0; i < LengthOf(list); ++i) {
        const RValue record = ElementOf(list, i);
        if (Hidden(self, record)) {
            FreeFrames(self, record);
            continue;
        }
        top = DrawEntry(self, i, record, top, in);
    }
    const double scrollMax = 500 - (top - scroll);
    Set(self, v_y_scroll_max, scrollMax);

    // The thumb's place; a list that fits (limit 150) keeps it at the top.
    const double thumb = scrollMax == 150 ? kListTop : Remap(self, GetReal(self, v_y_scroll), 150, scrollMax, kListTop, 1030);
    Rectangle(self, kGuiWidth - 10, thumb, kGuiWidth, thumb + 50);
    if ((In(self, in.px, in.py, kGuiWidth - 20, kListTop, kGuiWidth, kGuiHeight) && in.py > kListTop) || Truthy(Get(self, v_is_scroll))) {
        if (in.held) {
            Set(self, v_y_scroll, Remap(self, in.py, kListTop, 1030, 150, scrollMax));
            Set(self, v_is_scroll, true);
        } else {
            Set(self, v_is_scroll, false);
        }
    }
    double y = GetReal(self, v_y_scroll);
    if (y < scrollMax) y = scrollMax;
    if (y > 150) y = 150;
    Set(self, v_y_scroll, y);
    DrawTopBar(self, in);
}

// The viewer's frames go with it; the downloaded archives and folders stay for a later viewing.
void obj_vezmora_show_all_cleanup(CInstance* self, CInstance*)
{
    const RValue list = Get(self, v_dados_feedbacks);
    for (int32_t i = 0; i < LengthOf(list); ++i) FreeFrames(self, ElementOf(list, i));
    Call(self, nullptr, b_display_set_gui_size, {-1, -1});
}

}  // namespace game
