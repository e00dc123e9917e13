# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# bash completion for quelbix: its options, the LISTs it knows, files after
# the options. Plain compgen, so it works without the bash-completion
# package's helpers too.
_quelbix() {
  local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD - 1]}
  local options="--verbose --progress --keep --utf8 --wait --show --allow --deny --set --defaults --check
    --drop-record --names-only --null --help --version -v -l -0 -h -V --"
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    # After "--" or the first operand, only files.
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      mapfile -t COMPREPLY < <(compgen -f -- "$current")
      return
    fi
  done
  case $previous in
    --keep | --allow | --deny | --set)
      mapfile -t COMPREPLY < <(compgen -W "none 9-10,13,32-126 0-255 [:print:] [:cntrl:] [:space:] [:high:]" -- "$current")
      return
      ;;
    --wait)
      mapfile -t COMPREPLY < <(compgen -W "0 1 5 30" -- "$current")
      return
      ;;
  esac
  if [[ $current == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$current")
    return
  fi
  mapfile -t COMPREPLY < <(compgen -f -- "$current")
}
complete -o filenames -F _quelbix quelbix
