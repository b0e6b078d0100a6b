#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole program in each language it ships, as a user's session starts it
# (LANG only): the tray menu as a panel reads it over D-Bus, with access keys
# that never clash, and the naming dialog as a screen reader reads it over
# the accessibility bus. The C locale gives the English texts.
#   languages_test.sh PLAYER SNI_HOST
PLAYER=$1 HOST=$2
HERE=$(dirname "$0")
for tool in dbus-run-session xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (Debian packages dbus and xdotool)"
    exit 77
  fi
done
# The session's accessibility bus puts its socket in XDG_RUNTIME_DIR, else
# in ~/.cache/at-spi, where every other session of the user finds it, and
# the first to end takes it away: a folder of this test's own.
if [ -z "${QV_IN_DBUS_SESSION:-}" ]; then
  runtime=$(mktemp -d)
  code=0
  env QV_IN_DBUS_SESSION=1 XDG_RUNTIME_DIR="$runtime" dbus-run-session -- bash "$0" "$@" || code=$?
  rm -rf "$runtime"
  exit "$code"
fi
source "$HERE/lib.sh"

start_x
export QUORVANE_CDROM=demo QUORVANE_TRACE=title
# Qt speaks on the bus even when no reader has asked the desktop to enable it.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# Only LANG says the language, as on a freshly installed desktop; the
# locale's data need not be generated for Qt to read it.
unset LANGUAGE LC_ALL LC_MESSAGES
PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3

"$HOST" watch >"$E2E_TMP/host.log" 2>&1 &
E2E_PIDS+=($!)
wait_line "$E2E_TMP/host.log" '^ready$' "the stand-in watcher did not start"

# Each case: LANG, the stopped panel's strip (the stored stand-ins as the
# language shows them), then the tray menu (dbusmenu's "_" before an access key;
# the demo drive's name among the drives),
# then the naming dialog: the panel's button, the title's start and end, the
# two fields, the two buttons, the first track's reading.
cases=(
  "C|Unknown No Title|Hide|H_int|_Open Disc Image...|Recent _Discs|Demo Disc|_Look up names|S_huffle|_Resume Discs|_Notify|Look Up _This Disc Again|_Submit Disc to MusicBrainz...|_About|_Exit|Set disc Name|Disc No. | 12 Tracks|Artist Name|Album Name|Okey|Cancel|Track 1, "
  "de_DE.UTF-8|Unbekannt Kein Titel|Ausblenden|_Kurzinfos|CD-_Abbild öffnen...|_Zuletzt gespielte CDs|Demo-CD|_Namen nachschlagen|Zufalls_wiedergabe|CDs _fortsetzen|_Mitteilungen|Diese CD e_rneut nachschlagen|CD an MusicBrainz _senden...|_Info|_Beenden|CD benennen|CD Nr. | 12 Titel|Interpret|Album|OK|Abbrechen|Titel 1, "
  "fr_FR.UTF-8|Inconnu Sans titre|Masquer|_Infobulles|_Ouvrir une image de disque...|Disques ré_cents|Disque de démonstration|_Rechercher les noms|_Aléatoire|Re_prendre les disques|_Notifications|Rechercher à nouv_eau ce disque|Envoyer le disque à _MusicBrainz...|À propo_s|_Quitter|Nommer le disque|Disque n° | 12 pistes|Artiste|Album|OK|Annuler|Piste 1, "
  "es_ES.UTF-8|Desconocido Sin título|Ocultar|_Sugerencias|_Abrir imagen de disco...|Discos recien_tes|Disco de demostración|_Buscar nombres|Orden al_eatorio|_Reanudar discos|_Notificaciones|Buscar _otra vez este disco|Enviar disco a _MusicBrainz...|A_cerca de|Sa_lir|Nombrar el disco|Disco n.º | 12 pistas|Artista|Álbum|Aceptar|Cancelar|Pista 1, "
)
for case in "${cases[@]}"; do
  IFS='|' read -r lang strip hide hint open recent demo lookup shuffle resume notify again submit about quit set_name title_start title_end \
    artist album okey cancel track <<<"$case"
  registered=$(grep -c '^item ' "$E2E_TMP/host.log" || true)
  LANG=$lang start_player
  for _ in $(seq 100); do
    [ "$(grep -c '^item ' "$E2E_TMP/host.log" || true)" -gt "$registered" ] && break
    sleep 0.1
  done
  read -r _ service _ < <(grep '^item ' "$E2E_TMP/host.log" | tail -1) ||
    fail "$lang: the icon never registered"

  want="$hide enabled -|$hint enabled -|-|$open enabled -|$recent disabled -|D: $demo enabled checkmark:1|-|$lookup enabled -|$shuffle enabled -|$resume enabled -|$notify enabled checkmark:1|-|$again disabled -|$submit disabled -|-|$about enabled -|-|$quit enabled -"
  got=""
  for _ in $(seq 50); do
    got=$("$HOST" layout "$service" |
      awk -F'\t' '{ if ($2 == "separator") print "-"; else print $3, $4, $5 }' | paste -sd'|')
    [ "$got" = "$want" ] && break
    sleep 0.1
  done
  [ "$got" = "$want" ] || fail "$lang: the tray menu reads '$got', wanted '$want'"
  # One item to each access key, whatever the case.
  keys=$(printf '%s\n' "$hint" "$open" "$recent" "$lookup" "$shuffle" "$resume" "$notify" "$again" "$submit" "$about" \
    "$quit" |
    sed -n 's/.*_\(.\).*/\1/p' | tr '[:upper:]' '[:lower:]')
  [ "$(wc -l <<<"$keys")" -eq 11 ] || fail "$lang: an item has no access key: $keys"
  dup=$(sort <<<"$keys" | uniq -d)
  [ -z "$dup" ] || fail "$lang: the tray menu's access key '$dup' is used twice"

  PYTHONPATH="$HERE" "$PYTHON" "$HERE/languages_reader.py" "$set_name" "$title_start" "$title_end" \
    "$artist" "$album" "$okey" "$cancel" "$track" || fail "$lang: the naming dialog"
  xdotool mousemove --window "$PLAYER_WID" 337 57 click 1  # stop: the strip names the disc
  wait_line "$E2E_TMP/player.log" "^title: $strip\$" "$lang: the strip did not read '$strip'"
  stop_player
  echo "$lang ok"
done
echo "languages ok"
