#!/bin/sh
# Makes the Debian package from a build's install, installs it with apt,
# checks the installed program and its desktop files, removes the package and
# checks that nothing of it is left. Needs root (apt) and a machine where
# Ivora is not installed.
#   IVORA_BUILD_DIR  build folder (default build-package/, made without tests
#                    when missing); one that is configured already, such as
#                    CI's build/, is packaged as it is, its tests and
#                    benchmarks left out by the install rules
#   IVORA_SCREENSHOT where the screenshot of the installed program goes
#                    (default: <build folder>/installed-ivora.png)
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${IVORA_BUILD_DIR:-$ROOT/build-package}"
SHOT="${IVORA_SCREENSHOT:-$BUILD/installed-ivora.png}"
APP_ID=org.example.ivora

fail() {
  echo "test-package: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || fail "run as root: the package is installed with apt"
if dpkg-query -W -f='${Status}' ivora 2>/dev/null | grep -q "installed"; then
  fail "ivora is installed already; remove it first (apt-get purge ivora)"
fi

"$ROOT/scripts/install-deps.sh"
if [ -f "$BUILD/CMakeCache.txt" ]; then
  IVORA_BUILD_DIR="$BUILD" "$ROOT/scripts/build.sh" >/dev/null
else
  IVORA_BUILD_DIR="$BUILD" "$ROOT/scripts/build.sh" -DIVORA_BUILD_TESTS=OFF -DIVORA_BUILD_BENCH=OFF >/dev/null
fi
# cpack installs the build into a folder of its own (DESTDIR) and packs that:
# the package holds the very files that were built and tested.
rm -f "$BUILD"/ivora_*.deb "$BUILD"/ivora-dbg_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
DEB="$(ls "$BUILD"/ivora_*.deb)"

WORK="$(mktemp -d)"
remove_package() {
  dpkg-query -W ivora >/dev/null 2>&1 && DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq ivora >/dev/null
  rm -rf "$WORK"
}
trap remove_package EXIT

echo "== lintian"
# Errors fail; warnings are shown. The debug package is checked beside the program's.
lintian --fail-on error "$DEB" "$(dirname "$DEB")"/ivora-dbg_*.deb

echo "== install $DEB"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$DEB"
dpkg -L ivora >"$WORK/files"

# Started from an empty folder, with the user's folders in it too.
mkdir "$WORK/run"
cd "$WORK/run"
export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

echo "== help texts from /usr/bin"
/usr/bin/ivora --help | grep -q "Corvane Lab" || fail "ivora --help"
/usr/bin/ivora-board --help | grep -q "usage: ivora-board" || fail "ivora-board --help"
/usr/bin/vanta-convert --help | grep -q "usage: vanta-convert" || fail "vanta-convert --help"

echo "== SQL drivers"
# The default history is a SQLite file; the shared one a PostgreSQL server (recommended, so apt brings it).
for driver in libqsqlite libqsqlpsql; do
  find /usr/lib -path "*/qt5/plugins/sqldrivers/$driver.so" | grep -q . || fail "Qt SQL driver $driver not installed"
done
out="$(/usr/bin/ivora-board history --db "postgresql://nobody@/none?host=$WORK" 2>&1 || true)"
case "$out" in
  *"cannot open"*) ;;
  *) fail "ivora-board history cannot use the PostgreSQL driver: $out" ;;
esac

echo "== desktop files"
desktop-file-validate "/usr/share/applications/$APP_ID.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$APP_ID.metainfo.xml"
grep -q "application/x-ivora-board:\*\.uzf" /usr/share/mime/globs2 || fail "the .uzf MIME type is not registered"
grep -q "application/x-ivora-board=.*$APP_ID.desktop" /usr/share/applications/mimeinfo.cache ||
  fail "board files do not open with the program"
for page in ivora ivora-board vanta-convert kelt-sim; do
  zcat "/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH" || fail "manual page of $page"
done
[ -f /usr/lib/udev/rules.d/70-ivora.rules ] || fail "udev rule missing"

echo "== ivora virtual under xvfb-run"
cat >"$WORK/session.sh" <<'SESSION'
#!/bin/sh
/usr/bin/ivora virtual >"$1.log" 2>&1 &
pid=$!
sleep 8
kill -0 "$pid" 2>/dev/null || { echo "ivora ended early:"; cat "$1.log"; exit 1; }
xwininfo -root -tree | grep -q '"Ivora ' || { echo "no Ivora window found"; kill "$pid"; exit 1; }
import -window root "$1"
kill "$pid"
wait "$pid" 2>/dev/null || true
SESSION
xvfb-run -a -s "-screen 0 1366x768x24" sh "$WORK/session.sh" "$WORK/shot.png"
# A drawn window has hundreds of colours (plot, curves, tool bars); an empty screen has one.
# The program opened its history journal through the SQLite driver.
[ -e "$XDG_DATA_HOME/ivora/history_queue.sqlite" ] || fail "the history journal was not made"
/usr/bin/ivora-board history --pending --journal "$XDG_DATA_HOME/ivora/history_queue.sqlite" | grep -q "No results wait" ||
  fail "ivora-board history --pending"
colours="$(identify -format %k "$WORK/shot.png")"
[ "$colours" -gt 100 ] || fail "the screen holds $colours colours: no window drawn"
mkdir -p "$(dirname "$SHOT")"
cp "$WORK/shot.png" "$SHOT"
echo "screenshot: $SHOT ($colours colours)"

echo "== remove"
cd /
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq ivora >/dev/null
left=""
while read -r path; do
  # Folders shared with other packages (/usr/bin, ...) stay; our own files and folders must go.
  if [ -f "$path" ] || [ -L "$path" ]; then left="$left $path"; fi
done <"$WORK/files"
for folder in /usr/share/ivora /usr/lib/ivora; do
  [ ! -e "$folder" ] || left="$left $folder"
done
[ -z "$left" ] || fail "left after removal:$left"
echo "test-package: all checks passed"
