// The dialog and high-score built-ins of the interaction family: show_question, the asynchronous
// dialogs, the modal text inputs, the file-name choosers and the high-score table. They forward to
// the dialogs (runner/run/AsyncDialog.h, host/dialog/DialogChooser.h) and the table
// (runner/file/Highscore.h). Every dialog is titled with the window's caption.
#pragma once

// Registers the rows that follow show_message in the interaction family, in the family's order:
// show_question ... get_save_filename_ext, then highscore_clear ... draw_highscore.
void Dialog_RegisterBuiltins();
