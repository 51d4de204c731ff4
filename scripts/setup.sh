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
  sox
  vorbis-tools
  libjpeg-turbo-progs
  mesa-utils
  x11-xserver-utils
  units
)

qv_jobs() { nproc 2>/dev/null || echo 2; }

qv_install_packages() {
  qv_install "${QV_PACKAGES[@]}"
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
# numbers locale-proof; only the tests need them. A locale that cannot be
# made is said on standard error and fails the step.
QV_TEST_LOCALES=(tr_TR de_DE)
qv_make_locales() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  local missing=()
  for l in "${QV_TEST_LOCALES[@]}"; do
    locale -a 2>/dev/null | grep -qi "^$l.utf8$" || missing+=("$l")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  for l in "${missing[@]}"; do
    if ! $sudo sed -i "s/^# *$l.UTF-8 UTF-8/$l.UTF-8 UTF-8/" /etc/locale.gen; then
      echo "set-up : could not enable the locale $l.UTF-8 in /etc/locale.gen" >&2
      return 1
    fi
  done
  if ! $sudo locale-gen >/dev/null; then
    echo "set-up : locale-gen failed: the locales ${missing[*]} (UTF-8) that the tests need are not made" >&2
    return 1
  fi
  for l in "${missing[@]}"; do
    if ! locale -a 2>/dev/null | grep -qi "^$l.utf8$"; then
      echo "set-up : locale-gen did not make the locale $l.UTF-8 that the tests need" >&2
      return 1
    fi
  done
}

# qv_build DIR BUILD_TYPE SANITIZE [-DOPTION=VALUE...] TARGET...: installs
# the packages the build needs when they are missing, so that every script
# that builds works on a clean machine, then builds the targets.
qv_build() {
  qv_install_packages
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
  cmake --build "$dir" -j "$(qv_jobs)" --target "$@" || return 1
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
# folder is missing, older than the builder, or holds a file that is no
# longer as the builder wrote it (damaged, cut short or removed). The stamp
# "data/.built" lists every file the builder wrote with its SHA-1 sum;
# files the program adds later are not in it and never cause a rebuild.
qv_make_data() {
  local build="$1" game="$2"
  local stamp="$game/data/.built"
  if [ -f "$stamp" ] && [ ! "$build/bin/mkdata" -nt "$stamp" ]; then
    local changed
    changed="$(cd "$game" && sha1sum --check --quiet data/.built 2>/dev/null)" && return 0
    echo "The data folder $game/data is not as the data builder wrote it; making it again:" >&2
    printf '%s\n' "$changed" | head -n 10 >&2
    [ "$(printf '%s\n' "$changed" | wc -l)" -le 10 ] || echo "and more" >&2
  fi
  local since
  since="$(mktemp)"
  "$build/bin/mkdata" "$game" || { rm -f "$since"; return 1; }
  (cd "$game" && find data -type f -newer "$since" ! -path data/.built ! -path data/.built.tmp -print0 | sort -z | xargs -0 -r sha1sum) \
    > "$stamp.tmp" && mv "$stamp.tmp" "$stamp"
  rm -f "$since"
}
