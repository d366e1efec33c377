#!/bin/sh
# Installs every Debian package that building, running and testing Ivora needs.
# Safe to run repeatedly: packages already present are skipped.
set -eu

PACKAGES="
  build-essential cmake pkg-config git ccache
  qtbase5-dev qttranslations5-l10n qttools5-dev qttools5-dev-tools libqt5svg5-dev libqt5serialport5-dev
  libqwt-qt5-dev libqt5opengl5-dev qtmultimedia5-dev libqt5multimedia5-plugins
  nlohmann-json3-dev libvalijson-dev libzip-dev libsimdjson-dev
  libqt5sql5-sqlite libqt5sql5-psql postgresql
  libsndfile1-dev libinih-dev libudev-dev libboost-stacktrace-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth poppler-utils xdotool openbox
  file desktop-file-utils appstream imagemagick x11-utils lintian
  kicad kicad-demos
  libatinject-jsr330-api-java
"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -z "$missing" ]; then
  echo "install-deps: all packages present"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
else
  SUDO="sudo"
fi

echo "install-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
