// obj_vezmora_get: the feedback form. It blurs the game behind it, offers the contact boxes, the
// message box and the choice between a comment and a bug report; a send that passes the length
// rules writes the feedback record, packs the record and the capture ring into an archive and
// uploads it to the feedback service (setting feedback_upload_url), retrying a refusal a few times
// with a growing delay. With no upload address set the form works all the same up to the upload,
// which fails at once as an unanswered request does. The form counts as a pause while it exists, so the capture ring keeps the
// moments before it opened.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Settings.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/content/Content.h"
#include "game/input/TextBox.h"
#include "game/online/Online.h"

namespace game {
namespace vezmora_get {

Builtin b_asset_get_index("asset_get_index"), b_window_get_cursor("window_get_cursor"), b_window_set_cursor("window_set_cursor");
Builtin b_layer_create("layer_create"), b_layer_destroy("layer_destroy"), b_layer_set_fx("layer_set_fx"), b_layer_get_fx("layer_get_fx");
Builtin b_fx_create("fx_create"), b_fx_set_single_layer("fx_set_single_layer"), b_fx_set_parameter("fx_set_parameter");
Builtin b_display_get_gui_width("display_get_gui_width"), b_display_get_gui_height("display_get_gui_height");
Builtin b_show_debug_message("show_debug_message"), b_string("string"), b_string_length("string_length");
Builtin b_ini_open("ini_open"), b_ini_read_string("ini_read_string"), b_ini_write_string("ini_write_string"), b_ini_close("ini_close");
Builtin b_device_mouse_x_to_gui("device_mouse_x_to_gui"), b_device_mouse_y_to_gui("device_mouse_y_to_gui");
Builtin b_mouse_check_button_pressed("mouse_check_button_pressed"), b_mouse_check_button_released("mouse_check_button_released");
Builtin b_draw_sprite_ext("draw_sprite_ext"), b_draw_sprite("draw_sprite"), b_draw_text_transformed("draw_text_transformed");
Builtin b_string_width("string_width"), b_string_replace_all("string_replace_all"), b_sprite_get_width("sprite_get_width");
Builtin b_sprite_get_height("sprite_get_height"), b_point_in_rectangle("point_in_rectangle"), b_point_in_circle("point_in_circle");
Builtin b_variable_instance_exists("variable_instance_exists"), b_instance_destroy("instance_destroy");
Builtin b_instance_number("instance_number"), b_instance_find("instance_find"), b_game_get_speed("game_get_speed");
Builtin b_keyboard_virtual_status("keyboard_virtual_status"), b_keyboard_virtual_show("keyboard_virtual_show");
Builtin b_keyboard_virtual_hide("keyboard_virtual_hide"), b_round("round");
Builtin b_zip_create("zip_create"), b_zip_add_file("zip_add_file"), b_zip_save("zip_save"), b_surface_save("surface_save");
Builtin b_surface_exists("surface_exists"), b_surface_create("surface_create"), b_surface_free("surface_free");
Builtin b_surface_set_target("surface_set_target"), b_surface_reset_target("surface_reset_target"), b_draw_clear("draw_clear");
Builtin b_surface_get_width("surface_get_width"), b_surface_get_height("surface_get_height");
Builtin b_filename_name("filename_name"), b_ds_map_create("ds_map_create"), b_ds_map_add("ds_map_add");
Builtin b_ds_map_destroy("ds_map_destroy"), b_ds_map_find_value("ds_map_find_value"), b_buffer_create("buffer_create");
Builtin b_buffer_load_ext("buffer_load_ext"), b_buffer_base64_encode("buffer_base64_encode"), b_buffer_get_size("buffer_get_size");
Builtin b_buffer_delete("buffer_delete"), b_http_request("http_request"), b_string_count("string_count"), b_file_delete("file_delete");
Variable v_working_directory("working_directory"), v_async_load("async_load"), v_alarm("alarm"), v_id("id");
Variable v_x("x"), v_y("y"), v_depth("depth"), v_application_surface("application_surface");
// The form's own state, set up in the create event. zip_pedido and http_request_save_feedback hold
// the ids of the save and the request being waited for, with -1 for none, and the two async events
// compare against them.
OwnVariable v_cursor_previous("cursor_previous"), v_tipo_de_feedback("tipo_de_feedback"), v_feedback_id("feedback_id");
OwnVariable v_file_zip("file_zip"), v_enviando_feedback("enviando_feedback"), v_http_request_save_feedback("http_request_save_feedback");
OwnVariable v_erro_http("erro_http"), v_aviso_erro("aviso_erro"), v_show_teclado("show_teclado"), v_teclado_y_offset("teclado_y_offset");
OwnVariable v_layer_blur("layer_blur"), v_texto_nome("texto_nome"), v_texto_email("texto_email"), v_texto_discord("texto_discord");
OwnVariable v_texto_feedback("texto_feedback"), v_inst_texto_nome("inst_texto_nome"), v_inst_texto_email("inst_texto_email");
OwnVariable v_inst_texto_discord("inst_texto_discord"), v_inst_texto_feedback("inst_texto_feedback"), v_enviar_feedback("enviar_feedback");
// The upload's own state: the archive being written, the attempts made and whether the form gave up.
OwnVariable v_zip_pedido("zip_pedido"), v_tentativas("tentativas"), v_desistiu("desistiu");
// These are read and written on the text boxes, not on the form.
Variable v_titulo("titulo"), v_width("width"), v_height("height"), v_v_align("v_align"), v_enabled("enabled");
// The same variable name as the form's own teclado_y_offset, but held by a box: there it is the
// shift the form should take while that box has the focus, whereas the form's own copy is the
// shift it has now.
Variable v_box_teclado_y_offset("teclado_y_offset");
// These live on the controller. Packing reads the ring through them and also writes count_frame.
Variable v_max_frames("max_frames"), v_count_frame("count_frame"), v_array_surfaces("array_surfaces");
Variable v_get_fps("get_fps"), v_get_fps_real("get_fps_real"), v_resolucao_print("resolucao_print");

namespace k {
// 62 characters, from which the 40-character feedback id is drawn.
const Const alfabeto{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"};
const Const feedback_{"feedback_"}, zip{".zip"}, blur{"_filter_large_blur"}, g_radius{"g_Radius"};
const Const x_meio{"_x_meio: {0}"}, y_meio{"_y_meio: {0}"}, user_ini{"feedback_user.ini"}, user{"user"}, vazio{""};
const Const email{"email"}, discord{"discord"}, nome{"nome"};
const Const t_email{"Email:"}, t_discord{"Discord:"}, t_nome{"Seu nome:"}, t_feedback{"Escreva seu feedback aqui:"};
// The names that begin with VEZMO_ are text ids: they go through Txt before they are drawn, and
// aviso_erro holds such an id too, not the finished text.
const Const titulo{"VEZMO_ENVIAR_TITULO"}, versao{"VEZMO_NOME_DO_JOGO_E_VERSAO"}, cerquilha{"{#}"}, dois{"2"};
const Const tipo{"VEZMO_ENVIAR_TIPO_DE_ENVIO"}, comentario{"VEZMO_ENVIAR_TIPO_DE_ENVIO_COMENTARIO"}, bug{"VEZMO_ENVIAR_TIPO_DE_ENVIO_BUG"};
const Const enviar{"VEZMO_ENVIAR_ENVIAR"}, sem_id{"VEZMO_ENVIAR_SEM_IDENTIFICACAO"}, sem_msg{"VEZMO_ENVIAR_SEM_MENSAGEM"};
const Const enviando{"VEZMO_ENVIAR_ENVIANDO"}, erro{"VEZMO_ENVIAR_ERRO"};
const Const s_id{"id"}, build{"build"}, v{"v"}, feedback{"feedback"}, level{"level"}, status{"status"}, novo{"novo"};
// The two escapes are the UTF-8 bytes of an accented a. A hex escape runs on for as long as hex
// digits follow, so it ends here only because r is not one.
const Const msg{"msg"}, s_tipo{"tipo"}, tipo_comentario{"Coment\xC3\xA1rio"}, tipo_bug{"BUG"};
// The numbered placeholders are filled by GameMaker's string function, in the order of the values
// passed after the template.
const Const linha_fps{"[|n|][|n|]fps: {0}, fps_real: {1}"}, linha_so{"[|n|]so: {0}"};
const Const dados{"feedback_dados.txt"}, prints{"FEEEDBACKS_PRINTS/Screen_"}, png{".png"}, gif{"gif_"};
const Const host{"Host"}, user_agent{"User-Agent"}, vxuploader{"vxuploader"}, content_type{"Content-Type"};
const Const form{"application/x-www-form-urlencoded"}, accept{"Accept"}, tudo{"*/*"}, post{"POST"};
const Const log_envio{"Vezmo [{0}] sendo enviado para: {1}"}, log_resposta{"http_request_save_feedback:"};
const Const log_sem_endereco{"Vezmo: no feedback upload address is set (feedback_upload_url); the report is not sent"};
// The upload counts as accepted only if the reply contains this exact marker, so it has to match
// what the service sends.
const Const s_titulo{"titulo"}, result{"result"}, sucesso{"[_][__SUCESSO__][_]"};
const Const vezmora_backdrop{"spr_vezmora_backdrop"}, vezmora_close_button{"spr_vezmora_close_button"}, vezmora_field_message{"spr_vezmora_field_message"}, vezmora_field_name{"spr_vezmora_field_name"}, vezmora_field_short{"spr_vezmora_field_short"}, vezmora_panel{"spr_vezmora_panel"}, vezmora_send_button{"spr_vezmora_send_button"}, vezmora_type_button{"spr_vezmora_type_button"};
}  // namespace k

// GameMaker colours are ordered blue, green, red from the high byte, so 0x2943E6 is red 230, green
// 67, blue 41.
constexpr double kWhite = 16777215, kWarningColour = 0x2943E6;
// A smaller depth lies nearer the viewer, so the blur layer sits just in front of the form's depth
// and blurs what is drawn behind it. The form draws in the GUI pass, which comes later, and stays
// sharp.
constexpr double kFormDepthGap = 1;
constexpr int kFaLeft = 0, kFaCentre = 1, kFaRight = 2, kFaTop = 0, kFaMiddle = 1, kFaBottom = 2;
// In GUI units, measured from the point where the button's sprite is drawn.
constexpr double kCloseRadius = 60;
// A refused or failed upload is packed and sent again after a delay that doubles each time, up to
// this many attempts in all; then the form shows the error with a working close button.
constexpr int kMaxAttempts = 5;
// The fixed part of the first delay. AttemptFailed adds half a second's worth of steps to it
// before doubling.
constexpr double kFirstDelaySteps = 20;

// A picture of the form, found by name (the feature's pictures are not numbered).
double Sprite(CInstance* self, const Const& name) { return CallReal(self, nullptr, b_asset_get_index, {name}); }
int32_t SelfId(CInstance* self) { return int32_t(GetReal(self, v_id)); }
// Argument 0 asks for steps per second. Alarms count in steps, so a time in seconds is multiplied
// by this.
double GameSpeed(CInstance* self) { return CallReal(self, nullptr, b_game_get_speed, {0}); }
// Alarm 0 is the retry and alarm 1 clears the warning. Setting one that is already running
// restarts its countdown.
void SetAlarm(CInstance* self, int index, double steps) { SetOnAt(SelfId(self), v_alarm, index, steps); }
RValue Txt(CInstance* self, const Arg& id) { return CallFn(self, nullptr, &txt, {id}); }
// File names are appended to this with no separator between, so the text must already end in one.
std::string WorkingDirectory() { return Text(GetBuiltinGlobal(v_working_directory)); }
RValue Str(const std::string& s)
{
    RValue v;
    RValue_SetString(&v, s.c_str());
    return v;
}

// The font, alignment and colour stay in force for later draws. Helpers such as BoxPass and
// DrawTypeButton change them, so set the style again after calling one.
void TextStyle(CInstance* self, int font, int halign, int valign, double colour)
{
    CallFn(self, nullptr, &draw_set_text, {font, halign, valign, colour});
}
void DrawText(CInstance* self, double x, double y, const RValue& text, double scale)
{
    Call(self, nullptr, b_draw_text_transformed, {x, y, text, scale, scale, 0});
}

// The GUI centre, shifted up while a box has the focus on a touch device.
void Centre(CInstance* self, double& cx, double& cy)
{
    // The form's layout is an offset from this point, so the single shift moves all of it. With a
    // GUI height of 1440 and a shift of 180, cy is 720 - 180 = 540. Away from touch devices the
    // shift stays 0.
    cx = CallReal(self, nullptr, b_display_get_gui_width) / 2;
    cy = CallReal(self, nullptr, b_display_get_gui_height) / 2 - GetReal(self, v_teclado_y_offset);
}

// Every text box of the room, by instance id (a box destroyed on the way is skipped by the caller).
template <class F>
void ForEachBox(CInstance* self, F&& body)
{
    const int32_t n = int32_t(CallReal(self, nullptr, b_instance_number, {int(objects::obj_input_text)}));
    // The ids are gathered before the body runs, because instance_find counts through the live
    // instances and a box made or destroyed by the body would move the later ones to other
    // indices.
    std::vector<double> ids;
    for (int32_t i = 0; i < n; ++i) ids.push_back(CallReal(self, nullptr, b_instance_find, {int(objects::obj_input_text), i}));
    for (double id : ids) body(int32_t(id));
}

// A box's layout position and its frame sprite, by which of the form's boxes it is.
struct BoxPlace {
    // Points at the form's variable that holds the box's id, not at the id itself, since the table
    // is built before any form exists.
    const OwnVariable* inst;
    double dx, dy, keyboardLift;
    const Const* frame;
};
// The lift is the y at which a focused box ends, less its dy. BoxPass gives the box a shift of
// half the GUI height less the lift, so the box comes to rest at lift + dy whatever the screen
// height: 540 - 380 = 160 for the e-mail, 335 - 185 = 150 for the name and 140 - 15 = 125 for the
// message, all near the top and clear of a keyboard below.
const BoxPlace kPlaces[] = {{&v_inst_texto_email, -1060, -380, 540, &k::vezmora_field_short},
                            {&v_inst_texto_discord, 70, -380, 540, &k::vezmora_field_short},
                            {&v_inst_texto_nome, -1060, -185, 335, &k::vezmora_field_name},
                            {&v_inst_texto_feedback, -1060, -15, 140, &k::vezmora_field_message}};

// Gives null for a text box the form did not make. BoxPass then leaves that box where it is and
// draws no frame for it.
const BoxPlace* PlaceOf(CInstance* self, int32_t box)
{
    for (const BoxPlace& p : kPlaces)
        if (Equal(Get(self, *p.inst), Arg(box).v)) return &p;
    return nullptr;
}

// Button 1 is the left one. Pressed and Released each hold for a single step, so a held button
// does not repeat its action.
bool Pressed(CInstance* self) { return CallReal(self, nullptr, b_mouse_check_button_pressed, {1}) > 0.5; }
bool Released(CInstance* self) { return CallReal(self, nullptr, b_mouse_check_button_released, {1}) > 0.5; }
// Device 0 is the mouse or the first finger. The position is in GUI coordinates, the same space
// the form is drawn and hit-tested in.
void Pointer(CInstance* self, double& px, double& py)
{
    px = CallReal(self, nullptr, b_device_mouse_x_to_gui, {0});
    py = CallReal(self, nullptr, b_device_mouse_y_to_gui, {0});
}

// Rows 5 to 8: places the form's boxes, focuses the box under a press, labels and frames them.
void BoxPass(CInstance* self, double cx, double cy)
{
    // Taken afresh from the GUI height, because cy already contains the current shift. Working out
    // the boxes' shift from cy would feed the slide back into its own target.
    const double half = CallReal(self, nullptr, b_display_get_gui_height) / 2;
    const bool pressed = Pressed(self);
    double px = 0, py = 0;
    Pointer(self, px, py);
    ForEachBox(self, [&](int32_t box) {
        const BoxPlace* place = PlaceOf(self, box);
        if (place) {
            // Repeated on each draw, so the boxes follow a resized GUI and the slide for the
            // keyboard.
            SetOn(box, v_x, cx + place->dx);
            SetOn(box, v_y, cy + place->dy);
            SetOn(box, v_box_teclado_y_offset, half - place->keyboardLift);
        }
        // Read back after the placing, so the form's boxes and any others go through the same
        // steps below.
        const double x = GetRealOn(box, v_x), y = GetRealOn(box, v_y), w = GetRealOn(box, v_width), h = GetRealOn(box, v_height);
        CallFn(self, nullptr, &input_text_set_transformation, {box, x, y, 1, 1, 0});
        // The hit and frame area is a little larger than the text: 16 units to the left and 15 to
        // the right. A box at x 220 with width 1020 covers 204 to 1255.
        const double x1 = x - 16, x2 = x + w + 15;
        const bool top = GetRealOn(box, v_v_align) == 0;
        // With top alignment y is the upper edge, otherwise it is the middle. The message box at y
        // 705 with height 400 covers 689 to 1120; a single-line box at y 340 with height 60 covers
        // 294 to 385.
        const double y1 = top ? y - 16 : y - h / 2 - 16, y2 = top ? y + h + 15 : y + h / 2 + 15;
        // A press reaches every box with true or false, so taking the focus in one drops it in the
        // others, and a press outside them all leaves none focused.
        if (pressed) {
            const bool inside = CallReal(self, nullptr, b_point_in_rectangle, {px, py, x1, y1, x2, y2}) > 0.5;
            CallFn(self, nullptr, &input_text_set_enabled, {box, inside});
        }
        // Only boxes that went through MakeBox are sure to have a title, and reading a variable an
        // instance lacks is an error in GameMaker.
        if (CallReal(self, nullptr, b_variable_instance_exists, {box, k::s_titulo}) > 0.5) {
            TextStyle(self, fonts::fnt_vezmora_ui, kFaLeft, kFaBottom, kWhite);
            DrawText(self, x1 + 15, y1 - 10, GetOn(box, v_titulo), 0.75);
        }
        // Picture 1 marks the focused box. The flag is read here, after the press has been
        // handled, rather than before.
        if (place) Call(self, nullptr, b_draw_sprite, {Sprite(self, *place->frame), GetRealOn(box, v_enabled) > 0.5 ? 1 : 0, x1, y1 + 5});
    });
}

// A box made by the form, labelled, with its starting text.
RValue MakeBox(CInstance* self, CInstance* other, const RValue& box, const Const& label, const RValue& text)
{
    SetOn(int32_t(Real(box)), v_titulo, label);
    CallFn(self, other, &input_text_set_text, {box, text});
    return box;
}

// Given an object, instance_destroy removes all its instances, so text boxes made by other code in
// the room go as well. With none left it does nothing, which lets both Send and the destroy event
// call it.
void DestroyBoxes(CInstance* self) { Call(self, nullptr, b_instance_destroy, {int(objects::obj_input_text)}); }

RValue Escaped(CInstance* self, const OwnVariable& inst) { return CallFn(self, nullptr, &input_text_get_text, {Get(self, inst), true}); }
// Counts characters, not bytes, so an accented letter is one.
double Length(CInstance* self, const RValue& s) { return CallReal(self, nullptr, b_string_length, {s}); }

// The frame file of ring step n.
std::string FramePath(double n)
{
    // Packing and the destroy event both build their paths here, so the files deleted are the ones
    // written. Step 7 gives a name ending in Screen_7.png.
    char number[32];
    std::snprintf(number, sizeof number, "%d", int(n));
    return WorkingDirectory() + k::prints.Text() + number + k::png.Text();
}

// Saves one ring slot; a slot whose surface was lost, or that the ring does not have yet (it holds one
// placeholder until the first capture builds it), is saved as a black frame of the capture size, so
// the package always holds every frame.
void SaveSlot(CInstance* self, int32_t controller, const RValue& ring, int32_t slot, const std::string& path)
{
    const RValue surface = slot < LengthOf(ring) ? ElementOf(ring, slot) : RValue();
    // The undefined test comes first, so surface_exists is asked only about a real ring element.
    if (RValue_Kind(&surface) != VALUE_UNDEFINED && CallReal(self, nullptr, b_surface_exists, {surface}) > 0.5) {
        Call(self, nullptr, b_surface_save, {surface, path.c_str()});
        return;
    }
    const RValue app = GetBuiltinGlobal(v_application_surface);
    const double scale = GetRealOn(controller, v_resolucao_print);
    // The same sum as the controller's CaptureSize: 1920 by 1080 over 3 gives 640 by 360. The
    // floor can give 0, and a surface needs at least one pixel each way.
    const double w = std::max(1.0, std::floor(CallReal(self, nullptr, b_surface_get_width, {app}) / scale));
    const double h = std::max(1.0, std::floor(CallReal(self, nullptr, b_surface_get_height, {app}) / scale));
    const RValue black = Call(self, nullptr, b_surface_create, {w, h});
    Call(self, nullptr, b_surface_set_target, {black});
    Call(self, nullptr, b_draw_clear, {0});
    // The target is put back before the save, so that later drawing does not land on the black
    // surface.
    Call(self, nullptr, b_surface_reset_target);
    Call(self, nullptr, b_surface_save, {black, path.c_str()});
    // Surfaces are not garbage collected. Without this each missing slot would leak one on every
    // attempt.
    Call(self, nullptr, b_surface_free, {black});
}

void AttemptFailed(CInstance* self);

// The upload of the finished archive: its Base64 text with the access token, form-encoded.
void Upload(CInstance* self)
{
    const std::string url = Settings_FeedbackUploadUrl();
    if (url.empty()) {
        // Nowhere to send it: no request leaves and the attempt fails as an unanswered request
        // does. Said once per send, not once per attempt.
        if (GetReal(self, v_tentativas) <= 1) Call(self, nullptr, b_show_debug_message, {k::log_sem_endereco});
        AttemptFailed(self);
        return;
    }
    const RValue file = Get(self, v_file_zip);
    // Only the file name is sent to the service, without the player's folder path.
    const RValue name = Call(self, nullptr, b_filename_name, {file});
    const double headers = CallReal(self, nullptr, b_ds_map_create);
    const std::string host = Online_UploadHostHeader(url);
    if (!host.empty()) Call(self, nullptr, b_ds_map_add, {headers, k::host, host.c_str()});
    Call(self, nullptr, b_ds_map_add, {headers, k::user_agent, k::vxuploader});
    Call(self, nullptr, b_ds_map_add, {headers, k::content_type, k::form});
    Call(self, nullptr, b_ds_map_add, {headers, k::accept, k::tudo});
    // A one-byte buffer of the growing kind, which stretches to the archive's size as the file is
    // loaded into it.
    const double buffer = CallReal(self, nullptr, b_buffer_create, {1, 1, 1});
    Call(self, nullptr, b_buffer_load_ext, {buffer, file, 0});
    // The size is asked for after the load, so the encoding covers the whole file.
    const RValue data = Call(self, nullptr, b_buffer_base64_encode, {buffer, 0, CallReal(self, nullptr, b_buffer_get_size, {buffer})});
    // Each value is encoded because Base64 text contains +, / and =, and a form body reads a bare
    // + as a space, which would corrupt the archive.
    const std::string body = "t=" + Online_FormEncode(Settings_FeedbackToken()) + "&name=" + Online_FormEncode(Text(name)) + "&data=" + Online_FormEncode(Text(data));
    // Keep this id: the HTTP event drops any answer whose id differs from it.
    Set(self, v_http_request_save_feedback, Call(self, nullptr, b_http_request, {url.c_str(), k::post, headers, body.c_str()}));
    // Buffers and maps have to be released by hand, once per attempt.
    Call(self, nullptr, b_buffer_delete, {buffer});
    Call(self, nullptr, b_ds_map_destroy, {headers});
    Call(self, nullptr, b_show_debug_message, {Call(self, nullptr, b_string, {k::log_envio, Get(self, v_feedback_id), Online_UrlForLog(url).c_str()})});
}

// An attempt that did not end in a confirmation: another after a doubled delay, or the end.
void AttemptFailed(CInstance* self)
{
    // Nothing clears this again during the form's life, so the error line stays on screen while
    // later attempts run.
    Set(self, v_erro_http, true);
    const double attempts = GetReal(self, v_tentativas);
    // The count already includes the attempt that has just failed, so the fifth failure ends the
    // series and no alarm is set.
    if (attempts >= kMaxAttempts) {
        Set(self, v_desistiu, true);
        return;
    }
    // The count is at least 1 here, since packing raises it first. At 60 steps a second the base
    // is 20 + 30 = 50 steps, so failures one to four wait 50, 100, 200 and 400 steps.
    SetAlarm(self, 0, (kFirstDelaySteps + GameSpeed(self) / 2) * std::pow(2.0, attempts - 1));
}

}  // namespace vezmora_get
using namespace vezmora_get;

// Packs the record and the capture ring, oldest frame first, into the form's archive; the upload
// starts when the archive is on disk (the archive's save event).
RValue& vezmora_get_enviar_feedback(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    // From the next draw on, the form shows the sending screen in place of the boxes and buttons,
    // so a second send cannot be pressed.
    Set(self, v_enviando_feedback, true);
    Set(self, v_tentativas, GetReal(self, v_tentativas) + 1);
    const int32_t controller = objects::obj_vezmora_controller;
    // With no controller there is no ring to pack. This counts as a failed attempt, so the retries
    // and the final close button still follow.
    if (CallReal(self, nullptr, b_instance_number, {controller}) < 1) {
        AttemptFailed(self);
        return result;
    }
    const RValue archive = Call(self, nullptr, b_zip_create);
    // The record must be written and closed before this. It goes in under another name than the
    // one it has on disk.
    Call(self, nullptr, b_zip_add_file, {archive, k::dados, (WorkingDirectory() + k::user_ini.Text()).c_str()});
    const double frames = GetRealOn(controller, v_max_frames);
    const RValue ring = GetOn(controller, v_array_surfaces);
    // count_frame is the slot the next capture would overwrite, hence the oldest. With 50 frames
    // and count_frame at 12, the loop saves slots 12 to 49, then 0 to 11, and leaves count_frame
    // at 12 again, so a retry packs the same order. This relies on captures standing still while
    // the form is open.
    for (double n = 0; n < frames; ++n) {
        const std::string path = FramePath(n);
        const double slot = GetRealOn(controller, v_count_frame);
        SaveSlot(self, controller, ring, int32_t(slot), path);
        // Entries count from 1 while the files on disk count from 0: Screen_0.png becomes
        // gif_1.png.
        const std::string entry = std::string(k::gif.Text()) + std::to_string(int(n) + 1) + k::png.Text();
        Call(self, nullptr, b_zip_add_file, {archive, entry.c_str(), path.c_str()});
        double next = slot + 1;
        if (next >= frames) next = 0;
        SetOn(controller, v_count_frame, next);
    }
    // The save finishes later, and its event is recognised by this id. Retries write to the same
    // archive path, because the feedback id is fixed when the form is created.
    Set(self, v_zip_pedido, Call(self, nullptr, b_zip_save, {archive, Get(self, v_file_zip)}));
    return result;
}

void obj_vezmora_get_create(CInstance* self, CInstance* other)
{
    // Must be undone by the destroy event, or the game would go on counting the form as open.
    SetGlobal(in_vezmora_get, true);
    // Read before the next line replaces it, so that closing the form can put the player's cursor
    // back.
    Set(self, v_cursor_previous, Call(self, other, b_window_get_cursor));
    Call(self, other, b_window_set_cursor, {0});
    Set(self, v_tipo_de_feedback, 0);
    const RValue id = CallFn(self, other, &string_random, {k::alfabeto, 40});
    Set(self, v_feedback_id, id);
    Set(self, v_file_zip, Str(WorkingDirectory() + k::feedback_.Text() + Text(id) + k::zip.Text()));
    Set(self, v_enviando_feedback, false);
    Set(self, v_http_request_save_feedback, -1);
    Set(self, v_erro_http, false);
    Set(self, v_aviso_erro, k::vazio);
    Set(self, v_show_teclado, false);
    // Has to be set before the call to Centre below, which reads it.
    Set(self, v_teclado_y_offset, 0);
    Set(self, v_tentativas, 0);
    Set(self, v_desistiu, false);
    Set(self, v_zip_pedido, -1);

    const RValue layer = Call(self, other, b_layer_create, {GetReal(self, v_depth) - kFormDepthGap});
    Set(self, v_layer_blur, layer);
    const RValue fx = Call(self, other, b_fx_create, {k::blur});
    // False makes the effect cover all the layers beneath, not just its own empty one.
    Call(self, other, b_fx_set_single_layer, {fx, false});
    Call(self, other, b_fx_set_parameter, {fx, k::g_radius, 20});
    Call(self, other, b_layer_set_fx, {layer, fx});

    double cx = 0, cy = 0;
    Centre(self, cx, cy);
    Call(self, other, b_show_debug_message, {Call(self, other, b_string, {k::x_meio, cx})});
    Call(self, other, b_show_debug_message, {Call(self, other, b_string, {k::y_meio, cy})});

    // GameMaker keeps one ini file open at a time, so nothing called before ini_close may open
    // another.
    Call(self, other, b_ini_open, {k::user_ini});
    // The contact fields start with what the last send kept, in the form and in their boxes.
    struct Contact {
        const OwnVariable* inst;
        const OwnVariable* field;
        const Const* key;
        const Const* label;
        double dx, dy, width, maxLength;
    };
    // The e-mail and Discord boxes, each 1020 wide, run from -1060 to -40 and from 70 to 1090. The
    // name box below is 2150 wide and ends at 1090 too, so the edges line up. The positions repeat
    // those in kPlaces, which take over from the first draw, so change both together.
    for (const Contact& c : {Contact{&v_inst_texto_email, &v_texto_email, &k::email, &k::t_email, -1060, -380, 1020, 100},
                             Contact{&v_inst_texto_discord, &v_texto_discord, &k::discord, &k::t_discord, 70, -380, 1020, 50},
                             Contact{&v_inst_texto_nome, &v_texto_nome, &k::nome, &k::t_nome, -1060, -185, 2150, 40}}) {
        // A missing file or key gives the default, so a first use needs no special case.
        const RValue start = Call(self, other, b_ini_read_string, {k::user, *c.key, k::vazio});
        SetValue(self, *c.field, start);
        const RValue box = CallFn(self, other, &input_text_create_singleline_ext,
                                  {cx + c.dx, cy + c.dy, c.width, int(fonts::fnt_vezmora_input), kWhite, 1, c.maxLength, kFaLeft, kFaMiddle, true, 0});
        SetValue(self, *c.inst, MakeBox(self, other, box, *c.label, start));
    }
    Set(self, v_texto_feedback, k::vazio);
    const RValue message = CallFn(self, other, &input_text_create_multiline_ext,
                                  {cx - 1060, cy - 15, 2150, 400, int(fonts::fnt_vezmora_input), kWhite, 1, 2150, 1000, -1, -1, kFaLeft, kFaTop, true, 0});
    SetValue(self, v_inst_texto_feedback, MakeBox(self, other, message, k::t_feedback, k::vazio.v));
    // On a touch device no box starts focused, because the step event would raise the on-screen
    // keyboard at once.
    if (!Truthy(GetGlobal(is_mobile_device))) CallFn(self, other, &input_text_set_enabled, {message, true});
    Call(self, other, b_ini_close);
    SetValue(self, v_enviar_feedback, Method(&vezmora_get_enviar_feedback, self));
}

void obj_vezmora_get_destroy(CInstance* self, CInstance* other)
{
    if (CallReal(self, other, b_keyboard_virtual_status) > 0.5) Call(self, other, b_keyboard_virtual_hide);
    Call(self, other, b_window_set_cursor, {Get(self, v_cursor_previous)});
    SetGlobal(in_vezmora_get, false);
    const RValue layer = Get(self, v_layer_blur);
    // The effect has to be fetched while the layer still exists. The answer is -1 when the layer
    // has none, and then there is no radius to reset.
    const RValue fx = Call(self, other, b_layer_get_fx, {layer});
    if (!Equal(fx, Arg(-1).v)) Call(self, other, b_fx_set_parameter, {fx, k::g_radius, 0});
    DestroyBoxes(self);
    Call(self, other, b_layer_destroy, {layer});
    // The report's files go with the form: the archive and the frames hold the player's screen.
    Call(self, other, b_file_delete, {Get(self, v_file_zip)});
    const RValue frames = GetOn(objects::obj_vezmora_controller, v_max_frames);
    // Goes over every possible frame file, whether or not a send wrote it; deleting a file that
    // does not exist does nothing.
    for (double n = 0; n < Real(frames); ++n) Call(self, other, b_file_delete, {FramePath(n).c_str()});
}

// Alarm 0: packs again after a refused or failed upload.
void obj_vezmora_get_alarm_0(CInstance* self, CInstance* other) { CallFn(self, other, &vezmora_get_enviar_feedback); }
// Refused arms this. A further refusal restarts the countdown, so the newest warning gets its full
// time.
void obj_vezmora_get_alarm_1(CInstance* self, CInstance*) { Set(self, v_aviso_erro, k::vazio); }

// Touch devices: the form glides up while a box has the focus and the on-screen keyboard follows.
void obj_vezmora_get_step(CInstance* self, CInstance* other)
{
    if (!Truthy(GetGlobal(is_mobile_device))) return;
    bool show = false;
    double target = 0;
    // With no focused box the target stays 0 and the form slides back down. That also happens
    // after a send, when the boxes are gone, and the keyboard is hidden by the same path.
    ForEachBox(self, [&](int32_t box) {
        if (GetRealOn(box, v_enabled) > 0.5) {
            show = true;
            target = GetRealOn(box, v_box_teclado_y_offset);
        }
    });
    Set(self, v_show_teclado, show);
    const RValue eased = CallFn(self, other, &lerp_delta_time, {GetReal(self, v_teclado_y_offset), target, 0.25});
    // Rounded so that the form moves by whole GUI units.
    Set(self, v_teclado_y_offset, CallReal(self, other, b_round, {eased}));
    const bool visible = CallReal(self, other, b_keyboard_virtual_status) > 0.5;
    // The keyboard is called only when its state differs from the one wanted, not on each step.
    if (show && !visible) Call(self, other, b_keyboard_virtual_show, {0, 0, 0, false});
    if (!show && visible) Call(self, other, b_keyboard_virtual_hide);
}

// The archive's save event: a written archive goes up; a failed write counts as a failed attempt.
void obj_vezmora_get_async_save_load(CInstance* self, CInstance* other)
{
    // GameMaker fills this map for the current event only, so values are taken from it here and
    // the map is not kept.
    const RValue map = GetBuiltinGlobal(v_async_load);
    // The event fires for every asynchronous save or load in the game; those of others are
    // ignored.
    if (!Equal(Call(self, other, b_ds_map_find_value, {map, k::s_id}), Get(self, v_zip_pedido))) return;
    // Cleared before going on, so the same save cannot start a second upload.
    Set(self, v_zip_pedido, -1);
    if (Equal(Call(self, other, b_ds_map_find_value, {map, k::status}), Arg(0).v)) Upload(self);
    else AttemptFailed(self);
}

void obj_vezmora_get_async_http(CInstance* self, CInstance* other)
{
    const RValue map = GetBuiltinGlobal(v_async_load);
    if (!Equal(Call(self, other, b_ds_map_find_value, {map, k::s_id}), Get(self, v_http_request_save_feedback))) return;
    const double status = Real(Call(self, other, b_ds_map_find_value, {map, k::status}));
    // The request id is kept, so that the final event still matches it.
    if (status > 0) return;  // a progress report
    const RValue reply = Call(self, other, b_ds_map_find_value, {map, k::result});
    Set(self, v_http_request_save_feedback, -1);
    // A finished request is not enough: an error page also arrives with status 0. The connection
    // check must find no error and the reply must be a text containing the marker. The type is
    // tested before string_count, since a failed request may bring no text.
    const bool confirmed = status == 0 && !Truthy(CallFn(self, other, &error_net_conexao)) &&
                           RValue_Kind(&reply) == VALUE_STRING && CallReal(self, other, b_string_count, {k::sucesso, reply}) > 0;
    Call(self, other, b_show_debug_message, {k::log_resposta});
    Call(self, other, b_show_debug_message, {reply});
    if (confirmed) {
        Call(self, other, b_file_delete, {Get(self, v_file_zip)});
        // The destroy event does the rest of the clean-up: cursor, blur, boxes and frame files.
        Call(self, other, b_instance_destroy, {SelfId(self)});
        return;
    }
    AttemptFailed(self);
}

namespace vezmora_get {

// The record of a send, then the package; the boxes go.
void Send(CInstance* self, CInstance* other)
{
    // Fetched before the ini file is opened, so whatever it does cannot disturb the open file.
    const RValue id = CallFn(self, other, &Login_get_ID);
    Call(self, other, b_ini_open, {(WorkingDirectory() + k::user_ini.Text()).c_str()});
    Call(self, other, b_ini_write_string, {k::user, k::s_id, id});
    Call(self, other, b_ini_write_string, {k::build, k::v, k::dois});
    Call(self, other, b_ini_write_string, {k::feedback, k::level, CallFn(self, other, &level_atual_string)});
    Call(self, other, b_ini_write_string, {k::feedback, k::s_id, Get(self, v_feedback_id)});
    Call(self, other, b_ini_write_string, {k::feedback, k::status, k::novo});
    // These three keys are the ones the create event reads, which is how the contact details come
    // back the next time the form opens.
    Call(self, other, b_ini_write_string, {k::user, k::email, Get(self, v_texto_email)});
    Call(self, other, b_ini_write_string, {k::user, k::discord, Get(self, v_texto_discord)});
    Call(self, other, b_ini_write_string, {k::user, k::nome, Get(self, v_texto_nome)});
    const int32_t controller = objects::obj_vezmora_controller;
    std::string message = Text(Get(self, v_texto_feedback));
    // The frame rates are the ones the controller last noted, during play. Captures are paused
    // while the form is open, so the form's own frame rate does not get in.
    message += Text(Call(self, other, b_string, {k::linha_fps, GetOn(controller, v_get_fps), GetOn(controller, v_get_fps_real)}));
    message += Text(Call(self, other, b_string, {k::linha_so, CallFn(self, other, &os_type_string)}));
    Set(self, v_texto_feedback, Str(message));
    Call(self, other, b_ini_write_string, {k::feedback, k::msg, Get(self, v_texto_feedback)});
    Call(self, other, b_ini_write_string, {k::feedback, k::s_tipo, GetReal(self, v_tipo_de_feedback) == 0 ? k::tipo_comentario : k::tipo_bug});
    // GameMaker writes the ini to disk on closing, so this must come before the packing below,
    // which puts that file into the archive.
    Call(self, other, b_ini_close);
    CallFn(self, other, &vezmora_get_enviar_feedback);
    // The texts are already in the form's variables and the record. Retries pack the file again
    // and do not need the boxes.
    DestroyBoxes(self);
}

// The length rules' warning (Online_FeedbackWarning), null when the form passes them.
const Const* Warning(double nome, double email, double discord, double mensagem)
{
    // Identification is tested before the message. Lengths 5, 0, 3, 1 pass it through the Discord
    // name and fail on the message; lengths 1, 10, 0, 9 fail on the name although the e-mail is
    // long enough.
    if (nome <= 1 || (email <= 1 && discord <= 1)) return &k::sem_id;
    if (mensagem <= 1) return &k::sem_msg;
    return nullptr;
}

// Reads the boxes and applies the length rules; a refusal shows its warning for five seconds.
bool Refused(CInstance* self)
{
    Set(self, v_texto_nome, Escaped(self, v_inst_texto_nome));
    Set(self, v_texto_email, Escaped(self, v_inst_texto_email));
    Set(self, v_texto_discord, Escaped(self, v_inst_texto_discord));
    const double nome = Length(self, Get(self, v_texto_nome)), email = Length(self, Get(self, v_texto_email));
    const double discord = Length(self, Get(self, v_texto_discord));
    // The 2 stands in for a message that passes, so this round tests only the identification. The
    // message box is read once that is in order.
    const Const* warning = Warning(nome, email, discord, 2);
    if (!warning) {
        Set(self, v_texto_feedback, Escaped(self, v_inst_texto_feedback));
        warning = Warning(nome, email, discord, Length(self, Get(self, v_texto_feedback)));
    }
    if (!warning) return false;
    // Stores the text id; the draw event translates it.
    Set(self, v_aviso_erro, *warning);
    // At 60 steps a second this is 300 steps.
    SetAlarm(self, 1, GameSpeed(self) * 5);
    return true;
}

void DrawCloseButton(CInstance* self, double cx, double cy)
{
    double px = 0, py = 0;
    Pointer(self, px, py);
    const double bx = cx + 1118, by = cy - 590;
    const bool over = CallReal(self, nullptr, b_point_in_circle, {px, py, bx, by, kCloseRadius}) > 0.5;
    Call(self, nullptr, b_draw_sprite, {Sprite(self, k::vezmora_close_button), over ? 1 : 0, bx, by});
    // The flag is tested and then set, so one release is used once among the code that respects
    // it.
    if (over && Released(self) && !Truthy(GetGlobal(ui_clicou_nesse_step))) {
        SetGlobal(ui_clicou_nesse_step, true);
        // Both callers do this as their last step, so nothing is drawn for the form after it has
        // asked to be destroyed.
        Call(self, nullptr, b_instance_destroy, {SelfId(self)});
    }
}

bool InSprite(CInstance* self, double sprite, double x, double y, double px, double py)
{
    // Assumes the sprite is drawn at x, y with its origin in the top left corner and unscaled. The
    // whole rectangle counts, transparent parts included.
    const double w = CallReal(self, nullptr, b_sprite_get_width, {sprite}), h = CallReal(self, nullptr, b_sprite_get_height, {sprite});
    return CallReal(self, nullptr, b_point_in_rectangle, {px, py, x, y, x + w, y + h}) > 0.5;
}

void DrawTypeButton(CInstance* self, double x, double y, int kind, const Const& label, bool pressed, double px, double py)
{
    const double sprite = Sprite(self, k::vezmora_type_button);
    Call(self, nullptr, b_draw_sprite, {sprite, GetReal(self, v_tipo_de_feedback) == kind ? 1 : 0, x, y});
    const double w = CallReal(self, nullptr, b_sprite_get_width, {sprite}), h = CallReal(self, nullptr, b_sprite_get_height, {sprite});
    TextStyle(self, fonts::fnt_vezmora_input, kFaCentre, kFaMiddle, kWhite);
    DrawText(self, x + w / 2, y + h / 2, Txt(self, label), 0.75);
    // Handled after the drawing, so a button just pressed shows its selected picture from the next
    // draw.
    if (pressed && InSprite(self, sprite, x, y, px, py)) Set(self, v_tipo_de_feedback, kind);
}

}  // namespace vezmora_get

void obj_vezmora_get_draw_gui(CInstance* self, CInstance* other)
{
    double cx = 0, cy = 0;
    Centre(self, cx, cy);
    Call(self, other, b_draw_sprite_ext, {Sprite(self, k::vezmora_backdrop), 0, cx, cy, 1, 1, 0, kWhite, 1});
    if (Truthy(Get(self, v_enviando_feedback))) {
        TextStyle(self, fonts::fnt_vezmora_ui, kFaCentre, kFaMiddle, kWhite);
        DrawText(self, cx, cy - 100, Txt(self, k::enviando), 1.4);
        if (Truthy(Get(self, v_erro_http))) DrawText(self, cx, cy + 150, Txt(self, k::erro), 1);
        // While attempts remain there is no close button on this screen.
        if (Truthy(Get(self, v_desistiu))) DrawCloseButton(self, cx, cy);
        return;
    }
    Call(self, other, b_draw_sprite, {Sprite(self, k::vezmora_panel), 0, cx - 1055, cy - 575});
    TextStyle(self, fonts::fnt_vezmora_ui, kFaLeft, kFaMiddle, kWhite);
    const RValue title = Txt(self, k::titulo);
    DrawText(self, cx - 1000, cy - 575, title, 1);
    // The same value that Send writes as the build, so the title and the record agree.
    const RValue version = Call(self, other, b_string_replace_all, {Txt(self, k::versao), k::cerquilha, k::dois});
    // The width is measured in the font now set and at scale 1, as the title was drawn, so measure
    // before changing the style. A title 600 wide puts the version at cx - 390.
    DrawText(self, cx - 1000 + 10 + CallReal(self, other, b_string_width, {title}), cy - 575, version, 0.6);
    BoxPass(self, cx, cy);
    // Set again because BoxPass leaves its own style behind.
    TextStyle(self, fonts::fnt_vezmora_ui, kFaLeft, kFaBottom, kWhite);
    DrawText(self, cx - 1061, cy + 500, Txt(self, k::tipo), 0.75);
    const bool pressed = Pressed(self);
    double px = 0, py = 0;
    Pointer(self, px, py);
    const double typeWidth = CallReal(self, other, b_sprite_get_width, {Sprite(self, k::vezmora_type_button)});
    DrawTypeButton(self, cx - 1076, cy + 515, 0, k::comentario, pressed, px, py);
    // The second button follows the first by its width and a gap of 20: with a width of 300 it
    // starts at cx - 756.
    DrawTypeButton(self, cx - 1076 + typeWidth + 20, cy + 515, 1, k::bug, pressed, px, py);
    const RValue warning = Get(self, v_aviso_erro);
    // The stored id is cleared by alarm 1, and with no length nothing is drawn.
    if (Length(self, warning) > 0) {
        TextStyle(self, fonts::fnt_vezmora_ui, kFaCentre, kFaMiddle, kWarningColour);
        DrawText(self, cx + 170, cy + 537, Txt(self, warning), 0.7);
    }
    const double send = Sprite(self, k::vezmora_send_button);
    const double sx = cx + 711, sy = cy + 462;
    Call(self, other, b_draw_sprite, {send, 0, sx, sy});
    TextStyle(self, fonts::fnt_vezmora_ui, kFaCentre, kFaMiddle, kWhite);
    DrawText(self, sx + CallReal(self, other, b_sprite_get_width, {send}) / 2, sy + CallReal(self, other, b_sprite_get_height, {send}) / 2,
             Txt(self, k::enviar), 0.75);
    if (pressed && InSprite(self, send, sx, sy, px, py) && !Online_FeedbackSendPressed(self)) return;
    DrawCloseButton(self, cx, cy);
}

// The length rules: a name of two characters, an e-mail or a Discord name of two, a message of two.
const char* Online_FeedbackWarning(double nome, double email, double discord, double mensagem)
{
    const Const* warning = Warning(nome, email, discord, mensagem);
    // Turns the null of a passing form into a text, so callers need no null check.
    return warning ? warning->Text() : "";
}

bool Online_FeedbackSendPressed(CInstance* form)
{
    if (Refused(form)) return false;
    Send(form, form);
    // True means the record was written and the packing begun. Whether the upload succeeds is
    // settled later, in the async events.
    return true;
}

// Works during a send too. The destroy event then deletes the archive and the frames, and no retry
// follows.
void obj_vezmora_get_key_escape(CInstance* self, CInstance* other) { Call(self, other, b_instance_destroy, {SelfId(self)}); }

}  // namespace game
