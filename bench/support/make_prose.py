#!/usr/bin/env python3
"""Makes a deterministic prose document for the benchmarks.

usage: make_prose.py FOLDER NAME BYTES

Words come from the en_US Hunspell dictionary when it is installed (else they
are built from syllables), with a few made-up ones among them so that a spell
check has something to flag; frequencies fall off like natural language.
Sentences of 6 to 24 words, paragraphs of 3 to 8 sentences separated by a
blank line; UTF-8 with LF line ends. The same arguments give the same bytes.
"""
import os
import random
import sys

DICTIONARY = "/usr/share/hunspell/en_US.dic"
# The most frequent words of English head the list, as in real prose.
COMMON = ("the of and to a in is it that was he for on are with as his they at be this from "
          "have or by one had not but what all were when we there can an your which their said "
          "if do will each about how up out them then she many some so these would other into "
          "has more her two like him see time could no make than first been its who now people "
          "my made over did down only way find use may water long little very after words "
          "called just where most know").split()
SYLLABLES = ["ka", "lo", "mi", "ten", "dra", "vel", "or", "an", "si", "rum", "pe", "tho"]


def load_words(rng):
    words = []
    if os.path.exists(DICTIONARY):
        with open(DICTIONARY, encoding="utf-8", errors="replace") as f:
            next(f, None)
            for line in f:
                word = line.split("/", 1)[0].strip()
                if word.isascii() and word.isalpha() and word.islower() and 3 <= len(word) <= 12:
                    words.append(word)
    if len(words) < 1000:
        words = ["".join(rng.choice(SYLLABLES) for _ in range(rng.randint(1, 4)))
                 for _ in range(5000)]
    words.sort()
    rng.shuffle(words)
    # Short words are the frequent ones, as in real prose.
    chosen = sorted(words[:4000], key=len)
    # About one word in fifty is made up.
    for i in range(0, len(chosen), 50):
        chosen[i] = chosen[i] + "qx"
    return COMMON + chosen


def sentence(rng, words, weights):
    count = rng.randint(6, 24)
    picked = rng.choices(words, weights=weights, k=count)
    picked[0] = picked[0].capitalize()
    text = ""
    for i, word in enumerate(picked):
        text += word
        if i + 1 < count:
            mark = rng.random()
            text += ", " if mark < 0.08 else "; " if mark < 0.09 else " "
    end = rng.random()
    text += "?" if end < 0.05 else "!" if end < 0.08 else "."
    if rng.random() < 0.05:
        text = "\u201c" + text + "\u201d"
    return text


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    folder, name, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rng = random.Random(1729)
    words = load_words(rng)
    weights = [1.0 / (rank + 1) for rank in range(len(words))]
    paragraphs = []
    written = 0
    while written < size:
        paragraph = " ".join(sentence(rng, words, weights) for _ in range(rng.randint(3, 8)))
        paragraphs.append(paragraph)
        written += len(paragraph.encode("utf-8")) + 2
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n\n".join(paragraphs) + "\n")


if __name__ == "__main__":
    main()
