// What the program shows of its dialogue, row by row. The texts are read from the one place
// where every test of the project finds them, tests/support/dialogue.h.
import {readFileSync} from 'node:fs';

const HEADER_URL = new URL('../../support/dialogue.h', import.meta.url);
const HEADER = readFileSync(HEADER_URL, 'utf8');

// `inline const std::string NAME = "...";`, the string perhaps on the next line.
function text(name) {
  const match = HEADER.match(new RegExp(`const std::string ${name} =\\s*"([^"]*)";`));
  if (!match) throw new Error(`${HEADER_URL.pathname} holds no ${name} in the form expected`);
  return match[1];
}

export const TITLE = text('TITLE');
export const CREDIT = text('CREDIT');
// The first prompt waits after its blank.
export const FIRST_PROMPT = text('FIRST_PROMPT');
export const DEFAULT_NAME = text('DEFAULT_NAME');
export const NOT_FOUND_MESSAGE = text('NOT_FOUND_MESSAGE');
export const PATCHED_MESSAGE = text('PATCHED_MESSAGE');
export const ALREADY_MESSAGE = text('ALREADY_MESSAGE');
export const WRONG_VERSION_MESSAGE = text('WRONG_VERSION_MESSAGE');
export const NOT_APPLIED = text('NOT_APPLIED');
export const UNDO_PROMPT = text('UNDO_PROMPT');
export const REMOVING = text('REMOVING');
export const SUCCESS = text('SUCCESS');
export const DONE = text('DONE');
export const REPORT_WORDS = text('REPORT_WORDS');
export const KEY_PROMPT = text('KEY_PROMPT');

// The screen's rows from the top down to the first prompt.
export const BANNER_ROWS = ['', TITLE, CREDIT, ''];

export const notFoundRows = (name = 'RR.EXE') => [name + NOT_FOUND_MESSAGE, NOT_APPLIED];
export const patchedRow = (name = 'RR.EXE') => name + PATCHED_MESSAGE;
export const alreadyPatchedRows = (name = 'RR.EXE') => [name + ALREADY_MESSAGE, UNDO_PROMPT];
export const wrongVersionRow = (name = 'RR.EXE') => name + WRONG_VERSION_MESSAGE;
export const REMOVED_ROWS = [REMOVING, SUCCESS, DONE];
