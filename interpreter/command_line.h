// How kesta-cmd reads a command line: run a program directly, or hand the line to /bin/sh.
#ifndef KESTA_INTERPRETER_COMMAND_LINE_H
#define KESTA_INTERPRETER_COMMAND_LINE_H

#include <string>
#include <vector>

// True when line holds a character that only a shell can give a meaning to
// (pipes, redirection, quotes, variables, wildcards, ...).
bool has_shell_metacharacters(const std::string& line);

// The first word of line after leading blanks and tabs: it ends at a blank or
// a tab. *rest receives what follows it.
std::string first_word(const std::string& line, std::string* rest);

// The words of text between blanks and tabs.
std::vector<std::string> split_words(const std::string& text);

// The regular executable file name names: tried as given, then with .COM, .EXE
// and .BAT, without regard to ASCII case, in directory (the current folder)
// and then in each folder of search_path (":"-separated; an empty entry or "."
// is the current folder again). Empty when there is none.
//
// A program found in the current folder is taken only where no other user can
// have put it: neither it nor the folder may be written by every user, and it
// (and a link naming it) belongs to this user, to root or to the folder's
// owner. Any other is passed over for the search path, and *passed_over (when
// given) receives the first such file and *why the reason, for a warning.
std::string find_program(const std::string& name, const std::string& directory, const std::string& search_path,
                         std::string* passed_over = nullptr, std::string* why = nullptr);

// The argument vector for line: [program, words of rest...] when line has no
// shell metacharacters and its first word names a program, else
// ["/bin/sh", "-c", line]. A first word with a "/" in it is a path, for the
// shell, unless what comes before the "/" names a program, no file or folder
// of that path is there, and what follows reads as DOS switches ("/scrsave",
// "/mo", "/x:3"): then, as in COMMAND.COM, "PROG/a/b" runs PROG with "/a/b".
// passed_over and why as for find_program.
std::vector<std::string> command_arguments(const std::string& line, const std::string& directory,
                                           const std::string& search_path, std::string* passed_over = nullptr,
                                           std::string* why = nullptr);

// True when line is "exit" in any case, blanks around it allowed.
bool is_exit_command(const std::string& line);

#endif
