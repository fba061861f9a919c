# Models of the core's two pseudo-random generators (core/pal/random.*),
# for the references of tests whose modules draw from them.  Import it
# (the C++ test copies this file beside the script that needs it) or run it:
#   random_ref.py uniform <folder> <state> <n>
#     writes unit.f32 [n] (one uniform step each, x / 2^32 in [0, 1)) and
#     then, from the state reached, sym.f32 [n] ((x / 2^31 - 1) * 1.7334033);
#   random_ref.py gauss <folder> <state> <n>
#     writes gauss.f32 [n] (standard-normal draws of the Ziggurat from the
#     shift-register state) and prints "<slow> <tail> <final state>": the
#     draws that left the fast path, those that reached the tail, and the
#     shift-register state after the last draw.
# Every float operation the core does in single precision is done here in
# numpy float32 and in the same order; exp, log and sqrt of a float are the
# double results rounded to float (the C library's float functions round
# correctly in all but rare cases, so a table entry may differ by one unit
# in the last place; the draws then differ by that much at most).
import math
import sys

import numpy as np

f32 = np.float32
MASK = 0xFFFFFFFF


class Uniform:
    """The 32-bit linear congruential generator x' = 2147001325 x + 715136305."""

    def __init__(self, state=1):
        self.state = state & MASK

    def steps(self, n):
        out = np.empty(n, dtype=np.uint32)
        x = self.state
        for t in range(n):
            x = (2147001325 * x + 715136305) & MASK
            out[t] = x
        self.state = x
        return out

    def unit(self, n):
        # float(x) * 2^-32, the largest float below 1 where that rounds to 1.
        v = self.steps(n).astype(np.float32) * f32(2.0 ** -32)
        return np.where(v < f32(1.0), v, f32(0.99999994)).astype(np.float32)

    def symmetric(self, n, amplitude=1.0):
        # (float(x) * 2^-31 - 1) * amplitude, each step rounded to float.
        v = (self.steps(n).astype(np.float32) * f32(2.0 ** -31)).astype(np.float32) - f32(1.0)
        return (v.astype(np.float32) * f32(amplitude)).astype(np.float32)


def _expf(x):
    return f32(math.exp(float(x)))


def _tables():
    m1 = f32(2147483648.0)
    v = f32(0.0099125635)
    d = f32(3.4426198)
    t = d
    e0 = _expf(f32(-5.9258156))
    q = f32(v / e0)
    kn = [0] * 128
    wn = np.zeros(128, dtype=np.float32)
    fn = np.zeros(128, dtype=np.float32)
    kn[0] = int(f32(f32(d / q) * m1))
    wn[0] = f32(q / m1)
    wn[127] = f32(1.6030948e-9)
    fn[0] = f32(1.0)
    fn[127] = e0
    for i in range(126, 0, -1):
        inner = f32(f32(v / d) + _expf(f32(f32(f32(-0.5) * d) * d)))
        d = f32(math.sqrt(float(f32(f32(-2.0) * f32(math.log(float(inner)))))))
        kn[i + 1] = int(f32(f32(d / t) * m1))
        t = d
        fn[i] = _expf(f32(f32(f32(-0.5) * d) * d))
        wn[i] = f32(d / m1)
    return kn, wn, fn


class Gaussian:
    """The 128-layer Ziggurat on the 32-bit shift register (xorshift 13, 17, 5)."""

    TABLES = None
    R = f32(3.44262)

    def __init__(self, state=3492292):
        if Gaussian.TABLES is None:
            Gaussian.TABLES = _tables()
        self.kn, self.wn, self.fn = Gaussian.TABLES
        self.state = (state & MASK) or 3492292
        self.hz = 0
        self.iz = 0
        self.slow = 0
        self.tail = 0

    def _shift(self):
        jz = self.state
        s = jz
        s ^= (s << 13) & MASK
        s ^= s >> 17
        s ^= (s << 5) & MASK
        self.state = s
        return (jz + s) & MASK

    @staticmethod
    def _signed(u):
        return u - (1 << 32) if u & 0x80000000 else u

    def _draw(self):
        u = self._shift()
        self.hz = self._signed(u)
        self.iz = u & 127
        return abs(self.hz) < self.kn[self.iz]

    def _uni(self):
        d = self._signed(self._shift())
        return f32(0.5 + d * 2.328306e-10)

    def _value(self):
        return f32(f32(self.hz) * self.wn[self.iz])

    def draw(self):
        if self._draw():
            return self._value()
        self.slow += 1
        while True:
            x = self._value()
            if self.iz == 0:
                self.tail += 1
                while True:
                    x = f32(-math.log(float(self._uni())) * 0.2904764)
                    y = f32(-math.log(float(self._uni())))
                    if not f32(x * x) > f32(y + y):
                        break
                return f32(self.R + x) if self.hz > 0 else f32(f32(-self.R) - x)
            u = float(self._uni())
            lower = float(self.fn[self.iz]) + u * (float(self.fn[self.iz - 1]) - float(self.fn[self.iz]))
            if lower < math.exp(-0.5 * float(x) * float(x)):
                return x
            if self._draw():
                return self._value()

    def draws(self, n):
        return np.array([self.draw() for _ in range(n)], dtype=np.float32)


if __name__ == "__main__":
    what, folder, state, n = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    if what == "uniform":
        g = Uniform(state)
        g.unit(n).tofile(folder + "/unit.f32")
        g.symmetric(n, 1.7334033).tofile(folder + "/sym.f32")
        print("ok")
    elif what == "gauss":
        g = Gaussian(state)
        g.draws(n).tofile(folder + "/gauss.f32")
        print(g.slow, g.tail, g.state)
