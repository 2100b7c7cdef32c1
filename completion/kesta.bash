# Bash completion for Menu Kesta: kesta, kesta-cmd, kesta-demo, talvern,
# kesta-vx, kesta-page and kesta-home. The same file is installed under each
# program's name in share/bash-completion/completions, where bash-completion
# loads it on the first Tab after that name; it can also be sourced by hand.
# It uses bash-completion's helpers when they are loaded and plain compgen
# otherwise.

# Sets cur, prev, words and cword for the word being completed. With
# bash-completion, "--colour=al" gives prev --colour and cur al; the fallback
# does the same with the words bash splits at "=".
_kesta_words() {
    if declare -F _init_completion >/dev/null 2>&1; then
        _init_completion -s || return 1
        return 0
    fi
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
    cur=${words[cword]}
    prev=${words[cword-1]:-}
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = && $cword -ge 2 ]]; then
        prev=${words[cword-2]}
    fi
    return 0
}

# Candidates from a list of words separated by blanks, matched against cur.
_kesta_these() {
    COMPREPLY=($(compgen -W "$1" -- "$cur"))
}

# File names (or, with -d, folder names) matching cur.
_kesta_files() {
    if declare -F _filedir >/dev/null 2>&1; then
        _filedir "$@"
        return
    fi
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    if [[ $1 == -d ]]; then
        COMPREPLY=($(compgen -d -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

# The page numbers of the page files in folder $1: names 1 to 999 without a
# leading zero.
_kesta_pages() {
    local folder=${1:-.} path name list=
    for path in "$folder"/[1-9] "$folder"/[1-9][0-9] "$folder"/[1-9][0-9][0-9]; do
        [[ -f $path ]] || continue
        name=${path##*/}
        list+="$name "
    done
    _kesta_these "$list"
}

# The arguments given so far after the subcommand (words 2 .. cword-1), with
# option values left out, go to the array args.
_kesta_operands() {
    args=()
    local i
    for ((i = 2; i < cword; i++)); do
        case ${words[i]} in
            -o | --title | --dir | --command) ((i++)) ;;
            -*) ;;
            *) args+=("${words[i]}") ;;
        esac
    done
}

_kesta() {
    local cur prev words cword
    _kesta_words || return
    ((cword == 1)) && _kesta_these "/mo --help --version"
}

_kesta_demo() {
    local cur prev words cword
    _kesta_words || return
    ((cword == 1)) && _kesta_these "/mo"
}

_kesta_cmd() {
    local cur prev words cword
    _kesta_words || return
    if ((cword == 1)); then
        _kesta_these "/C --help --version"
    elif ((cword == 2)) && [[ ${words[1]} == /[Cc] ]]; then
        COMPREPLY=($(compgen -c -- "$cur"))
    elif [[ ${words[1]} == /[Cc] ]]; then
        _kesta_files
    fi
}

_talvern() {
    local cur prev words cword
    _kesta_words || return
    if ((cword == 1)); then
        if [[ $cur == [0-9]* ]]; then
            _kesta_pages .
        else
            _kesta_these "/scrsave /scrsave/mo /message /message/mo --help --version"
        fi
    elif ((cword == 2)) && [[ ${words[1]} == [0-9]* ]]; then
        _kesta_these "59/writedata 60/writedata 61/writedata 62/writedata"
    elif ((cword == 3)) && [[ ${words[2]} == *[Ww][Rr][Ii][Tt][Ee][Dd][Aa][Tt][Aa] ]]; then
        _kesta_these "/mo"
    fi
}

_kesta_vx() {
    local cur prev words cword
    _kesta_words || return
    if ((cword == 1)); then
        _kesta_these "encode decode show new --help --version"
        return
    fi
    case $prev in
        -o) _kesta_files; return ;;
        --colour | --color) _kesta_these "always never auto"; return ;;
    esac
    case ${words[1]} in
        encode | decode)
            if [[ $cur == -* ]]; then _kesta_these "-o"; else _kesta_files; fi ;;
        show)
            if [[ $cur == -* ]]; then
                _kesta_these "--mono --areas --colour= --color="
                compopt -o nospace 2>/dev/null
                [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} != *= ]] && compopt +o nospace 2>/dev/null
            else
                _kesta_files
            fi ;;
        new) _kesta_these "-o --force" ;;
    esac
}

_kesta_page() {
    local cur prev words cword args
    _kesta_words || return
    if ((cword == 1)); then
        _kesta_these "write read list build dump set --help --version"
        return
    fi
    _kesta_operands
    case ${words[1]} in
        write)
            [[ $prev == -o ]] && { _kesta_files; return; }
            if [[ $cur == -* ]]; then _kesta_these "--force -o"; else _kesta_files; fi ;;
        read) _kesta_files ;;
        list | dump)
            [[ $prev == -o ]] && { _kesta_files; return; }
            if [[ $cur == -* && ${words[1]} == dump ]]; then _kesta_these "-o"; else _kesta_files -d; fi ;;
        build)
            [[ $prev == -o ]] && { _kesta_files -d; return; }
            if [[ $cur == -* ]]; then _kesta_these "--force -o"; else _kesta_files; fi ;;
        set)
            # A field's value is free text: nothing to offer.
            [[ $prev == --title || $prev == --dir || $prev == --command ]] && return
            if [[ $cur == -* ]]; then
                _kesta_these "--title --dir --command"
            elif ((${#args[@]} == 0)); then
                _kesta_files -d
            elif ((${#args[@]} == 1)); then
                _kesta_pages "${args[0]}"
            elif ((${#args[@]} == 2)); then
                _kesta_these "a b c d e f g h i j k l m n o p q"
            else
                _kesta_these "--title --dir --command"
            fi ;;
    esac
}

_kesta_home() {
    local cur prev words cword
    _kesta_words || return
    if ((cword == 1)); then
        _kesta_these "new --help --version"
    elif [[ ${words[1]} == new ]]; then
        if [[ $cur == -* ]]; then _kesta_these "--force"; else _kesta_files -d; fi
    fi
}

complete -F _kesta kesta
complete -F _kesta_demo kesta-demo
complete -F _kesta_cmd kesta-cmd
complete -F _talvern talvern
complete -F _kesta_vx kesta-vx
complete -F _kesta_page kesta-page
complete -F _kesta_home kesta-home
