# Shared settings of the set-up and test scripts (sourced, not run).
: "${DEPS_CACHE:=/var/cache/veltarion-deps}"
OPENCV_VERSION=4.6.0
# The key changes whenever the configuration in build-opencv changes.
OPENCV_KEY=$OPENCV_VERSION-mingw-posix-static-r1
OPENCV_PREFIX=$DEPS_CACHE/opencv-$OPENCV_KEY
: "${BUILD_DIR:=$here/build}"
# One Wine prefix per build: test runs of different builds never share a
# wineserver (and with it a desktop on another display).
: "${WINEPREFIX:=$BUILD_DIR/wineprefix}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" WINEARCH=win64
# Japanese code pages (932) and glyphs inside Wine; set for Wine only.
WINE_LANG=ja_JP.UTF-8
# The Debian packages the project needs (scripts/setup installs them).
VELTARION_PACKAGES=(mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  libz-mingw-w64-dev wine wine64 xvfb xauth x11-apps x11-utils imagemagick fonts-noto-cjk fonts-ipafont-gothic
  picojson-dev googletest dpkg-dev cmake ninja-build locales clang libclang-rt-14-dev
  python3-olefile libreoffice-calc-nogui python3-uno poppler-utils)
# Prints the packages of the list that are not installed.
missing_packages() {
  local installed
  installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${VELTARION_PACKAGES[@]}" 2>/dev/null \
    | awk '/ install ok installed$/ { print $1 }')
  local p
  for p in "${VELTARION_PACKAGES[@]}"; do
    grep -qx "$p" <<<"$installed" || echo "$p"
  done
}
# True when scripts/setup has something to do before a build or run: a
# missing package, OpenCV cache, Wine prefix or configured build.
setup_needed() {
  [ -n "$(missing_packages)" ] || [ ! -f "$OPENCV_PREFIX/.complete" ] \
    || [ ! -f "$WINEPREFIX/.veltarion-ready-3" ] || [ ! -f "$BUILD_DIR/build.ninja" ]
}
