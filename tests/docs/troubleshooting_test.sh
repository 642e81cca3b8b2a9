#!/usr/bin/env bash
# The troubleshooting table of README.md quotes only what the program prints, byte for byte:
# every text in its first column is a line of the dialogue (a name before the messages that
# follow one), an error's text, or the offset of a step in the report's address; and the report
# shown above the table is a report. The texts are the tests' (tests/support/dialogue.h), the
# offsets those of the session's calls (src/patcher/call_site.h).
set -euo pipefail
root=${1:?usage: troubleshooting_test.sh SOURCE_FOLDER}
source "$root/tests/support/dialogue.sh"

offsets=$(grep -o '= 0x[0-9A-F]\{4\},' "$root/src/patcher/call_site.h" | sed 's/= 0x//; s/,//')
is_offset() { grep -Fxq -- "$1" <<<"$offsets"; }
is_error_text() {
  local text
  for text in "${ERROR_TEXTS[@]}"; do [[ $1 == "$text" ]] && return 0; done
  return 1
}
is_line() {
  local text
  for text in "$TITLE" "$CREDIT" "$PROMPT_ROW" "$DEFAULT_NAME" "$NOT_APPLIED" "$UNDO_PROMPT" \
    "$REMOVING" "$SUCCESS" "$DONE" "$KEY_PROMPT"; do
    [[ $1 == "$text" ]] && return 0
  done
  # A name, then the message that follows it.
  for text in "$NOT_FOUND_MESSAGE" "$PATCHED_MESSAGE" "$ALREADY_MESSAGE" "$WRONG_VERSION_MESSAGE"; do
    [[ $1 == *"$text" && ${1%"$text"} =~ ^[^[:space:]]+$ ]] && return 0
  done
  return 1
}

section=$(sed -n '/^## Troubleshooting$/,/^## /p' "$root/README.md")
[[ -n $section ]] || { echo "README.md has no section Troubleshooting"; exit 1; }
failed=0
rows=0
while IFS= read -r row; do
  [[ $row == '| `'* ]] || continue
  rows=$((rows + 1))
  first=${row#| }
  first=${first%% | *}
  rest=$first
  while [[ $rest =~ \`([^\`]*)\`(.*) ]]; do
    quoted=${BASH_REMATCH[1]}
    rest=${BASH_REMATCH[2]}
    if [[ $quoted =~ ^[0-9A-F]{4}$ ]]; then
      is_offset "$quoted" && continue
      echo "not the offset of a step: '$quoted' in: $first"
    else
      is_line "$quoted" || is_error_text "$quoted" && continue
      echo "not a text that the program prints: '$quoted' in: $first"
    fi
    failed=1
  done
done <<<"$section"
((rows > 0)) || { echo "the troubleshooting table has no rows"; exit 1; }

# The report in the text block: an error's text, the report's words, and a step's address.
reports=0
while IFS= read -r line; do
  reports=$((reports + 1))
  text=${line%%"$REPORT_WORDS"*}
  address=${line#*"$REPORT_WORDS"}
  if [[ $line == *"$REPORT_WORDS"* ]] && is_error_text "$text" && [[ $address == 1000:* ]] &&
    is_offset "${address#1000:}"; then
    continue
  fi
  echo "not a report that the program prints: $line"
  failed=1
done < <(sed -n '/^```text$/,/^```$/{/^```/d;p}' <<<"$section")
((reports > 0)) || { echo "the troubleshooting section shows no report"; exit 1; }
exit "$failed"
