#!/usr/bin/env bash
# Builds data/Sons/: the spoken announcements, in French, with espeak-ng,
# trimmed and normalised with sox (22050 Hz, mono, 16 bits, peak -3 dBFS).
# Usage: make_sounds.sh [data/Sons]
# File names are what the program builds: "Sons/" + character + ".wav" for
# spelled callsigns (A-Z, 0-9, "Ø"), slash.wav for "/", and the four
# announcements Bande, Station, succes, echec.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
OUT="${1:-$HERE/../../data/Sons}"
for tool in espeak-ng sox; do
  command -v "$tool" >/dev/null || { echo "make_sounds: $tool missing (apt-get install $tool)" >&2; exit 1; }
done
espeak-ng --voices=fr | grep -q ' fr ' || { echo "make_sounds: espeak-ng has no French voice" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/Sons"

say() {  # say FILE TEXT
  local raw="$WORK/raw.wav"
  espeak-ng -v fr -s 150 -w "$raw" "$2"
  # Silence trimmed at both ends, then the level normalised.
  # -R -D: same bytes on every run (no random dither).
  sox -R -D "$raw" -r 22050 -c 1 -b 16 "$WORK/Sons/$1" \
      silence 1 0.01 0.1% reverse silence 1 0.01 0.1% reverse norm -3
  [ -s "$WORK/Sons/$1" ] || { echo "make_sounds: $1 came out empty" >&2; exit 1; }
}

for c in A B C D E F G H I J K L M N O P Q R S T U V W X Y Z; do
  say "$c.wav" "$c"
done
digits=(zéro un deux trois quatre cinq six sept huit neuf)
for d in 0 1 2 3 4 5 6 7 8 9; do
  say "$d.wav" "${digits[$d]}"
done
say "Ø.wav" "zéro"
say "slash.wav" "barre"
say "Bande.wav" "Station déjà contactée sur cette bande"
say "Station.wav" "Station déjà contactée, nouvelle bande"
say "succes.wav" "Connexion au cluster établie"
say "echec.wav" "Déconnexion du cluster"

# The whole set replaces the old one only once every file is made.
mkdir -p "$(dirname "$OUT")"
rm -rf "$OUT.new"
mv "$WORK/Sons" "$OUT.new"
rm -rf "$OUT"
mv "$OUT.new" "$OUT"
echo "$OUT: $(ls "$OUT" | wc -l) files"
