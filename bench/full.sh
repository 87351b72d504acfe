#!/usr/bin/env bash
# Whole-scan benchmark: one scan-coordinator scan of a fixture home whose Documents folder is a generated tree,
# against one plain file-scanner pass over that same tree and against the floor walker (bench/floor-walk.cpp)
# over it, warm cache, on two cores and on eight (each side pinned the same way, in a session of its own at
# raised priority), on ext4 (trees under the work folder) and on xfs and btrfs images that the benchmark
# makes and loop-mounts (as root, with Debian's xfsprogs and btrfs-progs; a file system whose image cannot be
# made or mounted is reported and skipped). Goals: the whole scan at most 1.10 times the pass (1.05 from a
# million files), the pass at most 1.10 times the floor. Run through scripts/bench (it exports
# SPACEWREN_BENCH_BIN). FULL_BENCH_FILESYSTEMS picks the file systems (default "ext4 xfs btrfs");
# FULL_BENCH_SIZES the ext4 trees' file counts (default "420000"; "420000 1600000" adds the large tree);
# the images hold FULL_BENCH_IMAGE_FILES files (default 200000) and are kept between runs in the work folder
# (SCAN_BENCH_WORK, default /tmp/spacewren-bench); SCAN_BENCH_CORES the CPU lists (default "0,1 0-7").
set -euo pipefail
cd "$(dirname "$0")/.."

bin="${SPACEWREN_BENCH_BIN:?run through scripts/bench}"
work="${SCAN_BENCH_WORK:-/tmp/spacewren-bench}"
runs="${FULL_BENCH_RUNS:-10}"
files="${SCAN_BENCH_FILES:-420000}"
image_files="${FULL_BENCH_IMAGE_FILES:-200000}"
mkdir -p "$work"
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" || true; done
}
trap cleanup EXIT
echo "load: $(uptime | sed 's/.*load average/load average/'), $(nproc) cores"
raised() { setsid -w bash -c 'echo -15 > /proc/self/autogroup && exec nice -n -15 "$@"' raised "$@"; }

# A small macOS-shaped home around Documents, so that the rules and finders have something to look at.
make_home() {
  local home="$1"
  mkdir -p "$home/Documents" "$home/Library/Caches/com.example.app" "$home/Library/Logs/Example" \
    "$home/Library/Developer/Xcode/DerivedData" "$home/.local/share/Trash/files" "$home/Downloads"
  head -c 200000 /dev/zero >"$home/Library/Caches/com.example.app/cache.db"
  head -c 20000 /dev/zero >"$home/Library/Logs/Example/run.log"
  head -c 50000 /dev/zero >"$home/.local/share/Trash/files/old.txt"
}

# Times the whole scan of HOME against one pass over HOME/Documents and the floor walker over it, in
# interleaved rounds (bench/interleave.py) so that the shared machine's load falls on each alike; FILES sets
# the goal.
bench_home() {
  local name="$1" home="$2" files="$3"
  local documents="$home/Documents"
  local full=("$bin/full-scan" "$home" "$home")
  local pass=("$bin/scan-bench" "$documents" --pass-only)
  local floor=("$bin/floor-walk" "$documents")
  echo "-- $name ($(stat -f -c %T "$documents"), $files files): $home"
  # Warm the cache and show what each side saw.
  echo "full-scan: $("${full[@]}")"
  echo "scan-bench: $("$bin/scan-bench" "$documents")"
  echo "floor-walk: $("${floor[@]}")"
  local cores goal=1.10
  ((files >= 1000000)) && goal=1.05
  for cores in ${SCAN_BENCH_CORES:-0,1 0-7}; do
    echo "cores $cores:"
    raised taskset -c "$cores" python3 bench/interleave.py "$runs" 2 \
      "pass=${pass[*]}" "full=${full[*]}" "floor=${floor[*]}" \
      --ratio "full/pass:$goal:whole/pass" --ratio "pass/floor:1.10:pass/floor"
  done
}

bench_ext4() {
  local files="$1" tree="$work/tree" home="$work/full-home"
  # A tree of another size lives beside the scan benchmark's default one rather than replacing it.
  if ((files != 420000)); then
    tree="$work/tree-$files" home="$work/full-home-$files"
  fi
  python3 bench/make-tree.py "$tree" "$files"
  make_home "$home"
  # The tree itself becomes Documents through a bind mount (no copy, same inodes); without one, the tree is
  # built a second time in place.
  local documents="$home/Documents"
  if mountpoint -q "$documents"; then
    umount "$documents"
  fi
  if mount --bind "$tree" "$documents" 2>/dev/null; then
    mounted+=("$documents")
  else
    echo "Documents: no bind mount here, building a copy of the tree"
    python3 bench/make-tree.py "$documents" "$files"
  fi
  bench_home ext4 "$home" "$files"
}

# Makes (once) and mounts an image of file system NAME holding a home whose Documents is a generated tree.
bench_image() {
  local name="$1" image="$work/full-$1.img" mnt="$work/mnt-$1"
  local wanted="files=$image_files"
  mkdir -p "$mnt"
  if mountpoint -q "$mnt"; then
    umount "$mnt"
  fi
  local made=0
  if [[ ! -f "$image" || "$(cat "$image.done" 2>/dev/null)" != "$wanted" ]]; then
    rm -f "$image" "$image.done"
    truncate -s 24G "$image"
    local output
    if ! output="$("mkfs.$name" -q -f "$image" 2>&1 || "mkfs.$name" -f "$image" 2>&1)"; then
      echo "-- $name: cannot make the image: $output"
      rm -f "$image"
      return 0
    fi
    made=1
  fi
  local error
  if ! error="$(mount -o loop "$image" "$mnt" 2>&1)"; then
    echo "-- $name: cannot loop-mount the image: $error"
    return 0
  fi
  mounted+=("$mnt")
  if ((made)); then
    make_home "$mnt/home"
    python3 bench/make-tree.py "$mnt/home/Documents/tree" "$image_files"
    echo "$wanted" >"$image.done"
  fi
  bench_home "$name" "$mnt/home" "$image_files"
}

for fs in ${FULL_BENCH_FILESYSTEMS:-ext4 xfs btrfs}; do
  case "$fs" in
  ext4)
    for size in ${FULL_BENCH_SIZES:-$files}; do bench_ext4 "$size"; done
    ;;
  xfs | btrfs) bench_image "$fs" ;;
  *) echo "unknown file system: $fs" >&2 && exit 2 ;;
  esac
done
echo "load: $(uptime | sed 's/.*load average/load average/')"
