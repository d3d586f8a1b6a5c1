#!/usr/bin/env bash
# Remakes the pictures of the resource library (resources/nvresources/images/)
# from their SVG sources in images/src/. Run it after changing or adding a
# source and commit what it writes: the build packs the committed pictures, so
# neither it nor CI needs these tools.
#
# Every file images.rc names is made from the source of the same name:
#   NAME.png      src/NAME.svg at the size the source states (twice its
#                 design size, as the screen has two pixels a design pixel)
#   NAME_off.png  a disabled button's picture: src/NAME.svg greyed
#   NAME.ico      src/NAME.svg at 32 and 64 pixels
# The keypad's sources are written first by src/keypad.py from the key table
# of the dialog, so that its pictures follow the keys.
#
# Needs rsvg-convert (Debian: librsvg2-bin), python3 and the DejaVu fonts.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
images=$root/resources/nvresources/images
src=$images/src
script=$root/resources/nvresources/images.rc

if ! command -v rsvg-convert >/dev/null; then
  echo "rsvg-convert not found; install it with: apt-get install librsvg2-bin" >&2
  exit 1
fi

python3 "$src/keypad.py" "$root/app/mainframe/KeyPadDlg.cpp" "$src"
python3 "$src/calckeypad.py" "$root/app/cogo/CalculatorDlg.cpp" "$src"

# The greying wrapper must lie beside the source: rsvg-convert loads no
# picture from outside the folder of the file it renders.
wrapper=$(mktemp "$src/.greyed-XXXXXX.svg")
scratch=$(mktemp -d)
trap 'rm -rf "$wrapper" "$scratch"' EXIT

render() {  # source output [size]
  local tmp=$scratch/out.png
  if [ $# -eq 3 ]; then
    rsvg-convert --width "$3" --height "$3" "$1" -o "$tmp"
  else
    rsvg-convert "$1" -o "$tmp"
  fi
  mv "$tmp" "$2"
}

greyed() {  # source output
  local size
  size=$(grep -oE '<svg[^>]*' "$1" | grep -oE '(width|height)="[0-9]+"' | tr -dc '0-9 \n' | tr '\n' ' ')
  read -r width height <<<"$size"
  cat >"$wrapper" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="$width" height="$height">
  <filter id="grey"><feColorMatrix type="saturate" values="0"/></filter>
  <image xlink:href="$(basename "$1")" width="$width" height="$height" filter="url(#grey)" opacity="0.45"/>
</svg>
SVG
  render "$wrapper" "$2"
}

icon() {  # source output: an icon file of PNG pictures, the smallest first
  render "$1" "$scratch/32.png" 32
  render "$1" "$scratch/64.png" 64
  python3 - "$2" "$scratch/32.png" "$scratch/64.png" <<'PY'
import struct, sys
pictures = [open(p, "rb").read() for p in sys.argv[2:]]
sides = [32, 64]
out = struct.pack("<HHH", 0, 1, len(pictures))
offset = 6 + 16 * len(pictures)
for side, data in zip(sides, pictures):
    out += struct.pack("<BBBBHHII", side % 256, side % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(sys.argv[1], "wb") as f:
    f.write(out + b"".join(pictures))
PY
}

made=0
for rel in $(grep -oE '"images/[^"]+"' "$script" | tr -d '"' | sort -u); do
  file=$(basename "$rel")
  name=${file%.*}
  out=$images/$file
  case $file in
    *.ico)
      icon "$src/$name.svg" "$out" ;;
    *_off.png)
      if [ -f "$src/$name.svg" ]; then render "$src/$name.svg" "$out"; else greyed "$src/${name%_off}.svg" "$out"; fi ;;
    *.png)
      render "$src/$name.svg" "$out" ;;
    *)
      echo "$rel: no rule for this kind of file" >&2
      exit 1 ;;
  esac
  made=$((made + 1))
done
echo "made $made pictures in $images"
