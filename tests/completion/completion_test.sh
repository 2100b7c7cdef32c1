#!/usr/bin/env bash
# completion_test.sh MODE FILE BUILD
#   plain            FILE sourced in bash --norc alone (the compgen fallback)
#   bash-completion  FILE sourced after Debian's bash_completion
#   installed        BUILD installed into a scratch prefix; bash-completion
#                    loads each program's file from there on its own
# Each case types a command line up to the cursor and checks the words
# offered: +WORD must be among them, !WORD must not.
set -u
mode=$1 file=$(realpath "$2") build=$(realpath "$3")
bc=/usr/share/bash-completion/bash_completion
if [[ $mode != plain && ! -f $bc ]]; then
    echo "bash-completion is not installed ($bc)"; exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A home with two pages, a home source and a folder.
mkdir "$work/home" "$work/home/sub"
head -c 1530 /dev/zero >"$work/home/1"
head -c 1530 /dev/zero >"$work/home/7"
: >"$work/home/home.menu"
: >"$work/home/07"

# program | words typed, the last one being completed ("" for a fresh word) | checks
cases=$(cat <<'TABLE'
kesta        |/                    |+/mo
kesta        |--h                  |+--help !/mo
kesta        |/mo ""               |!/mo !--help
kesta-demo   |""                   |+/mo
kesta-cmd    |/                    |+/C
kesta-cmd    |/C ech               |+echo
kesta-cmd    |/C ls ho             |+home.menu
talvern      |/m                   |+/message +/message/mo !/scrsave
talvern      |""                   |+/scrsave
talvern      |7                    |+7
talvern      |""7                  |+7
talvern      |0                    |!07
talvern      |7 6                  |+60/writedata +62/writedata !59/writedata
talvern      |7 60/writedata /     |+/mo
kesta-vx     |e                    |+encode !decode
kesta-vx     |""                   |+show +new +--version
kesta-vx     |decode ho            |+home.menu
kesta-vx     |encode home.menu -o s|+sub
kesta-vx     |show --colour = a    |+always +auto !never
kesta-vx     |show --m             |+--mono
kesta-vx     |new -                |+--force +-o
kesta-page   |b                    |+build !dump
kesta-page   |build ho             |+home.menu
kesta-page   |build home.menu -o s |+sub
kesta-page   |list s               |+sub !home.menu
kesta-page   |set s                |+sub !home.menu
kesta-page   |set . ""             |+1 +7 !07
kesta-page   |set . 7 ""           |+a +q !r
kesta-page   |set . 7 b --t        |+--title
kesta-page   |set . 7 b --dir ""   |!--title !sub
kesta-home   |n                    |+new
kesta-home   |new --               |+--force
kesta-home   |new s                |+sub !home.menu
TABLE
)

# Runs one case in a fresh bash --norc; prints the words offered, one a line.
offered() {
    local program=$1 typed=$2
    env -i HOME="$work" PATH="${prefix:+$prefix/bin:}/usr/bin:/bin" TERM=dumb \
        XDG_DATA_DIRS="${prefix:+$prefix/share}" BASH_COMPLETION_USER_DIR="$work/none" \
        bash --norc --noprofile -c '
        mode=$1 file=$2 bc=$3 program=$4 typed=$5
        cd "$HOME/home" || exit 1
        if [[ $mode != plain ]]; then source "$bc" || exit 1; fi
        if [[ $mode == installed ]]; then
            __load_completion "$program" || { echo "bash-completion found no file for $program" >&2; exit 1; }
        else
            source "$file" || exit 1
        fi
        spec=$(complete -p "$program") || exit 1
        [[ $spec =~ -F\ ([^ ]+) ]] || { echo "no completion function: $spec" >&2; exit 1; }
        eval "COMP_WORDS=($program $typed)"
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE="${COMP_WORDS[*]}"
        COMP_LINE=${COMP_LINE// = /=}
        COMP_POINT=${#COMP_LINE}
        "${BASH_REMATCH[1]}" "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
        printf "%s\n" "${COMPREPLY[@]}"' \
        bash "$mode" "$file" "$bc" "$program" "$typed"
}

prefix=
if [[ $mode == installed ]]; then
    prefix=$work/prefix
    cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "cmake --install failed"; exit 1; }
    for program in kesta kesta-cmd kesta-demo talvern kesta-vx kesta-page kesta-home; do
        [[ -f $prefix/share/bash-completion/completions/$program ]] ||
            { echo "FAIL: the install lacks share/bash-completion/completions/$program"; exit 1; }
    done
fi

failed=0
while IFS='|' read -r program typed checks; do
    program=${program// /}
    typed=${typed%"${typed##*[! ]}"}
    words=$(offered "$program" "$typed") || { echo "FAIL: $program $typed: the completion did not run"; failed=1; continue; }
    for check in $checks; do
        word=${check:1}
        if grep -qxF -- "$word" <<<"$words"; then found=1; else found=0; fi
        if [[ ${check:0:1} == + && $found == 0 ]] || [[ ${check:0:1} == ! && $found == 1 ]]; then
            echo "FAIL ($mode): $program $typed<Tab> offers [$(tr '\n' ' ' <<<"$words")], expected $check"
            failed=1
        fi
    done
done <<<"$cases"
[[ $failed == 0 ]] && echo "completion ($mode): $(wc -l <<<"$cases") command lines complete as expected"
exit $failed
