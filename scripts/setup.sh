# Shared by run.sh and test.sh: packages, builds and the data folder.

# Debian packages the build, the tests and the program need.
QV_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config python3
  imagemagick
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libgl-dev libjpeg62-turbo-dev libogg-dev libvorbis-dev libsquish-dev
  libfreetype-dev libfontconfig-dev zlib1g-dev libpng-dev
  hershey-fonts-data fonts-wqy-microhei
  xvfb xauth xdotool xclip valgrind locales strace
  openbox
  libturbojpeg0-dev
  python3-pil
  python3-numpy
  python3-scipy
)

qv_jobs() { nproc 2>/dev/null || echo 2; }

qv_install_packages() {
  qv_install "${QV_PACKAGES[@]}"
  qv_make_locales
}

# qv_install PACKAGE...: installs those of the Debian packages that are
# missing (as root, or through sudo).
qv_install() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] || {
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  }
}

# The Turkish and German locales serve the tests that prove look-ups and
# numbers locale-proof.
qv_make_locales() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  local wanted=0
  for l in tr_TR de_DE; do
    locale -a 2>/dev/null | grep -qi "^$l.utf8$" && continue
    $sudo sed -i "s/^# *$l.UTF-8 UTF-8/$l.UTF-8 UTF-8/" /etc/locale.gen 2>/dev/null || true
    wanted=1
  done
  [ $wanted -eq 0 ] || $sudo locale-gen >/dev/null 2>&1 || true
}

# qv_build DIR BUILD_TYPE SANITIZE [-DOPTION=VALUE...] TARGET...
qv_build() {
  local dir="$1" type="$2" sanitize="$3"
  shift 3
  local options=()
  while [ $# -gt 0 ] && [[ "$1" == -D* ]]; do
    options+=("$1")
    shift
  done
  local here
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  local start=$SECONDS
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DQV_SANITIZE="$sanitize" "${options[@]}" >/dev/null
  cmake --build "$dir" -j "$(qv_jobs)" --target "$@"
  echo "qv: built $* in $(basename "$dir") in $((SECONDS - start)) s"
}

# qv_run_tests BUILD_DIR [CTEST_OPTION...]: runs the tests of a build tree,
# as many side by side as there are cores; prints the slowest.
qv_run_tests() {
  local dir="$1"
  shift
  local start=$SECONDS status=0
  (cd "$dir" && ctest --output-on-failure -j "$(qv_jobs)" --timeout 900 "$@") || status=$?
  echo "qv: tests of $(basename "$dir") took $((SECONDS - start)) s"
  qv_slowest_tests "$dir"
  return $status
}

# qv_slowest_tests BUILD_DIR: the ten tests of the last run that took longest.
qv_slowest_tests() {
  local log="$1/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || return 0
  echo "qv: slowest tests of $(basename "$1"):"
  awk '/^[0-9]+\/[0-9]+ Testing: /{name=$3} /^Test time = /{print $4, name}' "$log" |
    sort -rn | head -10 | sed 's/^/  /'
}

# qv_make_data BUILD_DIR GAME_DIR: runs the data builder when the data
# folder is missing or older than the builder.
qv_make_data() {
  local build="$1" game="$2"
  if [ ! -f "$game/data/.built" ] || [ "$build/bin/mkdata" -nt "$game/data/.built" ]; then
    "$build/bin/mkdata" "$game"
    touch "$game/data/.built"
  fi
}
