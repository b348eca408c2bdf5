#!/usr/bin/env python3
"""Routeline's level maker.

Reads the compact descriptions in this folder and writes the scene data the game loads:

  city.json         -> city/city_scene.json   the city every career level and free drive share
  career.json       -> levels/career/NN.json  the twenty career routes through the city
  free_tracks.json  -> levels/free/NN.json    the twenty sign levels on the free-mode ground plane
  (all of them)     -> ../docs/city_map.svg   the map: streets, stops, signals and every route

Run it after changing a description:  python3 content/city/make_city.py
Check the result:                      routeline check-content && routeline check-content --play
Only Python's standard library is used. The output is the same byte for byte for the same input.
"""

import argparse
import json
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.dirname(HERE)
NOTIFY = "/Canvas/Notification/NotificationText"

ROAD_TAG = "Road"
KERB_HEIGHT = 0.15
BUS_DOOR_FORWARD = 2.5  # metres ahead of the bus's middle: the front door of every bus
STOP_FROM_KERB = 1.5    # the bus's middle stands this far from the kerb at a stop


class DataError(Exception):
    pass


# ----------------------------------------------------------------------------------------------
# Scene-data helpers


def r3(v):
    return [round(float(c), 3) for c in v]


def obj(name, pos=None, yaw=None, comps=None, children=None, tag=None, active=None, rot=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    t = {}
    if pos is not None:
        t["position"] = r3(pos)
    if rot is not None:
        t["rotation"] = r3(rot)
    elif yaw is not None and abs(yaw) > 1e-6:
        t["rotation"] = [0, round(yaw, 3), 0]
    if t:
        o["transform"] = t
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def collider(size, center=None, trigger=False):
    f = {"size": r3(size)}
    if center is not None:
        f["center"] = r3(center)
    if trigger:
        f["isTrigger"] = True
    return {"class": "BoxCollider", "fields": f}


def visual(shape, size, color=None, material=None, center=None, pattern=None, pattern_color=None,
           pattern_scale=None, label=None, label_color=None, emissive=None, lit=None, shadows=None):
    f = {"shape": shape, "size": r3(size)}
    if center is not None:
        f["center"] = r3(center)
    if material:
        f["material"] = material
    if color:
        f["color"] = color
    if emissive:
        f["emissive"] = emissive
    if lit is not None:
        f["lit"] = lit
    if shadows is not None:
        f["castShadows"] = shadows
    if pattern:
        f["pattern"] = pattern
        if pattern_color:
            f["patternColor"] = pattern_color
        if pattern_scale:
            f["patternScale"] = round(pattern_scale, 3)
    if label:
        f["label"] = label
        if label_color:
            f["labelColor"] = label_color
    return {"class": "Visual", "fields": f}


def season(surface):
    """The season set a visible part takes (see docs/scene-data.md, Seasons)."""
    return {"class": "EnvrChecker", "fields": {"surface": surface}}


def nav_source(size, center):
    return {"class": "NavMeshSource", "fields": {"useBoxCollider": False, "size": r3(size), "center": r3(center)}}


def yaw_of(d):
    return math.degrees(math.atan2(d[0], d[1]))


def right_of(d):
    return (d[1], -d[0])


def add(p, d, k=1.0):
    return (p[0] + d[0] * k, p[1] + d[1] * k)


def v3(p, y=0.0):
    return [p[0], y, p[1]]


def norm(d):
    n = math.hypot(d[0], d[1])
    return (d[0] / n, d[1] / n)


# ----------------------------------------------------------------------------------------------
# Streets and places


def lane_offset(width):
    """Lateral offset of the lane the bus drives in (the kerb-side one), from the centre line."""
    if width >= 22:
        return 6.0
    if width >= 14:
        return 2.0
    return 1.75


class Street:
    def __init__(self, kind, index, desc):
        self.kind = kind  # "ns" or "ew"
        self.index = index
        self.pos = desc["x"] if kind == "ns" else desc["z"]
        self.width = desc["width"]
        self.name = desc["name"]
        self.speed = desc["speed"]
        self.lane = lane_offset(self.width)
        self.half = self.width / 2.0


class City:
    def __init__(self, desc):
        self.desc = desc
        self.ns = [Street("ns", i, s) for i, s in enumerate(desc["ns"])]
        self.ew = [Street("ew", j, s) for j, s in enumerate(desc["ew"])]
        self.pavement = desc["pavement"]
        self.junctions = desc.get("junctions", {})

    def jpos(self, i, j):
        return (self.ns[i].pos, self.ew[j].pos)

    def street(self, name):
        kind, idx = name[:2], name[2:]
        if kind not in ("ns", "ew") or not idx.isdigit():
            raise DataError("street '%s' is not ns<i> or ew<j>" % name)
        lines = self.ns if kind == "ns" else self.ew
        k = int(idx)
        if k >= len(lines):
            raise DataError("street '%s' does not exist" % name)
        return lines[k]

    def leg(self, a, b):
        """The street and heading of the drive from junction a to junction b (next to each other)."""
        if a[0] == b[0] and a[1] != b[1]:
            return self.ns[a[0]], (0.0, 1.0 if b[1] > a[1] else -1.0)
        if a[1] == b[1] and a[0] != b[0]:
            return self.ew[a[1]], (1.0 if b[0] > a[0] else -1.0, 0.0)
        raise DataError("junctions %s and %s are not on one street" % (list(a), list(b)))

    def place(self, loc):
        """A place on a street: (centre-line point, heading, street)."""
        st = self.street(loc["on"])
        f, t = loc["from"], loc["to"]
        if st.kind == "ns":
            a, b = (st.index, f), (st.index, t)
        else:
            a, b = (f, st.index), (t, st.index)
        _, d = self.leg(a, b)
        p = add(self.jpos(*a), d, loc.get("at", 0))
        return p, d, st

    def cross_half(self, street, j):
        """Half the width of the street crossing `street` at its junction number j."""
        other = self.ew[j] if street.kind == "ns" else self.ns[j]
        return other.half

    def bounds(self):
        r = self.desc.get("ringPavement", 8)
        x0 = self.ns[0].pos - self.ns[0].half - r
        x1 = self.ns[-1].pos + self.ns[-1].half + r
        z0 = self.ew[0].pos - self.ew[0].half - r
        z1 = self.ew[-1].pos + self.ew[-1].half + r
        return x0, x1, z0, z1


# ----------------------------------------------------------------------------------------------
# Driving lines: the lane the bus keeps along a route, with rounded turns


class Line:
    """A polyline in the xz plane with, per vertex, the speed to cruise at and the kerb's distance."""

    def __init__(self):
        self.pts = []
        self.speed = []
        self.kerb = []  # distance from the line to the kerb on the right

    def add(self, p, speed, kerb):
        if self.pts and math.hypot(p[0] - self.pts[-1][0], p[1] - self.pts[-1][1]) < 0.05:
            return
        self.pts.append(p)
        self.speed.append(speed)
        self.kerb.append(kerb)

    def cumulative(self):
        s = [0.0]
        for k in range(1, len(self.pts)):
            s.append(s[-1] + math.hypot(self.pts[k][0] - self.pts[k - 1][0], self.pts[k][1] - self.pts[k - 1][1]))
        return s

    def length(self):
        return self.cumulative()[-1]

    def at(self, dist):
        """Point, heading and kerb distance at a distance along the line."""
        s = self.cumulative()
        if dist < 0 or dist > s[-1]:
            raise DataError("%.0f m is off the route, which is %.0f m long" % (dist, s[-1]))
        for k in range(1, len(s)):
            if s[k] >= dist:
                seg = s[k] - s[k - 1]
                u = 0 if seg == 0 else (dist - s[k - 1]) / seg
                a, b = self.pts[k - 1], self.pts[k]
                d = norm((b[0] - a[0], b[1] - a[1]))
                return (a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u), d, min(self.kerb[k - 1], self.kerb[k])
        return self.pts[-1], (0, 1), self.kerb[-1]

    def project(self, p):
        """Distance along the line of the nearest point to p, and how far p is from it."""
        s = self.cumulative()
        best = (1e18, 0.0)
        for k in range(1, len(self.pts)):
            a, b = self.pts[k - 1], self.pts[k]
            ab = (b[0] - a[0], b[1] - a[1])
            L2 = ab[0] ** 2 + ab[1] ** 2
            u = 0 if L2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * ab[0] + (p[1] - a[1]) * ab[1]) / L2))
            q = (a[0] + ab[0] * u, a[1] + ab[1] * u)
            dd = math.hypot(p[0] - q[0], p[1] - q[1])
            if dd < best[0]:
                best = (dd, s[k - 1] + math.sqrt(L2) * u)
        return best[1], best[0]

    def straight_near(self, dist, span):
        """True when the line runs straight for `span` metres either side of the distance."""
        _, d0, _ = self.at(max(0.0, dist - span))
        _, d1, _ = self.at(min(self.length(), dist + span))
        return d0[0] * d1[0] + d0[1] * d1[1] > 0.999


def curve_speed(radius):
    return round(min(3.6 * math.sqrt(1.7 * radius), 60.0), 1)


def fillet(line, p_in, d_in, p_corner, d_out, radius, speed, kerb):
    """Adds a rounded corner at p_corner from heading d_in to heading d_out."""
    cross = d_in[0] * d_out[1] - d_in[1] * d_out[0]
    dot = d_in[0] * d_out[0] + d_in[1] * d_out[1]
    theta = math.atan2(abs(cross), dot)
    t = radius * math.tan(theta / 2)
    a = add(p_corner, d_in, -t)
    line.add(a, speed, kerb)
    # The centre is to the right of the heading for a right turn (cross < 0 with z north, x east).
    side = right_of(d_in) if cross < 0 else (-right_of(d_in)[0], -right_of(d_in)[1])
    c = add(a, side, radius)
    start = math.atan2(a[1] - c[1], a[0] - c[0])
    sweep = -theta if cross < 0 else theta
    n = 10
    cs = curve_speed(radius)
    for k in range(1, n + 1):
        ang = start + sweep * k / n
        line.add((c[0] + radius * math.cos(ang), c[1] + radius * math.sin(ang)), cs, kerb)


def intersect(p, d, q, e):
    den = d[0] * e[1] - d[1] * e[0]
    if abs(den) < 1e-9:
        return None
    t = ((q[0] - p[0]) * e[1] - (q[1] - p[1]) * e[0]) / den
    return (p[0] + d[0] * t, p[1] + d[1] * t)


def city_line(city, start, path):
    """The driving line from a start place through the junctions of the path, to the last one."""
    p0, d0, st0 = city.place(start)
    # The junction the start place drives towards.
    if st0.kind == "ns":
        first = (st0.index, start["to"])
        prev = (st0.index, start["from"])
    else:
        first = (start["to"], st0.index)
        prev = (start["from"], st0.index)
    nodes = [prev, first] + [tuple(n) for n in path]
    # Drop repeats of the first junction.
    clean = [nodes[0]]
    for n in nodes[1:]:
        if n != clean[-1]:
            clean.append(n)
    nodes = clean
    legs = []
    for a, b in zip(nodes, nodes[1:]):
        st, d = city.leg(a, b)
        legs.append((a, b, st, d))
    # Fill in the junctions between far-apart nodes of one street.
    line = Line()
    lane0 = legs[0][2].lane
    line.add(add(p0, right_of(d0), lane0), legs[0][2].speed, legs[0][2].half - lane0)
    for k in range(len(legs) - 1):
        a, b, st, d = legs[k]
        _, c, st2, e = legs[k + 1]
        if d == e:
            continue
        if d[0] * e[0] + d[1] * e[1] < -0.5:
            raise DataError("the path turns back on itself at junction %s" % list(b))
        pin = add(city.jpos(*b), right_of(d), st.lane)
        pout = add(city.jpos(*b), right_of(e), st2.lane)
        corner = intersect(pin, d, pout, e)
        cross = d[0] * e[1] - d[1] * e[0]
        radius = 9.0 if cross < 0 else 10.0
        fillet(line, pin, d, corner, e, radius, st.speed, st.half - st.lane)
    a, b, st, d = legs[-1]
    end = add(city.jpos(*b), right_of(d), st.lane)
    line.add(end, st.speed, st.half - st.lane)
    return line, nodes


# ----------------------------------------------------------------------------------------------
# Materials


MATERIALS = {
    "comment": "Surfaces of the city's streets and the sign tracks (materials/...), by resource path; a part with a season surface takes that instead.",
    "materials/asphalt": {"color": [0.22, 0.23, 0.25]},
    "materials/asphalt_track": {"color": [0.25, 0.26, 0.28]},
    "materials/pavement": {"color": [0.66, 0.65, 0.62]},
    "materials/kerb": {"color": [0.82, 0.81, 0.78]},
    "materials/grass": {"color": [0.33, 0.55, 0.27]},
    "materials/ground": {"color": [0.40, 0.52, 0.30]},
    "materials/marking_white": {"color": [0.95, 0.95, 0.92], "lit": False},
    "materials/marking_yellow": {"color": [0.98, 0.78, 0.15], "lit": False},
    "materials/tree_crown": {"color": [0.20, 0.45, 0.20]},
    "materials/tree_trunk": {"color": [0.40, 0.28, 0.18]},
    "materials/pole": {"color": [0.30, 0.32, 0.34]},
    "materials/lamp_red": {"color": [1.0, 0.12, 0.08], "emissive": [1.0, 0.1, 0.05], "lit": False},
    "materials/lamp_yellow": {"color": [1.0, 0.8, 0.1], "emissive": [1.0, 0.75, 0.05], "lit": False},
    "materials/lamp_green": {"color": [0.1, 1.0, 0.35], "emissive": [0.05, 1.0, 0.3], "lit": False},
    "materials/street_lamp": {"color": [1.0, 0.95, 0.8], "emissive": [0.9, 0.85, 0.6], "lit": False},
    "materials/shelter_glass": {"color": [0.55, 0.75, 0.85, 0.6]},
    "materials/water": {"color": [0.22, 0.45, 0.65]},
    "materials/barrier": {"color": [0.95, 0.45, 0.05]},
    "materials/slippery": {"color": [0.30, 0.42, 0.55]},
}


# ----------------------------------------------------------------------------------------------
# The city


class CityMaker:
    def __init__(self, city):
        self.city = city
        self.rng = random.Random(city.desc.get("seed", 1))
        self.count = {}

    def name(self, prefix):
        n = self.count.get(prefix, 0) + 1
        self.count[prefix] = n
        return "%s%d" % (prefix, n)

    def make(self):
        c = self.city
        x0, x1, z0, z1 = c.bounds()
        kids = []
        ground = obj("Ground", pos=[(x0 + x1) / 2, -0.52, (z0 + z1) / 2],
                     comps=[collider([x1 - x0 + 300, 1, z1 - z0 + 300]),
                            visual("Box", [x1 - x0 + 300, 1, z1 - z0 + 300], material="materials/ground", shadows=False),
                            season("ground")])
        kids.append(ground)
        kids.append(self.roads())
        kids.append(self.markings())
        kids.append(self.blocks())
        kids.append(self.junction_rules())
        kids.append(self.speed_signs())
        kids.append(self.shelters())
        kids.append(self.free_drive())
        streets = {"comment": "The city the career levels and free drive share: streets, blocks, signals, signs and bus stops. Made by city/make_city.py from city/city.json: change that file and run the maker, don't edit this one.",
                   "objects": [obj("Streets", children=kids)]}
        props = {"comment": "The city's street lamps and the trees round the ring road. Made by city/make_city.py from city/city.json.",
                 "objects": [self.lamps(), obj("RingTrees", children=self.ring_trees)]}
        return streets, props

    # Streets: one box per street, its whole length; junctions are where two overlap.
    def roads(self):
        c = self.city
        out = []
        zlo = c.ew[0].pos - c.ew[0].half
        zhi = c.ew[-1].pos + c.ew[-1].half
        xlo = c.ns[0].pos - c.ns[0].half
        xhi = c.ns[-1].pos + c.ns[-1].half
        for s in c.ns:
            out.append(obj(s.name, pos=[s.pos, -0.25, (zlo + zhi) / 2], tag=ROAD_TAG,
                           comps=[collider([s.width, 0.5, zhi - zlo]),
                                  visual("Box", [s.width, 0.02, zhi - zlo], material="materials/asphalt",
                                         center=[0, 0.25, 0], shadows=False), season("road")]))
        for s in c.ew:
            out.append(obj(s.name, pos=[(xlo + xhi) / 2, -0.25, s.pos], tag=ROAD_TAG,
                           comps=[collider([xhi - xlo, 0.5, s.width]),
                                  visual("Box", [xhi - xlo, 0.021, s.width], material="materials/asphalt",
                                         center=[0, 0.25, 0], shadows=False), season("road")]))
        return obj("Roads", children=out)

    def segments(self):
        """Every stretch of street between two junctions: (street, centre start, centre end, dir, a, b)."""
        c = self.city
        for s in c.ns:
            for j in range(len(c.ew) - 1):
                za = c.ew[j].pos + c.ew[j].half
                zb = c.ew[j + 1].pos - c.ew[j + 1].half
                yield s, (s.pos, za), (s.pos, zb), (0.0, 1.0), j, j + 1
        for s in c.ew:
            for i in range(len(c.ns) - 1):
                xa = c.ns[i].pos + c.ns[i].half
                xb = c.ns[i + 1].pos - c.ns[i + 1].half
                yield s, (xa, s.pos), (xb, s.pos), (1.0, 0.0), i, i + 1

    def markings(self):
        out = []
        for s, a, b, d, ia, ib in self.segments():
            L = math.hypot(b[0] - a[0], b[1] - a[1])
            mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
            yaw = yaw_of(d)
            r = right_of(d)
            kids = []
            y = 0.012
            if s.width >= 22:
                for off in (-0.2, 0.2):
                    kids.append(obj("Centre", pos=v3(add(mid, r, off), y), yaw=yaw,
                                    comps=[visual("Box", [0.15, 0.01, L], material="materials/marking_yellow", shadows=False)]))
                for off in (-4.0, 4.0):
                    kids.append(obj("Lanes", pos=v3(add(mid, r, off), y), yaw=yaw,
                                    comps=[visual("Box", [0.15, 0.01, L], material="materials/marking_white", shadows=False,
                                                  pattern="Dashes", pattern_color="#383a3f", pattern_scale=0.25)]))
            elif s.width >= 14:
                kids.append(obj("Centre", pos=v3(mid, y), yaw=yaw,
                                comps=[visual("Box", [0.18, 0.01, L], material="materials/marking_yellow", shadows=False)]))
            else:
                kids.append(obj("Centre", pos=v3(mid, y), yaw=yaw,
                                comps=[visual("Box", [0.15, 0.01, L], material="materials/marking_white", shadows=False,
                                              pattern="Dashes", pattern_color="#383a3f", pattern_scale=0.33)]))
            edge = s.half - (2.5 if s.width < 14 else 4.0)
            for off in (-edge, edge):
                kids.append(obj("Edge", pos=v3(add(mid, r, off), y), yaw=yaw,
                                comps=[visual("Box", [0.12, 0.01, L], material="materials/marking_white", shadows=False)]))
            name = "%s %d-%d" % (s.name, ia, ib)
            out.append(obj(name, children=kids))
        return obj("Markings", children=out)

    def block_rect(self, i, j):
        c = self.city
        return (c.ns[i].pos + c.ns[i].half, c.ns[i + 1].pos - c.ns[i + 1].half,
                c.ew[j].pos + c.ew[j].half, c.ew[j + 1].pos - c.ew[j + 1].half)

    def district_of(self, i, j):
        for d in self.city.desc["districts"]:
            if [i, j] in d["blocks"]:
                return d
        return self.city.desc["districts"][-1]

    def blocks(self):
        c = self.city
        out = []
        parks = [tuple(p) for p in c.desc.get("parks", [])]
        depot = tuple(c.desc.get("depot", [-1, -1]))
        for i in range(len(c.ns) - 1):
            for j in range(len(c.ew) - 1):
                xa, xb, za, zb = self.block_rect(i, j)
                kids = [self.pavement_box("Pavement", xa, xb, za, zb)]
                if (i, j) in parks:
                    kids += self.park(i, j, xa, xb, za, zb)
                elif (i, j) == depot:
                    kids += self.depot(xa, xb, za, zb)
                else:
                    kids += self.buildings(i, j, xa, xb, za, zb)
                out.append(obj("Block %d-%d" % (i, j), children=kids))
        # The pavement outside the ring road, all the way round.
        x0, x1, z0, z1 = c.bounds()
        ring = []
        xa, xb = c.ns[0].pos - c.ns[0].half, c.ns[-1].pos + c.ns[-1].half
        za, zb = c.ew[0].pos - c.ew[0].half, c.ew[-1].pos + c.ew[-1].half
        ring.append(self.pavement_box("South", x0, x1, z0, za))
        ring.append(self.pavement_box("North", x0, x1, zb, z1))
        ring.append(self.pavement_box("West", x0, xa, za, zb))
        ring.append(self.pavement_box("East", xb, x1, za, zb))
        # Trees along the outside of the ring.
        trees = []
        step = 36
        x = x0 + 20
        while x < x1 - 20:
            trees.append(self.tree((x, z0 + 3.5), 0.9))
            trees.append(self.tree((x, z1 - 3.5), 0.9))
            x += step
        z = z0 + 20
        while z < z1 - 20:
            trees.append(self.tree((x0 + 3.5, z), 0.9))
            trees.append(self.tree((x1 - 3.5, z), 0.9))
            z += step
        self.ring_trees = trees
        out.append(obj("Ring Pavement", children=ring))
        return obj("Blocks", children=out)

    def pavement_box(self, name, xa, xb, za, zb):
        w, d = xb - xa, zb - za
        kerb = [visual("Box", [w, KERB_HEIGHT, d], material="materials/pavement", center=[0, 0, 0], shadows=False),
                season("pavement")]
        kids = []
        for side, (px, pz, sx, sz) in {"KerbS": ((xa + xb) / 2, za + 0.15, w, 0.3),
                                        "KerbN": ((xa + xb) / 2, zb - 0.15, w, 0.3),
                                        "KerbW": (xa + 0.15, (za + zb) / 2, 0.3, d),
                                        "KerbE": (xb - 0.15, (za + zb) / 2, 0.3, d)}.items():
            kids.append(obj(side, pos=[px - (xa + xb) / 2, 0.005, pz - (za + zb) / 2],
                            comps=[visual("Box", [sx, KERB_HEIGHT + 0.01, sz], material="materials/kerb", shadows=False)]))
        return obj(name, pos=[(xa + xb) / 2, KERB_HEIGHT / 2, (za + zb) / 2],
                   comps=[collider([w, KERB_HEIGHT, d])] + kerb, children=kids)

    def buildings(self, i, j, xa, xb, za, zb):
        dist = self.district_of(i, j)
        p = self.city.pavement
        ia, ib, ja, jb = xa + p, xb - p, za + p, zb - p
        nx, nz = dist["lots"]
        gap = 4.0
        lw = (ib - ia - gap * (nx - 1)) / nx
        ld = (jb - ja - gap * (nz - 1)) / nz
        out = []
        for a in range(nx):
            for b in range(nz):
                inner = 0 < a < nx - 1 and 0 < b < nz - 1
                if inner and nx > 2 and nz > 2:
                    # The middle of a big block is a courtyard.
                    continue
                roll = self.rng.random()
                h = self.rng.uniform(*dist["heights"])
                col = self.rng.choice(dist["colors"])
                cx = ia + a * (lw + gap) + lw / 2
                cz = ja + b * (ld + gap) + ld / 2
                w = lw * self.rng.uniform(0.82, 1.0)
                d = ld * self.rng.uniform(0.82, 1.0)
                if roll < 0.08:
                    continue  # an empty lot
                name = self.name("Building")
                kids = []
                # A roof cap of a darker shade, and on tall towers a set-back top.
                kids.append(obj("Roof", pos=[0, h / 2 + 0.15, 0],
                                comps=[visual("Box", [w + 0.4, 0.3, d + 0.4], color="#4a4a4f"), season("roof")]))
                # The walls take the wall season set: at night they go dark and their windows light up.
                if h > 35:
                    kids.append(obj("Top", pos=[0, h / 2 + 3.3, 0],
                                    comps=[visual("Box", [w * 0.6, 6, d * 0.6], color=col, pattern="Windows",
                                                  pattern_color=dist["windows"], pattern_scale=dist["windowScale"]),
                                           season("wall")]))
                out.append(obj(name, pos=[cx, KERB_HEIGHT + h / 2, cz],
                               comps=[collider([w, h, d]),
                                      visual("Box", [w, h, d], color=col, pattern="Windows",
                                             pattern_color=dist["windows"], pattern_scale=dist["windowScale"]),
                                      season("wall")],
                               children=kids))
        return out

    def tree(self, p, scale=1.0):
        h = 3.2 * scale
        return obj(self.name("Tree"), pos=[p[0], KERB_HEIGHT, p[1]],
                   comps=[collider([0.5, h, 0.5], center=[0, h / 2, 0]),
                          visual("Cylinder", [0.4 * scale, h, 0.4 * scale], material="materials/tree_trunk", center=[0, h / 2, 0]),
                          season("trunk")],
                   children=[obj("Crown", pos=[0, h + 1.2 * scale, 0],
                                 comps=[visual("Sphere", [3.6 * scale, 3.2 * scale, 3.6 * scale], material="materials/tree_crown"),
                                        season("tree_leaves")])])

    def park(self, i, j, xa, xb, za, zb):
        p = self.city.pavement
        out = [obj("Lawn", pos=[(xa + xb) / 2, KERB_HEIGHT + 0.01, (za + zb) / 2],
                   comps=[visual("Box", [xb - xa - 2 * p, 0.02, zb - za - 2 * p], material="materials/grass", shadows=False),
                          season("grass")])]
        w, d = xb - xa - 2 * p, zb - za - 2 * p
        out.append(obj("Pond", pos=[(xa + xb) / 2 + w * 0.15, KERB_HEIGHT + 0.02, (za + zb) / 2 - d * 0.1],
                       comps=[visual("Cylinder", [w * 0.3, 0.02, d * 0.25], material="materials/water", shadows=False)]))
        out.append(obj("Path", pos=[(xa + xb) / 2, KERB_HEIGHT + 0.02, (za + zb) / 2],
                       comps=[visual("Box", [3, 0.02, d], material="materials/pavement", shadows=False)]))
        trees = []
        for k in range(16):
            tx = self.rng.uniform(xa + p + 4, xb - p - 4)
            tz = self.rng.uniform(za + p + 4, zb - p - 4)
            if abs(tx - (xa + xb) / 2) < 4:
                tx += 8
            trees.append(self.tree((tx, tz), self.rng.uniform(0.9, 1.5)))
        out.append(obj("Trees", children=trees))
        return out

    def depot(self, xa, xb, za, zb):
        p = self.city.pavement
        h = 9
        w = xb - xa - 2 * p - 40
        d = (zb - za - 2 * p) * 0.45
        cx = (xa + xb) / 2
        cz = zb - p - d / 2
        return [obj("Bus Garage", pos=[cx, KERB_HEIGHT + h / 2, cz],
                    comps=[collider([w, h, d]),
                           visual("Box", [w, h, d], color="#c8553d", pattern="Stripes", pattern_color="#f0e6d2",
                                  pattern_scale=0.2, label="ROUTELINE DEPOT", label_color="#ffffff")]),
                obj("Yard", pos=[cx, KERB_HEIGHT + 0.01, za + p + (zb - za - 2 * p) * 0.27],
                    comps=[visual("Box", [w, 0.02, (zb - za - 2 * p) * 0.5], material="materials/asphalt", shadows=False)])]

    # Rule checks of the junctions: traffic lights on every approach, stop signs on the minor ones.
    def approaches(self, i, j):
        """(street, heading, stop-line point on the centre line) of every way into junction [i, j]."""
        c = self.city
        out = []
        jp = c.jpos(i, j)
        if j > 0:
            out.append((c.ns[i], (0.0, 1.0), (jp[0], jp[1] - c.ew[j].half - 1.0), "ns"))
        if j < len(c.ew) - 1:
            out.append((c.ns[i], (0.0, -1.0), (jp[0], jp[1] + c.ew[j].half + 1.0), "ns"))
        if i > 0:
            out.append((c.ew[j], (1.0, 0.0), (jp[0] - c.ns[i].half - 1.0, jp[1]), "ew"))
        if i < len(c.ns) - 1:
            out.append((c.ew[j], (-1.0, 0.0), (jp[0] + c.ns[i].half + 1.0, jp[1]), "ew"))
        return out

    def junction_rules(self):
        c = self.city
        out = []
        for key in sorted(c.junctions, key=lambda k: [int(v) for v in k.split(",")]):
            kind = c.junctions[key]
            i, j = [int(v) for v in key.split(",")]
            kids = []
            for st, d, stop, axis in self.approaches(i, j):
                r = right_of(d)
                yaw = yaw_of(d)
                tag = {(0.0, 1.0): "N", (0.0, -1.0): "S", (1.0, 0.0): "E", (-1.0, 0.0): "W"}[d]
                if kind == "light":
                    kids.append(self.signal("Signal" + tag, st, d, stop))
                elif kind.startswith("stop-") and kind[5:] == axis:
                    kids.append(self.stop_sign("Stop" + tag, st, d, stop))
                # Stop line across the approach half.
                if kind == "light" or (kind.startswith("stop-") and kind[5:] == axis):
                    kids.append(obj("Line" + tag, pos=v3(add(add(stop, d, -0.3), r, st.half / 2), 0.013), yaw=yaw,
                                    comps=[visual("Box", [st.half, 0.01, 0.45], material="materials/marking_white", shadows=False)]))
                if kind == "light":
                    zebra = add(add(stop, d, 2.2), r, 0)
                    kids.append(obj("Crossing" + tag, pos=v3(zebra, 0.013), yaw=yaw,
                                    comps=[visual("Box", [st.width - 1, 0.01, 3], material="materials/marking_white",
                                                  shadows=False, pattern="Stripes", pattern_color="#383a3f", pattern_scale=1.0)]))
            out.append(obj("Junction %d-%d" % (i, j), children=kids))
        return obj("Junctions", children=out)

    def signal(self, name, st, d, stop):
        """A traffic light: its judging volume on the approach half before the stop line, its lamps on a pole."""
        r = right_of(d)
        half = st.half
        vol = add(add(stop, d, -2.0), r, (half + 0.7) / 2)
        pole = add(stop, r, half + 0.8)
        rel = (pole[0] - vol[0], pole[1] - vol[1])
        # The pole's place in the volume's own frame (x right, z forward).
        lx = rel[0] * r[0] + rel[1] * r[1]
        lz = rel[0] * d[0] + rel[1] * d[1]
        lamps = []
        for k, (lname, mat, y) in enumerate((("Red", "materials/lamp_red", 4.9), ("Yellow", "materials/lamp_yellow", 4.5),
                                              ("Green", "materials/lamp_green", 4.1))):
            lamps.append(obj(lname, pos=[lx, y, lz - 0.2], active=(lname == "Red"),
                             comps=[visual("Sphere", [0.3, 0.3, 0.1], material=mat, shadows=False)]))
        head = obj("Head", pos=[lx, 4.5, lz], comps=[visual("Box", [0.45, 1.3, 0.3], color="#1d1f22")])
        post = obj("Pole", pos=[lx, 0, lz], comps=[collider([0.3, 4, 0.3], center=[0, 2, 0]),
                                                    visual("Cylinder", [0.18, 4.0, 0.18], material="materials/pole", center=[0, 2, 0])])
        return obj(name, pos=v3(vol), yaw=yaw_of(d),
                   comps=[collider([half - 1.3, 4, 4], center=[0, 2, 0], trigger=True),
                          {"class": "TrafficSignal", "fields": {"texttype": NOTIFY, "Red": "./Red", "Green": "./Green", "Yellow": "./Yellow"}}],
                   children=[post, head] + lamps)

    def stop_sign(self, name, st, d, stop):
        r = right_of(d)
        half = st.half
        vol = add(add(stop, d, -3.0), r, (half + 0.7) / 2)
        post = add(stop, r, half + 0.8)
        rel = (post[0] - vol[0], post[1] - vol[1])
        lx = rel[0] * r[0] + rel[1] * r[1]
        lz = rel[0] * d[0] + rel[1] * d[1]
        return obj(name, pos=v3(vol), yaw=yaw_of(d),
                   comps=[collider([half - 1.3, 4, 6], center=[0, 2, 0], trigger=True),
                          {"class": "StopChecker", "fields": {"texttype": NOTIFY}}],
                   children=[self.sign_post("Sign", (lx, lz), "STOP", "#c0392b", "#ffffff")])

    def sign_post(self, name, local, text, plate, ink, height=2.6):
        return obj(name, pos=[local[0], 0, local[1]],
                   comps=[collider([0.2, height, 0.2], center=[0, height / 2, 0]),
                          visual("Cylinder", [0.09, height, 0.09], material="materials/pole", center=[0, height / 2, 0])],
                   children=[obj("Plate", pos=[0, height + 0.2, 0],
                                 comps=[visual("Box", [0.85, 0.85, 0.06], color=plate, label=text, label_color=ink)])])

    def speed_signs(self):
        out = []
        for k, s in enumerate(self.city.desc.get("speedSigns", [])):
            p, d, st = self.city.place(s)
            r = right_of(d)
            vol = add(p, r, (st.half + 0.7) / 2)
            post = add(p, r, st.half + 0.8)
            rel = (post[0] - vol[0], post[1] - vol[1])
            lx = rel[0] * r[0] + rel[1] * r[1]
            lz = rel[0] * d[0] + rel[1] * d[1]
            out.append(obj("Limit%d %s" % (s["limit"], s["on"] + "-%d-%d" % (s["from"], s["to"])), pos=v3(vol), yaw=yaw_of(d),
                           comps=[collider([st.half - 1.3, 4, 4], center=[0, 2, 0], trigger=True),
                                  {"class": "SpeedChecker", "fields": {"Speed": s["limit"], "Message": NOTIFY}}],
                           children=[self.sign_post("Sign", (lx, lz), str(s["limit"]), "#ffffff", "#111111")]))
        return obj("SpeedLimits", children=out)

    def shelters(self):
        out = []
        for name in sorted(self.city.desc.get("stops", {})):
            p, d, st = self.city.place(self.city.desc["stops"][name])
            r = right_of(d)
            at = add(p, r, st.half + 3.6)
            out.append(shelter(name, at, d))
        return obj("BusStops", children=out)

    def lamps(self):
        c = self.city
        out = []
        for s, a, b, d, ia, ib in self.segments():
            if s.width < 22:
                continue
            L = math.hypot(b[0] - a[0], b[1] - a[1])
            r = right_of(d)
            k = 20.0
            while k < L - 10:
                for side in (-1, 1):
                    q = add(add(a, d, k), r, side * (s.half + 0.7))
                    out.append(obj(self.name("Lamp"), pos=v3(q, KERB_HEIGHT), yaw=yaw_of(d) + (90 if side > 0 else -90),
                                   comps=[collider([0.25, 6, 0.25], center=[0, 3, 0]),
                                          visual("Cylinder", [0.14, 6, 0.14], material="materials/pole", center=[0, 3, 0]),
                                          season("lamp_post")],
                                   children=[obj("Head", pos=[0, 6.0, 0.8],
                                                 comps=[visual("Box", [0.35, 0.15, 1.6], material="materials/street_lamp", shadows=False),
                                                        season("lamp")])]))
                k += 45.0
        return obj("StreetLamps", children=out)

    def free_drive(self):
        starts = []
        for k, s in enumerate(self.city.desc.get("freeDriveStarts", [])):
            p, d, st = self.city.place(s)
            q = add(p, right_of(d), st.lane)
            starts.append(obj("Start%d" % (k + 1), pos=v3(q), yaw=yaw_of(d)))
        # A tour round the ring for the unattended check of free drive: from each start, once round.
        tours = []
        for k, s in enumerate(self.city.desc.get("freeDriveStarts", [])):
            line = ring_tour(self.city, s)
            tours.append(obj("Tour%d" % (k + 1), comps=[driving_line(line)]))
        return obj("FreeDrive", comps=[{"class": "FreeDriveStart", "fields": {"points": ["./Start%d" % (k + 1) for k in range(len(starts))],
                                                                               "tours": ["./Tour%d" % (k + 1) for k in range(len(tours))]}}],
                   children=starts + tours)


def ring_tour(city, start):
    """A drive once round the ring road from a free-drive start, turning right at each corner."""
    p, d, st = city.place(start)
    n_i, n_j = len(city.ns) - 1, len(city.ew) - 1
    corners = [(n_i, 0), (n_i, n_j), (0, n_j), (0, 0)]  # anticlockwise seen from above: east, north, west, south
    # Keep the ring on the right-hand side... the ring is driven anticlockwise (left turns) when starting
    # eastbound on the south ring; pick the order that follows the start's heading.
    if st.kind == "ew":
        here = (start["to"], st.index)
    else:
        here = (st.index, start["to"])
    order = []
    heading = d
    cur = here
    for _ in range(5):
        # The corner ahead along the heading.
        if heading[0] > 0:
            nxt = (n_i, cur[1])
        elif heading[0] < 0:
            nxt = (0, cur[1])
        elif heading[1] > 0:
            nxt = (cur[0], n_j)
        else:
            nxt = (cur[0], 0)
        order.append(nxt)
        # Turn left at the corner to stay on the ring.
        heading = (-heading[1], heading[0])
        cur = nxt
    line, _ = city_line(city, start, order)
    return line


def shelter(name, at, d):
    yaw = yaw_of(d)
    return obj(name, pos=v3(at, KERB_HEIGHT), yaw=yaw,
               comps=[collider([4.5, 2.6, 1.5], center=[0.3, 1.3, 0])],
               children=[
                   obj("Roof", pos=[0.3, 2.65, 0], comps=[visual("Box", [1.8, 0.12, 4.8], color="#2f3b45")]),
                   obj("Back", pos=[1.1, 1.3, 0], comps=[visual("Box", [0.08, 2.4, 4.5], material="materials/shelter_glass")]),
                   obj("Bench", pos=[0.7, 0.45, 0], comps=[visual("Box", [0.5, 0.1, 3.0], color="#7a5230")]),
                   obj("Sign", pos=[-0.7, 0, 2.6],
                       comps=[visual("Cylinder", [0.09, 2.8, 0.09], material="materials/pole", center=[0, 1.4, 0])],
                       children=[obj("Plate", pos=[0, 2.9, 0], yaw=90,
                                     comps=[visual("Box", [0.9, 0.6, 0.06], color="#1f6fb2", label="BUS", label_color="#ffffff")])]),
                   obj("Name", pos=[0.3, 2.9, 0], yaw=90,
                       comps=[visual("Box", [3.6, 0.35, 0.05], color="#ffffff", label=name.upper(), label_color="#1f2d3a")]),
               ])


def driving_line(line):
    return {"class": "DrivingLine",
            "fields": {"points": [[round(p[0], 2), 0, round(p[1], 2)] for p in line.pts],
                       "speeds": [round(s, 1) for s in line.speed]}}


# ----------------------------------------------------------------------------------------------
# Levels: route points, passengers, rules and hurdles placed along a driving line


class LevelMaker:
    def __init__(self, track, number, desc, line, nav_y=0.0):
        self.track = track
        self.number = number
        self.desc = desc
        self.line = line
        self.route = []
        self.passengers = []
        self.walkways = []
        self.rules = []
        self.hurdles = []
        self.scenery = []
        self.count = {}

    def uname(self, prefix):
        n = self.count.get(prefix, 0) + 1
        self.count[prefix] = n
        return prefix if n == 1 and prefix in ("Gate", "Boarding", "DropOff", "Finish", "PickPoint") else "%s%d" % (prefix, n)

    def where(self, item, stops):
        if "stop" in item:
            if item["stop"] not in stops:
                raise DataError("no bus stop named '%s' in city.json" % item["stop"])
            p, d, st = stops[item["stop"]]
            dist, off = self.line.project(p)
            _, ld, _ = self.line.at(dist)
            if off > st.half + 1 or ld[0] * d[0] + ld[1] * d[1] < 0.9:
                raise DataError("the stop '%s' is not on this route in its direction of travel" % item["stop"])
            return dist
        return float(item["at"])

    def build(self, stops, root_name, intro):
        items = self.desc["route"]
        n = len(items)
        stop_index = 0
        names = []
        for k, item in enumerate(items):
            kind = item["kind"]
            dist = self.where(item, stops)
            item["_dist"] = dist
            label = {"gate": "Gate", "pick": "PickPoint", "board": "Boarding", "drop": "DropOff",
                     "dropoff": "DropOff", "finish": "Finish"}[kind]
            names.append(self.uname(label))
        last_d = -1
        for k, item in enumerate(items):
            if item["_dist"] <= last_d:
                raise DataError("route point %d (%s) comes before the one ahead of it along the route" % (k + 1, item["kind"]))
            last_d = item["_dist"]
        # Each point sits in a parent of its own; the next one is named relative to it.
        for k, item in enumerate(items):
            kind = item["kind"]
            last = k == n - 1
            if last and kind not in ("dropoff", "finish", "drop"):
                raise DataError("the last route point must end the level (dropoff, drop or finish), not %s" % kind)
            if not last and kind in ("dropoff", "finish"):
                raise DataError("a %s ends the level, so it must be the last route point" % kind)
            nxt = "../../Point%d" % (k + 2) if not last else None
            holder = "Point%d" % (k + 1)
            self.route.append(self.point(holder, names[k], kind, item, nxt, last, k == 0))
        for r in self.desc.get("rules", []):
            self.rule(r)
        for h in self.desc.get("hurdles", []):
            self.hurdle(h)
        route = obj("Route", comps=[driving_line(self.line)], children=self.route)
        kids = [intro, route]
        if self.passengers:
            kids.append(obj("Passengers", children=self.passengers))
        if self.walkways:
            kids.append(obj("Walkways", children=self.walkways))
        kids.append(obj("RouteSurface", children=self.route_surface()))
        kids.append(obj("Rules", children=self.rules))
        kids.append(obj("Hurdles", children=self.hurdles))
        if self.scenery:
            kids.append(obj("Scenery", children=self.scenery))
        return obj(root_name, active=False, children=kids)

    def frame(self, dist):
        p, d, kerb = self.line.at(dist)
        return p, d, right_of(d), kerb

    def point(self, holder, name, kind, item, nxt, last, first):
        dist = item["_dist"]
        p, d, r, kerb = self.frame(dist)
        if kind in ("gate", "finish"):
            width = kerb * 2 + 2
            comps = [collider([width, 4, 4], center=[-(kerb - 1), 2, 0], trigger=True)]
            kids = []
            if kind == "gate":
                comps.append({"class": "CheckPoint", "fields": {"NextPoint": nxt}})
            else:
                kids = [obj("Confetti1", pos=[-kerb, 3, 0], active=False), obj("Confetti2", pos=[kerb - 1, 3, 0], active=False)]
                comps.append({"class": "FinishPoint", "fields": {"confettiObject": ["./Confetti1", "./Confetti2"]}})
                kids.append(obj("Line", pos=[-(kerb - 1), 0.014, 0],
                                comps=[visual("Box", [width, 0.01, 2.0], color="#ffffff", pattern="Checker",
                                              pattern_color="#111111", pattern_scale=1.0, lit=False, shadows=False)]))
            if kind == "gate":
                kids.append(obj("Arch", pos=[-(kerb - 1), 0, 0],
                                children=[obj("Left", pos=[-width / 2, 2.5, 0], comps=[visual("Box", [0.3, 5, 0.3], color="#f5b700")]),
                                          obj("Right", pos=[width / 2, 2.5, 0], comps=[visual("Box", [0.3, 5, 0.3], color="#f5b700")]),
                                          obj("Top", pos=[0, 5.1, 0], comps=[visual("Box", [width, 0.3, 0.3], color="#f5b700")])]))
            pt = obj(name, pos=v3(p), yaw=yaw_of(d), comps=comps, children=kids, tag="checkpoint")
            return obj(holder, active=True if first else False, children=[pt])
        # Stops: the bus is brought to the kerb, 1.5 m from it; the volume covers its lane and the kerb side.
        stop = add(p, r, kerb - STOP_FROM_KERB)
        local_lane = -(kerb - STOP_FROM_KERB)
        box = collider([kerb + 2.5, 4, 6], center=[(local_lane + STOP_FROM_KERB) / 2 - 0.5, 2, 0], trigger=True)
        door = add(add(p, r, kerb - 0.25), d, BUS_DOOR_FORWARD)
        kids = []
        comps = [box]
        self.walkway(p, d, kerb)
        if kind == "pick":
            kids.append(obj("Kerb", pos=v3(add(p, r, kerb + 1), KERB_HEIGHT)))
            comps.append({"class": "PickPoint", "fields": {"Destination": "../Kerb", "NextPoint": nxt}})
        elif kind == "board":
            count = int(item.get("passengers", 3))
            names = []
            for q in range(count):
                pname = self.passenger_name("Boarding")
                names.append("../../../Passengers/" + pname)
                # A queue along the kerb at the stop, the first near the door.
                along = BUS_DOOR_FORWARD - 1.0 - q * 1.6
                side = kerb + 1.6 + (q % 2) * 1.1
                at = add(add(p, r, side), d, along)
                self.passengers.append({"prefab": "prefabs/passenger.json", "name": pname,
                                        "transform": {"position": r3(v3(at, KERB_HEIGHT))}})
            kids.append(obj("Door", pos=v3(door)))
            comps.append({"class": "Sitting_Script", "fields": {"Passengers": names, "Destination": "../Door",
                                                                "NextPoint": nxt,
                                                                "canskip_obj": "/Canvas/SkipBoardingBtn"}})
        elif kind in ("drop", "dropoff"):
            if kind == "drop":
                names = []
                for q in range(4):
                    pname = self.passenger_name("Leaving")
                    names.append("../../../Passengers/" + pname)
                    at = add(add(p, r, kerb - 0.25), d, BUS_DOOR_FORWARD - q * 0.3)
                    self.passengers.append({"prefab": "prefabs/passenger.json", "name": pname, "active": False,
                                            "transform": {"position": r3(v3(at))}})
                for w in range(2):
                    kids.append(obj("WalkTo%d" % (w + 1), pos=v3(add(add(p, r, kerb + 2.6), d, -7 + w * 16), KERB_HEIGHT)))
                comps.append({"class": "Droping_Script", "fields": {"Passengers": names, "Destination": ["../WalkTo1", "../WalkTo2"],
                                                                    "NextPoint": nxt, "IsLast": last}})
            else:
                comps.append({"class": "DropPoint", "fields": {"NextPoint": None, "IsLast": True}})
        pt = obj(name, pos=v3(stop), yaw=yaw_of(d), comps=comps, tag="checkpoint")
        return obj(holder, active=True if first else False, children=[pt] + kids)

    def passenger_name(self, prefix):
        n = self.count.get("p" + prefix, 0) + 1
        self.count["p" + prefix] = n
        return "%s%d" % (prefix, n)

    def route_surface(self):
        """The road along the driving line as walkable ground, so the route line's path finder has a way
        to draw from the bus to each checkpoint."""
        out = []
        pts = self.line.pts
        for k in range(1, len(pts)):
            a, b = pts[k - 1], pts[k]
            length = math.hypot(b[0] - a[0], b[1] - a[1])
            if length < 0.5:
                continue
            d = ((b[0] - a[0]) / length, (b[1] - a[1]) / length)
            mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
            out.append(obj("Lane%d" % (len(out) + 1), pos=v3(mid), yaw=yaw_of(d),
                           comps=[nav_source([7, 0.1, length + 7], [0, -0.05, 0])]))
        return out

    def walkway(self, p, d, kerb):
        """The ground passengers walk on at a stop: the pavement beside it and the kerb side of the road."""
        r = right_of(d)
        name = "Walk%d" % (len(self.walkways) + 1)
        pave = add(p, r, kerb + 2.5)
        road = add(p, r, kerb - 1.1)
        self.walkways.append(obj(name, pos=v3(p), yaw=yaw_of(d), children=[
            obj("Pavement", pos=[kerb + 2.5, 0, 0], comps=[nav_source([5, KERB_HEIGHT, 34], [0, KERB_HEIGHT / 2, 0])]),
            obj("Kerbside", pos=[kerb - 1.1, 0, 0], comps=[nav_source([2.2, 0.1, 34], [0, -0.05, 0])]),
        ]))
        del pave, road

    def rule(self, r):
        kind = r["kind"]
        dist = float(r["at"])
        p, d, rr, kerb = self.frame(dist)
        half = kerb + 0.5  # the lane and the kerb side of this direction
        width = half + 1.5
        centre_x = -(width / 2) + (kerb)  # in the rule's own frame, measured from the line
        sign_local = (kerb + 1.0, 0)
        if kind == "speed":
            name = "SpeedLimit%d" % int(r["limit"])
            name = self.unique_rule(name)
            self.rules.append(obj(name, pos=v3(p), yaw=yaw_of(d),
                                  comps=[collider([width, 4, 4], center=[kerb - width / 2, 2, 0], trigger=True),
                                         {"class": "SpeedChecker", "fields": {"Speed": r["limit"], "Message": NOTIFY}}],
                                  children=[sign_post_obj("Sign", sign_local, str(int(r["limit"])), "#ffffff", "#111111")]))
        elif kind == "stopsign":
            name = self.unique_rule("StopSign")
            self.rules.append(obj(name, pos=v3(p), yaw=yaw_of(d),
                                  comps=[collider([width, 4, 6], center=[kerb - width / 2, 2, 0], trigger=True),
                                         {"class": "StopChecker", "fields": {"texttype": NOTIFY}}],
                                  children=[sign_post_obj("Sign", (kerb + 1.0, 2.5), "STOP", "#c0392b", "#ffffff"),
                                            obj("Line", pos=[kerb - width / 2, 0.013, 3.2],
                                                comps=[visual("Box", [width, 0.01, 0.45], material="materials/marking_white", shadows=False)])]))
        elif kind == "light":
            name = self.unique_rule("TrafficLight")
            lamps = []
            for lname, mat, y in (("Red", "materials/lamp_red", 4.9), ("Yellow", "materials/lamp_yellow", 4.5),
                                  ("Green", "materials/lamp_green", 4.1)):
                lamps.append(obj(lname, pos=[kerb + 1.0, y, 1.8], active=(lname == "Red"),
                                 comps=[visual("Sphere", [0.3, 0.3, 0.1], material=mat, shadows=False)]))
            self.rules.append(obj(name, pos=v3(p), yaw=yaw_of(d),
                                  comps=[collider([width, 4, 4], center=[kerb - width / 2, 2, 0], trigger=True),
                                         {"class": "TrafficSignal", "fields": {"texttype": NOTIFY, "Red": "./Red", "Green": "./Green", "Yellow": "./Yellow"}}],
                                  children=[obj("Pole", pos=[kerb + 1.0, 0, 2.0],
                                                comps=[collider([0.3, 4, 0.3], center=[0, 2, 0]),
                                                       visual("Cylinder", [0.18, 4, 0.18], material="materials/pole", center=[0, 2, 0])]),
                                            obj("Head", pos=[kerb + 1.0, 4.5, 2.0], comps=[visual("Box", [0.45, 1.3, 0.3], color="#1d1f22")]),
                                            obj("Crossing", pos=[kerb - width / 2 + 0.5, 0.014, 4.5],
                                                comps=[visual("Box", [kerb * 2 + 1, 0.01, 3], material="materials/marking_white", shadows=False,
                                                              pattern="Stripes", pattern_color="#383a3f", pattern_scale=1.0)])] + lamps))
        elif kind == "sign":
            name = self.unique_rule(r.get("name", "Sign"))
            self.rules.append(obj(name, pos=v3(p), yaw=yaw_of(d),
                                  comps=[collider([width, 4, 4], center=[kerb - width / 2, 2, 0], trigger=True),
                                         {"class": "AudioSource", "fields": {"playOnAwake": False}},
                                         {"class": "SignMessage", "fields": {"sound": ".", "textmessage": r["text"], "texttype": NOTIFY}}],
                                  children=[sign_post_obj("Post", sign_local, r.get("plate", "!"), r.get("color", "#ffffff"), r.get("ink", "#111111"))]))
        else:
            raise DataError("unknown rule kind '%s' (speed, stopsign, light, sign)" % kind)

    def unique_rule(self, name):
        n = self.count.get("r" + name, 0) + 1
        self.count["r" + name] = n
        return name if n == 1 else "%s%d" % (name, n)

    def hurdle(self, h):
        dist = float(h["at"])
        p, d, r, kerb = self.frame(dist)
        off = h.get("offset", kerb - 1.3)
        q = add(p, r, off)
        name = "RoadWorks%d" % (len(self.hurdles) + 1)
        self.hurdles.append(obj(name, pos=v3(q, 0.55), yaw=yaw_of(d), tag="Hurdle",
                                comps=[collider([1.2, 1.1, 2.4]),
                                       visual("Box", [1.2, 1.1, 2.4], material="materials/barrier", pattern="Stripes",
                                              pattern_color="#ffffff", pattern_scale=1.5, label="ROAD WORKS", label_color="#111111"),
                                       {"class": "NavMeshObstacle", "fields": {"useBoxCollider": True}}]))


def sign_post_obj(name, local, text, plate, ink, height=2.6):
    return obj(name, pos=[local[0], 0, local[1]],
               comps=[collider([0.2, height, 0.2], center=[0, height / 2, 0]),
                      visual("Cylinder", [0.09, height, 0.09], material="materials/pole", center=[0, height / 2, 0])],
               children=[obj("Plate", pos=[0, height + 0.2, 0],
                             comps=[visual("Box", [0.85, 0.85, 0.06], color=plate, label=text, label_color=ink)])])


def intro_camera(clip, look_from, look_at, active=False):
    dx, dy, dz = look_at[0] - look_from[0], look_at[1] - look_from[1], look_at[2] - look_from[2]
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return obj("IntroCam", pos=look_from, rot=[round(pitch, 2), round(yaw, 2), 0], active=active,
               comps=[{"class": "Camera", "fields": {"depth": 1, "fieldOfView": 50}},
                      {"class": "ActivationAnimation", "fields": {"clip": clip, "length": 6,
                                                                  "onEnd": [{"target": ".", "class": "animstop", "op": "endAnimation"}]}},
                      {"class": "animstop"}])


# ----------------------------------------------------------------------------------------------
# Free-mode tracks on the ground plane


class Track:
    """A two-way road from the origin, northwards, built from straights and curves."""

    WIDTH = 14.0
    LANE = 1.75

    def __init__(self, pieces, start=(0.0, 0.0), heading=(0.0, 1.0)):
        self.centre = [start]
        self.dirs = [heading]
        p, d = start, heading
        for piece in pieces:
            kind = piece[0]
            if kind == "s":
                p = add(p, d, piece[1])
                self.centre.append(p)
                self.dirs.append(d)
            elif kind in ("l", "r"):
                radius, angle = piece[1], math.radians(piece[2])
                sign = 1 if kind == "l" else -1
                n = max(4, int(piece[2] / 7.5))
                side = (-d[1], d[0]) if kind == "l" else (d[1], -d[0])
                c = add(p, side, radius)
                a0 = math.atan2(p[1] - c[1], p[0] - c[0])
                for k in range(1, n + 1):
                    a = a0 + sign * angle * k / n
                    q = (c[0] + radius * math.cos(a), c[1] + radius * math.sin(a))
                    nd = norm((q[0] - p[0], q[1] - p[1]))
                    self.centre.append(q)
                    self.dirs.append(nd)
                    p = q
                ang = math.atan2(d[1], d[0]) + sign * angle
                d = (math.cos(ang), math.sin(ang))
                self.dirs[-1] = d
            else:
                raise DataError("unknown track piece '%s' (s, l, r)" % kind)
        self.end = p
        self.end_dir = d

    def lane_line(self, speed):
        line = Line()
        kerb = self.WIDTH / 2 - self.LANE
        for k, p in enumerate(self.centre):
            if k == 0:
                d = self.dirs[1] if len(self.dirs) > 1 else self.dirs[0]
            elif k == len(self.centre) - 1:
                d = self.dirs[k]
            else:
                a, b = self.centre[k - 1], self.centre[k + 1]
                d = norm((b[0] - a[0], b[1] - a[1]))
            line.add(add(p, right_of(d), self.LANE), speed, kerb)
        # Slower on curves: the speed of the tightest bend the next few points make.
        for k in range(1, len(line.pts) - 1):
            a, b, c = line.pts[k - 1], line.pts[k], line.pts[k + 1]
            r = circumradius(a, b, c)
            if r < 200:
                line.speed[k] = min(line.speed[k], curve_speed(r))
        return line

    def road_objects(self, prefix="Road"):
        out = []
        for k in range(1, len(self.centre)):
            a, b = self.centre[k - 1], self.centre[k]
            L = math.hypot(b[0] - a[0], b[1] - a[1])
            d = norm((b[0] - a[0], b[1] - a[1]))
            mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
            extra = 0 if L > 30 else 1.2  # short pieces of a curve overlap so the surface has no gaps
            kids = [obj("Centre", pos=[0, 0.26, 0], comps=[visual("Box", [0.18, 0.01, L], material="materials/marking_yellow", shadows=False)])]
            for side in (-1, 1):
                kids.append(obj("Edge" + ("L" if side < 0 else "R"), pos=[side * (self.WIDTH / 2 - 0.3), 0.26, 0],
                                comps=[visual("Box", [0.12, 0.01, L], material="materials/marking_white", shadows=False)]))
                kids.append(obj("Kerb" + ("L" if side < 0 else "R"), pos=[side * (self.WIDTH / 2 + 2.0), 0.25 + KERB_HEIGHT / 2, 0],
                                comps=[collider([4.0, KERB_HEIGHT, L + extra]),
                                       visual("Box", [4.0, KERB_HEIGHT, L + extra], material="materials/pavement", shadows=False)]))
            out.append(obj("%s%d" % (prefix, k), pos=[mid[0], -0.25, mid[1]], yaw=yaw_of(d), tag=ROAD_TAG,
                           comps=[collider([self.WIDTH, 0.5, L + extra]),
                                  visual("Box", [self.WIDTH, 0.03, L + extra], material="materials/asphalt_track", center=[0, 0.25, 0], shadows=False)],
                           children=kids))
        return out


def circumradius(a, b, c):
    ab = math.hypot(b[0] - a[0], b[1] - a[1])
    bc = math.hypot(c[0] - b[0], c[1] - b[1])
    ca = math.hypot(a[0] - c[0], a[1] - c[1])
    area2 = abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]))
    if area2 < 1e-9:
        return 1e9
    return ab * bc * ca / (2 * area2)


def side_road(name, start, end, width=14.0):
    d = norm((end[0] - start[0], end[1] - start[1]))
    L = math.hypot(end[0] - start[0], end[1] - start[1])
    mid = ((start[0] + end[0]) / 2, (start[1] + end[1]) / 2)
    return obj(name, pos=[mid[0], -0.25, mid[1]], yaw=yaw_of(d), tag=ROAD_TAG,
               comps=[collider([width, 0.5, L]),
                      visual("Box", [width, 0.03, L], material="materials/asphalt_track", center=[0, 0.25, 0], shadows=False)],
               children=[obj("Centre", pos=[0, 0.26, 0], comps=[visual("Box", [0.18, 0.01, L], material="materials/marking_yellow", shadows=False)])])


# ----------------------------------------------------------------------------------------------
# The map


def svg_map(city, careers, frees, path):
    x0, x1, z0, z1 = city.bounds()
    pad = 20
    W = 1100
    scale = W / (x1 - x0 + 2 * pad)
    H = (z1 - z0 + 2 * pad) * scale

    def X(x):
        return (x - x0 + pad) * scale

    def Y(z):
        return H - (z - z0 + pad) * scale

    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" font-family="sans-serif">' % (W + 300, H, W + 300, H),
           '<rect x="0" y="0" width="%d" height="%d" fill="#eef0ea"/>' % (W + 300, H)]
    # Blocks, parks.
    parks = [tuple(p) for p in city.desc.get("parks", [])]
    for i in range(len(city.ns) - 1):
        for j in range(len(city.ew) - 1):
            xa = city.ns[i].pos + city.ns[i].half
            xb = city.ns[i + 1].pos - city.ns[i + 1].half
            za = city.ew[j].pos + city.ew[j].half
            zb = city.ew[j + 1].pos - city.ew[j + 1].half
            fill = "#a8d08d" if (i, j) in parks else "#d8d2c4"
            out.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s"/>' % (X(xa), Y(zb), (xb - xa) * scale, (zb - za) * scale, fill))
    for s in city.ns:
        out.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="#555"/>' % (X(s.pos - s.half), Y(city.ew[-1].pos + city.ew[-1].half), s.width * scale, (city.ew[-1].pos - city.ew[0].pos + city.ew[0].width) * scale))
        out.append('<text x="%.1f" y="%.1f" font-size="10" fill="#222" transform="rotate(-90 %.1f %.1f)">%s</text>' % (X(s.pos) - 3, Y(city.ew[0].pos) - 30, X(s.pos) - 3, Y(city.ew[0].pos) - 30, s.name))
    for s in city.ew:
        out.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="#555"/>' % (X(city.ns[0].pos - city.ns[0].half), Y(s.pos + s.half), (city.ns[-1].pos - city.ns[0].pos + city.ns[0].width) * scale, s.width * scale))
        out.append('<text x="%.1f" y="%.1f" font-size="10" fill="#222">%s</text>' % (X(city.ns[0].pos) + 30, Y(s.pos) - 6, s.name))
    for key, kind in city.junctions.items():
        i, j = [int(v) for v in key.split(",")]
        p = city.jpos(i, j)
        colour = "#e74c3c" if kind == "light" else "#c0392b"
        if kind == "light":
            out.append('<circle cx="%.1f" cy="%.1f" r="5" fill="#f1c40f" stroke="#222"/>' % (X(p[0]), Y(p[1])))
        else:
            out.append('<rect x="%.1f" y="%.1f" width="8" height="8" fill="%s"/>' % (X(p[0]) - 4, Y(p[1]) - 4, colour))
    for s in city.desc.get("speedSigns", []):
        p, d, st = city.place(s)
        out.append('<circle cx="%.1f" cy="%.1f" r="3" fill="#fff" stroke="#c0392b" stroke-width="1.5"/>' % (X(p[0] + right_of(d)[0] * st.half), Y(p[1] + right_of(d)[1] * st.half)))
    for name, loc in sorted(city.desc.get("stops", {}).items()):
        p, d, st = city.place(loc)
        q = add(p, right_of(d), st.half + 3)
        out.append('<rect x="%.1f" y="%.1f" width="6" height="6" fill="#1f6fb2"/>' % (X(q[0]) - 3, Y(q[1]) - 3))
        out.append('<text x="%.1f" y="%.1f" font-size="8" fill="#1f3f6f">%s</text>' % (X(q[0]) + 4, Y(q[1]) + 3, name))
    colours = ["#e6194b", "#3cb44b", "#4363d8", "#f58231", "#911eb4", "#46f0f0", "#f032e6", "#bcf60c", "#008080", "#9a6324",
               "#800000", "#808000", "#000075", "#e6beff", "#aaffc3", "#ffd8b1", "#fabebe", "#ffe119", "#808080", "#000000"]
    for k, (number, title, line) in enumerate(careers):
        pts = " ".join("%.1f,%.1f" % (X(p[0]), Y(p[1])) for p in line.pts)
        c = colours[k % len(colours)]
        off = (k % 5 - 2) * 0.8
        out.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="2.2" stroke-opacity="0.85" transform="translate(%.1f %.1f)"/>' % (pts, c, off, off))
        e = line.pts[-1]
        out.append('<text x="%.1f" y="%.1f" font-size="9" font-weight="bold" fill="%s">%d</text>' % (X(e[0]) + 3, Y(e[1]) - 3, c, number))
        out.append('<rect x="%d" y="%d" width="10" height="10" fill="%s"/><text x="%d" y="%d" font-size="11">Career %d: %s (%.0f m)</text>' % (W + 10, 20 + k * 17, c, W + 25, 29 + k * 17, number, title, line.length()))
    y = 20 + len(careers) * 17 + 20
    out.append('<text x="%d" y="%d" font-size="11">Yellow: traffic lights. Red squares: stop signs.</text>' % (W + 10, y))
    out.append('<text x="%d" y="%d" font-size="11">Blue: bus stops. Rings: speed limits.</text>' % (W + 10, y + 15))
    out.append('</svg>')
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


# ----------------------------------------------------------------------------------------------


def write_json(path, data):
    text = json.dumps(data, indent=1, ensure_ascii=False)
    with open(path, "w") as f:
        f.write(text + "\n")


def merge_materials(path):
    """Puts the city's own surfaces into the material library, keeping every other entry as it is."""
    try:
        with open(path) as f:
            library = json.load(f)
    except FileNotFoundError:
        library = {}
    for key, value in MATERIALS.items():
        if key != "comment":
            library[key] = value
    if "comment" not in library:
        library = {"comment": MATERIALS["comment"], **library}
    lines = ["{"]
    items = list(library.items())
    for k, (key, value) in enumerate(items):
        lines.append("  %s: %s%s" % (json.dumps(key), json.dumps(value), "," if k < len(items) - 1 else ""))
    lines.append("}")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def load(name):
    with open(os.path.join(HERE, name)) as f:
        return json.load(f)


def make_career(city, desc, number, stops):
    start = dict(city.desc["careerStart"])
    start["at"] = desc.get("startAt", 16)
    line, nodes = city_line(city, start, desc["path"])
    root = "Level%02d" % number
    p0, d0, _ = line.at(10)
    look_at = [p0[0] - 2, 1.5, p0[1] + 14]
    yaw = math.radians(desc.get("introAngle", -25 + (number * 37) % 50))
    back = (-(math.sin(yaw) * d0[1] + math.cos(yaw) * d0[0]) * 0 - math.sin(yaw) * 34, -math.cos(yaw) * 34)
    cam = [p0[0] + back[0], 15.0 + (number % 4) * 2, p0[1] + back[1]]
    intro = intro_camera("intro_career_%02d" % number, cam, look_at)
    maker = LevelMaker("career", number, desc, line)
    level = maker.build(stops, root, intro)
    comment = "Career level %d, \"%s\": %s Made by city/make_city.py from city/career.json; the city it drives through is city/city_scene.json." % (
        number, desc["title"], desc.get("comment", ""))
    return {"comment": comment, "objects": [level]}, line


FREE_SIGN_KINDS = ["CentreLine", "Stop", "TrafficLight", "Yield", "SpeedLimit", "Test", "TurnRight", "Slippery",
                   "TurnLeft", "SpeedLimit", "RoadBend", "SpeedBreaker", "RoadWork", "NoLeftTurn", "NoParking",
                   "SpeedLimit", "NoUTurn", "RoadClosed", "NoLeftTurn", "Test"]


def make_free(desc, number):
    track = Track(desc["track"])
    line = track.lane_line(desc.get("speed", 35))
    root = "Level%02d" % number
    p0, d0, _ = line.at(5)
    # On with its level: the free-mode track shows it from the start (the career track's level
    # controller switches its intro camera on itself).
    intro = intro_camera("intro_free_%02d" % number, [p0[0] - 18, 16.0, p0[1] - 30], [p0[0], 1.0, p0[1] + 30], active=True)
    maker = LevelMaker("free", number, desc, line)
    level = maker.build({}, root, intro)
    kids = level["children"]
    town = track.road_objects()
    for k, road in enumerate(desc.get("sideRoads", [])):
        town.append(side_road("SideRoad%d" % (k + 1), road[0], road[1]))
    for k, sign in enumerate(desc.get("signs", [])):
        p, d, rr, kerb = maker.frame(float(sign["at"]))
        side = sign.get("side", 1)
        q = add(p, rr, side * (kerb + 1.2) if side > 0 else -(Track.WIDTH - Track.LANE) - 1.2 + 0 * kerb)
        town.append(obj("Sign%d %s" % (k + 1, sign["kind"]), pos=v3(q, KERB_HEIGHT), yaw=yaw_of(d),
                        comps=[{"class": "RoadSign", "fields": {"kind": sign["kind"]}}],
                        children=[sign_post_obj("Post", (0, 0), sign.get("plate", ""), sign.get("color", "#ffffff"), sign.get("ink", "#111111"), 2.4)]))
    for k, patch in enumerate(desc.get("surfaces", [])):
        p, d, rr, kerb = maker.frame(float(patch["at"]))
        mid = add(p, rr, -Track.LANE)
        town.append(obj("Surface%d %s" % (k + 1, patch["kind"]), pos=v3(mid, 0.0), yaw=yaw_of(d), tag=ROAD_TAG,
                        comps=[{"class": "BoxCollider", "fields": {"size": [Track.WIDTH, 0.02, patch["length"]], "center": [0, 0.01, 0],
                                                                   "friction": patch.get("grip", 0.3)}},
                               visual("Box", [Track.WIDTH - 0.6, 0.02, patch["length"]], material="materials/slippery", center=[0, 0.01, 0], shadows=False,
                                      pattern="Stripes", pattern_color="#5f7d96", pattern_scale=0.5)]))
    for k, bump in enumerate(desc.get("bumps", [])):
        p, d, rr, kerb = maker.frame(float(bump["at"]))
        mid = add(p, rr, -Track.LANE)
        town.append(obj("SpeedBreaker%d" % (k + 1), pos=v3(mid, 0.0), yaw=yaw_of(d), tag=ROAD_TAG,
                        children=[obj("Up", pos=[0, 0, -0.55], rot=[-12, 0, 0], comps=[collider([Track.WIDTH, 0.12, 1.2]), visual("Box", [Track.WIDTH, 0.12, 1.2], color="#f1c40f", pattern="Stripes", pattern_color="#222222", pattern_scale=1.0)]),
                                  obj("Down", pos=[0, 0, 0.55], rot=[12, 0, 0], comps=[collider([Track.WIDTH, 0.12, 1.2]), visual("Box", [Track.WIDTH, 0.12, 1.2], color="#f1c40f", pattern="Stripes", pattern_color="#222222", pattern_scale=1.0)])]))
    for k, bar in enumerate(desc.get("barriers", [])):
        q = bar["at"]
        yaw = bar.get("yaw", 0)
        town.append(obj("Barrier%d" % (k + 1), pos=[q[0], 0.6, q[1]], yaw=yaw, tag="Hurdle",
                        comps=[collider([bar.get("width", 14), 1.2, 0.8]),
                               visual("Box", [bar.get("width", 14), 1.2, 0.8], material="materials/barrier", pattern="Stripes",
                                      pattern_color="#ffffff", pattern_scale=1.0, label="ROAD CLOSED", label_color="#111111")]))
    kids.append(obj("Town", children=town))
    comment = "Free-mode level %d, \"%s\": %s Made by city/make_city.py from city/free_tracks.json." % (number, desc["title"], desc.get("comment", ""))
    return {"comment": comment, "objects": [level]}, line, track


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--content", default=CONTENT, help="the content folder to write into")
    ap.add_argument("--map", default=os.path.join(os.path.dirname(CONTENT), "docs", "city_map.svg"), help="where the map goes")
    args = ap.parse_args()
    try:
        city = City(load("city.json"))
        cm = CityMaker(city)
        streets, props = cm.make()
        write_json(os.path.join(args.content, "city", "city_streets.json"), streets)
        write_json(os.path.join(args.content, "city", "city_props.json"), props)
        merge_materials(os.path.join(args.content, "materials.json"))
        stops = {name: city.place(loc) for name, loc in city.desc.get("stops", {}).items()}
        careers = []
        for k, desc in enumerate(load("career.json")["levels"]):
            try:
                data, line = make_career(city, desc, k + 1, stops)
            except DataError as e:
                raise DataError("career.json: level %d (%s): %s" % (k + 1, desc.get("title", "?"), e))
            write_json(os.path.join(args.content, "levels", "career", "%02d.json" % (k + 1)), data)
            careers.append((k + 1, desc["title"], line))
        frees = []
        for k, desc in enumerate(load("free_tracks.json")["levels"]):
            try:
                data, line, track = make_free(desc, k + 1)
            except DataError as e:
                raise DataError("free_tracks.json: level %d (%s): %s" % (k + 1, desc.get("title", "?"), e))
            write_json(os.path.join(args.content, "levels", "free", "%02d.json" % (k + 1)), data)
            frees.append((k + 1, desc["title"], line))
        if args.map:
            svg_map(city, careers, frees, args.map)
    except DataError as e:
        print("make_city: " + str(e), file=sys.stderr)
        return 1
    print("make_city: the city, %d career levels and %d free-mode levels written" % (len(careers), len(frees)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
