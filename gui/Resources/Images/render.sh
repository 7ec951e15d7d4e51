#!/bin/sh
# Draws every picture of kavri.rcc from the SVG sources in src/.
# The rendered PNG and GIF files are committed, so a build never needs this;
# run it again after changing a source. Needs rsvg-convert (Debian package
# librsvg2-bin) and ImageMagick's convert (Debian package imagemagick).
set -eu
cd "$(dirname "$0")"

command -v rsvg-convert >/dev/null || { echo "render.sh: rsvg-convert missing (librsvg2-bin)" >&2; exit 1; }
command -v convert >/dev/null || { echo "render.sh: convert missing (imagemagick)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# png OUT SRC [W H]: SRC rendered at its own size, or at W x H.
png() {
  out=$1; src=$2
  mkdir -p "$(dirname "$out")"
  if [ $# -ge 4 ]; then
    rsvg-convert -w "$3" -h "$4" -o "$out" "src/$src"
  else
    rsvg-convert -o "$out" "src/$src"
  fi
}

# Every source whose picture has the same path and its own size.
find src -name '*.svg' ! -path 'src/Statuses/*' ! -path '*/frame*' | sort | while read -r svg; do
  rel=${svg#src/}
  png "${rel%.svg}.png" "$rel"
done

# The dialog mask is read as a one-bit picture: black is the dialog, white is
# cut away. Keep it opaque so that no reader has to guess from transparency.
convert General/pop_up_mask.png -background white -alpha remove -alpha off -type Bilevel \
  -strip -define png:exclude-chunks=date,time General/pop_up_mask.png

# State icons: one drawing, a small and a big picture (the small names differ
# in their underscores on purpose; the program looks them up by these names).
# Each is drawn at the size it is shown: 16 x 16 in the run rows and the pages,
# 50 x 50 in the header of a page, the log views and the PDF export; no view
# scales them with the DPI bucket.
for state in OK Error Unsupported Warning Aborted; do
  png "Statuses/icn_${state}16x16.png" "Statuses/icn_${state}.svg" 16 16
  png "Statuses/icn_${state}_big.png" "Statuses/icn_${state}.svg" 50 50
done
for state in Invalid Broken; do
  png "Statuses/icn_${state}_16x16.png" "Statuses/icn_${state}.svg" 16 16
  png "Statuses/icn_${state}_big.png" "Statuses/icn_${state}.svg" 50 50
done

# gif OUT FRAMES_DIR DELAY: the frames in name order, looping for ever. GIF has
# one-bit transparency, so edges are smoothed against white (the screens that
# show the animations are white) and white becomes the transparent colour.
gif() {
  out=$1; dir=$2; delay=$3
  rm -rf "$tmp/frames"; mkdir -p "$tmp/frames"
  for svg in "src/$dir"/frame*.svg; do
    name=$(basename "$svg" .svg)
    rsvg-convert -o "$tmp/frames/$name.png" "$svg"
  done
  convert -delay "$delay" -dispose Background -loop 0 "$tmp/frames"/frame*.png \
    -background white -alpha remove -alpha off -transparent white "$out"
}
gif General/imgAnimatedLoading.gif General/imgAnimatedLoading 8
gif General/smallLoading.gif General/smallLoading 10
