// How kesta-cmd's built-in cd reads its line.
#ifndef KESTA_INTERPRETER_CD_ARGUMENT_H
#define KESTA_INTERPRETER_CD_ARGUMENT_H

#include <string>

struct CdArgument {
    enum Kind {
        NotCd,     // the line is no cd command
        ForShell,  // a cd that only a shell can read: "$HOME", `pwd`, "cd x && y", "cd -P x"
        OpenQuote, // a cd whose quote is not closed: refused
        Folder,    // a cd kesta-cmd carries out itself, to Text
    };
    Kind kind = NotCd;
    std::string text;      // the argument with its quotes and escapes taken off; "" for plain "cd"
    bool given = false;    // an argument is there (cd '' is one)
    bool tilde = false;    // it starts with an unquoted "~", for a home folder
};

// Reads line as "cd" (any case; also DOS's "cd..", "cd\"). The argument is read
// as a POSIX shell reads a word: '...' holds anything but its quote; "..."
// takes \ before $ ` " and \ as an escape; outside quotes \ escapes a blank, a
// quote, \ and the characters a shell treats specially, and any other \ is a
// DOS separator (cd ..\TOOLS). Blanks between words are kept as typed
// (cd My Games). Anything a shell would expand or treat as an operator
// ($, `, |, &, ;, <, >, (, ), *, ?, [, ], a # or a "-" option starting a word)
// makes the line the shell's.
CdArgument read_cd_line(const std::string& line);

#endif
