#!/usr/bin/env python3
"""An independent reference for Extended Wylie (EWTS) to Tibetan Unicode, written from the
standard's published rules (the letters, vowels, signs and punctuation of its tables, the
stacks of Tibetan spelling, the prefixes and the roots they go with, "." between letters,
"+" for any other stack, the Sanskrit letters gh dh Dh bh dzh kSh, and ya ra la wa stacked
under a letter that cannot be their prefix) and sharing no code with Pellix: it reads
syllable by syllable, each as runs of consonants closed by a vowel, and decides a run's
stack from lists of written stacks rather than letter rules.

    python3 ewts_reference.py < wylie-lines > tibetan-lines

One output line per input line: the Tibetan in canonical (NFD) order, or "ERROR: ..." for
a line that is no EWTS. bench/tibetan_agreement.sh compares it with Pellix's totibetan.
"""
import sys
import unicodedata

BASE = dict(zip(
    "k kh g ng c ch j ny T Th D N t th d n p ph b m ts tsh dz w zh z ' y r l sh Sh s h a R".split(),
    "\u0f40 \u0f41 \u0f42 \u0f44 \u0f45 \u0f46 \u0f47 \u0f49 \u0f4a \u0f4b \u0f4c \u0f4e \u0f4f \u0f50"
    " \u0f51 \u0f53 \u0f54 \u0f55 \u0f56 \u0f58 \u0f59 \u0f5a \u0f5b \u0f5d \u0f5e \u0f5f \u0f60 \u0f61"
    " \u0f62 \u0f63 \u0f64 \u0f65 \u0f66 \u0f67 \u0f68 \u0f6a".split()))
# A subjoined letter is its base moved by 0x50 (the fixed forms have their own).
SUB = {w: chr(ord(c) + 0x50) for w, c in BASE.items()}
SUB.update({"R": "\u0fbc", "Y": "\u0fbb", "W": "\u0fba"})
BASE.update({"Y": "\u0f61", "W": "\u0f5d"})
# Two-part letters: the first with the second subjoined.
PAIRS = {"gh": ("g", "h"), "dh": ("d", "h"), "Dh": ("D", "h"), "bh": ("b", "h"),
         "dzh": ("dz", "h"), "kSh": ("k", "Sh")}
VOWELS = {"a": "", "A": "\u0f71", "i": "\u0f72", "I": "\u0f71\u0f72", "u": "\u0f74",
          "U": "\u0f71\u0f74", "e": "\u0f7a", "ai": "\u0f7b", "o": "\u0f7c", "au": "\u0f7d",
          "-i": "\u0f80", "-I": "\u0f71\u0f80"}
SIGNS = {"M": "\u0f7e", "~M`": "\u0f82", "~M": "\u0f83", "H": "\u0f7f", "?": "\u0f84",
         "X": "\u0f37", "~X": "\u0f35", "^": "\u0f39"}
PUNCT = {" ": "\u0f0b", "*": "\u0f0c", "/": "\u0f0d", "//": "\u0f0e", ";": "\u0f0f",
         "|": "\u0f11", "!": "\u0f08", ":": "\u0f14", "_": " ", "=": "\u0f34", "<": "\u0f3a",
         ">": "\u0f3b", "(": "\u0f3c", ")": "\u0f3d", "@": "\u0f04", "#": "\u0f05",
         "$": "\u0f06", "%": "\u0f07", "&": "\u0f85", ",": ",", "\n": "\n", "\t": "\t"}
PUNCT.update({str(d): chr(0x0f20 + d) for d in range(10)})

# The stacks of Tibetan spelling, as EWTS writes them without "+".
STACKS = set("""
rk rg rng rj rny rt rd rn rb rm rts rdz lk lg lng lc lj lt ld lp lb lh
sk sg sng sny st sd sn sp sb sm sts
ky khy gy py phy by my kr khr gr tr thr dr nr pr phr br mr sr hr shr kl gl bl zl rl sl
kw khw gw cw nyw tw dw tsw tshw zhw zw rw lw shw sw hw
rky rgy rmy sky sgy spy sby smy skr sgr snr spr sbr smr grw drw phyw rtsw""".split())

# Each prefix and the roots it may stand before (a root with a superscript: only b).
PREFIXES = {"g": "c ny t d n zh z y sh s ts", "d": "k g ng p b m",
            "b": "k g c t d ts zh z sh s r", "m": "kh g ng ch j ny th d n tsh dz",
            "'": "kh g ch j th d ph b tsh dz"}
PREFIXES = {p: set(r.split()) for p, r in PREFIXES.items()}
SUPERSCRIPTS = {"r", "l", "s"}

TOKENS = sorted(set(BASE) | set(PAIRS) | {"f", "v"} | set(VOWELS) | set(SIGNS) | set(PUNCT)
                | {"+", ".", "r-i", "r-I", "l-i", "l-I"}, key=len, reverse=True)


def tokens(text):
    i = 0
    while i < len(text):
        for t in TOKENS:
            if text.startswith(t, i):
                yield t
                i += len(t)
                break
        else:
            raise ValueError("cannot convert %r at position %d" % (text[i], i))


def letters_of(unit):
    """The letters of a consonant token or "+" group, with f and v as ph, b plus ^."""
    out = []
    for t in unit:
        if t in PAIRS:
            out.extend(PAIRS[t])
        elif t in ("f", "v"):
            out.extend(["ph" if t == "f" else "b", "^"])
        else:
            out.append(t)
    return out


def write_stack(letters):
    text, first = "", True
    for l in letters:
        if l == "^":
            text += "\u0f39"
        else:
            text += BASE[l] if first else SUB[l]
            first = False
    return text


def may_prefix(prefix, stack):
    if prefix not in PREFIXES or "+" in stack:
        return False
    if len(stack) >= 2 and stack[0] in SUPERSCRIPTS and "".join(stack) in STACKS and \
            stack[1] not in ("y", "r", "l", "w"):
        return prefix == "b"
    return stack[0] in PREFIXES[prefix]


def stack_of(run):
    """Splits a run of consonant units (before a vowel) into the letters that stand alone
    and the stack that carries the vowel."""
    if len(run[-1]) > 1:  # a "+" group
        return run[:-1], letters_of(run[-1])
    singles = 0
    while singles < len(run) and len(run[-1 - singles]) == 1:
        singles += 1
    for n in range(min(singles, 4), 0, -1):
        tail = [u[0] for u in run[len(run) - n:]]
        if n == 1 or "".join(tail) in STACKS:
            break
    start = len(run) - n
    if start > 0 and len(run[start - 1]) == 1 and tail[0] in ("y", "r", "l", "w") \
            and not may_prefix(run[start - 1][0], tail):
        start -= 1
        tail = [run[start][0]] + tail
    stack = []
    for t in tail:
        stack.extend(letters_of([t]))
    return run[:start], stack


def convert(wylie):
    toks = list(tokens(wylie))
    out = []
    i = 0
    run = []  # consonant units waiting for a vowel
    def flush_run():
        for unit in run:
            out.append(write_stack(letters_of(unit)))
        run.clear()
    while i < len(toks):
        t = toks[i]
        prev = toks[i - 1] if i > 0 else None
        nxt = toks[i + 1] if i + 1 < len(toks) else None
        is_letter = lambda x: x is not None and (x in BASE or x in PAIRS or x in ("f", "v") or
                                                 x in VOWELS or x.startswith(("r-", "l-")))
        if t == "+":
            i += 1
            continue
        if t in BASE and t != "a" or t in PAIRS or t in ("f", "v"):
            if prev == "+" and run:
                run[-1].append(t)
            else:
                run.append([t])
        elif t in VOWELS or t in ("r-i", "r-I", "l-i", "l-I"):
            vowel = VOWELS.get(t, "")
            if t[0] in "rl" and t[1] == "-":
                run.append([t[0]]) if not run else run[-1].append(t[0])
                vowel = "\u0f80" if t[2] == "i" else "\u0f71\u0f80"
            if prev == "+" and out and not run:  # a second vowel on the stack: u+u
                out[-1] += vowel
            elif run:
                alone, stack = stack_of(run)
                for unit in alone:
                    out.append(write_stack(letters_of(unit)))
                run.clear()
                out.append(write_stack(stack) + vowel)
            elif prev == "a" and out and out[-1] == BASE["a"]:
                out[-1] += vowel
            else:
                out.append(BASE["a"] + vowel)
        elif t in SIGNS:
            if run:
                alone, stack = stack_of(run)
                for unit in alone:
                    out.append(write_stack(letters_of(unit)))
                run.clear()
                out.append(write_stack(stack))
            out[-1:] = [(out[-1] if out else "") + SIGNS[t]]
        elif t == "." and is_letter(prev) and is_letter(nxt):
            flush_run()
        else:
            flush_run()
            out.append(PUNCT.get(t, t))
        i += 1
    flush_run()
    return unicodedata.normalize("NFD", "".join(out))


for line in sys.stdin:
    line = line.rstrip("\n")
    try:
        print(convert(line))
    except ValueError as e:
        print("ERROR: %s" % e)
