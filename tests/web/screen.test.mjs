// The page's text screen, drawn by the console's screen rules: the banner's rows, the cursor
// hidden while the program runs and back where the output stopped, the last row that no
// scrolling reaches, and the run-time error report with its key prompt.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {
  BANNER_ROWS, DEFAULT_NAME, FIRST_PROMPT, KEY_PROMPT, NOT_APPLIED, NOT_FOUND_MESSAGE,
  REPORT_WORDS,
} from './support/dialogue.mjs';
import {dialogue, screenOf} from './support/expect.mjs';
import {GAME_SIZE, gameFile, UNPATCHED} from './support/game_files.mjs';
import {pageVisits} from './support/page_session.mjs';

const visit = pageVisits();

const UNFIXED = gameFile(GAME_SIZE, UNPATCHED);

// The screen's lines as text.
function linesOf(session) {
  return session.page.$$eval('#lines .line', (lines) => lines.map((line) => line.textContent));
}

test('the banner from the top, the cursor hidden while the prompt waits', visit(async (session) => {
  assert.deepEqual(await session.cursor(), {row: 1, column: 1, visible: true});
  await session.drop([{name: 'RR.EXE', bytes: UNFIXED}]);
  assert.deepEqual(await session.screen(), screenOf([...BANNER_ROWS, FIRST_PROMPT.trimEnd()]));
  assert.equal((await session.cursor()).visible, false);
  await session.press('Y');
  await session.waitForEnd();
  assert.deepEqual(await session.cursor(), {row: 8, column: 1, visible: true});
}));

test('a long name scrolls the text area but never the last row', visit(async (session) => {
  // 25 full rows of name: the banner scrolls out of sight, and the messages after the name
  // begin on a row of their own.
  await session.setCommandLine('A'.repeat(80 * 25));
  await session.drop([{name: 'RR.EXE', bytes: UNFIXED}]);
  await session.press('Y');
  assert.equal((await session.waitForEnd()).exitStatus, 0);
  assert.deepEqual(await session.screen(),
                   screenOf([...Array(21).fill('A'.repeat(80)), NOT_FOUND_MESSAGE, NOT_APPLIED]));
  assert.deepEqual(await session.cursor(), {row: 24, column: 1, visible: true});
  // As lines of text, what scrolled off the screen stays above what is on it.
  assert.deepEqual(
      await linesOf(session),
      [...BANNER_ROWS, `${FIRST_PROMPT}Y`, ...Array(25).fill('A'.repeat(80)), NOT_FOUND_MESSAGE,
       NOT_APPLIED]);
}));

test('a clear from the top row keeps every line in the text, the last one too',
     visit(async (session) => {
       // A form feed in the name (the glyph of 0Ch) clears the text area from row 1.
       await session.setCommandLine('AB\u2640CD');
       await session.drop([{name: 'RR.EXE', bytes: UNFIXED}]);
       await session.press('Y');
       assert.equal((await session.waitForEnd()).exitStatus, 0);
       assert.deepEqual(await session.screen(),
                        screenOf([`CD${NOT_FOUND_MESSAGE}`, NOT_APPLIED]));
       assert.deepEqual(await linesOf(session), [
         ...BANNER_ROWS, `${FIRST_PROMPT}Y`, 'AB', `CD${NOT_FOUND_MESSAGE}`, NOT_APPLIED,
       ]);
     }));

// The dropped file cannot be read: it went from the disk after it was dropped.
const UNREADABLE = {
  prepare: () => {
    Blob.prototype.arrayBuffer = () =>
        Promise.reject(new DOMException('The file went away.', 'NotReadableError'));
  },
};

test('a read that fails: report, key prompt, status 255', visit(UNREADABLE, async (session) => {
  await session.drop([{name: 'RR.EXE', bytes: UNFIXED}]);
  const taken = await session.keysTaken();
  await session.press('Y');
  await session.waitForText(KEY_PROMPT);
  await session.waitForKeyWait(taken + 1);
  const rows = await session.screen();
  const report = `Device I/O error${REPORT_WORDS}`;
  assert.equal(rows[7].slice(0, report.length), report);
  assert.match(rows[7].slice(report.length), /^[0-9A-F]{4}:[0-9A-F]{4}$/);
  rows[7] = 'REPORT';
  assert.deepEqual(rows, dialogue('Y', DEFAULT_NAME, '', 'REPORT', '', KEY_PROMPT));
  assert.equal(await session.page.evaluate(() => document.body.dataset.state), 'running');

  await session.press('x');
  const end = await session.waitForEnd();
  assert.equal(end.state, 'ended');
  assert.equal(end.exitStatus, 255);
  assert.deepEqual(await session.cursor(), {row: 11, column: 1, visible: true});
  assert.deepEqual(await session.offered(), []);
  // In words: the report's error, and what a player can do about it.
  const said = await session.outcome();
  assert.equal(said.kind, 'failure');
  assert.equal(said.title, 'Stopped by an error: Device I/O error.');
  assert.match(said.text, /Drop it again/);
}));

// Keys typed before the key prompt shows do not answer it: it waits for one of its own. Those
// typed while the file was being read, handed on in one task (WebKit runs the program on
// between them, up to the prompt), and one that the browser hands on after the prompt is
// written but before the screen is drawn again.
test('keys typed before the key prompt do not end it', visit(UNREADABLE, async (session) => {
  await session.drop([{name: 'RR.EXE', bytes: UNFIXED}]);
  await session.page.evaluate(() => {
    const type = (key) =>
      document.dispatchEvent(new KeyboardEvent('keydown', {key, bubbles: true}));
    const prompt = new MutationObserver(() => {
      if (document.body.dataset.keyPrompt !== 'any') return;
      prompt.disconnect();
      type('x');
    });
    prompt.observe(document.body, {attributeFilter: ['data-key-prompt']});
    for (const key of ['y', 'x', 'x']) type(key);
  });
  await session.waitForKeyPrompt();
  assert.equal(await session.page.evaluate(() => document.body.dataset.state), 'running');
  await session.press('x');
  assert.equal((await session.waitForEnd()).exitStatus, 255);
}));
