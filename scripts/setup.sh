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
  fonts-dejavu-core fonts-liberation2 tzdata locales
)
# Locales the tests run under, as /etc/locale.gen spells them: number parsing is tried
# under a locale whose decimal separator is a comma.
HARVEL_LOCALES=("de_DE.UTF-8 UTF-8")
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
  if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "Missing Debian packages: ${missing[*]}" >&2
      echo "Run this script as root once so that it can install them." >&2
      return 1
    fi
    echo "Installing Debian packages: ${missing[*]}"
    apt-get update -qq || return 1
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
  fi
  harvel_install_locales
}

# harvel_install_locales: generates those of HARVEL_LOCALES that are missing. Without root
# it only says which; the tests that need them are then skipped.
harvel_install_locales() {
  local missing=() entry name
  for entry in "${HARVEL_LOCALES[@]}"; do
    name=${entry%% *}
    # "locale -a" spells the UTF-8 code set "utf8".
    locale -a 2>/dev/null | grep -qixF "${name/.UTF-8/.utf8}" || missing+=("$entry")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing locales: ${missing[*]%% *}" >&2
    echo "Run this script as root once so that it can generate them; their tests are skipped." >&2
    return 0
  fi
  echo "Generating locales: ${missing[*]%% *}"
  for entry in "${missing[@]}"; do
    # Listed, so that a later regeneration of every locale keeps it.
    if ! grep -qxF "$entry" /etc/locale.gen 2>/dev/null; then
      echo "$entry" >>/etc/locale.gen || return 1
    fi
  done
  locale-gen --keep-existing >/dev/null || return 1
}

# harvel_build [CMAKE-OPTION...]: configures and builds HARVEL_BUILD_DIR, for example with
# -DHARVEL_SANITIZE=address for a sanitizer build of its own. Every command configures a
# folder with the same flags (warnings are errors everywhere), so that one command never
# rebuilds what another has built. It says nothing when there is nothing to build; otherwise
# it says so and shows how far it has got. HARVEL_JOBS limits the parallel jobs (all
# processors by default).
harvel_build() {
  local dir=$HARVEL_BUILD_DIR jobs=${HARVEL_JOBS:-$(nproc)} log
  [ -f "$dir/CMakeCache.txt" ] || echo "Configuring the build in $dir ..."
  mkdir -p "$dir" || return 1
  log=$dir/configure.log
  if ! cmake -S "$HARVEL_ROOT" -B "$dir" -G Ninja \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARVEL_WERROR=ON "$@" >"$log" 2>&1; then
    cat "$log" >&2
    return 1
  fi
  # Ninja re-checks the source folders on every call; only a real step starts the report, and
  # then a line every tenth of the way. Compiler messages pass as they come.
  cmake --build "$dir" --parallel "$jobs" 2>&1 | awk -v dir="$dir" -v jobs="$jobs" '
    /Re-checking globbed directories|Re-running CMake|^ninja: (no work to do|Entering directory)|^-- / { next }
    # Listing a Qt test program'"'"'s tests, as the build does, warns of a runtime folder it never uses.
    /^QStandardPaths: XDG_RUNTIME_DIR not set/ { next }
    /^\[[0-9]+\/[0-9]+\] / {
      if (!started) { started = 1; print "Building in " dir " on " jobs " processors ..." }
      split(substr($1, 2, length($1) - 2), n, "/")
      tenth = int(n[1] * 10 / n[2])
      if (tenth > shown) { shown = tenth; printf "  built %d of %d steps (%d%%)\n", n[1], n[2], tenth * 10 }
      fflush()
      next
    }
    /^FAILED: |^ninja: build stopped/ { failed = 1 }
    { print; fflush() }
    END { if (started && !failed) print "Built." }'
  [ "${PIPESTATUS[0]}" -eq 0 ]
}
