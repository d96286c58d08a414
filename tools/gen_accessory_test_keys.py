#!/usr/bin/env python3
"""Writes ten TEST key pairs for the accessory challenge-response in the key-file format
("k e n d" per line). They are test values only, made from a fixed seed so the output is
reproducible; no unit is ever to carry them. Each modulus is the product of two primes below
2^16, so it stays below 2^32 and every 64-bit product of the arithmetic is exact.

Usage: gen_accessory_test_keys.py [--seed N] OUTPUT
"""
import argparse
import math
import random


def is_prime(n):
    if n < 2:
        return False
    for p in range(2, math.isqrt(n) + 1):
        if n % p == 0:
            return False
    return True


def random_prime(rng, lo, hi):
    while True:
        c = rng.randrange(lo, hi) | 1
        if is_prime(c):
            return c


def make_pair(rng):
    while True:
        p = random_prime(rng, 40000, 65536)
        q = random_prime(rng, 40000, 65536)
        if p == q:
            continue
        lam = (p - 1) * (q - 1) // math.gcd(p - 1, q - 1)
        for e in (65537, 257, 17, 5, 3):
            if e < lam and math.gcd(e, lam) == 1:
                return e, p * q, pow(e, -1, lam)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--seed", type=int, default=20260)
    ap.add_argument("output")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    lines = [
        "# TEST VALUES ONLY: accessory key pairs made by tools/gen_accessory_test_keys.py",
        f"# (seed {args.seed}). Never install them on a unit.",
        "# k e n d",
    ]
    for k in range(10):
        e, n, d = make_pair(rng)
        assert n < 2**32
        lines.append(f"{k} {e} {n} {d}")
    with open(args.output, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
