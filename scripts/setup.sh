# Shared set-up of run.sh and test.sh: Debian packages, configure, build.
# Sourced, not run: it leaves HARVEL_BUILD_DIR set for the caller.

HARVEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
HARVEL_BUILD_DIR=${HARVEL_BUILD_DIR:-$HARVEL_ROOT/build}

HARVEL_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache make
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools libqt5svg5-dev
  googletest libgtest-dev libgmock-dev
  xvfb xauth xdotool pciutils util-linux python3
  nlohmann-json3-dev libsystemd-dev
  fonts-dejavu-core fonts-liberation2
)

harvel_install_packages() {
  local missing=() p
  for p in "${HARVEL_PACKAGES[@]}"; do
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

harvel_build() {
  local werror=${1:-OFF}
  cmake -S "$HARVEL_ROOT" -B "$HARVEL_BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARVEL_WERROR="$werror" >/dev/null || return 1
  cmake --build "$HARVEL_BUILD_DIR" --parallel "$(nproc)" || return 1
}
