#!/usr/bin/env python3
"""Counts the objects a header change would rebuild.

    python3 tools/rebuild_counts.py [--build build/dev] [HEADER ...]
    python3 tools/rebuild_counts.py --top 20

Reads the header lists the compiler recorded for each object
(`ninja -C BUILD -t deps`), so it needs a finished build of that folder.
For each HEADER (a path or its tail: `core/engine.h`, `nlohmann/json.hpp`)
it prints how many objects list it, that is, how many a touch of it
recompiles. With no HEADER it prints the engine headers that matter most for
build times; --top N prints the N project headers the most objects include.
Standard library only.
"""

import argparse
import os
import subprocess
import sys

DEFAULT_HEADERS = [
    "platform/core/scene.h",
    "platform/core/tween.h",
    "platform/core/engine.h",
    "platform/render/render.h",
    "platform/anim/controller.h",
    "nlohmann/json.hpp",
]


def read_deps(build):
    """Returns {object: set of header paths} from ninja's deps log."""
    out = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True,
                         capture_output=True, text=True).stdout
    deps = {}
    current = None
    for line in out.splitlines():
        if not line.strip():
            current = None
        elif not line[0].isspace():
            # "path/to/x.cpp.o: #deps 123, deps mtime 456 (VALID)"
            target = line.split(": #deps", 1)[0]
            current = deps.setdefault(target, set()) if target.endswith(".o") else None
        elif current is not None:
            current.add(os.path.normpath(os.path.join(build, line.strip())))
    return deps


def matches(path, header):
    header = os.path.normpath(header)
    return path == header or path.endswith(os.sep + header)


def count(deps, header):
    return sum(1 for headers in deps.values() if any(matches(h, header) for h in headers))


def top(deps, root, n):
    users = {}
    for headers in deps.values():
        for h in headers:
            rel = os.path.relpath(h, root)
            if not rel.startswith("..") and not rel.startswith("build"):
                users[rel] = users.get(rel, 0) + 1
    return sorted(users.items(), key=lambda kv: (-kv[1], kv[0]))[:n]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(root, "build", "dev"),
                        help="a built ninja folder (default: build/dev)")
    parser.add_argument("--top", type=int, metavar="N",
                        help="list the N project headers the most objects include")
    parser.add_argument("headers", nargs="*", help="headers to count")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.build, ".ninja_deps")):
        sys.exit(f"rebuild_counts: no ninja deps log in {args.build}: build it first")
    deps = read_deps(args.build)
    print(f"{len(deps)} objects in {os.path.relpath(args.build, root)}")
    if args.top:
        rows = top(deps, os.path.realpath(root), args.top)
    else:
        rows = [(h, count(deps, h)) for h in (args.headers or DEFAULT_HEADERS)]
    width = max(len(h) for h, _ in rows) if rows else 0
    for header, n in rows:
        print(f"{header:<{width}}  {n:4d}")


if __name__ == "__main__":
    main()
