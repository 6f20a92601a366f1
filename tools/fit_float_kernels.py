#!/usr/bin/env python3
"""Fits the polynomial kernels of platform/core/math_kernels.h and prints them.

    python3 tools/fit_float_kernels.py

Standard library only. Each kernel is evaluated in double precision and its
result rounded once to float, so a kernel only has to be far more accurate
than a float (about 1e-11 relative, where a float's step is 6e-8) to give the
correctly rounded float nearly always and one step off at worst. Each
polynomial interpolates the function's remainder (what is left after the
leading terms) at Chebyshev nodes of its interval, solved exactly with
fractions, which comes within a small factor of the best polynomial of that
degree. The script prints the coefficients as C++ and the largest relative
error of each kernel, measured against Python's double functions on a dense
grid, and the bits of 2/pi that the reduction of huge angles reads.
"""

import math
from fractions import Fraction as F


def solve(rows, rhs):
    """Gaussian elimination over fractions: exact."""
    n = len(rows)
    m = [list(r) + [v] for r, v in zip(rows, rhs)]
    for c in range(n):
        p = next(r for r in range(c, n) if m[r][c] != 0)
        m[c], m[p] = m[p], m[c]
        for r in range(n):
            if r != c and m[r][c] != 0:
                f = m[r][c] / m[c][c]
                m[r] = [a - f * b for a, b in zip(m[r], m[c])]
    return [m[i][n] / m[i][i] for i in range(n)]


def interpolate(g, lo, hi, degree):
    """Coefficients (constant first, rounded to double) of the polynomial of
    `degree` through g at the Chebyshev nodes of [lo, hi]."""
    n = degree + 1
    xs = [(lo + hi) / 2 + (hi - lo) / 2 * math.cos(math.pi * (k + 0.5) / n) for k in range(n)]
    rows = [[F(x) ** j for j in range(n)] for x in xs]
    return [float(c) for c in solve(rows, [F(g(x)) for x in xs])]


def horner(coefs, x):
    acc = 0.0
    for c in reversed(coefs):
        acc = acc * x + c
    return acc


def series(terms, z, first=1):
    """Sum of terms(k) * z**(k - first) for k = first, first + 1, ... until it stops changing."""
    total, k, zk = 0.0, first, 1.0
    while True:
        t = terms(k) * zk
        if total + t == total:
            return total
        total += t
        k += 1
        zk *= z


def max_relative_error(kernel, reference, lo, hi, samples=20001):
    worst = 0.0
    for i in range(samples):
        x = lo + (hi - lo) * i / (samples - 1)
        want = reference(x)
        if want != 0:
            worst = max(worst, abs(kernel(x) - want) / abs(want))
    return worst


def print_coefs(name, coefs):
    print(f"// {name}")
    for i, c in enumerate(coefs):
        print(f"inline constexpr double {name}{i} = {c!r};")


def pi_bits(count):
    """floor(pi * 2**count), from Machin's formula in whole numbers."""
    guard = 64
    one = 1 << (count + guard)

    def arctan_inverse(n):
        total, term, k, sign = 0, one // n, 1, 1
        while term:
            total += sign * (term // k)
            term //= n * n
            k += 2
            sign = -sign
        return total

    return (16 * arctan_inverse(5) - 4 * arctan_inverse(239)) >> guard


def ln2_bits(count):
    """floor(ln 2 * 2**count): the sum of 1 / (k 2^k)."""
    guard = 64
    one = 1 << (count + guard)
    total, k = 0, 1
    while one >> k:
        total += (one >> k) // k
        k += 1
    return total >> guard


def split(fixed, frac_bits, widths):
    """A constant given as fixed / 2**frac_bits, as parts of the given
    numbers of significant bits (the last part None: rounded to a double)."""
    parts, rest = [], F(fixed, 1 << frac_bits)
    for width in widths:
        if width is None:
            parts.append(float(rest))
            break
        exponent = math.floor(math.log2(rest))
        step = F(2) ** (exponent - width + 1)
        part = (rest // step) * step
        parts.append(float(part))
        rest -= part
    return parts


def main():
    fact = math.factorial
    quarter = math.pi / 4

    # sin r = r + r^3 S(r^2), |r| <= pi/4
    s_rest = lambda z: series(lambda k: (-1) ** k / fact(2 * k + 1), z)
    sin_c = interpolate(s_rest, 0.0, quarter * quarter, 3)
    # cos r = 1 - r^2/2 + r^4 C(r^2)
    c_rest = lambda z: series(lambda k: (-1) ** k / fact(2 * k), z, first=2)
    cos_c = interpolate(c_rest, 0.0, quarter * quarter, 3)
    # atan u = u + u^3 A(u^2), 0 <= u <= tan(pi/12)
    t12 = 2 - math.sqrt(3)
    a_rest = lambda z: series(lambda k: (-1) ** k / (2 * k + 1), z)
    atan_c = interpolate(a_rest, 0.0, t12 * t12, 4)
    # log((1+s)/(1-s)) = 2s + s^3 L(s^2), |s| <= (sqrt2 - 1)/(sqrt2 + 1)
    smax = (math.sqrt(2) - 1) / (math.sqrt(2) + 1)
    l_rest = lambda z: series(lambda k: 2 / (2 * k + 1), z)
    log_c = interpolate(l_rest, 0.0, smax * smax, 4)
    # e^r = 1 + r + r^2 E(r), |r| <= ln2/2
    h = math.log(2) / 2
    e_rest = lambda r: series(lambda k: 1 / fact(k + 2), r, first=0)
    exp_c = interpolate(e_rest, -h, h, 6)

    print_coefs("SIN_", sin_c)
    print_coefs("COS_", cos_c)
    print_coefs("ATAN_", atan_c)
    print_coefs("LOG_", log_c)
    print_coefs("EXP_", exp_c)

    print("\n// largest relative error of each kernel on its interval")
    errors = {
        "sin": max_relative_error(lambda r: r + r ** 3 * horner(sin_c, r * r), math.sin, 1e-6, quarter),
        "cos": max_relative_error(lambda r: 1 - r * r / 2 + r ** 4 * horner(cos_c, r * r), math.cos, 0.0, quarter),
        "atan": max_relative_error(lambda u: u + u ** 3 * horner(atan_c, u * u), math.atan, 1e-6, t12),
        "log": max_relative_error(lambda s: 2 * s + s ** 3 * horner(log_c, s * s),
                                  lambda s: math.log1p(2 * s / (1 - s)), 1e-6, smax),
        "exp": max_relative_error(lambda r: 1 + r + r * r * horner(exp_c, r), math.exp, -h, h),
    }
    for name, e in errors.items():
        print(f"//   {name}: {e:.2e} (2^{math.log2(e) if e else float('-inf'):.1f})")

    # pi/2 in two parts, the first one's product with a quadrant count below
    # 2^17 exact; ln 2 likewise with an exponent below 2^12.
    print("\n// pi/2 and ln 2 in parts")
    for name, value in zip(("PIO2_1", "PIO2_2"), split(pi_bits(300), 301, (36, None))):
        print(f"inline constexpr double {name} = {value.hex()};  // {value!r}")
    for name, value in zip(("LN2_HI", "LN2_LO"), split(ln2_bits(300), 300, (40, None))):
        print(f"inline constexpr double {name} = {value.hex()};  // {value!r}")

    # 2/pi as 32-bit words, most significant first; enough for the largest float.
    words = 8
    bits = words * 32
    two_over_pi = (1 << (2 * bits + 65)) // pi_bits(bits + 64)  # floor(2/pi * 2**bits)
    assert two_over_pi == (1 << (2 * bits + 129)) // pi_bits(bits + 128), "2/pi needs more guard bits"
    print("\n// 2/pi, 32 bits a word, the first word just after the binary point")
    text = ", ".join(f"0x{(two_over_pi >> (32 * (words - 1 - i))) & 0xFFFFFFFF:08X}u" for i in range(words))
    print(f"inline constexpr uint32_t TWO_OVER_PI_BITS[] = {{{text}}};")


if __name__ == "__main__":
    main()
