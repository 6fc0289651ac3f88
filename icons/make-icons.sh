#!/usr/bin/env bash
# Draws the application icon (a rounded tile with a five-bar sound wave) at every size the
# packaging needs. Requires ImageMagick. Run from this folder; the results are committed.
set -euo pipefail
draw() {
  local size=$1 out=$2
  local s=$((size))
  local r=$((s * 22 / 100))
  local bar=$((s * 9 / 100))
  local gap=$((s * 5 / 100))
  local total=$((5 * bar + 4 * gap))
  local x=$(((s - total) / 2))
  local heights=(30 58 76 46 22)
  local args=()
  for i in 0 1 2 3 4; do
    local h=$((s * ${heights[$i]} / 100)) y0 y1
    y0=$(((s - h) / 2)); y1=$((y0 + h))
    args+=(-draw "roundrectangle $x,$y0 $((x + bar)),$y1 $((bar / 2)),$((bar / 2))")
    x=$((x + bar + gap))
  done
  convert -size "${s}x${s}" xc:none \
    \( -size "${s}x${s}" gradient:'#7c3aed-#db2777' \) \
    \( -size "${s}x${s}" xc:none -fill white -draw "roundrectangle 0,0 $((s - 1)),$((s - 1)) $r,$r" \) \
    -delete 0 -compose DstIn -composite \
    -fill white "${args[@]}" \
    -define png:exclude-chunks=date,time "$out"
}
draw 32 32x32.png
draw 128 128x128.png
draw 256 128x128@2x.png
convert 128x128@2x.png -define icon:auto-resize=256,128,64,48,32,16 icon.ico
