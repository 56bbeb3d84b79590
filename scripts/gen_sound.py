#!/usr/bin/env python3
"""Writes the logger's alarm sound, Resources/Sounds/alarm.WAV: three short 880 Hz beeps, 8 kHz mono
16-bit PCM, our own. The build copies it to Bilder/alarm.WAV beside the program. Needs Python 3 only.
"""
import math
import pathlib
import struct
import wave

RATE = 8000
OUT = pathlib.Path(__file__).resolve().parent.parent / "Resources" / "Sounds" / "alarm.WAV"


def beep(seconds, frequency):
    n = int(RATE * seconds)
    fade = int(RATE * 0.01)
    for i in range(n):
        envelope = min(1.0, i / fade, (n - i) / fade)
        yield int(12000 * envelope * math.sin(2 * math.pi * frequency * i / RATE))


def silence(seconds):
    return [0] * int(RATE * seconds)


def main():
    samples = []
    for _ in range(3):
        samples += list(beep(0.12, 880)) + silence(0.06)
    OUT.parent.mkdir(parents=True, exist_ok=True)
    with wave.open(str(OUT), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", s) for s in samples))


if __name__ == "__main__":
    main()
