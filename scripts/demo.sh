#!/usr/bin/env bash
# The demo: builds the suite and runs its main job. A fresh sysroot gets a
# ZK-710 printer on the graphics driver whose port is a TCP/IP port of the
# port monitor, bound to an emulated printer (zkemu) on a loopback address.
# The sample card application prints a member card on both sides (text,
# shapes, pictures, an overlay-coloured text and the magnetic stripe's data)
# through GDI, the driver, the spooler and the monitor to the emulator, which
# prints it and writes each side it printed as a PNG image. The spool file
# stays available to zkspooldump and zkplanes (shown with --dump).
# With --desktop the printer's door opens at the first film print, and the
# port monitor's question shows on the desktop as a real window of the
# option-UI listener's host (the manager service and its per-user instance
# run for the demo); Retry there lets the card print.
# At the end the status monitor watches the printer that printed the card: a
# PNG of its status tab is written (build/demo-out/status-tab.png), and with
# --desktop its window stays open on the desktop until it is closed.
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
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
echo "build complete: $top/build/default"

bin="$top/build/default/bin"
lib="$top/build/default/lib"
# The maker's names for the model, its driver and the driver's file.
printer="ZK-710"
driver="ZK-710 Card Printer Driver"
driver_file="TKW10GD.DLL"
# The driver's user interface (printing preferences, printer properties).
config_file="TKW10UI.DLL"
port="ZK710_1"
monitor="ZK-710N Port"
monitor_file='C:\Windows\System32\TKW10PM64.DLL'
address="127.0.0.2"

step() { printf '\n== %s\n' "$*"; }

export ZK_ROOT="$top/build/demo-root"
step "fresh sysroot $ZK_ROOT"
rm -rf "$ZK_ROOT"
mkdir -p "$ZK_ROOT"
setup=$(mktemp -d)
emu_pid=""
monitor_pid=""
session_pids=()
cleanup() {
  if [[ -n "$monitor_pid" ]]; then
    kill "$monitor_pid" 2>/dev/null || true
    wait "$monitor_pid" 2>/dev/null || true
  fi
  [[ -n "$emu_pid" ]] && kill "$emu_pid" 2>/dev/null && wait "$emu_pid" 2>/dev/null
  for pid in "${session_pids[@]}"; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$setup"
}
trap cleanup EXIT

out="$top/build/demo-out"
rm -rf "$out"
mkdir -p "$out/printed"
step "starting the emulated printer on $address (zkemu)"
# A ribbon with the overlay panel the sample card's overlay text needs.
printf 'ribbon = 5\n' >"$setup/printer.txt"
[[ $desktop == 1 ]] && printf 'at = film:1:door-open*1\n' >>"$setup/printer.txt"
"$bin/zkemu" --address "$address" --name "ZK-710" --setup "$setup/printer.txt" --log "$out/emulator-log.jsonl" --images "$out/printed" \
  >"$setup/emu.out" 2>"$setup/emu.err" &
emu_pid=$!
for _ in $(seq 100); do
  [[ -s "$setup/emu.out" ]] && break
  sleep 0.1
done
read -r ports <"$setup/emu.out"
tcp_port=${ports#tcp_port=}; tcp_port=${tcp_port%% *}
udp_port=${ports##*udp_port=}
echo "$ports"
# The printer search broadcasts where the emulator listens for it.
"$bin/zkspool" set-net-ports --tcp "$tcp_port" --udp "$udp_port" --broadcast 127.255.255.255

step "installing the driver \"$driver\" ($driver_file)"
"$bin/zkspool" add-driver "$driver" --driver-file "$driver_file" --config-file "$config_file" --copy-from "$lib"

step "installing the port monitor \"$monitor\" and its TCP/IP port $port for $address"
"$bin/zkspool" add-monitor "$monitor" --library "$monitor_file"
"$bin/zkspool" add-port "$monitor" "$port" --type printer --address "$address"

step "adding the printer \"$printer\" on port $port"
"$bin/zkspool" add-printer "$printer" --driver "$driver" --attributes 0x140
"$bin/zkspool" set-port "$printer" "$port"

step "storing the printer's default settings"
"$bin/zkdevmode" "$printer" --raw-devmode "$setup/devmode.bin" --raw-private "$setup/private.bin" >/dev/null
"$bin/zkspool" set-devmode "$printer" "$setup/devmode.bin"
"$bin/zkspool" set-data "$printer" "Private DevMode" --file "$setup/private.bin"

# Waits (at most 10 s) for a line in a background program's output file.
await_line() {
  for _ in $(seq 100); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "no \"$2\" in $1" >&2
  return 1
}

if [[ $desktop == 1 ]]; then
  step "the manager service and its per-user instance, whose listener shows questions on the desktop"
  "$bin/TKW10PM_SV64" -service >"$setup/service.out" 2>&1 &
  session_pids+=($!)
  await_line "$setup/service.out" serving
  ZK_DESKTOP=1 "$bin/TKW10PM_SV64" -uimanage >"$setup/session.out" 2>&1 &
  session_pids+=($!)
  await_line "$setup/session.out" "listening as"
  echo "the printer's door opens at the film print: answer the question on the desktop (Retry prints the card)"
fi

step "printing the sample card, both sides, magnetic stripe encoded (zkcardapp)"
printed=$("$bin/zkcardapp" --printer "$printer")
printf '%s\n' "$printed"
spool_file=$(printf '%s\n' "$printed" | sed -n 's/^spool file: //p')

if [[ $dump == 1 ]]; then
  step "the spool file, record by record (zkspooldump)"
  "$bin/zkspooldump" "$spool_file"
  step "the spool file's planes as PNG images in $out/spooled (zkplanes)"
  mkdir -p "$out/spooled"
  "$bin/zkplanes" "$spool_file" "$out/spooled"
fi

step "what the emulated printer was asked to do (its command log, $out/emulator-log.jsonl)"
grep -o '"note":"[^"]*"' "$out/emulator-log.jsonl" | sed 's/"note":"//; s/"$//' | grep -E '^(command|plane|film)|transfer' | sort | uniq -c | sort -rn

step "the status monitor's status tab for the printer that printed the card ($out/status-tab.png)"
# The status monitor finds the printer by its search and reads its state,
# ribbon and counters; zkwindowshot writes its window's picture once the
# card counter shows (a user without administrator rights confirms first).
monitor_env=("ZK_UI_DRIVER=demo-statusmonitor")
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
