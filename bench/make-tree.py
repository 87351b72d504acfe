#!/usr/bin/env python3
"""Builds a realistic tree for the scan benchmark once: many folders of varying depth and fan-out, mostly small
files, a few big folders and big files, some hard links and symbolic links. Deterministic (fixed seed).

Usage: make-tree.py DEST [FILES]   (default 420000 files). Does nothing when DEST was already built with the
same parameters; otherwise rebuilds it.
"""
import os
import random
import shutil
import sys

VERSION = 1


def main():
    dest = sys.argv[1]
    target = int(sys.argv[2]) if len(sys.argv) > 2 else 420000
    stamp = f"{dest}.done"
    wanted = f"version={VERSION} files={target}\n"
    if os.path.isdir(dest) and os.path.exists(stamp) and open(stamp).read() == wanted:
        return
    if os.path.exists(dest):
        shutil.rmtree(dest)
    if os.path.exists(stamp):
        os.remove(stamp)

    rng = random.Random(20240601)
    zeros = bytes(1 << 20)
    files = 0
    folders = 0
    links = 0
    made = []  # a sample of created files, for hard links

    def file_size():
        r = rng.random()
        if r < 0.10:
            return 0
        if r < 0.72:
            return rng.randint(1, 4096)
        if r < 0.97:
            return rng.randint(4097, 32768)
        if r < 0.997:
            return rng.randint(32769, 262144)
        return rng.randint(262145, 2 << 20)

    def files_in(depth):
        r = rng.random()
        if r < 0.01:
            return rng.randint(400, 2500)  # a cache or build output folder
        if r < 0.25:
            return 0
        return int(rng.lognormvariate(2.2, 0.9))

    def subfolders_in(depth):
        if depth == 0:
            return 24
        if depth == 1:
            return rng.randint(2, 30)
        if depth > 11:
            return 0
        r = rng.random()
        if r < 0.45 - 0.02 * depth:
            return 0
        return rng.choice([1, 1, 2, 2, 3, 4, 6, 9])

    os.makedirs(dest)
    # Top-level folders differ a lot in weight, as a home folder's do.
    queue = [(dest, 0)]
    while queue and files < target:
        # Mostly depth first, sometimes elsewhere: a tree of uneven depth.
        index = len(queue) - 1 if rng.random() < 0.7 else rng.randrange(len(queue))
        folder, depth = queue.pop(index)
        for i in range(files_in(depth) if depth > 0 else 3):
            path = os.path.join(folder, f"f{i}.{rng.choice(['txt', 'js', 'json', 'png', 'o', 'dat', 'log'])}")
            fd = os.open(path, os.O_CREAT | os.O_WRONLY | os.O_TRUNC, 0o644)
            size = file_size()
            while size > 0:
                n = os.write(fd, zeros[: min(size, len(zeros))])
                size -= n
            os.close(fd)
            files += 1
            if rng.random() < 0.02:
                made.append(path)
            if made and rng.random() < 0.01:
                os.link(rng.choice(made), os.path.join(folder, f"hl{i}"))
                links += 1
            if files >= target:
                break
        if rng.random() < 0.02:
            os.symlink("..", os.path.join(folder, "up"))
        for i in range(subfolders_in(depth)):
            sub = os.path.join(folder, f"d{i}")
            os.mkdir(sub)
            folders += 1
            queue.append((sub, depth + 1))

    with open(stamp, "w") as out:
        out.write(wanted)
    print(f"made {dest}: {files} files, {links} hard links, {folders} folders", file=sys.stderr)


if __name__ == "__main__":
    main()
