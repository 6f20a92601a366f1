#!/usr/bin/env python3
"""Writes the game's rigged characters as glTF 2.0 binaries (content/models/).

    python3 tools/make_models.py [OUTPUT_FOLDER]

Standard library only. Each character is a skeleton of named joints (every
limb a rounded, low-poly piece bound rigidly to its joint, shaded through
COLOR_0 so one material colour still reads as a body) and its clips, keyed
in glTF's own axes: +y up, the character facing +z, its left hand at +x.

  person  Idle, Run, Attack, Die
  boss    Idle, Punch, Hit, Death, Taunt
  rider   Ride, TakeOff, Air, Land, LeanLeft, LeanRight, StanceLeft,
          StanceRight (the last four are offsets from the rest pose, for
          the controller's additive layers)

Joint names shared by all three: Root, Hips, Spine, Chest, Head,
UpperArm_L/R, LowerArm_L/R, Hand_L/R, UpperLeg_L/R, LowerLeg_L/R, Foot_L/R;
the rider adds Deck (its board).
"""

import json
import math
import os
import struct
import sys

# ---- Small vector and rotation helpers (glTF axes) -------------------------------


def add(a, b):
    return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]


def sub(a, b):
    return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]


def scale(a, s):
    return [a[0] * s, a[1] * s, a[2] * s]


def length(a):
    return math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])


def normalize(a):
    n = length(a)
    return [a[0] / n, a[1] / n, a[2] / n] if n > 1e-9 else [0.0, 1.0, 0.0]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def quat_axis(axis, degrees):
    h = math.radians(degrees) / 2
    s = math.sin(h)
    x, y, z = normalize(axis)
    return [x * s, y * s, z * s, math.cos(h)]


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return [aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz]


def euler(x=0.0, y=0.0, z=0.0):
    """Degrees about x, then y, then z (each about the joint's own axes)."""
    q = quat_axis([1, 0, 0], x)
    q = quat_mul(q, quat_axis([0, 1, 0], y))
    q = quat_mul(q, quat_axis([0, 0, 1], z))
    n = math.sqrt(sum(c * c for c in q))
    return [c / n for c in q]


# ---- Mesh pieces: rounded solids in bind-pose model space ------------------------


class Mesh:
    def __init__(self):
        self.pos, self.nrm, self.shade, self.joint, self.idx = [], [], [], [], []

    def vertex(self, p, n, shade, joint):
        self.pos.append(p)
        self.nrm.append(normalize(n))
        self.shade.append(min(max(shade, 0.0), 1.0))
        self.joint.append(joint)
        return len(self.pos) - 1

    def tri(self, a, b, c):
        self.idx += [a, b, c]

    def capsule(self, joint, a, b, radius, shade, seg=8, rings=2, radius_b=None):
        """A rounded limb from a to b (radius at a, radius_b at b)."""
        rb = radius if radius_b is None else radius_b
        axis = normalize(sub(b, a))
        side = normalize(cross(axis, [0, 0, 1] if abs(axis[2]) < 0.9 else [1, 0, 0]))
        up = cross(side, axis)
        # Latitude rings: a hemisphere at a, the side, a hemisphere at b.
        lat = []
        for i in range(rings + 1):
            t = -math.pi / 2 + (math.pi / 2) * i / rings
            lat.append((a, radius, t))
        for i in range(rings + 1):
            t = (math.pi / 2) * i / rings
            lat.append((b, rb, t))
        start = len(self.pos)
        for centre, r, t in lat:
            for k in range(seg):
                phi = 2 * math.pi * k / seg
                ring = add(scale(side, math.cos(phi)), scale(up, math.sin(phi)))
                n = add(scale(ring, math.cos(t)), scale(axis, math.sin(t)))
                self.vertex(add(centre, scale(n, r)), n, shade, joint)
        for i in range(len(lat) - 1):
            for k in range(seg):
                k2 = (k + 1) % seg
                p0, p1 = start + i * seg + k, start + i * seg + k2
                q0, q1 = start + (i + 1) * seg + k, start + (i + 1) * seg + k2
                self.tri(p0, q0, p1)
                self.tri(p1, q0, q1)

    def ellipsoid(self, joint, centre, radii, shade, seg=10, rings=6):
        start = len(self.pos)
        for i in range(rings + 1):
            t = -math.pi / 2 + math.pi * i / rings
            for k in range(seg):
                phi = 2 * math.pi * k / seg
                u = [math.cos(t) * math.cos(phi), math.sin(t), math.cos(t) * math.sin(phi)]
                p = add(centre, [u[0] * radii[0], u[1] * radii[1], u[2] * radii[2]])
                n = [u[0] / radii[0], u[1] / radii[1], u[2] / radii[2]]
                self.vertex(p, n, shade, joint)
        for i in range(rings):
            for k in range(seg):
                k2 = (k + 1) % seg
                p0, p1 = start + i * seg + k, start + i * seg + k2
                q0, q1 = start + (i + 1) * seg + k, start + (i + 1) * seg + k2
                self.tri(p0, p1, q0)
                self.tri(p1, q1, q0)

    def pod(self, joint, a, b, radius, shade, seg=5, radius_b=None):
        """The cheapest round limb: a tip at each end and two rings between."""
        rb = radius if radius_b is None else radius_b
        axis = normalize(sub(b, a))
        side = normalize(cross(axis, [0, 0, 1] if abs(axis[2]) < 0.9 else [1, 0, 0]))
        up = cross(side, axis)
        tip_a = self.vertex(sub(a, scale(axis, radius * 0.8)), scale(axis, -1), shade, joint)
        rings = []
        for centre, r, lift in ((a, radius, -0.35), (b, rb, 0.35)):
            ring = []
            for k in range(seg):
                phi = 2 * math.pi * (k + 0.5 * (lift > 0)) / seg
                out = add(scale(side, math.cos(phi)), scale(up, math.sin(phi)))
                ring.append(self.vertex(add(centre, scale(out, r)), add(out, scale(axis, lift)), shade, joint))
            rings.append(ring)
        tip_b = self.vertex(add(b, scale(axis, rb * 0.8)), axis, shade, joint)
        ra, rb_ = rings
        for k in range(seg):
            k2 = (k + 1) % seg
            self.tri(tip_a, ra[k2], ra[k])
            self.tri(ra[k], ra[k2], rb_[k])
            self.tri(ra[k2], rb_[k2], rb_[k])
            self.tri(rb_[k], rb_[k2], tip_b)

    def blob(self, joint, centre, radii, shade, seg=6, rings=3):
        """A low ellipsoid: one vertex at each pole, rings - 1 latitudes between."""
        def at(u):
            p = add(centre, [u[0] * radii[0], u[1] * radii[1], u[2] * radii[2]])
            return self.vertex(p, [u[0] / radii[0], u[1] / radii[1], u[2] / radii[2]], shade, joint)
        bottom = at([0, -1, 0])
        lats = []
        for i in range(1, rings):
            t = -math.pi / 2 + math.pi * i / rings
            lats.append([at([math.cos(t) * math.cos(2 * math.pi * (k + 0.5 * (i % 2)) / seg), math.sin(t),
                             math.cos(t) * math.sin(2 * math.pi * (k + 0.5 * (i % 2)) / seg)]) for k in range(seg)])
        top = at([0, 1, 0])
        for k in range(seg):
            k2 = (k + 1) % seg
            self.tri(bottom, lats[0][k], lats[0][k2])
            self.tri(top, lats[-1][k2], lats[-1][k])
        for i in range(len(lats) - 1):
            lo, hi = lats[i], lats[i + 1]
            # Rings are staggered by half a step, so each band is a strip of triangles.
            for k in range(seg):
                k2 = (k + 1) % seg
                if i % 2 == 0:
                    self.tri(lo[k], hi[k], lo[k2])
                    self.tri(lo[k2], hi[k], hi[k2])
                else:
                    self.tri(lo[k], hi[k2], lo[k2])
                    self.tri(lo[k], hi[k], hi[k2])

    def box(self, joint, centre, half, shade):
        for axis in range(3):
            for sign in (-1, 1):
                n = [0, 0, 0]
                n[axis] = sign
                u, v = [(axis + 1) % 3, (axis + 2) % 3]
                corners = []
                for du, dv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                    p = list(centre)
                    p[axis] += sign * half[axis]
                    p[u] += du * half[u]
                    p[v] += dv * half[v]
                    corners.append(self.vertex(p, n, shade, joint))
                a, b, c, d = corners
                if sign > 0:
                    self.tri(a, b, c)
                    self.tri(a, c, d)
                else:
                    self.tri(a, c, b)
                    self.tri(a, d, c)


# ---- Skeletons ------------------------------------------------------------------------


def humanoid(s, hips_y, shoulder, hip_w, arm, leg):
    """Joint name -> (parent, offset from the parent), scaled by s."""
    j = {
        "Root": (None, [0, 0, 0]),
        "Hips": ("Root", [0, hips_y, 0]),
        "Spine": ("Hips", [0, 0.12, 0]),
        "Chest": ("Spine", [0, 0.2, 0]),
        "Head": ("Chest", [0, 0.3, 0]),
    }
    for side, x in (("L", 1), ("R", -1)):
        j["UpperArm_" + side] = ("Chest", [x * shoulder, 0.2, 0])
        j["LowerArm_" + side] = ("UpperArm_" + side, [x * 0.03, -arm, 0])
        j["Hand_" + side] = ("LowerArm_" + side, [0, -arm, 0])
        j["UpperLeg_" + side] = ("Hips", [x * hip_w, -0.04, 0])
        j["LowerLeg_" + side] = ("UpperLeg_" + side, [0, -leg, 0])
        j["Foot_" + side] = ("LowerLeg_" + side, [0, -leg + 0.04, 0])
    return {k: (p, scale(o, s)) for k, (p, o) in j.items()}


def world_positions(joints):
    out = {}
    for name, (parent, off) in joints.items():  # parents come first in every table here
        out[name] = off if parent is None else add(out[parent], off)
    return out


# ---- Characters -------------------------------------------------------------------------

LEG, ARM, BODY, HEAD, DARK = 0.72, 0.9, 1.0, 1.0, 0.15


def person_body(joints, s, mesh, ji, bulk=1.0, eyes=True):
    """The detailed body, for the few big characters (the boss, the rider)."""
    w = world_positions(joints)
    r = 0.075 * s * bulk
    mesh.ellipsoid(ji["Hips"], add(w["Hips"], [0, 0.02 * s, 0]), scale([0.17, 0.12, 0.12], s * bulk), BODY)
    mesh.ellipsoid(ji["Chest"], add(w["Spine"], [0, 0.14 * s, 0]), scale([0.21, 0.24, 0.15], s * bulk), BODY)
    mesh.ellipsoid(ji["Head"], add(w["Head"], [0, 0.13 * s, 0]), scale([0.15, 0.16, 0.15], s), HEAD)
    if eyes:
        for x in (0.055, -0.055):
            mesh.ellipsoid(ji["Head"], add(w["Head"], scale([x, 0.15, 0.135], s)), scale([0.028, 0.036, 0.02], s),
                           DARK, seg=6, rings=3)
    for side in ("L", "R"):
        ua, la, ha = "UpperArm_" + side, "LowerArm_" + side, "Hand_" + side
        mesh.capsule(ji[ua], w[ua], w[la], r * 0.85, ARM)
        mesh.capsule(ji[la], w[la], w[ha], r * 0.75, ARM)
        mesh.ellipsoid(ji[ha], add(w[ha], [0, -0.03 * s, 0]), scale([0.05, 0.06, 0.05], s * bulk), ARM, seg=6, rings=4)
        ul, ll, ft = "UpperLeg_" + side, "LowerLeg_" + side, "Foot_" + side
        mesh.capsule(ji[ul], w[ul], w[ll], r * 1.15, LEG)
        mesh.capsule(ji[ll], w[ll], w[ft], r * 0.95, LEG)
        mesh.box(ji[ft], add(w[ft], [0, 0.0, 0.05 * s]), scale([0.06, 0.035, 0.11], s * bulk), LEG * 0.8)


def crowd_body(joints, s, mesh, ji):
    """The people: a few hundred of them on the road at once, so each has
    about 130 vertices (a software rasteriser shades every one of them)."""
    w = world_positions(joints)
    r = 0.08 * s
    mesh.blob(ji["Hips"], add(w["Hips"], [0, 0.02 * s, 0]), scale([0.17, 0.12, 0.12], s), BODY, seg=5, rings=2)
    mesh.blob(ji["Chest"], add(w["Spine"], [0, 0.15 * s, 0]), scale([0.21, 0.25, 0.15], s), BODY, seg=7, rings=3)
    mesh.blob(ji["Head"], add(w["Head"], [0, 0.13 * s, 0]), scale([0.15, 0.16, 0.15], s), HEAD, seg=6, rings=3)
    for side in ("L", "R"):
        ua, la, ha = "UpperArm_" + side, "LowerArm_" + side, "Hand_" + side
        mesh.pod(ji[ua], w[ua], w[la], r * 0.8, ARM, seg=4)
        mesh.pod(ji[la], w[la], add(w[ha], [0, -0.04 * s, 0]), r * 0.7, ARM, seg=4, radius_b=r * 0.8)
        ul, ll, ft = "UpperLeg_" + side, "LowerLeg_" + side, "Foot_" + side
        mesh.pod(ji[ul], w[ul], w[ll], r * 1.15, LEG, seg=4)
        mesh.pod(ji[ll], w[ll], w[ft], r * 0.95, LEG, seg=4, radius_b=r * 0.8)
        mesh.blob(ji[ft], add(w[ft], [0, -0.005 * s, 0.05 * s]), scale([0.06, 0.035, 0.11], s), LEG * 0.8, seg=4,
                  rings=2)


# A pose is {joint: {"r": quaternion, "t": translation}}; clips key poses in time.

def run_pose(u, rest, s, lean=12.0, arm_swing=45.0, punch=None):
    """u in 0..1 along one stride."""
    a = math.sin(2 * math.pi * u)
    c = math.cos(2 * math.pi * u)
    pose = {
        "Hips": {"t": add(rest["Hips"], [0, s * 0.035 * abs(math.sin(2 * math.pi * u)), 0]), "r": euler(0, 8 * a, 0)},
        "Spine": {"r": euler(lean, -10 * a, 0)},
        "Head": {"r": euler(-lean * 0.6, 6 * a, 0)},
        "UpperLeg_L": {"r": euler(-40 * a, 0, 0)},
        "UpperLeg_R": {"r": euler(40 * a, 0, 0)},
        "LowerLeg_L": {"r": euler(35 + 35 * c, 0, 0)},
        "LowerLeg_R": {"r": euler(35 - 35 * c, 0, 0)},
        "UpperArm_L": {"r": euler(arm_swing * a, 0, 8)},
        "UpperArm_R": {"r": euler(-arm_swing * a, 0, -8)},
        "LowerArm_L": {"r": euler(-70, 0, 0)},
        "LowerArm_R": {"r": euler(-70, 0, 0)},
    }
    if punch is not None:
        # A jab straight ahead from the shoulder, the elbow opening as it goes.
        side, share = punch
        pose["UpperArm_" + side] = {"r": euler(-85 * share - 20 * (1 - share), 0, 0)}
        pose["LowerArm_" + side] = {"r": euler(-90 * (1 - share), 0, 0)}
    return pose


def stride_pose(u, rest, s):
    """The crowd's run, u in 0..1 along one stride, read from far away: the
    left thigh reaches forward at u = 0.25 and back at 0.75 (the right half
    a stride later), the leg swinging through folds high under the body,
    the arms pump against the legs with bent elbows, and the body dips onto
    each step and rises between them."""
    def leg(v):
        swing = 46 * math.sin(2 * math.pi * v) + 6  # degrees forward of straight down
        through = math.cos(2 * math.pi * (v - 0.02))  # > 0 while the leg swings forward
        knee = 12 + 110 * max(0.0, through) ** 1.5 + 14 * max(0.0, -through)
        return swing, knee

    a = math.sin(2 * math.pi * u)
    c = math.cos(2 * math.pi * u)
    swing_l, knee_l = leg(u)
    swing_r, knee_r = leg(u + 0.5)
    bob = 0.065 * s * (abs(a) - 1)  # lowest as a foot lands under the body
    # The weight rocks over the foot on the ground (the left one about u = 0.5),
    # which is what reads of a run seen from behind.
    rock = -c
    return {
        "Hips": {"t": add(rest["Hips"], [0.03 * s * rock, bob, 0]), "r": euler(0, 9 * a, -5 * rock)},
        "Spine": {"r": euler(14, -12 * a, 8 * rock)},
        "Head": {"r": euler(-10, 5 * a, 0)},
        "UpperLeg_L": {"r": euler(-swing_l, 0, 0)},
        "UpperLeg_R": {"r": euler(-swing_r, 0, 0)},
        "LowerLeg_L": {"r": euler(knee_l, 0, 0)},
        "LowerLeg_R": {"r": euler(knee_r, 0, 0)},
        "Foot_L": {"r": euler(-0.25 * knee_l, 0, 0)},
        "Foot_R": {"r": euler(-0.25 * knee_r, 0, 0)},
        "UpperArm_L": {"r": euler(55 * a, 0, 16)},
        "UpperArm_R": {"r": euler(-55 * a, 0, -16)},
        "LowerArm_L": {"r": euler(-80 - 15 * a, 0, 0)},
        "LowerArm_R": {"r": euler(-80 + 15 * a, 0, 0)},
    }


def person_clips(rest, s):
    clips = {}
    clips["Idle"] = [(t, {
        "Hips": {"t": add(rest["Hips"], [0, -0.008 * s * (1 - math.cos(2 * math.pi * t / 2.0)), 0])},
        "Spine": {"r": euler(2 * math.sin(2 * math.pi * t / 2.0), 0, 0)},
        "Head": {"r": euler(0, 6 * math.sin(2 * math.pi * t / 2.0), 0)},
        "UpperArm_L": {"r": euler(0, 0, 6 + 3 * math.sin(2 * math.pi * t / 2.0))},
        "UpperArm_R": {"r": euler(0, 0, -6 - 3 * math.sin(2 * math.pi * t / 2.0))},
        "LowerArm_L": {"r": euler(-10, 0, 0)},
        "LowerArm_R": {"r": euler(-10, 0, 0)},
    }) for t in frange(0, 2.0, 9)]
    clips["Run"] = [(t, stride_pose(t / 0.5, rest, s)) for t in frange(0, 0.5, 17)]

    def attack(t):
        u = t / 0.6
        # Two jabs a cycle, right then left, while running in place.
        side = "R" if u < 0.5 else "L"
        share = math.sin(math.pi * ((u * 2) % 1.0)) ** 2
        return run_pose(u * 2 % 1.0, rest, s, lean=18, arm_swing=20, punch=(side, share))

    clips["Attack"] = [(t, attack(t)) for t in frange(0, 0.6, 13)]

    def die(t):
        fall = min(t / 0.45, 1.0)
        fall = 1 - (1 - fall) ** 2
        sink = max(0.0, (t - 0.6) / 0.6)
        return {
            "Hips": {"t": add(rest["Hips"], [0, -rest["Hips"][1] * 0.75 * fall - 0.6 * s * sink, -0.15 * s * fall]),
                     "r": euler(-80 * fall, 0, 0)},
            "Spine": {"r": euler(-10 * fall, 0, 0)},
            "Head": {"r": euler(-20 * fall, 0, 0)},
            "UpperArm_L": {"r": euler(-150 * fall, 0, 20 * fall)},
            "UpperArm_R": {"r": euler(-150 * fall, 0, -20 * fall)},
            "UpperLeg_L": {"r": euler(-30 * fall, 0, 0)},
            "UpperLeg_R": {"r": euler(-10 * fall, 0, 0)},
            "LowerLeg_L": {"r": euler(40 * fall, 0, 0)},
            "LowerLeg_R": {"r": euler(20 * fall, 0, 0)},
        }

    clips["Die"] = [(t, die(t)) for t in frange(0, 1.2, 13)]
    return clips


# Seconds into the boss's Death clip when it hits the ground (its controller
# calls the dust and the camera's jolt then).
DEATH_LANDS = 0.85


def boss_clips(rest, s):
    clips = {}
    breathe = lambda t: math.sin(2 * math.pi * t / 2.4)
    clips["Idle"] = [(t, {
        "Hips": {"t": add(rest["Hips"], [0, -0.01 * s * (1 - math.cos(2 * math.pi * t / 2.4)), 0])},
        "Spine": {"r": euler(6 + 2 * breathe(t), 0, 0)},
        "Chest": {"r": euler(0, 5 * breathe(t), 0)},
        "Head": {"r": euler(-6, -5 * breathe(t), 0)},
        "UpperArm_L": {"r": euler(-10, 0, 18 + 3 * breathe(t))},
        "UpperArm_R": {"r": euler(-10, 0, -18 - 3 * breathe(t))},
        "LowerArm_L": {"r": euler(-35, 0, 0)},
        "LowerArm_R": {"r": euler(-35, 0, 0)},
        "UpperLeg_L": {"r": euler(0, 0, 6)},
        "UpperLeg_R": {"r": euler(0, 0, -6)},
    }) for t in frange(0, 2.4, 9)]

    def punch(t):
        # Wind up, strike, recover: the strike lands at 0.2 s.
        if t < 0.14:
            k = t / 0.14
            arm, elbow, twist = -10 + 50 * k, -35 - 55 * k, 25 * k
        elif t < 0.22:
            k = (t - 0.14) / 0.08
            arm, elbow, twist = 40 - 135 * k, -90 + 85 * k, 25 - 55 * k
        else:
            k = (t - 0.22) / 0.23
            arm, elbow, twist = -95 + 85 * k, -5 - 30 * k, -30 + 30 * k
        return {
            "Spine": {"r": euler(8 + 8 * (twist < 0), twist, 0)},
            "UpperArm_R": {"r": euler(arm, 0, -10)},
            "LowerArm_R": {"r": euler(elbow, 0, 0)},
            "UpperArm_L": {"r": euler(-10, 0, 22)},
            "LowerArm_L": {"r": euler(-45, 0, 0)},
        }

    clips["Punch"] = [(t, punch(t)) for t in [0, 0.07, 0.14, 0.18, 0.22, 0.3, 0.38, 0.45]]
    clips["Hit"] = [(t, {
        "Spine": {"r": euler(-18 * math.sin(math.pi * t / 0.3), 0, 0)},
        "Head": {"r": euler(-22 * math.sin(math.pi * t / 0.3), 0, 0)},
    }) for t in frange(0, 0.3, 5)]

    def ease(t, a, b):
        k = min(max((t - a) / (b - a), 0.0), 1.0)
        return k * k * (3 - 2 * k)

    def death(t):
        # A heavy fall, not a collapse: the last blow rocks it back (to 0.25 s),
        # its knees give (to 0.55 s), it topples onto its back and lands at
        # DEATH_LANDS with a bounce, arms flung out on the ground.
        reel = math.sin(math.pi * min(t / 0.5, 1.0))
        buckle = ease(t, 0.2, 0.55)
        topple = ease(t, 0.5, DEATH_LANDS)
        bounce = math.sin(math.pi * min(max((t - DEATH_LANDS) / 0.22, 0.0), 1.0)) * (t > DEATH_LANDS)
        drop = 0.25 * buckle + 0.55 * topple
        return {
            "Hips": {"t": add(rest["Hips"], [0, -rest["Hips"][1] * drop + 0.06 * s * bounce, -0.35 * s * topple]),
                     "r": euler(-88 * topple + 7 * bounce, 0, 4 * buckle)},
            "Spine": {"r": euler(-16 * reel + 12 * buckle * (1 - topple), 0, 0)},
            "Chest": {"r": euler(-6 * reel, 8 * reel, 0)},
            "Head": {"r": euler(-28 * reel + 14 * topple - 10 * bounce, 18 * topple, 0)},
            "UpperArm_L": {"r": euler(-25 * reel - 10 * topple, 0, 35 + 25 * reel + 30 * topple)},
            "UpperArm_R": {"r": euler(-25 * reel - 10 * topple, 0, -35 - 25 * reel - 30 * topple)},
            "LowerArm_L": {"r": euler(-40 * (1 - topple) - 10, 0, 0)},
            "LowerArm_R": {"r": euler(-40 * (1 - topple) - 10, 0, 0)},
            "UpperLeg_L": {"r": euler(-55 * buckle * (1 - topple) - 20 * topple, 0, 10 * topple)},
            "UpperLeg_R": {"r": euler(-45 * buckle * (1 - topple) - 10 * topple, 0, -8 * topple)},
            "LowerLeg_L": {"r": euler(85 * buckle * (1 - topple) + 30 * topple, 0, 0)},
            "LowerLeg_R": {"r": euler(70 * buckle * (1 - topple) + 15 * topple, 0, 0)},
        }

    # Keys every 0.05 s, the landing among them.
    clips["Death"] = [(t, death(t)) for t in frange(0, 1.6, 33)]

    def taunt(t):
        # Arms thrown up and out, a roar at the sky, three pumps of the fists;
        # starts and ends in the idle stance so it loops into itself.
        up = ease(t, 0.0, 0.35) * (1 - ease(t, 1.25, 1.6))
        pump = math.sin(2 * math.pi * 3 * min(max((t - 0.35) / 0.9, 0.0), 1.0)) * up
        return {
            "Hips": {"t": add(rest["Hips"], [0, 0.03 * s * max(pump, 0.0), 0])},
            "Spine": {"r": euler(6 - 16 * up, 0, 0)},
            "Chest": {"r": euler(-4 * up, 6 * pump, 0)},
            "Head": {"r": euler(-6 - 24 * up, 0, 0)},
            "UpperArm_L": {"r": euler(-10 - 30 * up, 0, 18 + 95 * up + 12 * pump)},
            "UpperArm_R": {"r": euler(-10 - 30 * up, 0, -18 - 95 * up - 12 * pump)},
            "LowerArm_L": {"r": euler(-35 - 70 * up, 0, 0)},
            "LowerArm_R": {"r": euler(-35 - 70 * up, 0, 0)},
            "UpperLeg_L": {"r": euler(0, 0, 6 + 4 * up)},
            "UpperLeg_R": {"r": euler(0, 0, -6 - 4 * up)},
        }

    clips["Taunt"] = [(t, taunt(t)) for t in frange(0, 1.6, 33)]
    return clips


def rider_stance(rest, s, crouch=0.0, arms=70.0, lean=10.0):
    """Knees bent over the board, arms out for balance; crouch 0..1 goes lower."""
    bend = 35 + 40 * crouch
    # The hips drop by what the bent legs lose in height, so the feet stay on the deck.
    thigh = rest["UpperLeg_L"][1] - rest["LowerLeg_L"][1]
    shin = rest["LowerLeg_L"][1] - rest["Foot_L"][1]
    drop = thigh + shin - thigh * math.cos(math.radians(bend)) - shin * math.cos(math.radians(0.9 * bend))
    return {
        "Hips": {"t": add(rest["Hips"], [0, -drop, 0])},
        "Spine": {"r": euler(lean + 20 * crouch, 0, 0)},
        "Head": {"r": euler(-lean - 10 * crouch, 0, 0)},
        "UpperLeg_L": {"r": euler(-bend, 0, 6)},
        "UpperLeg_R": {"r": euler(-bend, 0, -6)},
        "LowerLeg_L": {"r": euler(bend * 1.9, 0, 0)},
        "LowerLeg_R": {"r": euler(bend * 1.9, 0, 0)},
        "Foot_L": {"r": euler(-bend * 0.9, 0, 0)},
        "Foot_R": {"r": euler(-bend * 0.9, 0, 0)},
        "UpperArm_L": {"r": euler(0, 0, arms)},
        "UpperArm_R": {"r": euler(0, 0, -arms)},
        "LowerArm_L": {"r": euler(-15, 0, 10)},
        "LowerArm_R": {"r": euler(-15, 0, -10)},
    }


def rider_clips(rest, s):
    clips = {}

    def ride(t):
        # One loop of 2 s: the knees give twice and a little unevenly, as on
        # a road's small bumps; the body sways from foot to foot; the arms
        # balance against each other, elbows soft, one rising as the other sinks.
        w = 2 * math.pi * t / 2.0
        give = 0.12 * math.sin(2 * w) + 0.06 * math.sin(3 * w + 1.0)
        p = rider_stance(rest, s, crouch=0.08 + give, lean=10 + 8 * give)
        sway = math.sin(w)
        p["Hips"]["r"] = euler(0, 3 * sway, 0)
        p["Spine"]["r"] = quat_mul(p["Spine"]["r"], euler(0, 0, 4 * sway))
        p["Chest"] = {"r": euler(0, -2 * sway, 3 * math.sin(w + 0.8))}
        p["Head"]["r"] = quat_mul(p["Head"]["r"], euler(0, 0, -4 * sway))
        raise_l = 50 + 15 * math.sin(w)
        raise_r = 50 - 15 * math.sin(w + 0.7)
        p["UpperArm_L"] = {"r": euler(-12 + 6 * math.sin(w + 2.0), 0, raise_l)}
        p["UpperArm_R"] = {"r": euler(-12 - 6 * math.sin(w + 2.6), 0, -raise_r)}
        p["LowerArm_L"] = {"r": euler(-32 - 12 * math.sin(w + 1.0), 0, 12)}
        p["LowerArm_R"] = {"r": euler(-32 + 12 * math.sin(w + 1.7), 0, -12)}
        return p

    clips["Ride"] = [(t, ride(t)) for t in frange(0, 2.0, 25)]
    clips["TakeOff"] = [(0.0, rider_stance(rest, s)), (0.15, rider_stance(rest, s, crouch=1.0, arms=40)),
                        (0.35, rider_stance(rest, s, crouch=-0.2, arms=110))]

    def air(t):
        p = rider_stance(rest, s, crouch=0.6, arms=115 + 6 * math.sin(2 * math.pi * t), lean=0)
        p["Hips"]["r"] = euler(0, 0, 5 * math.sin(2 * math.pi * t))
        return p

    clips["Air"] = [(t, air(t)) for t in frange(0, 1.0, 5)]
    clips["Land"] = [(0.0, rider_stance(rest, s, crouch=0.6, arms=100)), (0.1, rider_stance(rest, s, crouch=1.1, arms=55)),
                     (0.3, rider_stance(rest, s))]
    # Offsets from the rest pose, added over whatever the base layer plays.
    # A lean carves: the board banks, the hips shift over the inner edge
    # (the legs tilt back so the feet stay put), the body leans in, the head
    # stays nearer level and the outer arm rises. Toward the character's
    # left is toward glTF's +x, a turn of minus degrees about z.
    shift = 0.045
    tilt = math.degrees(math.atan2(shift, rest["UpperLeg_L"][1] - rest["Foot_L"][1]))
    for name, side in (("LeanLeft", 1), ("LeanRight", -1)):
        clips[name] = [(0.0, {
            "Deck": {"r": euler(0, 0, -side * 5)},
            "Hips": {"t": add(rest["Hips"], [side * shift * s, -0.02 * s, 0])},
            "UpperLeg_L": {"r": euler(0, 0, -side * tilt)},
            "UpperLeg_R": {"r": euler(0, 0, -side * tilt)},
            "Spine": {"r": euler(0, 0, -side * 12)},
            "Chest": {"r": euler(0, 0, -side * 4)},
            "Head": {"r": euler(0, 0, side * 10)},
            "UpperArm_L": {"r": euler(0, 0, -side * 10)},
            "UpperArm_R": {"r": euler(0, 0, -side * 10)},
        })]
    for name, sign in (("StanceLeft", 1), ("StanceRight", -1)):
        clips[name] = [(0.0, {"Hips": {"r": euler(0, sign * 25, 0)}, "Chest": {"r": euler(0, -sign * 15, 0)},
                              "Head": {"r": euler(0, -sign * 10, 0)}})]
    return clips


def frange(a, b, n):
    return [a + (b - a) * i / (n - 1) for i in range(n)]


# ---- glTF writing -------------------------------------------------------------------------


class Gltf:
    def __init__(self):
        self.bin = bytearray()
        self.doc = {"asset": {"version": "2.0", "generator": "Twotone make_models.py"},
                    "buffers": [], "bufferViews": [], "accessors": [], "nodes": [], "meshes": [],
                    "materials": [], "skins": [], "animations": [], "scenes": [{"nodes": []}], "scene": 0}

    def view(self, data, target=None, stride=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        v = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            v["target"] = target
        if stride:
            v["byteStride"] = stride
        self.bin += data
        self.doc["bufferViews"].append(v)
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, rows, kind, component="f", target=None, minmax=False, normalized=False):
        width = {"SCALAR": 1, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        code = {"f": 5126, "B": 5121, "H": 5123}[component]
        size = struct.calcsize("<" + component)
        flat = [c for r in rows for c in (r if isinstance(r, (list, tuple)) else [r])]
        data = struct.pack("<%d%s" % (len(flat), component), *flat)
        stride = width * size if target == 34962 and (width * size) % 4 == 0 else None
        a = {"bufferView": self.view(data, target, stride), "componentType": code, "count": len(rows), "type": kind}
        if normalized:
            a["normalized"] = True
        if minmax:
            cols = [[(r if isinstance(r, (list, tuple)) else [r])[i] for r in rows] for i in range(width)]
            a["min"] = [min(c) for c in cols]
            a["max"] = [max(c) for c in cols]
        self.doc["accessors"].append(a)
        return len(self.doc["accessors"]) - 1

    def material(self, name, colour):
        self.doc["materials"].append({"name": name, "pbrMetallicRoughness": {
            "baseColorFactor": colour, "metallicFactor": 0.0, "roughnessFactor": 1.0}})
        return len(self.doc["materials"]) - 1

    def write(self, path):
        while len(self.bin) % 4:
            self.bin.append(0)
        self.doc["buffers"] = [{"byteLength": len(self.bin)}]
        text = json.dumps(self.doc, separators=(",", ":")).encode()
        while len(text) % 4:
            text += b" "
        total = 12 + 8 + len(text) + 8 + len(self.bin)
        with open(path, "wb") as f:
            f.write(struct.pack("<III", 0x46546C67, 2, total))
            f.write(struct.pack("<II", len(text), 0x4E4F534A) + text)
            f.write(struct.pack("<II", len(self.bin), 0x004E4942) + bytes(self.bin))


def build(path, joints, meshes, clips):
    """joints: ordered {name: (parent, offset)}; meshes: [(node name, [(material name, colour, Mesh)])]."""
    g = Gltf()
    names = list(joints)
    index = {n: i for i, n in enumerate(names)}
    world = world_positions(joints)
    for n in names:
        parent, off = joints[n]
        node = {"name": n}
        if any(abs(c) > 1e-9 for c in off):
            node["translation"] = off
        g.doc["nodes"].append(node)
        if parent is None:
            g.doc["scenes"][0]["nodes"].append(index[n])
        else:
            g.doc["nodes"][index[parent]].setdefault("children", []).append(index[n])
    # Bind pose: joints unrotated, so each inverse bind is a plain shift back.
    ibm = []
    for n in names:
        p = world[n]
        ibm.append([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1])
    g.doc["skins"].append({"joints": list(range(len(names))), "inverseBindMatrices": g.accessor(ibm, "MAT4"),
                           "skeleton": index["Root"]})
    for node_name, primitives in meshes:
        prims = []
        for mat_name, colour, m in primitives:
            attributes = {
                "POSITION": g.accessor(m.pos, "VEC3", target=34962, minmax=True),
                "NORMAL": g.accessor(m.nrm, "VEC3", target=34962),
                "COLOR_0": g.accessor([[c, c, c] for c in m.shade], "VEC3", target=34962),
                "JOINTS_0": g.accessor([[j, 0, 0, 0] for j in m.joint], "VEC4", "B", target=34962),
                "WEIGHTS_0": g.accessor([[1.0, 0.0, 0.0, 0.0] for _ in m.joint], "VEC4", target=34962),
            }
            prims.append({"attributes": attributes, "indices": g.accessor(m.idx, "SCALAR", "H", target=34963),
                          "material": g.material(mat_name, colour)})
        g.doc["meshes"].append({"name": node_name, "primitives": prims})
        g.doc["nodes"].append({"name": node_name, "mesh": len(g.doc["meshes"]) - 1, "skin": 0})
        g.doc["scenes"][0]["nodes"].append(len(g.doc["nodes"]) - 1)
    for clip_name, keys in clips.items():
        animation = {"name": clip_name, "samplers": [], "channels": []}
        animated = {}
        for _, pose in keys:
            for j, parts in pose.items():
                for path_name in parts:
                    animated.setdefault((j, path_name), True)
        times = [t for t, _ in keys]
        time_accessor = g.accessor(times, "SCALAR", minmax=True)
        for (j, path_name) in animated:
            values = []
            for _, pose in keys:
                part = pose.get(j, {})
                if path_name == "r":
                    values.append(part.get("r", [0, 0, 0, 1]))
                else:
                    values.append(part.get("t", joints[j][1]))
            kind = "VEC4" if path_name == "r" else "VEC3"
            animation["samplers"].append({"input": time_accessor, "output": g.accessor(values, kind),
                                          "interpolation": "LINEAR"})
            animation["channels"].append({"sampler": len(animation["samplers"]) - 1, "target": {
                "node": index[j], "path": "rotation" if path_name == "r" else "translation"}})
        g.doc["animations"].append(animation)
    g.write(path)


def person(out):
    s = 1.0
    joints = humanoid(s, 0.92, 0.21, 0.1, 0.25, 0.42)
    ji = {n: i for i, n in enumerate(joints)}
    body = Mesh()
    crowd_body(joints, s, body, ji)
    build(os.path.join(out, "person.glb"), joints, [("Body", [("Body", [0.9, 0.9, 0.9, 1.0], body)])],
          person_clips(world_positions(joints), s))


def boss(out):
    s = 2.3
    joints = humanoid(s, 0.78, 0.3, 0.13, 0.27, 0.36)
    ji = {n: i for i, n in enumerate(joints)}
    body = Mesh()
    person_body(joints, s, body, ji, bulk=1.6)
    w = world_positions(joints)
    for x in (1, -1):  # horns
        base = add(w["Head"], scale([x * 0.1, 0.26, 0], s))
        body.capsule(ji["Head"], base, add(base, scale([x * 0.09, 0.16, 0], s)), 0.045 * s, 0.5, seg=6, rings=1,
                     radius_b=0.012 * s)
    build(os.path.join(out, "boss.glb"), joints, [("Body", [("Body", [0.9, 0.9, 0.9, 1.0], body)])],
          boss_clips(w, s))


def rider(out):
    s = 1.0
    joints = humanoid(s, 0.92, 0.21, 0.1, 0.25, 0.42)
    joints["Deck"] = ("Root", [0.0, 0.12, 0.0])
    # Feet a little apart along the board.
    for side, z in (("L", 0.16), ("R", -0.16)):
        parent, off = joints["UpperLeg_" + side]
        joints["UpperLeg_" + side] = (parent, [off[0] * 0.8, off[1], z])
    joints = {k: joints[k] for k in ["Root", "Deck"] + [k for k in joints if k not in ("Root", "Deck")]}
    ji = {n: i for i, n in enumerate(joints)}
    w = world_positions(joints)
    body = Mesh()
    person_body(joints, s, body, ji, eyes=False)
    # The head is its own mesh (a helmet with a visor), so it can take the
    # body's colour while the visor keeps its own.
    helmet = Mesh()
    helmet.ellipsoid(ji["Head"], add(w["Head"], [0, 0.15, -0.005]), [0.165, 0.15, 0.17], 1.0)
    visor = Mesh()
    visor.box(ji["Head"], add(w["Head"], [0, 0.13, 0.135]), [0.1, 0.035, 0.04], 0.2)
    board = Mesh()
    deck = w["Deck"]
    board.box(ji["Deck"], add(deck, [0, 0.02, 0]), [0.16, 0.025, 0.36], 1.0)
    for z in (0.36, -0.36):
        board.capsule(ji["Deck"], add(deck, [-0.16, 0.02, z]), add(deck, [0.16, 0.02, z]), 0.025, 1.0, seg=6, rings=1)
    wheels = Mesh()
    for x in (0.12, -0.12):
        for z in (0.25, -0.25):
            c = add(deck, [x, -0.06, z])
            wheels.capsule(ji["Deck"], add(c, [-0.025, 0, 0]), add(c, [0.025, 0, 0]), 0.045, 0.3, seg=8, rings=1)
    build(os.path.join(out, "rider.glb"), joints, [
        ("Body", [("Body", [0.9, 0.9, 0.9, 1.0], body)]),
        ("Helmet", [("Helmet", [0.9, 0.9, 0.9, 1.0], helmet), ("Visor", [0.1, 0.1, 0.12, 1.0], visor)]),
        ("Board", [("Deck", [0.95, 0.75, 0.2, 1.0], board), ("Wheels", [0.15, 0.15, 0.15, 1.0], wheels)]),
    ], rider_clips(w, s))


USAGE = """usage: make_models.py [OUTPUT_FOLDER]

Writes person.glb, boss.glb and rider.glb into OUTPUT_FOLDER (default: the
game's content/models folder)."""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = sys.argv[1:]
    if args and args[0] in ("-h", "--help"):
        print(USAGE)
        return 0
    if len(args) > 1 or (args and args[0].startswith("-")):
        print(USAGE, file=sys.stderr)
        return 2
    out = args[0] if args else os.path.join(here, "..", "content", "models")
    os.makedirs(out, exist_ok=True)
    person(out)
    boss(out)
    rider(out)
    for name in ("person", "boss", "rider"):
        print(os.path.join(out, name + ".glb"), os.path.getsize(os.path.join(out, name + ".glb")), "bytes")


if __name__ == "__main__":
    sys.exit(main())
