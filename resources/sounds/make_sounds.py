#!/usr/bin/env python3
"""Synthesises the three built-in sounds of Dral (Python 3 standard library only).

    keyany.wav    key click        G.711 mu-law, 44,100 Hz, mono, 8 bits, 6,780 samples
    keyenter.wav  carriage return  PCM, 22,050 Hz, mono, 16 bits, 8,227 samples
    alarm.wav     alarm chime      PCM, 22,050 Hz, mono, 16 bits, 65,898 samples

The output is deterministic (fixed random seeds), so running the script again
gives the same files byte for byte. Usage: make_sounds.py [output folder]
"""

import math
import os
import random
import struct
import sys


def damped_sine(out, rate, start, freq, amp, decay, attack=0.0005):
    """Adds a sine that rises over `attack` seconds and then decays with time constant `decay`."""
    first = int(start * rate)
    for i in range(first, len(out)):
        t = (i - first) / rate
        env = math.exp(-t / decay)
        if env < 1e-4:
            break
        if t < attack:
            env *= t / attack
        out[i] += amp * env * math.sin(2 * math.pi * freq * t)


def noise_burst(out, rate, start, amp, decay, rng, smooth=0.0):
    """Adds decaying white noise; `smooth` (0..1) lowpasses it (0 keeps it bright)."""
    first = int(start * rate)
    last = 0.0
    for i in range(first, len(out)):
        t = (i - first) / rate
        env = math.exp(-t / decay)
        if env < 1e-4:
            break
        last = smooth * last + (1 - smooth) * rng.uniform(-1, 1)
        out[i] += amp * env * last


def fade_out(out, rate, seconds):
    n = min(len(out), int(seconds * rate))
    for k in range(n):
        out[len(out) - n + k] *= 1 - (k + 1) / n


def normalise(out, peak):
    top = max(abs(x) for x in out)
    return [x * peak / top for x in out]


def to_int16(samples):
    return [max(-32768, min(32767, int(round(x * 32767)))) for x in samples]


def mu_law(sample):
    """G.711 mu-law encoding of one 16-bit sample."""
    sign = 0x80 if sample < 0 else 0
    magnitude = min(-sample if sample < 0 else sample, 32635) + 0x84
    exponent = max(0, (magnitude >> 7).bit_length() - 1)
    mantissa = (magnitude >> (exponent + 3)) & 0x0F
    return ~(sign | (exponent << 4) | mantissa) & 0xFF


def wave_file(format_tag, rate, bits, data, frames):
    """A RIFF WAVE file of one channel. Non-PCM formats get the extended format
    chunk and the "fact" chunk with the number of samples."""
    block = bits // 8
    fmt = struct.pack("<HHIIHH", format_tag, 1, rate, rate * block, block, bits)
    chunks = b""
    if format_tag != 1:
        fmt += struct.pack("<H", 0)
        chunks += b"fact" + struct.pack("<II", 4, frames)
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt + chunks
    chunks += b"data" + struct.pack("<I", len(data)) + data
    if len(data) % 2:
        chunks += b"\0"
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def key_click():
    """A short mechanical click: the tick of the key cap, the knock of the
    switch bottoming out and a faint release a little later."""
    rate, frames = 44100, 6780
    rng = random.Random(7)
    out = [0.0] * frames
    noise_burst(out, rate, 0.0, 0.9, 0.0007, rng)
    damped_sine(out, rate, 0.0, 2650, 0.45, 0.0025, attack=0.0002)
    damped_sine(out, rate, 0.0006, 1180, 0.35, 0.005)
    damped_sine(out, rate, 0.001, 310, 0.45, 0.011, attack=0.001)
    noise_burst(out, rate, 0.052, 0.3, 0.0005, rng)
    damped_sine(out, rate, 0.052, 2300, 0.16, 0.002, attack=0.0002)
    damped_sine(out, rate, 0.053, 420, 0.12, 0.007, attack=0.001)
    fade_out(out, rate, 0.01)
    pcm = to_int16(normalise(out, 0.7))
    return wave_file(7, rate, 8, bytes(mu_law(s) for s in pcm), frames)


def carriage_return():
    """A carriage return: the bell rings while the carriage ratchets back, and
    the carriage knocks against its stop at the end."""
    rate, frames = 22050, 8227
    rng = random.Random(11)
    out = [0.0] * frames
    for ratio, amp, decay in ((1.0, 0.42, 0.2), (2.32, 0.16, 0.09), (4.25, 0.07, 0.04)):
        damped_sine(out, rate, 0.0, 1760 * ratio, amp, decay, attack=0.001)
    t = 0.015
    while t < 0.27:
        noise_burst(out, rate, t, 0.16, 0.0012, rng, smooth=0.3)
        damped_sine(out, rate, t, 1250, 0.07, 0.002)
        t += 0.011 + rng.uniform(-0.0015, 0.0015)
    noise_burst(out, rate, 0.285, 0.35, 0.004, rng, smooth=0.5)
    damped_sine(out, rate, 0.285, 145, 0.55, 0.028, attack=0.001)
    damped_sine(out, rate, 0.2855, 610, 0.2, 0.012)
    fade_out(out, rate, 0.015)
    pcm = to_int16(normalise(out, 0.7))
    return wave_file(1, rate, 16, struct.pack("<%dh" % frames, *pcm), frames)


def alarm():
    """A soft chime: a rising C major arpeggio, rung twice."""
    rate, frames = 22050, 65898
    out = [0.0] * frames
    notes = (1046.50, 1318.51, 1567.98, 2093.00)
    for start in (0.0, 1.35):
        for k, freq in enumerate(notes):
            at = start + 0.17 * k
            for ratio, amp, decay in ((1.0, 0.5, 0.55), (2.0, 0.12, 0.25), (3.0, 0.05, 0.12)):
                damped_sine(out, rate, at, freq * ratio, amp, decay, attack=0.006)
    fade_out(out, rate, 0.25)
    pcm = to_int16(normalise(out, 0.6))
    return wave_file(1, rate, 16, struct.pack("<%dh" % frames, *pcm), frames)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, make in (("keyany.wav", key_click), ("keyenter.wav", carriage_return),
                       ("alarm.wav", alarm)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
