#!/usr/bin/env python3
"""Builds a realistic tree for the scan benchmark once: many folders of varying depth and fan-out, mostly small
files, a few big folders and big files, some hard links and symbolic links. Deterministic (fixed seed).

Usage: make-tree.py DEST [FILES] [--lopsided]   (default 420000 files). Does nothing when DEST was already built
with the same parameters; otherwise rebuilds it.

--lopsided: the shape of most real homes instead: one of 16 first-level folders holds 90 % of the files, in a
tree six levels deep; the other 15 share the rest.
"""
import os
import random
import shutil
import sys

VERSION = 1


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    lopsided = "--lopsided" in sys.argv[1:]
    dest = args[0]
    target = int(args[1]) if len(args) > 1 else 420000
    stamp = f"{dest}.done"
    wanted = f"version={VERSION} files={target}" + (" lopsided" if lopsided else "") + "\n"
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
    if lopsided:
        # One heavy first-level folder, six levels deep; the others light. Each is filled up to its share.
        plan = [(os.path.join(dest, "d0"), target * 9 // 10, 6)]
        plan += [(os.path.join(dest, f"d{i}"), (target - target * 9 // 10) // 15, 12) for i in range(1, 16)]
        plan[-1] = (plan[-1][0], target - plan[0][1] - 14 * ((target - target * 9 // 10) // 15), 12)
    else:
        plan = [(dest, target, None)]
    for top, share, max_depth in plan:
        if top != dest:
            os.mkdir(top)
            folders += 1
        start = files
        files, folders, links = fill(top, start + share, max_depth, files, folders, links, made, rng, zeros,
                                     file_size, files_in, subfolders_in, top == dest)

    with open(stamp, "w") as out:
        out.write(wanted)
    print(f"made {dest}: {files} files, {links} hard links, {folders} folders", file=sys.stderr)


def fill(dest, target, max_depth, files, folders, links, made, rng, zeros, file_size, files_in, subfolders_in,
         is_root):
    """Fills DEST breadth- and depth-wise until `target` files exist in the whole tree."""
    queue = [(dest, 0 if is_root else 1)]
    growable = []  # folders that may still get subfolders, when the tree is bounded
    extra = 0
    while files < target:
        if not queue:
            if not growable:
                break
            # A bounded tree ran out of folders before its share was filled: grow a new branch somewhere.
            parent, depth = rng.choice(growable)
            sub = os.path.join(parent, f"e{extra}")
            extra += 1
            os.mkdir(sub)
            folders += 1
            queue.append((sub, depth + 1))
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
        if max_depth is not None:
            if depth >= max_depth:
                continue
            growable.append((folder, depth))
        for i in range(subfolders_in(depth)):
            sub = os.path.join(folder, f"d{i}")
            os.mkdir(sub)
            folders += 1
            queue.append((sub, depth + 1))
    return files, folders, links


if __name__ == "__main__":
    main()
