# Sourced by the tests' shell scripts: the dialogue's texts, read from tests/support/dialogue.h,
# the one place where every test of the project finds them.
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

TITLE="$(dialogue_text TITLE)" || exit 1
CREDIT="$(dialogue_text CREDIT)" || exit 1
FIRST_PROMPT="$(dialogue_text FIRST_PROMPT)" || exit 1
PROMPT_ROW="${FIRST_PROMPT% }"  # on a screen's row, where its last blank does not show
DEFAULT_NAME="$(dialogue_text DEFAULT_NAME)" || exit 1
NOT_FOUND_MESSAGE="$(dialogue_text NOT_FOUND_MESSAGE)" || exit 1
PATCHED_MESSAGE="$(dialogue_text PATCHED_MESSAGE)" || exit 1
ALREADY_MESSAGE="$(dialogue_text ALREADY_MESSAGE)" || exit 1
WRONG_VERSION_MESSAGE="$(dialogue_text WRONG_VERSION_MESSAGE)" || exit 1
NOT_APPLIED="$(dialogue_text NOT_APPLIED)" || exit 1
UNDO_PROMPT="$(dialogue_text UNDO_PROMPT)" || exit 1
REMOVING="$(dialogue_text REMOVING)" || exit 1
SUCCESS="$(dialogue_text SUCCESS)" || exit 1
DONE="$(dialogue_text DONE)" || exit 1
REPORT_WORDS="$(dialogue_text REPORT_WORDS)" || exit 1
KEY_PROMPT="$(dialogue_text KEY_PROMPT)" || exit 1
