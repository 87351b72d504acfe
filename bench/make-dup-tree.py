#!/usr/bin/env python3
"""Builds the duplicate-search benchmark tree (cached) and the list of its duplicate groups.

Usage: make-dup-tree.py DIR
Writes DIR/tree/... and DIR/expected-groups.txt: one group per line, members separated by tabs; a member that is
one file under several hard-linked names lists those names separated by "|" (any one of them may be reported).
The tree holds unique files, true duplicates (2 to 4 copies, some with copy-style names or in Downloads),
same-size files that differ at the head, the middle, the tail or only between the sampled regions, hard links
(alone: no group; with two separate copies: one group), and empty files (never a group).
"""
import os
import random
import shutil
import sys

VERSION = "dup-tree-1"
rng = random.Random(20240601)


def log_uniform(low, high):
    return int(low * (high / low) ** rng.random())


def main():
    base = sys.argv[1]
    marker = os.path.join(base, "complete")
    if os.path.exists(marker) and open(marker).read().strip() == VERSION:
        return
    shutil.rmtree(base, ignore_errors=True)
    tree = os.path.join(base, "tree")
    folders = []
    for top in ["Documents", "Downloads", "Desktop", "Movies", "Music", "Pictures"]:
        for a in range(6):
            for b in range(8):
                folders.append(os.path.join(tree, top, "area%02d" % a, "set%02d" % b))
    for folder in folders:
        os.makedirs(folder, exist_ok=True)
    counter = [0]
    total = [0, 0]  # files, bytes

    def new_path(name=None):
        counter[0] += 1
        folder = rng.choice(folders)
        return os.path.join(folder, name or "file%06d.bin" % counter[0])

    def write(path, data):
        with open(path, "wb") as out:
            out.write(data)
        total[0] += 1
        total[1] += len(data)

    groups = []

    # Unique files, mostly small to medium, a few large.
    for _ in range(16500):
        write(new_path(), os.urandom(log_uniform(4096, 262144)))
    for _ in range(40):
        write(new_path(), os.urandom(log_uniform(4 << 20, 32 << 20)))

    # True duplicates.
    def duplicate_group(size, copies):
        data = os.urandom(size)
        members = []
        for i in range(copies):
            stem = "dup%06d" % counter[0]
            name = stem + (".bin" if i == 0 else rng.choice([" copy.bin", " 2.bin", " (1).bin", "-b.bin"]))
            path = new_path(name)
            write(path, data)
            members.append(path)
        groups.append([[m] for m in members])

    for _ in range(1100):
        duplicate_group(log_uniform(4096, 2 << 20), rng.choice([2, 2, 2, 3, 3, 4]))
    for _ in range(12):
        duplicate_group(log_uniform(8 << 20, 48 << 20), 2)
    # Around the sampling threshold.
    for size in [49151, 49152, 49153, 65536]:
        duplicate_group(size, 2)

    # Same size, different contents: at the head, the middle, the tail, or only between the samples.
    for i in range(600):
        size = log_uniform(100000, 4 << 20)
        data = bytearray(os.urandom(size))
        write(new_path(), bytes(data))
        where = [100, size // 2, size - 1, size // 4][i % 4]
        data[where] ^= 0x5A
        write(new_path(), bytes(data))

    # Hard links: alone they are one file; with two separate copies they make a group.
    for _ in range(100):
        path = new_path()
        write(path, os.urandom(log_uniform(8192, 1 << 20)))
        os.link(path, new_path())
        total[0] += 1
    for _ in range(50):
        size = log_uniform(8192, 1 << 20)
        data = os.urandom(size)
        linked = new_path()
        write(linked, data)
        other = new_path()
        os.link(linked, other)
        total[0] += 1
        copies = [new_path(), new_path()]
        for copy in copies:
            write(copy, data)
        groups.append([[linked, other]] + [[c] for c in copies])

    # Empty files.
    for _ in range(300):
        write(new_path(), b"")

    with open(os.path.join(base, "expected-groups.txt"), "w") as out:
        for group in groups:
            out.write("\t".join("|".join(member) for member in group) + "\n")
    with open(marker, "w") as out:
        out.write(VERSION + "\n")
    print("tree: %d files, %.2f GB, %d duplicate groups" % (total[0], total[1] / 1e9, len(groups)))


if __name__ == "__main__":
    main()
