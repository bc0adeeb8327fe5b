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
