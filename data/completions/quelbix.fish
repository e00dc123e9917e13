# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# fish completion for quelbix: its options, the LISTs it knows, files after
# the options.
set -l lists 'none 9-10,13,32-126 0-255 [:print:] [:cntrl:] [:space:] [:high:]'
complete -c quelbix -s v -l verbose -d 'Say for each FILE how many bytes were dropped'
complete -c quelbix -l progress -d 'Show on stderr how far each strip has come'
complete -c quelbix -l keep -x -a "$lists" -d 'Keep exactly LIST in this run'
complete -c quelbix -l utf8 -d 'Read each FILE as UTF-8 text'
complete -c quelbix -l wait -x -d 'Wait at most SECONDS for each lock'
complete -c quelbix -l show -d 'Print the allowed set as a LIST'
complete -c quelbix -l allow -x -a "$lists" -d 'Allow the byte values of LIST, and save'
complete -c quelbix -l deny -x -a "$lists" -d 'Do not allow the byte values of LIST, and save'
complete -c quelbix -l set -x -a "$lists" -d 'Allow exactly LIST, and save'
complete -c quelbix -l defaults -d 'Go back to the built-in set'
complete -c quelbix -l check -d 'Say which FILEs hold bytes that are not allowed'
complete -c quelbix -l drop-record -d 'Remove the record of an interrupted strip'
complete -c quelbix -s l -l names-only -d 'With --check, print only the names'
complete -c quelbix -s 0 -l null -d 'With --check, end each name with a NUL'
complete -c quelbix -s h -l help -d 'Display the help and exit'
complete -c quelbix -s V -l version -d 'Output the version and exit'
