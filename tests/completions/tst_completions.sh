#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# The shell completions, each in its own shell: what each offers after
# "quelbix --", after an option that takes a LIST, and after "--".
#   tst_completions.sh COMPLETIONS_DIR
set -euo pipefail
dir=${1:?usage: $0 COMPLETIONS_DIR}
fail() { echo "completions: $*" >&2; exit 1; }
offers() { grep -qx -- "$2" <<<"$1" || fail "$3 does not offer $2; it offers: $(tr '\n' ' ' <<<"$1")"; }
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
: >"$scratch/notes.txt"

# bash: the function itself, on COMP_WORDS.
bash_offers() {
  bash --norc --noprofile -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _quelbix
    printf "%s\n" "${COMPREPLY[@]}"' bash "$dir/quelbix.bash" "$@"
}
said=$(bash_offers quelbix --)
for option in --check --drop-record --keep --help --version --show; do offers "$said" "$option" bash; done
offers "$(bash_offers quelbix --ke)" --keep "bash after --ke"
offers "$(bash_offers quelbix --keep '')" "9-10,13,32-126" "bash after --keep"
offers "$(cd "$scratch" && bash_offers quelbix -v '')" notes.txt "bash after the options"
[[ -z "$(cd "$scratch" && bash_offers quelbix -- --)" ]] || fail "bash offers options after --"
complete_line=$(bash --norc --noprofile -c 'source "$1"; complete -p quelbix' bash "$dir/quelbix.bash")
[[ $complete_line == *"-F _quelbix"* ]] || fail "bash: quelbix is not completed by _quelbix: $complete_line"

# zsh: compinit finds _quelbix on fpath and binds it to quelbix.
command -v zsh >/dev/null || fail "zsh is missing (scripts/install-deps --test)"
bound=$(HOME=$scratch zsh -f -c 'fpath=("$1" $fpath); autoload -Uz compinit; compinit -u -d "$2/zcompdump"
  print -r -- "$_comps[quelbix]"' zsh "$dir" "$scratch")
[[ $bound == _quelbix ]] || fail "zsh binds quelbix to '$bound'"
HOME=$scratch zsh -f -c 'source "$1"' zsh "$dir/_quelbix" 2>"$scratch/zsh.err" || true
! grep -q 'parse error' "$scratch/zsh.err" || fail "zsh: $(cat "$scratch/zsh.err")"

# fish: complete -C asks it as the command line would.
command -v fish >/dev/null || fail "fish is missing (scripts/install-deps --test)"
fish_offers() {
  HOME=$scratch fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$dir/quelbix.fish" "$1" | cut -f1
}
said=$(fish_offers "quelbix --")
for option in --check --drop-record --keep --help --version --show; do offers "$said" "$option" fish; done
offers "$(fish_offers "quelbix --keep ")" "9-10,13,32-126" "fish after --keep"
offers "$(cd "$scratch" && fish_offers "quelbix -v ")" notes.txt "fish after the options"
echo "completions: bash, zsh and fish offer the options, the LISTs and the files"
