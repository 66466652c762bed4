#!/usr/bin/env bash
# The demo: builds the suite and runs its main job. A fresh sysroot gets a
# ZK-710 printer on the graphics driver; the sample card application prints a
# member card on both sides (text, shapes, pictures, an overlay-coloured text
# and the magnetic stripe's data) through GDI, the driver and the spooler into
# a spool file; the dump of that file shows the job record by record, and
# zkplanes writes each printed plane and a composite per side as PNG images.
set -euo pipefail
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

step() { printf '\n== %s\n' "$*"; }

export ZK_ROOT="$top/build/demo-root"
step "fresh sysroot $ZK_ROOT"
rm -rf "$ZK_ROOT"
mkdir -p "$ZK_ROOT"
setup=$(mktemp -d)
trap 'rm -rf "$setup"' EXIT

step "installing the driver \"$driver\" ($driver_file)"
"$bin/zkspool" add-driver "$driver" --driver-file "$driver_file" --copy-from "$lib"

step "adding the printer \"$printer\" on port $port"
"$bin/zkspool" add-printer "$printer" --driver "$driver" --port "$port"

step "storing the printer's default settings"
"$bin/zkdevmode" "$printer" --raw-devmode "$setup/devmode.bin" --raw-private "$setup/private.bin" >/dev/null
"$bin/zkspool" set-devmode "$printer" "$setup/devmode.bin"
"$bin/zkspool" set-data "$printer" "Private DevMode" --file "$setup/private.bin"

step "printing the sample card, both sides, magnetic stripe encoded (zkcardapp)"
printed=$("$bin/zkcardapp" --printer "$printer")
printf '%s\n' "$printed"
spool_file=$(printf '%s\n' "$printed" | sed -n 's/^spool file: //p')

step "the spool file, record by record (zkspooldump)"
"$bin/zkspooldump" "$spool_file"

out="$top/build/demo-out"
step "the spool file's planes as PNG images in $out (zkplanes)"
rm -rf "$out"
mkdir -p "$out"
"$bin/zkplanes" "$spool_file" "$out"
