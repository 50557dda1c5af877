#!/bin/sh
# Regenerates the README's screenshots (docs/screenshots/*.png) from the program itself: builds
# pellix, runs it under a private virtual X display with a fresh home directory, and lets
# tools/screenshots.tcl drive it (a phonetic search, the closest spelling first, approximate syllables with a wrong vowel, a
# search with refine lines, the History menu, Tibetan script on a short and a long list, Tibetan
# typed into the input and a refine line (the shaped lines), the History menu with Tibetan, a long
# header wrapped in a narrow window, the
# display settings, About, the manual, a search of two dictionaries, the dictionaries dialog,
# the reader with a verse split into words, the hints after a search that found nothing)
# and capture its windows; the icon is copied from its 128-pixel rendering.  Then it takes the
# main windows in the light and dark themes at 96 and 192 dpi (below).  Run it after
# changing what the program shows.
set -e
cd "$(dirname "$0")/.."
sh tools/deps.sh --test
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target pellix pellix_data pellix_desktop_files
cp build/packaging/icons/128x128/org.pellix.Pellix.png docs/screenshots/icon.png
# xvfb-run sets up xauth, which Tk's send needs.
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  wish8.6 tools/screenshots.tcl build/pellix docs/screenshots
# The main windows in both themes at 96 and 192 dpi (the desktop's Xft.dpi, on a screen of that
# resolution), into build/screenshots-look/THEME-DPI/ to look at; the README shows the dark one
# at 192 dpi.
for dpi in 96 192; do
  for theme in light dark; do
    xvfb-run -a -s "-screen 0 $((1280 * dpi / 96))x$((1024 * dpi / 96))x24 -dpi $dpi -nolisten tcp" \
      wish8.6 tools/screenshots.tcl build/pellix build/screenshots-look/$theme-$dpi look $theme $dpi
  done
done
convert build/screenshots-look/dark-192/search-view.png -resize 50% -strip -colors 96 \
  PNG8:docs/screenshots/dark-theme.png
