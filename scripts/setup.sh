# Shared set-up of run.sh, test.sh and scripts/fuzz.sh: Debian packages, configure, build.
# Sourced, not run: it leaves HARVEL_BUILD_DIR set for the caller.

HARVEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
HARVEL_BUILD_DIR=${HARVEL_BUILD_DIR:-$HARVEL_ROOT/build}

HARVEL_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache make
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools libqt5svg5-dev
  googletest libgtest-dev libgmock-dev
  xvfb xauth xdotool pciutils util-linux python3 poppler-utils x11-apps twm xcompmgr
  nlohmann-json3-dev libsystemd-dev dbus-daemon
  fonts-dejavu-core fonts-liberation2 tzdata
)
# The fuzz targets are built with clang and its libFuzzer runtime (the sanitizer builds of
# test.sh use g++, whose sanitizer runtimes come with it).
HARVEL_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# harvel_install_packages [PACKAGE...]: HARVEL_PACKAGES and the given ones.
harvel_install_packages() {
  local missing=() p
  for p in "${HARVEL_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Run this script as root once so that it can install them." >&2
    return 1
  fi
  echo "Installing Debian packages: ${missing[*]}"
  apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
}

# harvel_build WERROR [CMAKE-OPTION...]: configures and builds HARVEL_BUILD_DIR, for example
# with -DHARVEL_SANITIZE=address for a sanitizer build of its own.
# HARVEL_JOBS limits the parallel jobs (all processors by default).
harvel_build() {
  local werror=${1:-OFF}
  shift $(($# > 0 ? 1 : 0))
  cmake -S "$HARVEL_ROOT" -B "$HARVEL_BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARVEL_WERROR="$werror" "$@" >/dev/null || return 1
  cmake --build "$HARVEL_BUILD_DIR" --parallel "${HARVEL_JOBS:-$(nproc)}" || return 1
}
