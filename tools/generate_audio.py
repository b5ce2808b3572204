#!/usr/bin/env python3
"""Generates the music and sound effects of Vordane.

Writes, relative to the repository root:
  assets/audio/music/<name>_theme.mp3   four seamless music loops (menu, battle, victory, defeat)
  assets/audio/sfx/<name>.ogg           22 short effects (interface, weapons, hits, movement, heat, turn)

The audio service names its files with .mp3 and .ogg extensions, but no encoder for those formats is
part of the build machine, so every file holds RIFF/WAVE data (16-bit mono PCM). The SDL backend
opens files by their content, not their name, so they play as they are; a later pass may replace any
of them with a real MP3 or Ogg Vorbis file of the same name without touching the code.

Only the Python standard library is used (wave, struct, math, random). Every random choice comes
from fixed seeds, so running the script twice gives byte-identical files.

Loudness: effects are normalised to a peak of -3 dBFS, music to -4 dBFS; every effect starts and ends
on a short fade so nothing clicks. Music loops are rendered on a circular buffer (a note that rings
past the end of the loop continues at its start), so the join is seamless.

Usage: python3 tools/generate_audio.py [--out REPO_ROOT]
"""

import argparse
import math
import os
import random
import struct
import wave

SFX_RATE = 22050
MUSIC_RATE = 16000
TAU = 2.0 * math.pi


# ---------------------------------------------------------------------------------------------------
# Building blocks. A sound is a list of floats in -1..1 at a given rate.


def midi(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def silence(seconds, rate):
    return [0.0] * int(round(seconds * rate))


def mix_into(dest, src, start, gain=1.0, wrap=False):
    """Adds src into dest from sample `start`; with wrap the overflow continues at the beginning."""
    n = len(dest)
    for i, v in enumerate(src):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dest[j] += v * gain


def envelope(n, rate, attack, decay, sustain, release, hold=None):
    """ADSR envelope over n samples; `hold` (seconds) is when the release starts (default: at the end)."""
    a = max(1, int(attack * rate))
    d = max(1, int(decay * rate))
    r = max(1, int(release * rate))
    h = n - r if hold is None else min(n - r, int(hold * rate))
    out = []
    for i in range(n):
        if i < a:
            v = i / a
        elif i < a + d:
            v = 1.0 - (1.0 - sustain) * (i - a) / d
        else:
            v = sustain
        if i >= h:
            v *= max(0.0, 1.0 - (i - h) / r)
        out.append(v)
    return out


def exp_decay(n, rate, time_constant):
    return [math.exp(-i / (rate * time_constant)) for i in range(n)]


def multiply(a, b):
    return [x * y for x, y in zip(a, b)]


def wavetable(harmonics, size=2048):
    """One cycle made of (harmonic number, amplitude) pairs."""
    table = [0.0] * size
    for h, amp in harmonics:
        for i in range(size):
            table[i] += amp * math.sin(TAU * h * i / size)
    peak = max(abs(v) for v in table) or 1.0
    return [v / peak for v in table]


SINE = wavetable([(1, 1.0)])
# Soft, warm tones: few harmonics falling off quickly, so nothing buzzes.
WARM = wavetable([(1, 1.0), (2, 0.35), (3, 0.18), (4, 0.08), (5, 0.04)])
REEDY = wavetable([(1, 1.0), (3, 0.33), (5, 0.16), (7, 0.07), (9, 0.03)])
BRASS = wavetable([(1, 1.0), (2, 0.6), (3, 0.42), (4, 0.25), (5, 0.14), (6, 0.07)])


def osc(table, freq, n, rate, vibrato=0.0, vibrato_rate=5.0, phase=0.0):
    """Table oscillator; `freq` may be a number or a function of time in seconds."""
    size = len(table)
    out = []
    pos = phase * size
    fixed = not callable(freq)
    for i in range(n):
        f = freq if fixed else freq(i / rate)
        if vibrato:
            f *= 1.0 + vibrato * math.sin(TAU * vibrato_rate * i / rate)
        out.append(table[int(pos) % size])
        pos += f * size / rate
    return out


def noise(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def lowpass(samples, rate, cutoff):
    """One-pole low-pass; `cutoff` may be a function of time in seconds."""
    out = []
    y = 0.0
    fixed = not callable(cutoff)
    a_fixed = 1.0 - math.exp(-TAU * cutoff / rate) if fixed else 0.0
    for i, x in enumerate(samples):
        a = a_fixed if fixed else 1.0 - math.exp(-TAU * max(10.0, cutoff(i / rate)) / rate)
        y += a * (x - y)
        out.append(y)
    return out


def highpass(samples, rate, cutoff):
    low = lowpass(samples, rate, cutoff)
    return [x - l for x, l in zip(samples, low)]


def pluck(freq, seconds, rate, rng, brightness=0.5, decay=0.996):
    """Karplus-Strong string: a soft plucked tone."""
    period = max(2, int(round(rate / freq)))
    buf = lowpass(noise(period, rng), rate, 1000 + 5000 * brightness)
    out = []
    n = int(seconds * rate)
    idx = 0
    for _ in range(n):
        nxt = (idx + 1) % period
        v = buf[idx]
        buf[idx] = decay * 0.5 * (v + buf[nxt])
        out.append(v)
        idx = nxt
    return out


def fade_edges(samples, rate, fade_in=0.004, fade_out=0.02):
    n = len(samples)
    a = max(1, int(fade_in * rate))
    b = max(1, int(fade_out * rate))
    out = list(samples)
    for i in range(min(a, n)):
        out[i] *= i / a
    for i in range(min(b, n)):
        out[n - 1 - i] *= i / b
    return out


def normalise(samples, peak_db):
    peak = max((abs(v) for v in samples), default=0.0)
    if peak <= 0.0:
        return samples
    gain = 10.0 ** (peak_db / 20.0) / peak
    return [v * gain for v in samples]


def write_wav(path, samples, rate):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = bytearray()
    for v in samples:
        frames += struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


# ---------------------------------------------------------------------------------------------------
# Sound effects (22050 Hz). Each function returns the raw sound; normalising and edge fades follow.

R = SFX_RATE


def tone(table, freq, seconds, attack, release, gain=1.0, vibrato=0.0):
    n = int(seconds * R)
    env = envelope(n, R, attack, 0.01, 1.0, release)
    return [v * e * gain for v, e in zip(osc(table, freq, n, R, vibrato=vibrato), env)]


def chime(notes, step, length, table=WARM):
    """Notes (midi numbers) struck `step` seconds apart, each ringing `length` seconds."""
    total = silence(step * (len(notes) - 1) + length, R)
    for k, note in enumerate(notes):
        n = int(length * R)
        body = multiply(osc(table, midi(note), n, R), exp_decay(n, R, length / 3.5))
        attack = envelope(n, R, 0.004, 0.01, 1.0, 0.03)
        mix_into(total, multiply(body, attack), int(k * step * R))
    return total


def sfx_ui_click(rng):
    n = int(0.045 * R)
    tick = multiply(osc(SINE, 1800.0, n, R), exp_decay(n, R, 0.008))
    snap = multiply(highpass(noise(n, rng), R, 3000.0), exp_decay(n, R, 0.003))
    return [a + 0.35 * b for a, b in zip(tick, snap)]


def sfx_ui_hover(rng):
    n = int(0.035 * R)
    return [0.5 * v for v in multiply(osc(SINE, 2600.0, n, R), exp_decay(n, R, 0.01))]


def sfx_ui_confirm(rng):
    return chime([76, 83], 0.08, 0.22)  # E5 then B5: a bright upward fifth


def sfx_ui_cancel(rng):
    return chime([71, 64], 0.08, 0.18)  # B4 then E4: the same fifth, falling


def sfx_ui_error(rng):
    total = silence(0.32, R)
    for start in (0.0, 0.16):
        n = int(0.13 * R)
        buzz = lowpass(osc(REEDY, 196.0, n, R), R, 1800.0)
        mix_into(total, multiply(buzz, envelope(n, R, 0.005, 0.02, 0.8, 0.04)), int(start * R))
    return total


def sfx_weapon_fire(rng):
    n = int(0.32 * R)
    body = lowpass(noise(n, rng), R, lambda t: 4000.0 * math.exp(-t * 14.0) + 300.0)
    thump = osc(SINE, lambda t: 60.0 + 140.0 * math.exp(-t * 25.0), n, R)
    env = exp_decay(n, R, 0.07)
    return [(0.8 * b + 0.7 * t) * e for b, t, e in zip(body, thump, env)]


def sfx_laser(rng):
    n = int(0.36 * R)
    beam = osc(WARM, lambda t: 1700.0 * math.exp(-t * 4.5) + 350.0, n, R, vibrato=0.02, vibrato_rate=38.0)
    return multiply(beam, envelope(n, R, 0.005, 0.05, 0.7, 0.2))


def sfx_missile_launch(rng):
    n = int(0.75 * R)
    whoosh = lowpass(noise(n, rng), R, lambda t: 500.0 + 3500.0 * min(1.0, t / 0.35))
    env = envelope(n, R, 0.12, 0.1, 0.8, 0.35)
    pop_n = int(0.08 * R)
    pop = multiply(osc(SINE, lambda t: 110.0 - 300.0 * t, pop_n, R), exp_decay(pop_n, R, 0.02))
    out = multiply(whoosh, env)
    mix_into(out, pop, 0, 0.9)
    return out


def sfx_autocannon(rng):
    total = silence(0.46, R)
    for k in range(3):
        n = int(0.16 * R)
        crack = lowpass(noise(n, rng), R, lambda t: 3000.0 * math.exp(-t * 30.0) + 400.0)
        thump = osc(SINE, lambda t: 70.0 + 120.0 * math.exp(-t * 40.0), n, R)
        shot = [(0.7 * c + 0.8 * t) * e for c, t, e in zip(crack, thump, exp_decay(n, R, 0.035))]
        mix_into(total, shot, int(k * 0.11 * R), 1.0 - 0.12 * k)
    return total


def sfx_ppc(rng):
    n = int(0.62 * R)
    crackle = [v if rng.random() < 0.35 else 0.0 for v in noise(n, rng)]
    crackle = lowpass(crackle, R, 5000.0)
    hum = osc(REEDY, lambda t: 900.0 * math.exp(-t * 3.0) + 120.0, n, R, vibrato=0.05, vibrato_rate=60.0)
    env = envelope(n, R, 0.01, 0.08, 0.6, 0.3)
    return [(0.6 * c + 0.5 * h) * e for c, h, e in zip(crackle, hum, env)]


def sfx_hit_armor(rng):
    n = int(0.42 * R)
    out = [0.0] * n
    for freq, amp, tc in ((523.0, 1.0, 0.12), (1241.0, 0.5, 0.07), (1873.0, 0.3, 0.05), (2690.0, 0.15, 0.03)):
        mix_into(out, multiply(osc(SINE, freq, n, R), exp_decay(n, R, tc)), 0, amp)
    knock = multiply(lowpass(noise(n, rng), R, 2500.0), exp_decay(n, R, 0.01))
    mix_into(out, knock, 0, 0.8)
    return out


def sfx_hit_structure(rng):
    n = int(0.46 * R)
    crunch = lowpass(noise(n, rng), R, lambda t: 1800.0 * math.exp(-t * 6.0) + 150.0)
    groan = osc(WARM, lambda t: 140.0 - 60.0 * t, n, R)
    env = exp_decay(n, R, 0.12)
    return [(0.9 * c + 0.4 * g) * e for c, g, e in zip(crunch, groan, env)]


def explosion(rng, seconds, cutoff, tc, boom_freq):
    n = int(seconds * R)
    body = lowpass(noise(n, rng), R, lambda t: cutoff * math.exp(-t * 3.0) + 80.0)
    body = lowpass(body, R, cutoff * 0.8)
    boom = osc(SINE, lambda t: boom_freq * (0.5 + 0.5 * math.exp(-t * 6.0)), n, R)
    env = envelope(n, R, 0.004, 0.05, 1.0, seconds * 0.7)
    decay = exp_decay(n, R, tc)
    return [(1.0 * b + 0.8 * m) * e * d for b, m, e, d in zip(body, boom, env, decay)]


def sfx_explosion_small(rng):
    return explosion(rng, 0.7, 2500.0, 0.18, 90.0)


def sfx_explosion_large(rng):
    return explosion(rng, 1.3, 1600.0, 0.4, 60.0)


def sfx_mech_destroyed(rng):
    total = explosion(rng, 1.7, 1800.0, 0.5, 55.0)
    n = int(1.2 * R)
    wail = osc(WARM, lambda t: 420.0 * math.exp(-t * 1.6), n, R)
    mix_into(total, multiply(wail, envelope(n, R, 0.05, 0.1, 0.8, 0.6)), int(0.15 * R), 0.35)
    return total


def thud(rng, seconds, freq, tc):
    n = int(seconds * R)
    body = osc(SINE, lambda t: freq * (0.6 + 0.4 * math.exp(-t * 20.0)), n, R)
    scuff = lowpass(noise(n, rng), R, 900.0)
    return [(0.9 * b + 0.35 * s) * e for b, s, e in zip(body, scuff, exp_decay(n, R, tc))]


def sfx_mech_step(rng):
    out = thud(rng, 0.3, 95.0, 0.06)
    n = int(0.09 * R)
    clank = multiply(osc(SINE, 740.0, n, R), exp_decay(n, R, 0.02))
    mix_into(out, clank, int(0.015 * R), 0.15)
    return out


def sfx_mech_jump(rng):
    n = int(0.85 * R)
    jet = lowpass(noise(n, rng), R, lambda t: 400.0 + 2600.0 * min(1.0, t / 0.5))
    roar = osc(REEDY, lambda t: 70.0 + 60.0 * t, n, R)
    env = envelope(n, R, 0.2, 0.1, 0.85, 0.35)
    return [(0.8 * j + 0.25 * r) * e for j, r, e in zip(jet, roar, env)]


def sfx_mech_land(rng):
    out = thud(rng, 0.55, 80.0, 0.12)
    rattle_n = int(0.25 * R)
    rattle = multiply(highpass(noise(rattle_n, rng), R, 1500.0), exp_decay(rattle_n, R, 0.05))
    mix_into(out, rattle, int(0.02 * R), 0.25)
    return out


def sfx_heat_warning(rng):
    total = silence(0.62, R)
    for k, freq in enumerate((880.0, 660.0, 880.0, 660.0)):
        mix_into(total, tone(WARM, freq, 0.13, 0.008, 0.03, 0.8), int(k * 0.15 * R))
    return total


def sfx_shutdown(rng):
    n = int(1.2 * R)
    sweep = osc(WARM, lambda t: 60.0 + 560.0 * math.exp(-t * 3.2), n, R)
    hum = osc(SINE, lambda t: 50.0 + 60.0 * math.exp(-t * 2.0), n, R)
    env = envelope(n, R, 0.01, 0.2, 0.8, 0.7)
    return [(0.7 * s + 0.4 * h) * e for s, h, e in zip(sweep, hum, env)]


def sfx_turn_start(rng):
    return chime([67, 72, 79], 0.07, 0.26)  # G4 C5 G5


def sfx_phase_change(rng):
    return chime([69, 74], 0.11, 0.3, table=SINE)  # A4 D5, soft


SFX = {
    "ui_click": sfx_ui_click,
    "ui_hover": sfx_ui_hover,
    "ui_confirm": sfx_ui_confirm,
    "ui_cancel": sfx_ui_cancel,
    "ui_error": sfx_ui_error,
    "weapon_fire": sfx_weapon_fire,
    "laser": sfx_laser,
    "missile_launch": sfx_missile_launch,
    "autocannon": sfx_autocannon,
    "ppc": sfx_ppc,
    "hit_armor": sfx_hit_armor,
    "hit_structure": sfx_hit_structure,
    "explosion_small": sfx_explosion_small,
    "explosion_large": sfx_explosion_large,
    "mech_destroyed": sfx_mech_destroyed,
    "mech_step": sfx_mech_step,
    "mech_jump": sfx_mech_jump,
    "mech_land": sfx_mech_land,
    "heat_warning": sfx_heat_warning,
    "shutdown": sfx_shutdown,
    "turn_start": sfx_turn_start,
    "phase_change": sfx_phase_change,
}


# ---------------------------------------------------------------------------------------------------
# Music (16000 Hz loops). A track is a list of notes (start beat, length in beats, midi note, voice).

M = MUSIC_RATE


def render_voice(voice, freq, seconds, rng):
    n = int(seconds * M)
    if voice == "pad":
        a = osc(WARM, freq * 1.003, n, M)
        b = osc(WARM, freq * 0.997, n, M, phase=0.37)
        env = envelope(n, M, min(0.5, seconds * 0.3), 0.3, 0.8, min(0.9, seconds * 0.4))
        return lowpass([(x + y) * 0.5 * e for x, y, e in zip(a, b, env)], M, 1600.0)
    if voice == "bass":
        body = osc(WARM, freq, n, M)
        return lowpass(multiply(body, envelope(n, M, 0.01, 0.15, 0.7, 0.08)), M, 700.0)
    if voice == "pluck":
        return pluck(freq, seconds + 0.8, M, rng, brightness=0.35, decay=0.994)
    if voice == "lead":
        body = osc(REEDY, freq, n, M, vibrato=0.004, vibrato_rate=5.5)
        return lowpass(multiply(body, envelope(n, M, 0.03, 0.1, 0.75, 0.12)), M, 2200.0)
    if voice == "brass":
        body = osc(BRASS, freq, n, M, vibrato=0.003)
        env = envelope(n, M, 0.06, 0.12, 0.8, 0.2)
        return lowpass(multiply(body, env), M, lambda t: 1200.0 + 1600.0 * min(1.0, t / 0.15))
    raise ValueError(voice)


def drum(kind, rng):
    if kind == "kick":
        n = int(0.35 * M)
        body = osc(SINE, lambda t: 45.0 + 90.0 * math.exp(-t * 30.0), n, M)
        return multiply(body, exp_decay(n, M, 0.09))
    if kind == "snare":
        n = int(0.22 * M)
        rattle = highpass(noise(n, rng), M, 1200.0)
        body = osc(SINE, 185.0, n, M)
        return [(0.55 * r + 0.5 * b) * e for r, b, e in zip(rattle, body, exp_decay(n, M, 0.05))]
    if kind == "hat":
        n = int(0.06 * M)
        return [0.5 * v for v in multiply(highpass(noise(n, rng), M, 5000.0), exp_decay(n, M, 0.012))]
    raise ValueError(kind)


def render_track(bpm, beats, notes, drums, seed, gains):
    rng = random.Random(seed)
    beat = 60.0 / bpm
    out = silence(beats * beat, M)
    for start, length, note, voice in notes:
        sound = render_voice(voice, midi(note), length * beat, rng)
        mix_into(out, sound, int(round(start * beat * M)), gains[voice], wrap=True)
    for start, kind in drums:
        mix_into(out, drum(kind, rng), int(round(start * beat * M)), gains[kind], wrap=True)
    return out


def chord_notes(chords, beats_each, voice, octave_shift=0):
    notes = []
    for k, chord in enumerate(chords):
        for note in chord:
            notes.append((k * beats_each, beats_each, note + octave_shift, voice))
    return notes


def menu_theme():
    # A calm A-minor loop: Am - F - C - G at 64 bpm, a slow plucked arpeggio over a soft pad.
    chords = [(57, 60, 64), (53, 57, 60), (48, 55, 60), (55, 59, 62)]
    notes = chord_notes(chords, 2, "pad")
    notes += [(k * 2, 2, chord[0] - 12, "bass") for k, chord in enumerate(chords)]
    arp = []
    for k, chord in enumerate(chords):
        pattern = [chord[0] + 12, chord[1] + 12, chord[2] + 12, chord[1] + 12]
        for j, note in enumerate(pattern):
            arp.append((k * 2 + j * 0.5, 0.5, note, "pluck"))
    notes += arp
    gains = {"pad": 0.32, "bass": 0.45, "pluck": 0.5}
    return render_track(64, 8, notes, [], 101, gains)


def battle_theme():
    # A driving D-minor loop at 120 bpm: Dm - Dm - Bb - C, eighth-note bass, drums and a short motif.
    roots = [38, 38, 46, 48]
    notes = []
    for bar, root in enumerate(roots):
        for eighth in range(8):
            note = root + (12 if eighth in (3, 7) else 0)
            notes.append((bar * 4 + eighth * 0.5, 0.45, note, "bass"))
    triads = [(62, 65, 69), (62, 65, 69), (58, 62, 65), (60, 64, 67)]
    notes += chord_notes(triads, 4, "pad")
    motif = [(0, 0.5, 74), (0.5, 0.5, 72), (1, 1, 69), (2.5, 0.5, 67), (3, 1, 69),
             (8, 0.5, 74), (8.5, 0.5, 77), (9, 1, 76), (10.5, 0.5, 74), (11, 1, 72),
             (12, 1.5, 70), (13.5, 0.5, 69), (14, 2, 67)]
    notes += [(s, l, n, "lead") for s, l, n in motif]
    drums = []
    for bar in range(4):
        base = bar * 4
        drums += [(base, "kick"), (base + 2, "kick"), (base + 2.5, "kick")]
        drums += [(base + 1, "snare"), (base + 3, "snare")]
        drums += [(base + e * 0.5, "hat") for e in range(8)]
    gains = {"bass": 0.5, "pad": 0.18, "lead": 0.3, "kick": 0.8, "snare": 0.38, "hat": 0.22}
    return render_track(120, 16, notes, drums, 202, gains)


def victory_theme():
    # A bright C-major fanfare that settles on a held chord, then turns around.
    fanfare = [(0, 0.5, 60), (0.5, 0.5, 64), (1, 0.5, 67), (1.5, 1.5, 72), (3, 0.5, 67), (3.5, 2, 72)]
    notes = [(s, l, n, "brass") for s, l, n in fanfare]
    notes += chord_notes([(48, 55, 64), (53, 57, 65)], 3, "pad")  # C then F (IV), back to C on the loop
    notes += [(0, 3, 36, "bass"), (3, 3, 41, "bass")]
    gains = {"brass": 0.4, "pad": 0.3, "bass": 0.4}
    return render_track(90, 6, notes, [], 303, gains)


def defeat_theme():
    # A slow E-minor lament: a falling line over a low drone.
    line = [(0, 1.5, 67), (1.5, 1.5, 66), (3, 3, 64), (6, 1.5, 62), (7.5, 1.5, 64)]
    notes = [(s, l, n, "lead") for s, l, n in line]
    notes += chord_notes([(40, 47, 55), (36, 43, 52), (40, 47, 55)], 3, "pad")
    notes += [(0, 9, 28, "bass")]
    gains = {"lead": 0.3, "pad": 0.35, "bass": 0.35}
    return render_track(70, 9, notes, [], 404, gains)


MUSIC = {
    "menu_theme": menu_theme,
    "battle_theme": battle_theme,
    "victory_theme": victory_theme,
    "defeat_theme": defeat_theme,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    root = os.path.abspath(args.out)
    total = 0
    for index, (name, make) in enumerate(SFX.items()):
        rng = random.Random(1000 + index)
        samples = fade_edges(normalise(make(rng), -3.0), SFX_RATE)
        path = os.path.join(root, "assets", "audio", "sfx", name + ".ogg")
        write_wav(path, samples, SFX_RATE)
        total += os.path.getsize(path)
    for name, make in MUSIC.items():
        samples = normalise(make(), -4.0)
        path = os.path.join(root, "assets", "audio", "music", name + ".mp3")
        write_wav(path, samples, MUSIC_RATE)
        total += os.path.getsize(path)
    print("wrote %d files, %.0f KB" % (len(SFX) + len(MUSIC), total / 1024.0))


if __name__ == "__main__":
    main()
