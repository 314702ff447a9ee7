#!/usr/bin/python3
"""Composes and synthesises every sound of Music/ into the folder given
(default: Music/).

    /usr/bin/python3 assets/make_sounds.py [OUT_DIR] [NAME.ogg ...]

Levels: the tunes peak near -10 dBFS so that effects (up to -3 dBFS) sit on
top of them; the two sounds the game restarts every frame (shark hum,
applause) are quieter still, as several copies play at once.
"""

import math
import os
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import synth as S  # noqa: E402
from synth import SR, freq  # noqa: E402

# --- a tiny score notation ----------------------------------------------------


def melody(text):
    """'E5 .5  G5 .5  r 1 ...' -> [(note or None, beats)]."""
    tok = text.split()
    return [(None if n == 'r' else n, float(d)) for n, d in zip(tok[::2], tok[1::2])]


CHORDS = {
    'C': ['C', 'E', 'G'], 'Dm': ['D', 'F', 'A'], 'Em': ['E', 'G', 'B'], 'F': ['F', 'A', 'C'],
    'G': ['G', 'B', 'D'], 'G7': ['G', 'B', 'F'], 'Am': ['A', 'C', 'E'], 'D': ['D', 'F#', 'A'],
    'Bm': ['B', 'D', 'F#'], 'D7': ['D', 'F#', 'C'],
}


def from_bar(notes, bar):
    """The part of a tune line from the start of `bar` on."""
    beat = 0.0
    for i, (_, d) in enumerate(notes):
        if beat >= bar * 4:
            return notes[i:]
        beat += d
    return []


def chord_notes(name, octave):
    """Close voicing from the root upward starting in `octave`."""
    out, last = [], -1.0
    for n in CHORDS[name]:
        f = freq(n + str(octave))
        while f <= last:
            f *= 2.0
        out.append(f)
        last = f
    return out


def bars_of(chords):
    """Each bar is 'X' or 'X Y' (two chords of two beats each)."""
    return [[(c, 4.0 / len(b.split()), i * 4.0 / len(b.split())) for i, c in enumerate(b.split())]
            for b in chords]


def play_melody(loop, notes, voice, pan=0.0, gain=1.0, start_bar=0, octave_shift=0):
    assert sum(d for _, d in notes) % 4 == 0, 'a tune line must fill whole bars'
    beat = 0.0
    for n, d in notes:
        if n is not None:
            f = freq(n) * 2.0 ** octave_shift
            loop.add(loop.at(start_bar, beat), voice(f, loop.beats_to_s(d) * 0.92), pan, gain)
        beat += d


def master(loop, reverb=0.16, seed=1, peak_db=-10.0, room=1.3):
    """Reverb (wrapped round the loop like everything else), a gentle bus
    saturation, then the level."""
    out = np.empty_like(loop.buf)
    for ch in (0, 1):
        wet = S.circular_convolve(loop.buf[ch], S.reverb_ir(room, seed + ch))
        out[ch] = loop.buf[ch] + reverb * wet
    out = np.tanh(out / np.abs(out).max() * 1.3)
    return S.normalise(out, peak_db)


# --- the title tune: a cheerful seaside march in C ----------------------------

TITLE_LEAD = melody('''
    E5 .5 G5 .5 C6 1   B5 .5 A5 .5 G5 1
    A5 .5 G5 .5 E5 1   C5 .5 D5 .5 E5 1
    F5 .5 A5 .5 C6 1   A5 .5 F5 .5 A5 1
    G5 1.5 F5 .5 E5 .5 D5 .5 B4 1
    E5 .5 G5 .5 C6 1   D6 .5 C6 .5 B5 .5 G5 .5
    A5 1 C6 .5 A5 .5   E5 1.5 r .5
    F5 .5 E5 .5 D5 .5 F5 .5  B5 .5 A5 .5 G5 .5 F5 .5
    E5 1 C5 .5 E5 .5   C5 1.5 r .5
    A5 .5 A5 .5 C6 .5 A5 .5  F5 1 A5 1
    B5 .5 B5 .5 D6 .5 B5 .5  G5 2
    G5 .5 E5 .5 G5 .5 B5 .5  C6 .5 B5 .5 A5 1
    F5 .5 A5 .5 D6 1   B5 1 G5 1
    E5 .5 G5 .5 C6 1   B5 .5 A5 .5 G5 1
    A5 .5 B5 .5 C6 1   E6 1 C6 1
    A5 .5 C6 .5 A5 .5 F5 .5  D5 .5 F5 .5 B5 1
    C6 1.5 G5 .5       F5 .5 D5 .5 B4 .5 D5 .5
''')
TITLE_CHORDS = ['C', 'Am', 'F', 'G', 'C', 'Am', 'Dm G', 'C',
                'F', 'G', 'Em Am', 'Dm G', 'C', 'Am', 'F G', 'C G7']


def title_tune():
    loop = S.Loop(bpm=112, bars=16)
    play_melody(loop, TITLE_LEAD, S.flute, pan=0.0, gain=0.55)
    # a marimba doubles the tune an octave down in the second half
    play_melody(loop, from_bar(TITLE_LEAD, 8), S.marimba, pan=-0.3, gain=0.25,
                start_bar=8, octave_shift=-1)
    for b, bar in enumerate(bars_of(TITLE_CHORDS)):
        for name, length, at in bar:
            root = freq(CHORDS[name][0] + '2')
            if root < freq('E2'):
                root *= 2
            fifth = root * 1.5
            tones = chord_notes(name, 4)
            # oom-pah: bass on the strong beats, a strum on the weak ones
            steps = [(0, root, 'b'), (1, None, 's'), (2, fifth, 'b'), (3, None, 's')]
            for beat, f, kind in steps:
                if beat < at or beat >= at + length:
                    continue
                if beat == at and kind == 'b':
                    f = root        # a chord change lands on its root
                t = loop.at(b, beat)
                if kind == 'b':
                    loop.add(t, S.bass(f, loop.beats_to_s(0.9)), 0.0, 0.7)
                else:
                    for k, tf in enumerate(tones):
                        loop.add(t + k * 220, S.pluck(tf, loop.beats_to_s(0.6), bright=0.8), 0.35, 0.16)
            # a soft held chord underneath
            for tf in tones:
                loop.add(loop.at(b, at), S.organ(tf / 2, loop.beats_to_s(length) * 0.95), -0.2, 0.06)
            # marimba arpeggio on the off-beats in the first half
            if b < 8:
                for k in range(int(length * 2)):
                    if k % 2 == 1:
                        tf = tones[(k // 2) % 3] * 2
                        loop.add(loop.at(b, at + k * 0.5), S.marimba(tf, 0.2), -0.45, 0.12)
    for b in range(16):
        for beat in range(4):
            t = loop.at(b, beat)
            if beat in (0, 2):
                loop.add(t, S.kick(), 0.0, 0.55)
            else:
                loop.add(t, S.rim(), 0.2, 0.18)
            loop.add(t + loop.beat // 2, S.shaker(seed=b * 4 + beat), 0.4, 0.10)
            loop.add(t, S.shaker(seed=99 + b * 4 + beat), 0.4, 0.05)
        if b % 4 == 3:
            loop.add(loop.at(b, 3.5), S.glock(freq('G6'), 0.3), 0.5, 0.12)
    return master(loop, reverb=0.2, seed=11)


# --- the round's tune: a lively steel-pan calypso in G ------------------------

PLAY_LEAD = melody('''
    D5 .5 G5 .5 r .5 G5 .5   B5 .5 A5 .5 G5 .5 D5 .5
    E5 .5 G5 .5 r .5 G5 .5   B5 .5 A5 .5 G5 1
    C5 .5 E5 .5 G5 .5 C6 .5  B5 .5 A5 .5 G5 .5 E5 .5
    F#5 1 A5 .5 F#5 .5       D5 1 r 1
    D5 .5 G5 .5 r .5 G5 .5   B5 .5 D6 .5 B5 .5 G5 .5
    E6 .5 D6 .5 B5 .5 G5 .5  A5 .5 B5 .5 G5 1
    E5 .5 G5 .5 C6 .5 E6 .5  D6 .5 C6 .5 A5 .5 G5 .5
    A5 1 F#5 .5 A5 .5        D6 1.5 r .5
    E6 .75 D6 .75 C6 .5      G5 1 E5 1
    D6 .75 C6 .75 A5 .5      F#5 1 D5 1
    B5 .5 D6 .5 F#6 .5 D6 .5 B5 .5 A5 .5 F#5 1
    G5 .5 B5 .5 E6 .5 B5 .5  G5 .5 E5 .5 r 1
    C6 .5 C6 .5 r .5 C6 .5   B5 .5 A5 .5 G5 1
    D6 .5 D6 .5 r .5 D6 .5   C6 .5 B5 .5 A5 1
    B5 .5 G5 .5 E5 .5 G5 .5  C6 .5 G5 .5 E5 .5 C6 .5
    A5 .5 B5 .5 C6 .5 D6 .5  F#5 .5 A5 .5 D5 1
''')
PLAY_CHORDS = ['G', 'Em', 'C', 'D', 'G', 'Em', 'C', 'D',
               'C', 'D', 'Bm', 'Em', 'C', 'D', 'Em C', 'D7']


def play_tune():
    loop = S.Loop(bpm=140, bars=16)
    play_melody(loop, PLAY_LEAD, S.steel_drum, pan=0.1, gain=0.5)
    # the pan's echo, an octave up and quieter, in the second half
    play_melody(loop, from_bar(PLAY_LEAD, 8), S.steel_drum, pan=-0.5, gain=0.12,
                start_bar=8, octave_shift=1)
    for b, bar in enumerate(bars_of(PLAY_CHORDS)):
        for name, length, at in bar:
            root = freq(CHORDS[name][0] + '2')
            if root < freq('E2'):
                root *= 2
            tones = chord_notes(name, 4)
            # calypso bass: root, a push before beat 3, the fifth, the octave
            for beat, mult, dur in ((0, 1.0, 0.7), (1.5, 1.0, 0.4), (2, 1.5, 0.7), (3, 2.0, 0.4), (3.5, 1.5, 0.4)):
                if beat == at:
                    mult = 1.0      # a chord change lands on its root
                if at <= beat < at + length:
                    loop.add(loop.at(b, beat), S.bass(root * mult, loop.beats_to_s(dur)), 0.0, 0.5)
            # off-beat stabs
            for k in range(int(length)):
                t = loop.at(b, at + k + 0.5)
                for tf in tones:
                    loop.add(t, S.skank(tf, loop.beats_to_s(0.22)), -0.35, 0.055)
            for tf in tones:
                loop.add(loop.at(b, at), S.organ(tf, loop.beats_to_s(length) * 0.9), 0.4, 0.035)
    for b in range(16):
        fill = b in (7, 15)
        for beat in range(4):
            t = loop.at(b, beat)
            loop.add(t, S.kick(), 0.0, 0.5)
            if beat in (1, 3) and not (fill and beat == 3):
                loop.add(t, S.snare(seed=b * 4 + beat), 0.05, 0.3)
            loop.add(t + loop.beat // 2, S.hat(open_=True, seed=b * 8 + beat), 0.3, 0.06)
            for q in (0, 1, 2, 3):
                loop.add(t + q * loop.beat // 4, S.shaker(seed=500 + b * 16 + beat * 4 + q), -0.4,
                         0.05 if q % 2 else 0.08)
            # congas answering on the off-beats
            if beat in (0, 2):
                loop.add(loop.at(b, beat + 0.75), S.conga(330), -0.6, 0.14)
                loop.add(loop.at(b, beat + 1.25), S.conga(250), -0.6, 0.12)
        if fill:
            for k, f in enumerate((220, 190, 160, 130)):
                loop.add(loop.at(b, 3 + k * 0.25), S.tom(f), 0.2 - k * 0.15, 0.32)
    return master(loop, reverb=0.14, seed=21, room=1.0)


# --- effects ------------------------------------------------------------------

def whistle():
    """A pea whistle: a bright tone with the pea's fast rattle, twice."""
    out = np.zeros(int(0.95 * SR))
    rng = np.random.default_rng(5)
    for start, dur in ((0.02, 0.17), (0.30, 0.48)):
        n = int(dur * SR)
        t = S.seconds(n)
        trill = np.sin(2 * math.pi * 31 * t)
        f = 2750 + 140 * trill + 60 * np.exp(-t * 30)
        ph = 2 * math.pi * np.cumsum(f) / SR
        tone = np.sin(ph) + 0.18 * np.sin(2 * ph) + 0.05 * np.sin(3 * ph)
        tone *= 0.72 + 0.28 * trill
        breath = S.band(rng.standard_normal(n), 2000, 6000) * 0.12
        env = np.clip(t / 0.012, 0, 1) * np.clip((dur - t) / 0.04, 0, 1)
        i = int(start * SR)
        out[i:i + n] += (tone + breath) * env
    return S.normalise(out, -5.0)


def blip():
    """A quick rising 'pyui' for a pellet that lands."""
    n = int(0.2 * SR)
    t = S.seconds(n)
    f = 480 * (1900 / 480) ** np.clip(t / 0.13, 0, 1)
    ph = 2 * math.pi * np.cumsum(f) / SR
    tone = np.sin(ph) + 0.25 * np.sin(2 * ph) + 0.1 * np.sin(3 * ph)
    env = np.clip(t / 0.004, 0, 1) * np.exp(-np.clip(t - 0.1, 0, None) * 40)
    return S.normalise(tone * env, -6.0)


def _swept_noise(n, seed, lo, hi, curve):
    """Noise through a resonant band-pass whose centre follows curve (0..1)
    from lo to hi Hz: a state-variable filter, one sample at a time."""
    x = np.random.default_rng(seed).standard_normal(n)
    out = np.zeros(n)
    low = bandp = 0.0
    q = 0.9
    fc = lo * (hi / lo) ** np.clip(curve, 0, 1)
    coeff = 2 * np.sin(math.pi * fc / SR)
    for i in range(n):
        c = coeff[i]
        high = x[i] - low - q * bandp
        bandp += c * high
        low += c * bandp
        out[i] = bandp
    return out


def droplet(f0, dur, rng):
    n = int(dur * SR)
    t = S.seconds(n)
    f = f0 * (1 + 1.8 * t / dur)
    ph = 2 * math.pi * np.cumsum(f) / SR
    return np.sin(ph) * np.exp(-t * rng.uniform(60, 110)) * np.clip(t / 0.001, 0, 1)


def throw():
    """The net leaving the hands (a whoosh), then hitting the water."""
    n = int(1.15 * SR)
    out = np.zeros(n)
    rng = np.random.default_rng(31)
    wn = int(0.42 * SR)
    t = S.seconds(wn)
    whoosh = _swept_noise(wn, 32, 350, 2400, np.sin(np.clip(t / 0.42, 0, 1) * math.pi * 0.85))
    whoosh *= np.sin(np.clip(t / 0.42, 0, 1) * math.pi) ** 1.5
    out[:wn] += whoosh / np.abs(whoosh).max() * 0.55
    s0 = int(0.36 * SR)
    sn = n - s0
    t = S.seconds(sn)
    splash = _swept_noise(sn, 33, 2600, 500, np.clip(t / 0.5, 0, 1))
    splash = splash / np.abs(splash).max() * np.exp(-t * 6.5) * np.clip(t / 0.008, 0, 1)
    low = S.band(rng.standard_normal(sn), 60, 400) * np.exp(-t * 10)
    out[s0:] += splash + low / np.abs(low).max() * 0.5
    for _ in range(14):
        at = s0 + int(rng.uniform(0.03, 0.55) * SR)
        d = droplet(rng.uniform(500, 1300), 0.05, rng) * rng.uniform(0.1, 0.3)
        out[at:at + len(d)] += d[: n - at]
    return S.normalise(S.fade(out, 0.002, 0.1), -4.0)


def haul():
    """The full net drawn out: the water rushes off it, then drips."""
    n = int(1.7 * SR)
    out = np.zeros(n)
    rng = np.random.default_rng(41)
    t = S.seconds(n)
    rise = np.clip(t / 0.35, 0, 1)
    pour = _swept_noise(n, 42, 400, 1800, rise)
    pour = pour / np.abs(pour).max() * rise ** 2 * np.exp(-np.clip(t - 0.35, 0, None) * 3.2)
    out += pour * 0.6
    burst = S.band(rng.standard_normal(n), 200, 5000) * np.exp(-np.abs(t - 0.36) * 9) * 0.25
    out += burst
    for _ in range(46):
        at = int((0.3 + rng.exponential(0.35)) * SR)
        if at >= n - 2000:
            continue
        d = droplet(rng.uniform(700, 2600), 0.06, rng) * rng.uniform(0.15, 0.5)
        out[at:at + len(d)] += d[: n - at]
    return S.normalise(S.fade(out, 0.003, 0.2), -4.0)


def chime():
    """Confirm: two bell notes a fifth apart."""
    n = int(1.0 * SR)
    out = np.zeros(n)
    for start, name, g in ((0.0, 'E6', 0.8), (0.09, 'B6', 1.0)):
        f = freq(name)
        i = int(start * SR)
        m = n - i
        t = S.seconds(m)
        mod = np.sin(2 * math.pi * f * 3.5 * t) * 2.2 * np.exp(-t * 12)
        tone = np.sin(2 * math.pi * f * t + mod) * np.exp(-t * 4.5) + 0.3 * np.sin(2 * math.pi * f * 2 * t) * np.exp(-t * 9)
        out[i:] += tone * np.clip(t / 0.002, 0, 1) * g
    return S.normalise(S.fade(out, 0.0, 0.15), -5.0)


# Restarted every frame on three channels: only the opening tenth of a second
# is ever heard, over and over. Both are steady from their first sample, and
# the hum repeats every 1/30 s (1,470 samples, one game frame) so copies that
# restart on frame boundaries line up instead of beating against each other.

FRAME = SR // 30


def shark_hum():
    period = FRAME
    k = np.arange(1, 25)
    f = 30.0 * k
    # a hummed "mm": a low fundamental with a formant bump near 300 Hz
    amps = (1.0 / k) * (1.0 + 2.2 * np.exp(-((f - 300.0) / 120.0) ** 2))
    amps[0] = 0.0                       # 30 Hz itself: inaudible, wasted headroom
    amps[1] *= 1.3                      # 60 Hz: the body of the hum
    # the odd multiples of 30 Hz (90, 150, ...) are kept faint: enough of a
    # growl under the 60 Hz hum to sound hungry, not so much that it buzzes
    amps[0::2] *= 0.35
    phases = np.random.default_rng(51).uniform(0, 2 * math.pi, len(k))
    t = np.arange(period) / SR
    cycle = sum(a * np.sin(2 * math.pi * fk * t + p) for a, fk, p in zip(amps, f, phases))
    # start on the gentlest zero crossing, so a copy cut off mid-cycle and
    # restarted from sample 0 jumps as little as possible
    rising = np.nonzero((cycle[:-1] <= 0) & (cycle[1:] > 0))[0]
    start = rising[np.argmin(cycle[rising + 1] - cycle[rising])]
    cycle = np.roll(cycle, -start)
    sig = np.tile(cycle, 30)            # one second
    sig = S.fade(sig, 0.002, 0.25)
    return S.normalise(sig, -18.0)


def applause():
    """Many hands: short bright bursts over a bed of soft noise, already in
    full swing on the first sample."""
    pre = int(0.2 * SR)
    n = int(1.2 * SR) + pre
    rng = np.random.default_rng(61)
    out = S.band(rng.standard_normal(n), 300, 7000) * 0.12
    clap_n = int(0.03 * SR)
    ct = S.seconds(clap_n)
    for i in range(240):
        at = int(rng.uniform(0, n - clap_n))
        lo = rng.uniform(700, 1500)
        c = S.band(rng.standard_normal(clap_n), lo, lo * rng.uniform(2.5, 4.5))
        c = c / np.abs(c).max() * np.exp(-ct * rng.uniform(90, 160)) * rng.uniform(0.25, 0.7)
        out[at:at + clap_n] += c
    sig = out[pre:]
    sig = S.fade(sig, 0.002, 0.4)
    return S.normalise(sig, -9.0)


SOUNDS = [
    # name, maker, oggenc quality (the tunes are stereo, the effects mono).
    # The tunes are two thirds of what the page downloads before it plays:
    # the title's plays alone, the round's under the effects, which hide
    # what the lower quality loses.
    ('title.ogg', title_tune, 0),
    ('Mablot.ogg', play_tune, -0.5),
    ('pipi-.ogg', whistle, 4),
    ('pyui.ogg', blip, 4),
    ('aminage.ogg', throw, 4),
    ('mizuage.ogg', haul, 4),
    ('kettei.ogg', chime, 4),
    ('muin.ogg', shark_hum, 4),
    ('hakusyu.ogg', applause, 4),
]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'Music')
    os.makedirs(out, exist_ok=True)
    only = set(sys.argv[2:])
    with tempfile.TemporaryDirectory() as tmp:
        for serial, (name, make, quality) in enumerate(SOUNDS, start=1):
            if only and name not in only:
                continue
            wav = os.path.join(tmp, name + '.wav')
            S.write_wav(wav, make())
            S.encode_ogg(wav, os.path.join(out, name), quality, serial)
            print('  made', name)


if __name__ == '__main__':
    main()
