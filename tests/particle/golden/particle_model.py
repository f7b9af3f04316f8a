#!/usr/bin/env python3
"""An independent model of the particle engine's seeded behaviour, written from the engine's
description (the generator's recurrence and seeding, the order of the random draws, the emission,
aging, movement and appearance rules, the single-precision fields), used to compute the golden
particle states that tests/particle/test_particle_goldens.cpp compares the engine with.

    python3 tests/particle/golden/particle_model.py tests/particle/golden

writes emissions.txt (one burst per region shape and distribution) and update20.txt (20 update
steps of a system with death, step and gravity). The scenarios here and in the test must match.
"""
import math
import struct
import sys


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


# ---- the generator (WELL512, seeded by a linear congruential sequence) ----------------------------
class Random:
    def __init__(self, seed=0):
        self.set_seed(seed)

    def set_seed(self, seed):
        s = seed & 0xFFFFFFFF
        self.state = []
        for _ in range(16):
            s = ((s * 214013 + 2531011) & 0xFFFFFFFF) >> 16
            self.state.append(s)
        self.index = 0

    def next(self):
        st = self.state
        M = 0xFFFFFFFF
        i = self.index & 15
        a = st[i]
        c = st[(i + 13) & 15]
        b = (a ^ c ^ (a << 16) ^ (c << 15)) & M
        c = st[(i + 9) & 15]
        c ^= c >> 11
        a = b ^ c
        st[i] = a
        d = a ^ ((a << 5) & 0xDA442D24)
        i = (i + 15) & 15
        self.index = i
        a = st[i]
        st[i] = (a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28)) & M
        return st[i]

    def int(self, n):
        r = self.next()
        m = abs(n)
        return r % m if m else 0

    def real(self, x):
        u = self.next() * (1.0 / 4294967296.0)
        return u if x == 1.0 else u * x


R = Random()


# ---- records ----------------------------------------------------------------------------------------
class Type:
    def __init__(self):
        self.life = (100, 100)
        self.speed = [0.0] * 4
        self.direction = [0.0] * 4
        self.angle = [0.0] * 4
        self.ang_relative = False
        self.size_x = [1.0, 1.0, 0.0, 0.0]
        self.size_y = [1.0, 1.0, 0.0, 0.0]
        self.grav = (0.0, 270.0)
        self.death = (0, 0)  # number, type
        self.step = (0, 0)
        self.colour_mode = 0
        self.colours = [0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0]
        self.alpha = (1.0, 1.0, 1.0)

    def set4(self, name, a, b, c, d):
        setattr(self, name, [f32(a), f32(b), f32(c), f32(d)])

    def alpha2(self, a1, a2):
        a1, a2 = f32(a1), f32(a2)
        self.alpha = (a1, f32(f32(a1 + a2) * 0.5), a2)

    def alpha3(self, a1, a2, a3):
        self.alpha = (f32(a1), f32(a2), f32(a3))


class Particle:
    pass


class Emitter:
    def __init__(self):
        self.particles = []
        self.region = (0.0, 0.0, 0.0, 0.0)
        self.shape = 0
        self.dist = 0
        self.type = 0
        self.number = 0.0
        self.interval = (0.0, 0.0)
        self.interval_left = 0.0


TYPES = []


def merge(a, b, t):
    out = 0
    for ch in range(3):
        ca, cb = (a >> (8 * ch)) & 255, (b >> (8 * ch)) & 255
        v = ca * (1.0 - t) + cb * t
        v = min(max(v, 0.0), 255.0)
        out |= int(round(v)) << (8 * ch)  # round() is ties-to-even
    return out


def colour(mode, params, age, life):
    if mode == 0:
        return params[0]
    if age <= 0 or life <= 0:
        return params[0]
    if mode == 1:
        return merge(params[0], params[1], min(age / life, 1.0))
    u = min(2.0 * age / life, 2.0)
    if u < 1.0:
        return merge(params[0], params[1], u)
    return merge(params[1], params[2], u - 1.0)


def random_in_range(lo, hi, dist):
    r = f32(hi - lo)
    if r <= 0:
        return lo
    if dist in (1, 2):
        while True:
            g = f32((R.real(1.0) - 0.5) * 6.0)
            if math.exp(-g * g / 2.0) > R.real(1.0):
                break
        if dist == 1:
            g = f32(g + 3.0)
        elif g < 0:
            g = f32(g + 6.0)
        return f32(lo + f32(f32(g * f32(0.1666666716)) * r))
    return f32(lo + R.real(1.0) * r)


def range_draw(lo, hi):
    r = f32(hi - lo)
    return f32(lo + R.real(1.0) * r) if r > 0 else lo


def spawn(em, x, y, type_index, count, depth=0):
    for _ in range(count):
        t = TYPES[type_index]
        p = Particle()
        p.x, p.y = x, y
        p.alive = True
        p.type = type_index
        p.speed = range_draw(t.speed[0], t.speed[1])
        p.direction = range_draw(t.direction[0], t.direction[1])
        p.angle = range_draw(t.angle[0], t.angle[1])
        span = t.life[1] - t.life[0]
        p.life = int(t.life[0] + R.real(1.0) * span) if span > 0 else t.life[0]
        p.age = 0
        p.colour_mode = t.colour_mode
        p.params = list(t.colours)
        p.colour = colour(p.colour_mode, p.params, 0, p.life)
        p.alpha = t.alpha[0]
        g = R.real(1.0)
        p.xs = f32(t.size_x[0] + f32(t.size_x[1] - t.size_x[0]) * g)
        p.ys = f32(t.size_y[0] + f32(t.size_y[1] - t.size_y[0]) * g)
        p.seed = R.int(100000)
        p.depth = depth
        em.particles.append(p)


def emit_in_region(em, x, y, w, h, shape, dist, type_index, number):
    n = number
    if n < 0:
        k = int(-n)
        if R.int(max(k, 1)) != 0:
            return
        n = 1.0
    m = int(n)
    frac = f32(n - m)
    if frac > 0 and R.real(1.0) <= frac:
        m += 1
    k = 0
    while k < m:
        u = random_in_range(0.0, 1.0, dist)
        v = random_in_range(0.0, 1.0, dist)
        if dist == 2 and shape != 3:
            if R.real(1.0) < 0.5:
                u = f32(R.real(1.0))
            else:
                v = f32(R.real(1.0))
        if shape == 1:
            a, b = f32(u - 0.5), f32(v - 0.5)
            if f32(f32(a * a) + f32(b * b)) > 0.25:
                continue
        elif shape == 2:
            if f32(abs(f32(u - 0.5)) + abs(f32(v - 0.5))) > 0.5:
                continue
        elif shape == 3:
            v = u
        px = f32(f32(x + f32(u * w)) + f32(v * 0.0))
        py = f32(f32(y + f32(u * 0.0)) + f32(v * h))
        spawn(em, px, py, type_index, 1)
        k += 1


def burst(em, type_index, number):
    x0, x1, y0, y1 = em.region
    emit_in_region(em, x0, y0, f32(x1 - x0), f32(y1 - y0), em.shape, em.dist, type_index, number)


NOT_THIS_PASS = 2**31 - 1


def spawn_by_number(em, x, y, type_index, n, depth):
    if n > 0:
        spawn(em, x, y, type_index, n, depth)
    elif n < 0:
        if int(R.real(1.0) * -n) == 0:
            spawn(em, x, y, type_index, 1, depth)


def age_particles(em):
    start = len(em.particles)
    limit = len(TYPES)
    i = 0
    while i < len(em.particles):
        p = em.particles[i]
        depth = 0
        if i >= start:
            depth = p.depth
            if depth == NOT_THIS_PASS or depth > limit:
                i += 1
                continue
        t = TYPES[p.type]
        p.age += 1
        if p.age >= p.life:
            p.alive = False
            dnum, dtype = t.death
            spawn_by_number(em, p.x, p.y, dtype, dnum, NOT_THIS_PASS if dtype == p.type else depth + 1)
        if p.alive and t.step[0] != 0:
            snum, stype = t.step
            assert stype != p.type
            spawn_by_number(em, p.x, p.y, stype, snum, depth + 1)
        i += 1
    em.particles = [p for p in em.particles if p.alive]
    for p in em.particles:
        p.depth = 0


K = 3.1415927 / 180.0


def move_and_appear(em):
    for p in em.particles:
        t = TYPES[p.type]
        p.speed = f32(p.speed + t.speed[2])
        if p.speed < 0:
            p.speed = 0.0
        p.direction = f32(p.direction + t.direction[2])
        p.angle = f32(p.angle + t.angle[2])
        if t.grav[0] != 0:
            d, gd = p.direction * K, t.grav[1] * K
            vx = p.speed * math.cos(d) + t.grav[0] * math.cos(gd)
            vy = -p.speed * math.sin(d) - t.grav[0] * math.sin(gd)
            direction = p.direction
            if vx != 0:
                o = math.atan2(vy, vx) * (180.0 / 3.1415927)
                direction = -o if o <= 0 else 360.0 - o
            elif vy > 0:
                direction = 270.0
            elif vy < 0:
                direction = 90.0
            direction -= float(int(math.floor(direction / 360.0))) * 360.0
            p.direction = f32(direction)
            p.speed = f32(math.sqrt(vx * vx + vy * vy))
        k1 = f32(float((p.age + 3 * p.seed) % 24) / 6.0)
        w1 = f32((f32(4.0 - k1) if k1 > 2.0 else k1) - 1.0)
        k2 = f32(float((p.age + 4 * p.seed) % 20) / 5.0)
        w2 = f32((f32(4.0 - k2) if k2 > 2.0 else k2) - 1.0)
        md = f32(p.direction + f32(w1 * t.direction[3])) * K
        ms = f32(p.speed + f32(w2 * t.speed[3]))
        p.x = f32(p.x + math.cos(md) * ms)
        p.y = f32(p.y - math.sin(md) * ms)
        p.xs = max(f32(p.xs + t.size_x[2]), 0.0)
        p.ys = max(f32(p.ys + t.size_y[2]), 0.0)
        p.colour = colour(p.colour_mode, p.params, p.age, p.life)
        tt = f32(f32(2.0 * p.age) / p.life) if p.life > 0 else 1.0
        a1, a2, a3 = t.alpha
        if tt < 1.0:
            p.alpha = f32(f32(f32(1.0 - tt) * a1) + f32(tt * a2))
        else:
            p.alpha = f32(f32(f32(tt - 1.0) * a3) + f32(f32(2.0 - tt) * a2))


def update(em):
    age_particles(em)
    move_and_appear(em)
    em.interval_left -= 1.0
    if em.interval_left <= 0:
        burst(em, em.type, em.number)
        redraw_interval(em)


def redraw_interval(em):
    lo, hi = min(em.interval), max(em.interval)
    r = hi - lo
    if r == 0:
        em.interval_left = lo
    else:
        em.interval_left = lo + R.int(1 if r < 1 else int(r))


def fmt(v):
    if isinstance(v, int):
        return str(v)
    return '%.9g' % v


def dump(p):
    return 'p ' + ' '.join(fmt(v) for v in (p.type, p.age, p.life, p.x, p.y, p.speed, p.direction, p.angle,
                                           p.colour, p.alpha, p.xs, p.ys, p.seed))


def emissions():
    out = []
    TYPES.clear()
    t = Type()
    t.set4('speed', 1, 3, 0, 0)
    t.set4('direction', 0, 360, 0, 0)
    t.set4('angle', 10, 50, 0, 0)
    t.life = (20, 40)
    t.size_x = [f32(0.5), f32(1.5), 0.0, 0.0]
    t.size_y = list(t.size_x)
    TYPES.append(t)
    for shape in range(4):
        for dist in range(3):
            R.set_seed(100 + shape * 3 + dist)
            em = Emitter()
            em.region = (10.0, 110.0, 20.0, 70.0)
            em.shape, em.dist = shape, dist
            burst(em, 0, 6.0)
            out.append('case %d %d' % (shape, dist))
            out.extend(dump(p) for p in em.particles)
    return out


def update20():
    out = []
    TYPES.clear()
    R.set_seed(4242)
    c = Type()
    c.life = (3, 3)
    c.set4('speed', 0.5, 0.5, 0, 0)
    c.set4('direction', 90, 90, 0, 0)
    c.colour_mode, c.colours[0] = 0, 0x00FF00
    c.alpha = (f32(0.5),) * 3
    b = Type()
    b.life = (4, 6)
    b.set4('speed', 1, 2, -0.1, 0.5)
    b.set4('direction', 0, 360, 2, 10)
    b.size_x = [1.0, 1.0, f32(-0.05), f32(0.2)]
    b.size_y = list(b.size_x)
    b.colour_mode, b.colours[0], b.colours[1] = 1, 0xFF0000, 0x0000FF
    b.alpha3(1, 0.5, 0)
    a = Type()
    a.life = (6, 10)
    a.set4('speed', 2, 4, 0, 0)
    a.set4('direction', 45, 135, 0, 0)
    a.grav = (f32(0.3), 270.0)
    a.set4('angle', 0, 90, 5, 0)
    a.ang_relative = True
    a.death = (2, 1)
    a.step = (-3, 0)
    a.colour_mode = 2
    a.colours[0:3] = [0xFFFFFF, 0x808080, 0x000000]
    a.alpha2(1, 0)
    TYPES.extend([c, b, a])
    em = Emitter()
    em.region = (0.0, 40.0, 0.0, 20.0)
    em.shape, em.dist = 1, 1
    em.type, em.number = 2, f32(1.5)
    em.interval = (1.0, 3.0)
    redraw_interval(em)
    for step in range(1, 21):
        update(em)
        out.append('step %d %d' % (step, len(em.particles)))
        out.extend(dump(p) for p in em.particles)
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else '.'
    with open(folder + '/emissions.txt', 'w') as f:
        f.write('\n'.join(emissions()) + '\n')
    with open(folder + '/update20.txt', 'w') as f:
        f.write('\n'.join(update20()) + '\n')


if __name__ == '__main__':
    main()
