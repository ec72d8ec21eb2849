# Shared by ./play and ./test: installs missing Debian packages and configures a build.
# Sourced, not run.

# ensure_packages pkg...: installs those not yet installed, through sudo when not root,
# never prompting.
ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo=(sudo -n); else
      echo "error: missing packages ${missing[*]} and no sudo to install them" >&2; return 1; fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  # Another install in progress (a second build, the desktop's updater) is waited for.
  local apt=("${sudo[@]}" apt-get -o DPkg::Lock::Timeout=300)
  "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}" </dev/null ||
    { "${apt[@]}" update -q </dev/null && \
      "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}" </dev/null; }
}

BUILD_PACKAGES=(build-essential cmake pkg-config gettext libsdl2-dev libpng-dev libsqlite3-dev
                libutf8proc-dev libgtest-dev libbenchmark-dev)

# configure_and_build DIR [cmake options...] [-- targets...]
configure_and_build() {
  local dir=$1; shift
  local options=() targets=()
  while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
    options+=("$1"); shift
  done
  cmake -S "$ROOT" -B "$dir" "${options[@]}" >/dev/null
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"
  else
    cmake --build "$dir" -j "$(nproc)"
  fi
}
