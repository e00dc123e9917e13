# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# The editor form's geometry at its design size (96 dpi), as ui/editor_window.ui
# lays it out; sourced by the X11 test and scripts/screenshot. Positions are
# from the window's client origin unless a name says otherwise.
# shellcheck shell=bash

editor_width=491 editor_height=730
grid_panel_top=61 command_panel_top=644
# Inside the grid panel.
grid_left=23 grid_top=79
readout_top=524
legend_top=552 allowed_legend_left=112 not_allowed_legend_left=254
# The grid's sunken border, then 26-pixel cells on a 27-pixel pitch.
grid_border=2 cell_size=26 cell_pitch=27
# Inside the command panel.
button_top=52 button_width=72 button_height=25
declare -A button_left=([Defaults]=29 [Revert]=149 [Save]=267 [Close]=386)

# editor_cell_left X VALUE, editor_cell_top Y VALUE: the cell's top-left
# pixel for a window whose client area starts at X, Y.
editor_cell_left() { echo $(($1 + grid_left + grid_border + ($2 % 16) * cell_pitch)); }
editor_cell_top() { echo $(($1 + grid_panel_top + grid_top + grid_border + ($2 / 16) * cell_pitch)); }
# editor_cell_x X VALUE, editor_cell_y Y VALUE: the cell's middle.
editor_cell_x() { echo $(($(editor_cell_left "$1" "$2") + cell_size / 2)); }
editor_cell_y() { echo $(($(editor_cell_top "$1" "$2") + cell_size / 2)); }
# editor_button_x X NAME, editor_button_y Y: a button's middle.
editor_button_x() { echo $(($1 + ${button_left[$2]} + button_width / 2)); }
editor_button_y() { echo $(($1 + command_panel_top + button_top + button_height / 2)); }
