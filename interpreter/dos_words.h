// The DOS words kesta-cmd carries out itself: "D:", CLS, SET and VER.
#ifndef KESTA_INTERPRETER_DOS_WORDS_H
#define KESTA_INTERPRETER_DOS_WORDS_H

#include <string>

struct DosWord {
    enum Kind {
        None,      // no DOS word: the line goes on to cd, a program or /bin/sh
        Drive,     // "D:" alone: change to that drive
        Cls,       // CLS alone: clear the terminal
        SetList,   // SET alone: list the session's variables
        SetValue,  // SET NAME=value: set NAME, or remove it when value is empty
        Ver,       // VER alone: kesta-cmd's version
        ShellSet,  // any other line whose first word is "set": the shell's set, never a program
    };
    Kind kind = None;
    char drive = 0;      // Drive: the letter as typed
    std::string name;    // SetValue
    std::string value;   // SetValue: the rest of the line, as typed
};

// Reads line as DOS reads its built-in commands: the name in any case, blanks
// and tabs around it. "D:", CLS and VER stand alone; with anything after
// them the line is none of these (a program of that name, or the shell's).
// SET's first word after it holds a "=" with a name before it, and the value
// is the rest of the line, taken literally (no quotes, no expansion, trailing
// blanks kept). Any other line whose first word is "set" in any case
// ("set -e", "set +x", "set -- a b", "set a b") is ShellSet: it goes to
// /bin/sh even where PATH holds a program named set.
DosWord read_dos_word(const std::string& line);

#endif
