// What the tests expect to see: whole screens, whole files.
import assert from 'node:assert/strict';

import {BANNER_ROWS, FIRST_PROMPT} from './dialogue.mjs';

export const SCREEN_ROWS = 25;

// The 25 rows of a screen that shows `rows` from the top, blank below.
export function screenOf(rows) {
  return [...rows, ...Array(SCREEN_ROWS - rows.length).fill('')];
}

// The screen of a run from the top: the banner, the first prompt with its answer, the lines
// after it.
export function dialogue(answer, ...lines) {
  return screenOf([...BANNER_ROWS, FIRST_PROMPT + answer, ...lines]);
}

export function assertSameBytes(actual, expected, what) {
  assert.equal(actual.length, expected.length, `${what}: length`);
  const first = actual.findIndex((byte, i) => byte !== expected[i]);
  assert.equal(first, -1, `${what}: the first byte that differs is at offset ${first}`);
}
