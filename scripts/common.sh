# Shared by the scripts in this folder; not run by itself.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

# install_packages PACKAGE...: installs those that are missing, through sudo unless we are root.
install_packages() {
  if ! command -v dpkg-query >/dev/null; then
    echo "This is not Debian; going on as if these were installed: $*" >&2
    return
  fi
  local package missing=() as_root=()
  for package in "$@"; do
    if [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) != installed ]]; then
      missing+=("$package")
    fi
  done
  ((${#missing[@]} > 0)) || return 0
  ((EUID == 0)) || as_root=(sudo)
  echo "Installing ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure release|sanitize: sets up that folder of build/, and leaves its path in $build_dir.
configure() {
  install_packages g++ make cmake libgtest-dev libgmock-dev
  build_dir=$root/build/$1
  local options=(-DCMAKE_BUILD_TYPE=Release)
  [[ $1 != sanitize ]] || options=(-DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON)
  cmake -S "$root" -B "$build_dir" --log-level=WARNING "${options[@]}" \
    -DVELMORA_WERROR="${CI:-OFF}"
}

# build [TARGET...]: builds these, or everything, in $build_dir.
build() {
  cmake --build "$build_dir" --parallel "$jobs" --target "${@:-all}" -- --quiet
}
