// Line editing and history at kesta-cmd's prompt: GNU readline, loaded when
// the interactive shell starts, so that a "/C" line never maps it.
#ifndef KESTA_INTERPRETER_LINE_EDITOR_H
#define KESTA_INTERPRETER_LINE_EDITOR_H

// Loads readline and sets it up for the shell, history read from
// history_file (null: none). False, with the reason in *why, when the library
// cannot be loaded: the shell then reads plain lines.
bool load_line_editor(const char* history_file, const char** why);

// One line read with editing; the caller frees it. Null at the end of input.
char* edit_line(const char* prompt);

// Adds line to the history.
void remember_line(const char* line);

// After Ctrl-C at the prompt: the line typed so far goes, a fresh prompt
// shows. Safe to call from the signal handler, as readline's own are.
void discard_edited_line();

// Writes the history to history_file.
void save_line_history(const char* history_file);

#endif
