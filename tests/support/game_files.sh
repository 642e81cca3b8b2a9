# Sourced by the tests' shell scripts: game files as the tests know the game (the site's offset
# and bytes as tests/support/game_files.h gives them).
SITE_OFFSET=370160

# A game file of 400000 bytes (or the size given third) whose five bytes at the site are the given
# ones (hexadecimal).
game_file() {
  head -c "${3:-400000}" /dev/zero | tr '\0' 'g' >"$1"
  printf "$(sed 's/../\\x&/g' <<<"$2")" | dd of="$1" bs=1 seek="$SITE_OFFSET" conv=notrunc status=none
}

# The five bytes at the site, in hexadecimal.
site() { od -An -tx1 -j"$SITE_OFFSET" -N5 "$1" | tr -d ' \n'; }
