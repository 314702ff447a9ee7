"""A small additive synthesiser for the game's tunes and sound effects.

Tunes are rendered into a buffer exactly one loop long and every note, drum
and reverb tail that runs past the end is wrapped round to the start, so the
last sample leads into the first as smoothly as any two neighbours do: the
music loops with no click and no gap. Filtering and reverb are done in the
frequency domain over the whole loop, which is the same wrap-around
(circular) treatment for free.
"""

import math
import subprocess
import wave

import numpy as np

SR = 44100
NOTE_NAMES = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}


def freq(name):
    """'A4' -> 440.0; accepts sharps and flats ('F#5', 'Bb3')."""
    n = NOTE_NAMES[name[0]]
    rest = name[1:]
    while rest and rest[0] in '#b':
        n += 1 if rest[0] == '#' else -1
        rest = rest[1:]
    midi = n + 12 * (int(rest) + 1)
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def seconds(n):
    return np.arange(int(n)) / SR


# --- envelopes ----------------------------------------------------------------

def adsr(n, a, d, s, r, hold):
    """Attack, decay, sustain level, release (seconds); hold = note length."""
    t = seconds(n)
    env = np.where(t < a, t / max(a, 1e-6), s + (1 - s) * np.exp(-(t - a) / max(d, 1e-6)))
    rel = np.clip((t - hold) / max(r, 1e-6), 0.0, 1.0)
    return env * (1.0 - rel) ** 2


def fade(sig, fade_in=0.0, fade_out=0.0):
    sig = sig.copy()
    n_in, n_out = int(fade_in * SR), int(fade_out * SR)
    if n_in:
        sig[:n_in] *= np.linspace(0.0, 1.0, n_in, endpoint=False)
    if n_out:
        sig[-n_out:] *= np.linspace(1.0, 0.0, n_out) ** 2
    return sig


# --- oscillators --------------------------------------------------------------

def phase_of(f, n, vibrato=0.0, rate=5.5, delay=0.12):
    """Running phase (radians) of a tone at f Hz with delayed vibrato."""
    t = seconds(n)
    depth = vibrato * np.clip((t - delay) / 0.2, 0.0, 1.0)
    inst = f * (1.0 + depth * np.sin(2 * math.pi * rate * t))
    return 2 * math.pi * np.cumsum(inst) / SR


def additive(ph, amps, f, decays=None, t=None, limit=9000.0):
    """Sum of harmonics k*phase with amplitudes amps[k-1]; each may decay."""
    out = np.zeros_like(ph)
    for k, a in enumerate(amps, start=1):
        if a == 0.0 or k * f > limit:
            continue
        h = a * np.sin(k * ph)
        if decays is not None:
            h *= np.exp(-t * decays[k - 1])
        out += h
    return out


# --- instruments: each returns a mono note at unit-ish level ------------------

def flute(f, dur, vel=1.0):
    n = int((dur + 0.25) * SR)
    ph = phase_of(f, n, vibrato=0.006, rate=5.2)
    tone = additive(ph, [1.0, 0.32, 0.12, 0.05, 0.02], f)
    rng = np.random.default_rng(int(f * 10) % 9973)
    breath = np.convolve(rng.standard_normal(n), np.ones(6) / 6, mode='same') * 0.05
    env = adsr(n, 0.035, 0.25, 0.8, 0.12, dur)
    return (tone + breath) * env * vel


def marimba(f, dur, vel=1.0):
    n = int((min(dur, 0.6) + 0.5) * SR)
    t = seconds(n)
    ph = 2 * math.pi * f * t
    tone = np.sin(ph) * np.exp(-t * 7.0) + 0.35 * np.sin(3.98 * ph) * np.exp(-t * 28.0) \
        + 0.12 * np.sin(9.9 * ph) * np.exp(-t * 60.0)
    attack = np.clip(t / 0.002, 0.0, 1.0)
    return tone * attack * vel


def steel_drum(f, dur, vel=1.0):
    """Bright, slightly out-of-tune partials that bloom and fade: a pan."""
    n = int((min(dur, 0.5) + 0.6) * SR)
    t = seconds(n)
    ph = 2 * math.pi * f * t
    tone = (1.0 * np.sin(ph) * np.exp(-t * 4.5)
            + 0.55 * np.sin(2.0 * ph + 0.3) * np.exp(-t * 6.0)
            + 0.35 * np.sin(3.01 * ph) * np.exp(-t * 9.0)
            + 0.18 * np.sin(4.03 * ph) * np.exp(-t * 14.0)
            + 0.10 * np.sin(5.2 * ph) * np.exp(-t * 22.0))
    # the pan's characteristic wah: the second partial swells in late
    tone += 0.25 * np.sin(2.0 * ph) * (1 - np.exp(-t * 18.0)) * np.exp(-t * 5.0)
    attack = np.clip(t / 0.004, 0.0, 1.0)
    return tone * attack * vel


def pluck(f, dur, vel=1.0, bright=1.0):
    """A nylon-ish pluck: high harmonics die first."""
    n = int((min(dur, 1.0) + 0.4) * SR)
    t = seconds(n)
    ph = 2 * math.pi * f * t
    amps = [1.0, 0.6 * bright, 0.4 * bright, 0.25 * bright, 0.15 * bright, 0.1 * bright, 0.06 * bright]
    decays = [3.0 + 2.5 * k for k in range(len(amps))]
    tone = additive(ph, amps, f, decays, t)
    damp = np.clip(1.0 - (t - dur) / 0.08, 0.0, 1.0)
    attack = np.clip(t / 0.003, 0.0, 1.0)
    return tone * damp * attack * vel


def bass(f, dur, vel=1.0):
    n = int((dur + 0.15) * SR)
    t = seconds(n)
    ph = 2 * math.pi * f * t
    tone = np.sin(ph) + 0.45 * np.sin(2 * ph) * np.exp(-t * 6) + 0.2 * np.sin(3 * ph) * np.exp(-t * 10)
    env = adsr(n, 0.006, 0.35, 0.55, 0.06, dur)
    return tone * env * vel


def organ(f, dur, vel=1.0):
    """A soft, chorused pad voice for held chords."""
    n = int((dur + 0.3) * SR)
    out = np.zeros(n)
    for detune in (-0.0035, 0.0035):
        ph = phase_of(f * (1 + detune), n)
        out += additive(ph, [1.0, 0.5, 0.3, 0.18, 0.1, 0.06], f)
    env = adsr(n, 0.08, 0.6, 0.7, 0.25, dur)
    return out * 0.5 * env * vel


def skank(f, dur, vel=1.0):
    """A short, bright off-beat chord stab."""
    n = int((dur + 0.06) * SR)
    ph = phase_of(f, n)
    tone = additive(ph, [1.0, 0.7, 0.5, 0.35, 0.25, 0.15, 0.1], f)
    env = adsr(n, 0.003, 0.06, 0.3, 0.04, dur)
    return tone * env * vel


def glock(f, dur, vel=1.0):
    n = int(0.9 * SR)
    t = seconds(n)
    ph = 2 * math.pi * f * t
    tone = np.sin(ph) * np.exp(-t * 5) + 0.3 * np.sin(2.76 * ph) * np.exp(-t * 14) \
        + 0.15 * np.sin(5.4 * ph) * np.exp(-t * 25)
    return tone * np.clip(t / 0.001, 0, 1) * vel


# --- drums --------------------------------------------------------------------

def _noise(n, seed):
    return np.random.default_rng(seed).standard_normal(n)


def band(sig, lo, hi):
    """Brick-wall band-pass in the frequency domain (fine for noise)."""
    spectrum = np.fft.rfft(sig)
    f = np.fft.rfftfreq(len(sig), 1.0 / SR)
    spectrum[(f < lo) | (f > hi)] = 0.0
    return np.fft.irfft(spectrum, len(sig))


def kick(vel=1.0):
    n = int(0.35 * SR)
    t = seconds(n)
    f = 48 + 110 * np.exp(-t * 28)
    ph = 2 * math.pi * np.cumsum(f) / SR
    click = band(_noise(n, 1), 1000, 6000) * np.exp(-t * 300) * 0.3
    return (np.sin(ph) * np.exp(-t * 9) + click) * np.clip(t / 0.001, 0, 1) * vel


def snare(vel=1.0, seed=2):
    n = int(0.25 * SR)
    t = seconds(n)
    body = np.sin(2 * math.pi * 190 * t) * np.exp(-t * 30) * 0.6
    noise = band(_noise(n, seed), 1500, 9000)
    noise = noise / np.abs(noise).max() * np.exp(-t * 22)
    return (body + noise) * np.clip(t / 0.001, 0, 1) * vel


def rim(vel=1.0):
    n = int(0.08 * SR)
    t = seconds(n)
    tone = np.sin(2 * math.pi * 1700 * t) * np.exp(-t * 90) + 0.6 * np.sin(2 * math.pi * 820 * t) * np.exp(-t * 60)
    return tone * vel


def hat(vel=1.0, open_=False, seed=3):
    n = int((0.3 if open_ else 0.06) * SR)
    t = seconds(n)
    noise = band(_noise(n, seed), 6500, 16000)
    noise /= np.abs(noise).max()
    return noise * np.exp(-t * (9 if open_ else 70)) * vel


def shaker(vel=1.0, seed=4):
    n = int(0.07 * SR)
    t = seconds(n)
    noise = band(_noise(n, seed), 4000, 12000)
    noise /= np.abs(noise).max()
    env = np.sin(np.clip(t / 0.07, 0, 1) * math.pi) ** 2
    return noise * env * vel


def conga(f, vel=1.0):
    n = int(0.3 * SR)
    t = seconds(n)
    fr = f * (1 + 0.15 * np.exp(-t * 40))
    ph = 2 * math.pi * np.cumsum(fr) / SR
    slap = band(_noise(n, 5), 800, 4000) * np.exp(-t * 150) * 0.15
    return (np.sin(ph) * np.exp(-t * 14) + slap) * vel


def tom(f, vel=1.0):
    n = int(0.4 * SR)
    t = seconds(n)
    fr = f * (1 + 0.4 * np.exp(-t * 25))
    ph = 2 * math.pi * np.cumsum(fr) / SR
    return np.sin(ph) * np.exp(-t * 8) * vel


# --- the loop buffer ----------------------------------------------------------

class Loop:
    """A stereo buffer of exactly `bars` bars; anything past the end wraps."""

    def __init__(self, bpm, bars, beats_per_bar=4):
        self.bpm = bpm
        self.beat = SR * 60.0 / bpm
        assert abs(self.beat - round(self.beat)) < 1e-9, 'a beat must be a whole number of samples'
        self.beat = int(round(self.beat))
        self.bar = self.beat * beats_per_bar
        self.n = self.bar * bars
        self.buf = np.zeros((2, self.n))

    def at(self, bar, beat):
        return int(round(bar * self.bar + beat * self.beat))

    def add(self, start, sig, pan=0.0, gain=1.0):
        """pan -1 (left) .. 1 (right), equal power."""
        a = (pan + 1) * math.pi / 4
        gains = (math.cos(a) * gain, math.sin(a) * gain)
        idx = (start + np.arange(len(sig))) % self.n
        for ch in (0, 1):
            np.add.at(self.buf[ch], idx, sig * gains[ch])

    def beats_to_s(self, b):
        return b * self.beat / SR


def reverb_ir(seconds_, seed, damp=3500.0):
    n = int(seconds_ * SR)
    t = seconds(n)
    ir = band(_noise(n, seed), 150, damp) * np.exp(-t * 6.9 / seconds_)
    ir[: int(0.012 * SR)] = 0.0   # a short pre-delay keeps the attack dry
    return ir / np.sqrt(np.sum(ir ** 2))


def circular_convolve(x, ir):
    n = len(x)
    h = np.zeros(n)
    m = min(len(ir), n)
    h[:m] = ir[:m]
    return np.fft.irfft(np.fft.rfft(x) * np.fft.rfft(h), n)


# --- output -------------------------------------------------------------------

def normalise(sig, peak_db):
    peak = np.abs(sig).max()
    return sig * (10.0 ** (peak_db / 20.0) / peak)


def write_wav(path, sig):
    """sig: (n,) mono or (2, n) stereo floats in -1..1 -> 16-bit PCM."""
    sig = np.atleast_2d(sig)
    pcm = np.clip(np.round(sig.T * 32767.0), -32767, 32767).astype('<i2')
    with wave.open(path, 'wb') as w:
        w.setnchannels(sig.shape[0])
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


def encode_ogg(wav_path, ogg_path, quality, serial):
    """A fixed serial number makes oggenc's output byte-for-byte repeatable."""
    subprocess.run(['oggenc', '-Q', '-q', str(quality), '--serial', str(serial),
                    '-o', ogg_path, wav_path], check=True)
