// readline through dlopen: the declarations come from its headers, the
// functions from the library the shell loads at its first prompt.
#include "interpreter/line_editor.h"

#include <dlfcn.h>

#include <readline/history.h>
#include <readline/readline.h>

namespace {

// Keeps the addresses of readline's functions in one table, which load_line_editor fills and the
// prompt's read, history and redraw calls go through. Those calls test nothing, so
// load_line_editor must have returned true before any of them: until then the pointers are null.
struct Readline {
    decltype(&::readline) ReadLine = nullptr;
    decltype(&::add_history) AddHistory = nullptr;
    decltype(&::using_history) UsingHistory = nullptr;
    decltype(&::stifle_history) StifleHistory = nullptr;
    decltype(&::read_history) ReadHistory = nullptr;
    decltype(&::write_history) WriteHistory = nullptr;
    decltype(&::rl_on_new_line) OnNewLine = nullptr;
    decltype(&::rl_replace_line) ReplaceLine = nullptr;
    decltype(&::rl_redisplay) Redisplay = nullptr;
    // Address of a variable in the library, not a function: writing through it sets readline's own
    // copy.
    const char** ReadlineName = nullptr;
};

Readline library;

// The cast checks no types, so name must be the symbol that out's type was taken from.
template <typename T>
bool find(void* handle, const char* name, T* out) {
    *out = reinterpret_cast<T>(dlsym(handle, name));
    return *out != nullptr;
}

}  // namespace

bool load_line_editor(const char* history_file, const char** why) {
    void* handle = dlopen(KESTA_READLINE_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        *why = dlerror();
        return false;
    }
    // Filled apart from library, so that one missing symbol leaves the shared table untouched.
    Readline got;
    if (!find(handle, "readline", &got.ReadLine) || !find(handle, "add_history", &got.AddHistory) ||
        !find(handle, "using_history", &got.UsingHistory) || !find(handle, "stifle_history", &got.StifleHistory) ||
        !find(handle, "read_history", &got.ReadHistory) || !find(handle, "write_history", &got.WriteHistory) ||
        !find(handle, "rl_on_new_line", &got.OnNewLine) || !find(handle, "rl_replace_line", &got.ReplaceLine) ||
        !find(handle, "rl_redisplay", &got.Redisplay) || !find(handle, "rl_readline_name", &got.ReadlineName)) {
        *why = dlerror();
        dlclose(handle);
        return false;
    }
    library = got;
    *library.ReadlineName = "kesta-cmd";  // for the conditionals of ~/.inputrc
    library.UsingHistory();
    // Set before the file is read: 1500 saved lines leave the last 1000.
    library.StifleHistory(1000);
    if (history_file != nullptr) library.ReadHistory(history_file);
    return true;
}

char* edit_line(const char* prompt) { return library.ReadLine(prompt); }

void remember_line(const char* line) { library.AddHistory(line); }

void discard_edited_line() {
    // Tells readline the cursor is on a fresh line; the caller has written the line feed.
    library.OnNewLine();
    library.ReplaceLine("", 0);
    library.Redisplay();
}

// Replaces the file's contents with the list in memory.
void save_line_history(const char* history_file) { library.WriteHistory(history_file); }
