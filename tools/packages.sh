# Debian packages the build, the game and the tests need (clang and its runtimes for the sanitizer and
# fuzz builds, clang-format for the format check); sourced by run.sh, test.sh and the tools/ scripts.
# ensure_packages installs the missing ones (as root), or prints the exact command and stops.
VORDANE_PACKAGES=(
  g++ cmake ninja-build pkg-config
  clang clang-format libclang-rt-14-dev
  nlohmann-json3-dev libssl-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libepoxy-dev libgl1-mesa-dri libegl-mesa0
  libenet-dev libcurl4-openssl-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-symbola fonts-unifont xvfb xauth
  libboost-graph-dev  # benchmarks only: the searches are compared with Boost Graph
)

ensure_packages() {
  local missing=()
  local pkg
  for pkg in "${VORDANE_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
  else
    echo "Missing Debian packages. Install them with:"
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}

# The build and test parallelism: $JOBS, by default every core.
vordane_jobs() {
  echo "${JOBS:-$(nproc)}"
}

# Configures (once) and builds into build/: the named targets, or every target when none is named.
build_project() {
  if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  local targets=()
  local target
  for target in "$@"; do
    targets+=(--target "$target")
  done
  cmake --build build -j "$(vordane_jobs)" "${targets[@]}"
}
