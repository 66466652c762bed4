#!/usr/bin/env bash
# The demo: builds the suite and runs its main job. A fresh sysroot gets a
# ZK-710 printer on the graphics driver whose port is a TCP/IP port of the
# port monitor, bound to an emulated printer (zkemu) on a loopback address.
# The sample card application prints a member card on both sides (text,
# shapes, pictures, an overlay-coloured text and the magnetic stripe's data)
# through GDI, the driver, the spooler and the monitor to the emulator, which
# prints it and writes each side it printed as a PNG image. The spool file
# stays available to zkspooldump and zkplanes (shown with --dump).
set -euo pipefail
dump=0
[[ "${1:-}" == "--dump" ]] && dump=1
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
cleanup() {
  [[ -n "$emu_pid" ]] && kill "$emu_pid" 2>/dev/null && wait "$emu_pid" 2>/dev/null
  rm -rf "$setup"
}
trap cleanup EXIT

out="$top/build/demo-out"
rm -rf "$out"
mkdir -p "$out/printed"
step "starting the emulated printer on $address (zkemu)"
# A ribbon with the overlay panel the sample card's overlay text needs.
printf 'ribbon = 5\n' >"$setup/printer.txt"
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
"$bin/zkspool" set-net-ports --tcp "$tcp_port" --udp "$udp_port"

step "installing the driver \"$driver\" ($driver_file)"
"$bin/zkspool" add-driver "$driver" --driver-file "$driver_file" --copy-from "$lib"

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
kill "$emu_pid"; wait "$emu_pid" 2>/dev/null || true; emu_pid=""

step "the sides the emulated printer printed"
ls "$out/printed"/*.png
