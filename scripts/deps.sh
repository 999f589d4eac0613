# Sourced by scripts/run and scripts/test: installs the Debian packages the
# project needs when they are missing (as root), or names the command to run.
OT_PACKAGES=(g++ make cmake pkg-config libncurses-dev ncurses-term libchafa-dev libglib2.0-dev
  libpng-dev libsixel-dev hershey-fonts-data xtide-coastline libboost-dev liberfa-dev)
OT_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev tmux gfortran procps time clang-format clang
  libclang-rt-14-dev python3 python3-sgp4 python3-numpy)
# For scripts/check-deb: the package build (shlibdeps), its checks and the
# clean system.
OT_PACKAGE_PACKAGES=(dpkg-dev file lintian binutils debootstrap)

ot_install() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2 || { echo "apt-get update failed" >&2; return 1; }
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2 ||
      { echo "apt-get install failed for: ${missing[*]}" >&2; return 1; }
  else
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get install -y ${missing[*]}" >&2
    return 1
  fi
}
