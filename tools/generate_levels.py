#!/usr/bin/env python3
"""Builds levels after the authored ones, each rated until it sits in its band.

    python3 tools/generate_levels.py [--levels 6-30] [--content content]
        [--twotone build/release/app/twotone] [--seeds 200] [--jobs N] [--chart docs/difficulty.png]
    python3 tools/generate_levels.py --check [--fix] [--out build/rating-shipped] [--jobs N]

Standard library only. For every level of the plan (PLAN below: the casual
persona's pass rate falling from about 90 % at level 6 to about 50 % at
level 30, an easier level after every hard one) it writes ordinary content
files a designer can open and edit:

  templates/Road<Base><N>.json  the level's new road piece: an existing piece
                                (its ground, boards, rails, rings) with its
                                troops grown, bigger the later the level
  templates/BossPiece<N>.json   the boss arena with the level's hit points
  levels/Level<N>.json          the level: its road pieces (its own and those
                                of the two levels before it), how many, its
                                boss piece and its band, "difficulty"

and lists the level in scene.json after the ones before it. Then the rating
is in the loop: `twotone rate` plays the level as the casual persona
(--seeds rounds); since the crowds a round brings to the bosses do not
depend on the bosses, the rounds tell which hit points near the plan put it
nearest its target. When none come near enough, the road is made a piece or
two longer or shorter and rated again. The level gets the nearest, is rated
by every persona and kept once it sits in its band with the personas in
order (novice <= casual <= expert).

Run it again after a change to how the game plays (steering, crowds, fights):
the pieces come out the same (they are drawn from a fixed seed), the hit
points and road lengths are chosen anew. Levels 1-5 are never touched. At
the end the whole level set is rated together and its chart copied to --chart.

--check makes nothing: it checks the content, rates every level of the
scene's list by every persona (the table, rating.json and the chart go to
--out, the chart also to --chart) and names the levels that fell out of
their bands or out of the personas' order, exiting 1 when any did. With
--fix the generated ones among them are made again (their pieces stay as
they are, their hit points and road lengths are chosen anew) and the whole
set is rated once more; a fallen authored level is only named.
"""

import argparse
import copy
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

BASE_PIECES = ["RoadPlain", "RoadMixed", "RoadJump", "RoadRails", "RoadRings", "RoadWide"]
FIRST_GENERATED = 6
LAST_GENERATED = 30
PIECE_SEED = 20240611
BAND_HALF_WIDTH = 0.13
MIN_HP, MAX_HP = 3, 90


def target_pass_rate(n):
    """The casual persona's intended pass rate at level n: a straight fall
    from 0.90 at level 6 to 0.50 at level 30, with every fourth level a hard
    one and the level after it easier."""
    base = 0.90 - 0.40 * (n - FIRST_GENERATED) / (LAST_GENERATED - FIRST_GENERATED)
    bump = [0.0, -0.02, -0.08, 0.04][(n - FIRST_GENERATED) % 4]
    return round(base + bump, 3)


def growth(n):
    """How much bigger a troop of level n is than its base piece's (people)."""
    return 0.5 + (n - FIRST_GENERATED) / 10.0


def piece_count(n):
    """Road pieces before the boss piece (the level's maxCount), as planned;
    the rating may take one or two more or fewer."""
    return 5 + round(4 * (n - FIRST_GENERATED) / (LAST_GENERATED - FIRST_GENERATED))


def boss_hp(n):
    """The bosses' hit points as planned, growing from 4 to 24; the rating
    picks them within a quarter of this."""
    return 4 + 20 * (n - FIRST_GENERATED) / (LAST_GENERATED - FIRST_GENERATED)


PLAN = {n: {"target": target_pass_rate(n), "pieces": piece_count(n), "hp": boss_hp(n)}
        for n in range(FIRST_GENERATED, LAST_GENERATED + 1)}


# ---- Files ---------------------------------------------------------------------------

def read_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def write_json(path, value):
    text = json.dumps(value, indent=2, ensure_ascii=False) + "\n"
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def piece_name(n):
    base = BASE_PIECES[(n - FIRST_GENERATED) % len(BASE_PIECES)]
    return base + str(n), base


def grown_piece(content, n):
    """An existing piece with each troop grown by the level's growth (and a
    little luck of its own), the troops nudged across the road a little."""
    name, base = piece_name(n)
    piece = read_json(os.path.join(content, "templates", base + ".json"))
    piece["name"] = name
    luck = random.Random(PIECE_SEED * 100 + n)
    for child in piece.get("children", []):
        troop = child.get("instance", "")
        if not troop.startswith("Troop"):
            continue
        size = int(troop[len("Troop"):])
        grown = size + growth(n) + luck.uniform(-0.6, 0.9)
        size = max(3, min(8, int(round(grown))))
        x, y, z = child["position"]
        x = max(-3.0, min(3.0, round(x + luck.uniform(-0.5, 0.5), 2)))
        child["instance"] = "Troop%d" % size
        child["name"] = "Troop%d_%d" % (size, round(z))
        child["position"] = [x, y, z]
    return name, piece


def boss_piece(content, n, hp_blue, hp_red):
    piece = read_json(os.path.join(content, "templates", "BossPiece1.json"))
    piece["name"] = "BossPiece%d" % n
    for child in piece["children"]:
        hp = {"RedBoss": hp_red, "BlueBoss": hp_blue}.get(child.get("name"))
        if hp is None:
            continue
        for component in child.get("components", []):
            if component["type"] == "Boss":
                component["hp"] = hp
    return piece


def level_file(content, n, pieces, count):
    level = read_json(os.path.join(content, "levels", "Level1.json"))
    target = PLAN[n]["target"]
    low, high = max(0.0, target - BAND_HALF_WIDTH), min(1.0, target + BAND_HALF_WIDTH)
    out = {"name": "Level%d" % n, "difficulty": {"casual": [round(low, 2), round(high, 2)]}}
    out.update({k: v for k, v in level.items() if k != "name"})
    for child in out["children"]:
        for component in child.get("components", []):
            if component["type"] == "RoadManager":
                component["roadPerfabs"] = [{"template": p} for p in pieces]
                component["bossRoadPerfabs"] = [{"template": "BossPiece%d" % n}]
                component["maxCount"] = count
    return out


def list_level(content, n):
    """Puts Level<n> in the scene's level list, after every level before it."""
    path = os.path.join(content, "scene.json")
    scene = read_json(path)
    for manager in scene["objects"]:
        for component in manager.get("components", []):
            if component["type"] != "LevelManager":
                continue
            names = [entry["template"] for entry in component["levels"]]
            wanted = "Level%d" % n
            if wanted in names:
                return
            if names[-1] != "Level%d" % (n - 1):
                sys.exit("scene.json: Level%d should follow %s; list the levels in order first" % (n, names[-1]))
            component["levels"].append({"template": wanted})
            write_json(path, scene)
            return
    sys.exit("scene.json: no LevelManager")


def level_pieces(n):
    """The level's own new piece and those of the two levels before it (the
    authored pieces stand in before level 8)."""
    own = [piece_name(k)[0] for k in (n, n - 1, n - 2) if k >= FIRST_GENERATED]
    fill = ["RoadMixed", "RoadJump"]
    return own + fill[: 3 - len(own)]


# ---- Rating --------------------------------------------------------------------------

def rate(args, levels, out, personas=None):
    if os.path.exists(out):
        shutil.rmtree(out)
    command = [args.twotone, "rate", "--content", args.content, "--levels", levels, "--seeds", str(args.seeds),
               "--out", out, "--quiet"]
    if personas:
        command += ["--personas", personas]
    if args.jobs:
        command += ["--jobs", str(args.jobs)]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    path = os.path.join(out, "rating.json")
    if not os.path.exists(path):
        sys.exit("twotone rate failed:\n" + result.stderr)
    return read_json(path), result


def pass_rate(outcomes, hp_blue, hp_red):
    wins = sum(1 for _, _, blue, red in outcomes if blue >= hp_blue and red >= hp_red)
    return wins / len(outcomes)


def choose_hp(outcomes, target, planned):
    """Hit points within a quarter of the plan that put the rounds' pass rate
    nearest the target; the two bosses stay within two points of each other."""
    low, high = max(MIN_HP, round(planned * 0.8)), min(MAX_HP, round(planned * 1.25) + 1)
    best = None
    for hp_blue in range(low, high + 1):
        for hp_red in range(max(low, hp_blue - 2), min(high, hp_blue + 2) + 1):
            p = pass_rate(outcomes, hp_blue, hp_red)
            score = abs(p - target) + 0.002 * abs(hp_blue - hp_red)
            if best is None or score < best[0]:
                best = (score, hp_blue, hp_red, p)
    return best[1], best[2], best[3]


def faults_of(rating, n):
    return [f["fault"] for f in rating["faults"] if f["level"] == n]


def write_level(args, n, pieces, count, hp_blue, hp_red):
    write_json(os.path.join(args.content, "templates", "BossPiece%d.json" % n), boss_piece(args.content, n, hp_blue, hp_red))
    write_json(os.path.join(args.content, "levels", "Level%d.json" % n), level_file(args.content, n, pieces, count))
    list_level(args.content, n)


def counts_to_try(planned):
    return [c for c in (planned, planned + 1, planned - 1, planned + 2, planned - 2) if 4 <= c <= 11]


def generate(args, n, scratch):
    """Writes level n: its piece, then for each road length worth trying
    (the plan's first) the casual rounds say which hit points near the plan
    come nearest the target; the nearest is kept and rated by every persona."""
    name, piece = grown_piece(args.content, n)
    write_json(os.path.join(args.content, "templates", name + ".json"), piece)
    pieces = level_pieces(n)
    target, planned = PLAN[n]["target"], PLAN[n]["hp"]
    out = os.path.join(scratch, "level%d" % n)
    best = None
    for count in counts_to_try(PLAN[n]["pieces"]):
        write_level(args, n, pieces, count, round(planned), round(planned))
        rating, _ = rate(args, str(n), out, "casual")
        outcomes = rating["levels"][0]["personas"]["casual"]["outcomes"]
        hp_blue, hp_red, predicted = choose_hp(outcomes, target, planned)
        if best is None or abs(predicted - target) < abs(best[3] - target):
            best = (count, hp_blue, hp_red, predicted)
        if abs(predicted - target) <= 0.025:
            break
    count, hp_blue, hp_red, predicted = best
    write_level(args, n, pieces, count, hp_blue, hp_red)
    rating, _ = rate(args, str(n), out)
    personas = rating["levels"][0]["personas"]
    casual = personas["casual"]["passRate"]
    faults = faults_of(rating, n)
    print("level %d: %d pieces of %s, bosses %d/%d, casual %.3f (target %.2f, predicted %.3f), novice %.3f, expert %.3f%s"
          % (n, count, "/".join(pieces), hp_blue, hp_red, casual, target, predicted, personas["novice"]["passRate"],
             personas["expert"]["passRate"], "".join("; " + f for f in faults)), flush=True)
    if faults:
        sys.exit("level %d: out of its band or its personas out of order" % n)


def shipped_level_count(content):
    scene = read_json(os.path.join(content, "scene.json"))
    for manager in scene["objects"]:
        for component in manager.get("components", []):
            if component["type"] == "LevelManager":
                return len(component["levels"])
    sys.exit("scene.json: no LevelManager")


def check_content(args):
    check = subprocess.run([args.twotone, "--check-content", args.content], stdout=subprocess.PIPE, text=True)
    if check.returncode != 0:
        sys.exit(check.stdout)


def rate_shipped(args):
    """Rates every level of the list by every persona, the table and the
    progress line on the terminal; the rating and the levels that fell out
    (level number: its faults)."""
    count = shipped_level_count(args.content)
    if os.path.exists(args.out):
        shutil.rmtree(args.out)
    command = [args.twotone, "rate", "--content", args.content, "--levels", "1-%d" % count, "--seeds",
               str(args.seeds), "--out", args.out]
    if args.jobs:
        command += ["--jobs", str(args.jobs)]
    subprocess.run(command)
    path = os.path.join(args.out, "rating.json")
    if not os.path.exists(path):
        sys.exit("twotone rate wrote no rating")
    rating = read_json(path)
    fallen = {}
    for fault in rating["faults"]:
        fallen.setdefault(fault["level"], []).append(fault["fault"])
    if args.chart:
        shutil.copyfile(os.path.join(args.out, "difficulty.png"), args.chart)
        print("wrote " + args.chart)
    return rating, fallen


def say_fallen(fallen):
    if not fallen:
        print("every level in its bands, the personas in order")
        return
    print("fell out: " + ", ".join("level %d" % n for n in sorted(fallen)))
    for n in sorted(fallen):
        for fault in fallen[n]:
            print("  " + fault)


def check_shipped(args):
    check_content(args)
    _, fallen = rate_shipped(args)
    say_fallen(fallen)
    if not fallen or not args.fix:
        return 1 if fallen else 0
    remake = [n for n in sorted(fallen) if FIRST_GENERATED <= n <= LAST_GENERATED]
    if not remake:
        return 1
    scratch = tempfile.mkdtemp(prefix="twotone-levels-")
    try:
        for n in remake:
            generate(args, n, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    check_content(args)
    _, fallen = rate_shipped(args)
    say_fallen(fallen)
    return 1 if fallen else 0


def parse_levels(text):
    first, _, last = text.partition("-")
    first, last = int(first), int(last or first)
    if first < FIRST_GENERATED or last > LAST_GENERATED or last < first:
        sys.exit("--levels: from %d to %d" % (FIRST_GENERATED, LAST_GENERATED))
    return range(first, last + 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--levels", default="%d-%d" % (FIRST_GENERATED, LAST_GENERATED))
    parser.add_argument("--content", default="content")
    parser.add_argument("--twotone", default="build/release/app/twotone")
    parser.add_argument("--seeds", type=int, default=200)
    parser.add_argument("--jobs", type=int, default=0)
    parser.add_argument("--chart", default="docs/difficulty.png")
    parser.add_argument("--check", action="store_true", help="rate the shipped levels and name those that fell out")
    parser.add_argument("--fix", action="store_true", help="with --check: make the fallen generated levels again")
    parser.add_argument("--out", default="build/rating-shipped", help="with --check: the rating's folder")
    args = parser.parse_args()
    if not os.access(args.twotone, os.X_OK):
        sys.exit("%s: build the game first (cmake --preset release && cmake --build --preset release)" % args.twotone)
    if args.fix and not args.check:
        sys.exit("--fix goes with --check")
    if args.check:
        sys.exit(check_shipped(args))
    levels = parse_levels(args.levels)
    scratch = tempfile.mkdtemp(prefix="twotone-levels-")
    try:
        for n in levels:
            generate(args, n, scratch)
        check_content(args)
        rating, result = rate(args, "1-%d" % levels[-1], os.path.join(scratch, "all"))
        print(result.stdout, end="")
        if args.chart:
            shutil.copyfile(os.path.join(scratch, "all", "difficulty.png"), args.chart)
            print("wrote " + args.chart)
        if rating["faults"]:
            sys.exit("\n".join(f["fault"] for f in rating["faults"]))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
