# Sourced by the tests' shell scripts: the dialogue's texts, read from tests/support/dialogue.h,
# the one place where every test of the project finds them. Each is set as a variable of the
# header's name: $TITLE, $FIRST_PROMPT, $PATCHED_MESSAGE, $KEY_PROMPT, ...
_dialogue_header="$(<"$(dirname "${BASH_SOURCE[0]}")/dialogue.h")"

# The text of `inline const std::string NAME = "...";` in the header.
dialogue_text() {
  local pattern="const std::string $1 =[[:space:]]*\"([^\"]*)\";"
  if [[ ! $_dialogue_header =~ $pattern ]]; then
    echo "tests/support/dialogue.h holds no $1 in the form expected" >&2
    return 1
  fi
  printf '%s' "${BASH_REMATCH[1]}"
}

for _name in TITLE CREDIT FIRST_PROMPT DEFAULT_NAME NOT_FOUND_MESSAGE PATCHED_MESSAGE \
  ALREADY_MESSAGE WRONG_VERSION_MESSAGE NOT_APPLIED UNDO_PROMPT REMOVING SUCCESS DONE REPORT_WORDS \
  KEY_PROMPT; do
  _text="$(dialogue_text "$_name")" || exit 1
  printf -v "$_name" '%s' "$_text"
done
unset _name _text
PROMPT_ROW="${FIRST_PROMPT% }"  # on a screen's row, where its last blank does not show

# The errors' texts, in the order of the header's ERROR_TEXTS: one row `{NUMBER, "TEXT"},` a line.
ERROR_TEXTS=()
_rows="${_dialogue_header#*ERROR_TEXTS[] = \{}"
_rows="${_rows%%\};*}"
while IFS= read -r _row; do
  [[ $_row =~ ^[[:space:]]*\{(0x[0-9A-Fa-f]+|[0-9]+),[[:space:]]*\"([^\"]*)\"\}, ]] &&
    ERROR_TEXTS+=("${BASH_REMATCH[2]}")
done <<<"$_rows"
if ((${#ERROR_TEXTS[@]} == 0)); then
  echo "tests/support/dialogue.h holds no ERROR_TEXTS in the form expected" >&2
  exit 1
fi
unset _rows _row
