#!/bin/bash
# The include check on small trees of one include each: it must refuse every
# include against the direction of dependence and pass the rest.
set -euo pipefail
check=${QEL_SOURCE:?}/tools/check-includes
scratch=${QEL_SCRATCH:?}
failures=0

# file | the include it holds | pass or fail
cases=(
  "toolkit/menu.cpp|palmtop/keyboard.h|pass"
  "toolkit/menu.cpp|shell/launcher.h|fail"
  "palmtop/dos.h|toolkit/toolkit.h|fail"
  "applist/editor.cpp|toolkit/dialog.h|pass"
  "applist/editor.cpp|shell/main_screen.h|fail"
  "applist/editor.cpp|setup/settings_file.h|fail"
  "setup/topcard.h|applist/app_list.h|fail"
  "setup/topcard.h|host/drives/host_dos.h|fail"
  "shell/key_loop.cpp|setup/owner_dialog.h|pass"
  "shell/key_loop.cpp|host/front_ends/front_end.h|fail"
  "converter/converter.cpp|applist/app_record.h|pass"
  "converter/converter.cpp|toolkit/window.h|fail"
  "converter/converter.cpp|shell/launcher.h|fail"
  "host/drives/host_dos.cpp|palmtop/dos.h|pass"
  "host/drives/host_dos.cpp|shell/entry.h|fail"
  "host/drives/host_dos.cpp|host/bios/host_palmtop.h|fail"
  "host/bios/host_palmtop.cpp|host/drives/root_files.h|pass"
  "host/machine/session.cpp|host/keyboard/key_script_line.h|pass"
  "host/keyboard/key_script.cpp|host/machine/session.h|fail"
  "host/machine/session.cpp|host/front_ends/front_end.h|fail"
  "host/front_ends/front_end.cpp|host/machine/machine_channel.h|pass"
  "host/machine/session.cpp|host/terminal/text_screen.h|pass"
  "host/terminal/text_screen.cpp|host/machine/screen_machine.h|fail"
  "host/terminal/pseudo_terminal.h|host/machine/settle_watch.h|fail"
  "host/terminal/text_geometry.cpp|host/bios/palmtop_state.h|pass"
  "host/terminal/terminal_keys.cpp|host/keyboard/pc_keys.h|fail"
  "host/dosbox/dosbox_runner.cpp|host/terminal/pseudo_terminal.h|fail"
  "host/dosbox/dosbox_runner.cpp|host/machine/pseudo_terminal.h|fail"
  "host/sdl/window.cpp|host/front_ends/front_end.h|pass"
  "host/front_ends/front_end.cpp|host/sdl/window.h|fail"
  "host/front_end.cpp|palmtop/screen.h|fail"
  "host/machine/session.cpp|host/front_end.h|fail"
  "host/nowhere/thing.cpp|palmtop/screen.h|fail"
  "host/programs/qel.cpp|shell/entry.h|pass"
  "host/programs/qelcnv.cpp|converter/converter.h|pass"
  "toolkit/fonts.cpp|font_tables.h|pass"
  "toolkit/menu.cpp|toolkit/internal/menu_layout.h|pass"
  "toolkit/internal/menu_layout.cpp|toolkit/graphics.h|pass"
  "shell/menu_bar.cpp|toolkit/internal/menu_layout.h|fail"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r file include want <<<"$entry"
  tree=$(mktemp -d "$scratch.XXXXXX")
  mkdir -p "$tree/$(dirname "$file")"
  printf '#pragma once\n\n#include <string>\n  #  include "%s"  // why\n' "$include" >"$tree/$file"
  if bash "$check" "$tree" 2>"$tree.err"; then got=pass; else got=fail; fi
  if [[ $got != "$want" ]]; then
    echo "FAIL: $file including $include: $got, want $want" >&2
    cat "$tree.err" >&2
    failures=$((failures + 1))
  elif [[ $want == fail ]] && ! grep -q "^$file:4: includes $include" "$tree.err"; then
    echo "FAIL: $file including $include: the message does not name the line" >&2
    cat "$tree.err" >&2
    failures=$((failures + 1))
  fi
  rm -rf "$tree" "$tree.err"
done
exit $((failures > 0))
