#!/bin/bash
# The setup dialogs on the host palmtop, reached by their command keys: the
# volume, battery and timeout dialogs change palmtop.ini through the services
# in the logged order, cancelling changes nothing, the icon-directory and
# owner dialogs rewrite the settings file, and system information only asks.
source "$(dirname "$0")/lib.bash"
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
root="$QEL_SCRATCH/root"
mkdir -p "$root/c/_dat" "$root/d"
unset QEL_CLOCK DISPLAY WAYLAND_DISPLAY
export QEL_ROOT="$root" QEL_DISPLAY=headless QEL_SERVICE_LOG="$QEL_SCRATCH/services.log"
settings_line() { tr -d '\r' <"$root/c/_dat/applst.env" | sed -n "$1p"; }
ini() { sed -n "s/^$1=//p" "$root/palmtop.ini"; }
# The service lines between the start-up's and the quit's.
dialog_services() {
  sed -e '1,/^display_bits/d' -e '/^service61 6160/,$d' "$QEL_SCRATCH/services.log" | tr '\n' ,
}

# The command keys: Ctrl+F volume, Ctrl+G battery, Ctrl+L timeout, Tab icon
# directory, Ctrl+E owner, Space system information.
ctrl_f=0x2106 ctrl_g=0x2207 ctrl_l=0x260C ctrl_e=0x1205

# 1. Cancelled, every one of them: the palmtop and the settings stay.
run Esc
cp "$root/c/_dat/applst.env" "$QEL_SCRATCH/settings.before"
cp "$root/palmtop.ini" "$QEL_SCRATCH/palmtop.before"
run $ctrl_f Down F9 $ctrl_g Space n Esc $ctrl_l type:7 Esc Esc Tab x F9 $ctrl_e x Esc Esc Esc
expect_eq "$(dialog_services)" \
  "volume_get 3,power_status 0040,power_status 0040,power_status 0040,battery_voltage main 46,battery_voltage backup 57,power_status 0040,power_status 0040," \
  "services of cancelled dialogs"
cmp -s "$root/palmtop.ini" "$QEL_SCRATCH/palmtop.before" || fail "a cancelled dialog changed palmtop.ini"
# The quit rewrites the settings file; cancelled dialogs leave its values.
cmp -s "$root/c/_dat/applst.env" "$QEL_SCRATCH/settings.before" || fail "a cancelled dialog changed the settings"

# 2. Accepted: volume Down from HIGH wraps to OFF; battery type by its
# letter and charging switched on by Space; 5 minutes; an icon directory without
# its backslash; an owner with the TopCard switched on.
run $ctrl_f Down F10 \
  $ctrl_g Space n F10 \
  $ctrl_l Backspace type:5 Enter \
  Tab 'type:c:\icons' F10 \
  $ctrl_e type:Ann Alt+S F10 \
  Space x Esc
expect_eq "$(dialog_services)" \
  "volume_get 3,volume_set 0,power_status 0040,power_status 0040,power_status 0040,battery_voltage main 46,battery_voltage backup 57,power_status 0040,power_status 0040,battery_type 1,charging 1,timeout_set 5460,system_manager yes," \
  "services of accepted dialogs"
expect_eq "$(ini volume),$(ini battery_type),$(ini charging),$(ini timeout_ticks)" "0,1,1,5460" \
  "palmtop.ini after the dialogs"
expect_eq "$(settings_line 1)" "OWNER: Ann" "owner line"
expect_eq "$(settings_line 4)" 'ICONS: c:\icons\' "icon directory with its backslash"
expect_eq "$(settings_line 10)" 1 "show_top_card"

# 3. The battery dialog reads back what was set: nickel-cadmium, charging on.
run $ctrl_g F10 Esc
expect_eq "$(dialog_services)" \
  "power_status 00c8,power_status 00c8,power_status 00c8,battery_voltage main 46,battery_voltage backup 57,power_status 00c8,power_status 00c8,battery_type 1,charging 1," \
  "battery dialog accepted as read"

if ((failures)); then
  echo "setup dialogs: $failures checks failed"
  exit 1
fi
echo "setup dialogs: all checks passed"
