#!/usr/bin/env bash
# Fuzzes the sound readers (WAV files, Ogg Vorbis music, the playlist and
# engine files with their recorded waves): builds the fuzz target with
# clang in build-fuzz, seeds it with small files laid out here (waves at
# both rates with an odd-sized chunk, short Ogg tracks made by oggenc, old
# and new playlists) and the data builder's own engine files, effect waves
# and playlist when a game folder is at hand, and runs it for a number of
# executions (a million by default). What it finds is kept in
# fuzz/corpus-sound_files_fuzz (not in the repository) and crash-* files.
#   fuzz/run_sound_files.sh [executions, default 1000000] [game folder, default ./game]
# (QV_FUZZ_BUILD names another build folder.)
source "$(dirname "${BASH_SOURCE[0]}")/fuzz_common.sh"
runs="${1:-1000000}"
game="${2:-$here/game}"

fuzz_build sound_files_fuzz

mkdir -p "$work/seed"
python3 - "$work" <<'PY'
import math, struct, sys
work = sys.argv[1]
seed = work + "/seed"

def samples(frames, channels, rate):
    out = []
    for f in range(frames):
        v = int(12000 * math.sin(2 * math.pi * 440 * f / rate))
        out += [v, -v][:channels]
    return struct.pack("<%dh" % len(out), *out)

def wav(channels, rate, data, extra=b""):
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * 2, channels * 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra
    body += b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body

def radio(version, channels, tracks):
    name = 40 if version >= 232 else 24
    out = b"ZKRDIO" + struct.pack(">H", version) + struct.pack("<i", len(channels))
    out += b"".join(c.encode().ljust(32, b"\0") for c in channels)
    out += struct.pack("<i", len(tracks))
    for title, weights in tracks:
        out += title.encode().ljust(name, b"\0") + bytes(weights).ljust(8, b"\0")
    return out

files = {
    "mono22050.wav": wav(1, 22050, samples(64, 1, 22050)),
    "stereo44100.wav": wav(2, 44100, samples(48, 2, 44100)),
    # An odd-sized chunk before the data, followed by its pad byte.
    "chunk.wav": wav(2, 22050, samples(32, 2, 22050), b"LIST" + struct.pack("<I", 5) + b"INFOx\0"),
    "radio.rad": radio(246, ["Rock", "Calm"], [("drive", [3, 0]), ("night", [1, 2]), ("menu", [0, 5])]),
    "old.rad": radio(231, ["Only"], [("track", [1])]),
}
for name, data in files.items():
    open("%s/%s" % (seed, name), "wb").write(data)
# Sources for the Ogg tracks: stereo and mono at 44100 Hz (played) and a
# 22050 Hz one (refused).
for name, channels, rate in (("stereo", 2, 44100), ("mono", 1, 44100), ("half", 1, 22050)):
    open("%s/%s.wav" % (work, name), "wb").write(wav(channels, rate, samples(rate // 50, channels, rate)))
PY
for name in stereo mono half; do
    oggenc -Q -q 0 -o "$work/seed/$name.ogg" "$work/$name.wav"
done
# The data builder's own files, those short enough to be whole inputs.
if [ -d "$game/data" ]; then
    { find "$game/data/engine" -maxdepth 1 -name '*.eng' -size -20000c | sort | awk 'NR <= 3'
      find "$game/data/sound" "$game/data/ogg" -maxdepth 1 \( -name '*.wav' -o -name '*.rad' \) \
           -size -20000c 2>/dev/null || true; } |
        while read -r file; do cp "$file" "$work/seed/"; done
fi

fuzz_run sound_files_fuzz "$work/seed" 20000 -runs="$runs"
