#!/usr/bin/env bash
# The demo: builds the suite and runs its main job. The setup wizard
# (ZKSetupW64, called by its launcher zksetup, its pages answered by
# zkwizardwalk through the test driver) installs the product's package into a
# fresh sysroot: the manager service program, the USB device driver (the
# wizard waits until the emulated printer (zkemu) is plugged in on USB), the
# port monitors, a USB port made in the monitor's own dialog, the driver and
# the ZK-710 printer, shared and made the default.
# The sample card application prints a member card on both sides (text,
# shapes, pictures, an overlay-coloured text and the magnetic stripe's data)
# through GDI, the driver, the spooler and the monitor to the emulator, which
# prints it and writes each side it printed as a PNG image. The spool file
# stays available to zkspooldump and zkplanes (shown with --dump).
# With --desktop the wizard shows on the desktop while it is walked through,
# the printer's door opens at the first film print, and the port monitor's
# question shows on the desktop as a real window of the option-UI listener's
# host (the manager service the wizard installed and its per-user instance);
# Retry there lets the card print.
# At the end the status monitor watches the printer that printed the card: a
# PNG of its status tab is written (build/demo-out/status-tab.png), and with
# --desktop its window stays open on the desktop until it is closed.
# For the tests: ZK_DEMO_BUILD=DIR runs the suite already built in DIR (its
# bin, lib and package folders) without installing packages or building,
# and ZK_DEMO_WORK=DIR keeps the sysroot (DIR/demo-root) and the outputs
# (DIR/demo-out) there instead of under build/.
set -euo pipefail
dump=0
desktop=0
for arg in "$@"; do
  case "$arg" in
    --dump) dump=1 ;;
    --desktop) desktop=1 ;;
    *) echo "usage: $0 [--dump] [--desktop]" >&2; exit 2 ;;
  esac
done
if [[ $desktop == 1 && -z "${DISPLAY:-}" ]]; then
  echo "--desktop needs a display (DISPLAY is not set)" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build="${ZK_DEMO_BUILD:-}"
if [[ -z $build ]]; then
  bash scripts/install-deps.sh
  cmake --preset default >/dev/null
  cmake --build --preset default
  cmake --build --preset default --target zk_setup_package
  build="$top/build/default"
  echo "build complete: $build"
fi
work="${ZK_DEMO_WORK:-$top/build}"

bin="$build/bin"
lib="$build/lib"
# The printer the wizard installs; the port monitors are listed on its port
# page in the package's order: the TCP/IP one first, then the USB one.
printer="ZK-710"
usb_monitor_row=1
address="127.0.0.2"

step() { printf '\n== %s\n' "$*"; }

export ZK_ROOT="$work/demo-root"
step "fresh sysroot $ZK_ROOT"
rm -rf "$ZK_ROOT"
mkdir -p "$ZK_ROOT"
setup=$(mktemp -d)
emu_pid=""
monitor_pid=""
setup_pid=""
cleanup() {
  if [[ -n "$monitor_pid" ]]; then
    kill "$monitor_pid" 2>/dev/null || true
    wait "$monitor_pid" 2>/dev/null || true
  fi
  if [[ -n "$setup_pid" ]]; then
    kill "$setup_pid" 2>/dev/null || true
    wait "$setup_pid" 2>/dev/null || true
  fi
  # The manager service the wizard installed, and the sysroot's session.
  "$bin/TKW10PM_SV64" -remove >/dev/null 2>&1 || true
  "$bin/zkrestart" >/dev/null 2>&1 || true
  [[ -n "$emu_pid" ]] && kill "$emu_pid" 2>/dev/null && wait "$emu_pid" 2>/dev/null
  rm -rf "$setup"
}
trap cleanup EXIT

out="$work/demo-out"
rm -rf "$out"
mkdir -p "$out/printed"
step "starting the emulated printer on $address and on USB (zkemu)"
# A ribbon with the overlay panel the sample card's overlay text needs.
printf 'ribbon = 5\n' >"$setup/printer.txt"
[[ $desktop == 1 ]] && printf 'at = film:1:door-open*1\n' >>"$setup/printer.txt"
"$bin/zkemu" --address "$address" --usb 1 --name "ZK-710" --setup "$setup/printer.txt" --log "$out/emulator-log.jsonl" --images "$out/printed" \
  >"$setup/emu.out" 2>"$setup/emu.err" &
emu_pid=$!
# Its first whole line gives its ports; a busy machine may take a while to
# start it (a bound, not a delay).
for _ in $(seq 600); do
  [[ $(wc -l <"$setup/emu.out") -ge 1 ]] && break
  kill -0 "$emu_pid" 2>/dev/null || break
  sleep 0.1
done
ports=""
read -r ports <"$setup/emu.out" || true
if [[ $ports != tcp_port=*udp_port=* ]]; then
  echo "the emulated printer did not start" >&2
  cat "$setup/emu.err" >&2
  exit 1
fi
tcp_port=${ports#tcp_port=}; tcp_port=${tcp_port%% *}
udp_port=${ports##*udp_port=}
echo "$ports"
# The printer search broadcasts where the emulator listens for it.
"$bin/zkspool" set-net-ports --tcp "$tcp_port" --udp "$udp_port" --broadcast 127.255.255.255

step "the setup package in the sysroot's C:\\pkg, beside the wizard library"
mkdir -p "$ZK_ROOT/c"
cp -r "$build/package" "$ZK_ROOT/c/pkg"
cp "$lib/libZKSetupW64.so" "$ZK_ROOT/c/pkg/"

step "installing the package with the setup wizard (zksetup, its pages answered by zkwizardwalk)"
# The setup wizard and the status monitor are Japanese programs: on a
# Japanese system (the locale below) the platform's own words, their
# buttons and boxes, are Japanese too.
japanese=("LC_ALL=ja_JP.UTF-8")
setup_env=("ZK_UI_DRIVER=demo-setup" "${japanese[@]}")
[[ $desktop == 1 ]] && setup_env+=("ZK_DESKTOP=1")
env "${setup_env[@]}" "$bin/zksetup" 'C:\pkg\ZKSetupW64.DLL' >"$setup/zksetup.out" 2>&1 &
setup_pid=$!
"$bin/zkwizardwalk" demo-setup "$printer" "$usb_monitor_row" --default
# Its exit code is the wizard's result: 1 when it ran to its Finish.
wizard=0
wait "$setup_pid" || wizard=$?
setup_pid=""
if [[ $wizard != 1 ]]; then
  echo "the setup wizard did not finish ($wizard)" >&2
  exit 1
fi
"$bin/zkspool" list

step "keeping the printer's printed jobs, so the spool file stays for zkspooldump and zkplanes"
"$bin/zkspool" keep-printed "$printer" on

step "storing the printer's default settings"
"$bin/zkdevmode" "$printer" --raw-devmode "$setup/devmode.bin" --raw-private "$setup/private.bin" >/dev/null
"$bin/zkspool" set-devmode "$printer" "$setup/devmode.bin"
"$bin/zkspool" set-data "$printer" "Private DevMode" --file "$setup/private.bin"

if [[ $desktop == 1 ]]; then
  echo "the printer's door opens at the film print: answer the question on the desktop (Retry prints the card)"
fi

step "printing the sample card, both sides, magnetic stripe encoded (zkcardapp)"
# It waits for its job's fate: 0 when the printer printed the card, 3 when
# the job was deleted (a question answered Cancel), went in error or waits.
cardapp=0
printed=$("$bin/zkcardapp" --printer "$printer") || cardapp=$?
printf '%s\n' "$printed"
if [[ $cardapp != 0 ]]; then
  echo "the card was not printed (zkcardapp ended with $cardapp)" >&2
  exit 1
fi
spool_file=$(printf '%s\n' "$printed" | sed -n 's/^spool file: //p')

if [[ $dump == 1 ]]; then
  step "the spool file, record by record (zkspooldump)"
  "$bin/zkspooldump" "$spool_file"
  step "the spool file's planes as PNG images in $out/spooled (zkplanes)"
  mkdir -p "$out/spooled"
  "$bin/zkplanes" "$spool_file" "$out/spooled"
fi

step "what the emulated printer was asked to do (its command log, $out/emulator-log.jsonl)"
# The commands it took over USB, by kind (its answers left out).
grep '"dir":"in"' "$out/emulator-log.jsonl" | grep -o '"note":"[^"]*"' | sed 's/"note":"//; s/"$//' | sort | uniq -c | sort -rn

step "the status monitor's status tab for the printer that printed the card ($out/status-tab.png)"
# The status monitor finds the printer by its search and reads its state,
# ribbon and counters; zkwindowshot writes its window's picture once the
# card counter shows (a user without administrator rights confirms first).
monitor_env=("ZK_UI_DRIVER=demo-statusmonitor" "${japanese[@]}")
[[ $desktop == 1 ]] && monitor_env+=("ZK_DESKTOP=1")
env "${monitor_env[@]}" "$bin/ZK710StatusMonitor" >"$setup/statusmonitor.out" 2>&1 &
monitor_pid=$!
"$bin/zkwindowshot" demo-statusmonitor "ZK-710ステータスモニタ" "$out/status-tab.png" --until 1117 --confirm 権限
if [[ $desktop == 1 ]]; then
  echo "the status monitor's window is open on the desktop: close it (× and はい) to end the demo"
  wait "$monitor_pid" || true
else
  kill "$monitor_pid" 2>/dev/null || true
  wait "$monitor_pid" 2>/dev/null || true
fi
monitor_pid=""
kill "$emu_pid"; wait "$emu_pid" 2>/dev/null || true; emu_pid=""

step "the sides the emulated printer printed"
ls "$out/printed"/*.png
