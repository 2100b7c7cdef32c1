// How kesta-cmd reads a command line: run a program directly, or hand the line to /bin/sh.
#ifndef KESTA_INTERPRETER_COMMAND_LINE_H
#define KESTA_INTERPRETER_COMMAND_LINE_H

#include <string>
#include <vector>

// True when line holds a character that only a shell can give a meaning to
// (pipes, redirection, quotes, variables, wildcards, ...).
bool has_shell_metacharacters(const std::string& line);

// The program name at the start of line after leading blanks and tabs: it ends
// at a blank, a tab or "/". *rest receives what follows it.
std::string first_word(const std::string& line, std::string* rest);

// The words of text between blanks and tabs.
std::vector<std::string> split_words(const std::string& text);

// The regular executable file name names: tried as given, then with .COM, .EXE
// and .BAT, without regard to ASCII case, in directory and then in each folder
// of search_path (":"-separated). Empty when there is none.
std::string find_program(const std::string& name, const std::string& directory,
                         const std::string& search_path);

// The argument vector for line: [program, words of rest...] when line has no
// shell metacharacters and its first word names a program, else
// ["/bin/sh", "-c", line].
std::vector<std::string> command_arguments(const std::string& line, const std::string& directory,
                                           const std::string& search_path);

// True when line is "exit" in any case, blanks around it allowed.
bool is_exit_command(const std::string& line);

#endif
