// The page's keys as the PC's at both prompts: only Y, N and Esc answer; arrows, function keys,
// Alt and Ctrl combinations and every other key are passed over without a word. The wait for
// a key leaves the page free.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {alreadyPatchedRows, BANNER_ROWS, DEFAULT_NAME, FIRST_PROMPT} from './support/dialogue.mjs';
import {dialogue, screenOf} from './support/expect.mjs';
import {GAME_SIZE, gameFile, PATCHED, UNPATCHED} from './support/game_files.mjs';
import {pageVisits} from './support/page_session.mjs';

const visit = pageVisits();

// Keys that answer nothing; each modifier held is a key event of its own.
// (Tab is the browser's: see below.)
const UNANSWERING = [
  'Enter', ' ', '7', 'a', 'Backspace', 'F1', 'F10', 'ArrowUp', 'ArrowLeft', 'Home', 'Delete',
  'Insert', 'PageDown', 'Shift', 'CapsLock', 'Alt+n', 'Alt+y', 'Alt+Escape', 'Control+c',
  'Control+y', 'Control+n',
];
const keyEvents = (keys) => keys.reduce((sum, key) => sum + key.split('+').length, 0);

// Presses the keys (those that the engine's automation can type) and waits until the program
// has taken every one of them and waits again.
async function pressUnanswering(session) {
  const keys = session.typable(UNANSWERING);
  const taken = await session.keysTaken();
  await session.press(...keys);
  await session.waitForKeyWait(taken + keyEvents(keys));
}

test('keys other than Y, N and Esc leave the first prompt waiting', visit(async (session) => {
  await session.drop([{name: 'RR.EXE', bytes: gameFile(GAME_SIZE, UNPATCHED)}]);
  await pressUnanswering(session);
  assert.deepEqual(await session.screen(), screenOf([...BANNER_ROWS, FIRST_PROMPT.trimEnd()]));
  await session.press('n');
  await session.waitForEnd();
  assert.deepEqual(await session.screen(), dialogue('N'));
}));

test('keys other than Y, N and Esc leave the undo prompt waiting', visit(async (session) => {
  await session.drop([{name: 'RR.EXE', bytes: gameFile(GAME_SIZE, PATCHED)}]);
  const taken = await session.keysTaken();
  await session.press('Y');
  await session.waitForKeyWait(taken + 1);
  await pressUnanswering(session);
  const asked = dialogue('Y', DEFAULT_NAME, ...alreadyPatchedRows());
  assert.deepEqual(await session.screen(), asked);
  await session.press('Escape');
  assert.equal((await session.waitForEnd()).exitStatus, 0);
  assert.deepEqual(await session.screen(), asked);
  assert.deepEqual(await session.offered(), []);
}));

test('the page stays free while the program waits for a key', visit(async (session) => {
  await session.drop([{name: 'RR.EXE', bytes: gameFile(GAME_SIZE, UNPATCHED)}]);
  const taken = await session.keysTaken();
  await session.page.click('#command-tail');
  await session.page.keyboard.type('yn');
  assert.equal(await session.page.$eval('#command-tail', (field) => field.value), 'yn');
  assert.equal(await session.keysTaken(), taken);
  assert.equal(await session.page.evaluate(() => document.body.dataset.state), 'running');

  await session.page.focus('#screen');
  await session.press('N');
  await session.waitForEnd();
  assert.deepEqual(await session.screen(), dialogue('N'));
}));

// The keyboard is never kept: Tab leaves the screen for the on-screen keys while the program
// waits, Shift+Tab comes back, and Tab is no key of the program's.
test('Tab and Shift+Tab move the focus off the screen and back', visit(async (session) => {
  await session.drop([{name: 'RR.EXE', bytes: gameFile(GAME_SIZE, UNPATCHED)}]);
  const focused = () => session.page.evaluate(
      () => document.activeElement.dataset.key ?? document.activeElement.id);
  assert.equal(await focused(), 'screen');
  const taken = await session.keysTaken();
  await session.press('Tab');
  assert.equal(await focused(), 'y');
  await session.press('Tab', 'Tab');
  assert.equal(await focused(), 'Escape');
  await session.press('Shift+Tab', 'Shift+Tab', 'Shift+Tab');
  assert.equal(await focused(), 'screen');
  // Shift itself is a key of the program's, which it passes over.
  assert.equal(await session.keysTaken(), taken + 3);
  assert.equal(await session.page.evaluate(() => document.body.dataset.state), 'running');
  await session.press('n');
  await session.waitForEnd();
  assert.deepEqual(await session.screen(), dialogue('N'));
}));

// A key held down: its first press answers, its repeats are no presses of their own.
test('a held Y answers the first question only', visit(async (session) => {
  await session.drop([{name: 'RR.EXE', bytes: gameFile(GAME_SIZE, PATCHED)}]);
  const taken = await session.keysTaken();
  await session.page.keyboard.down('y');
  for (let i = 0; i < 20; ++i) await session.page.keyboard.down('y');
  await session.page.keyboard.up('y');
  // A key that answers nothing, pressed after the repeats: once the program has taken it, the
  // repeats have been seen too.
  await session.press('a');
  await session.page.waitForFunction(
      (count) => Number(document.body.dataset.keysTaken) >= count ||
          document.body.dataset.state !== 'running',
      {polling: 'mutation'}, taken + 2);
  assert.equal(await session.page.evaluate(() => document.body.dataset.state), 'running');
  await session.waitForKeyWait(taken + 2);
  assert.deepEqual(await session.screen(),
                   dialogue('Y', DEFAULT_NAME, ...alreadyPatchedRows()));
  await session.press('n');
  await session.waitForEnd();
  assert.deepEqual(await session.offered(), []);
}));

// Zoom (Ctrl with + - 0, on the main keys or the keypad) and full screen (F11).
const BROWSERS_KEYS = [
  'Control+=', 'Control++', 'Control+-', 'Control+0', 'Control+NumpadAdd',
  'Control+NumpadSubtract', 'F11',
];

test('the browser keeps its zoom and full-screen keys while the program waits',
     visit(async (session) => {
       await session.drop([{name: 'RR.EXE', bytes: gameFile(GAME_SIZE, UNPATCHED)}]);
       await session.page.evaluate(() => {
         window.keysKept = [];
         window.addEventListener('keydown', (event) => {
           if (!event.defaultPrevented && event.key !== 'Control') window.keysKept.push(event.key);
         });
       });
       const taken = await session.keysTaken();
       await session.press(...BROWSERS_KEYS, 'a');
       // Control itself is the program's (a key event that it passes over), and so is the a;
       // the keys with Control are not.
       const controls = BROWSERS_KEYS.filter((key) => key.startsWith('Control+')).length;
       const programs = taken + controls + 1;
       await session.waitForKeyWait(programs);
       assert.equal(await session.keysTaken(), programs);
       // WebKit's driver types + with Control as the = that shares its key.
       const kept = await session.page.evaluate(() => window.keysKept);
       const wanted = [['='], ['+', '='], ['-'], ['0'], ['+'], ['-'], ['F11']];
       assert.ok(kept.length === wanted.length && kept.every((key, i) => wanted[i].includes(key)),
                 `the keys kept: ${kept.join(' ')}`);
       await session.press('n');
       await session.waitForEnd();
       assert.deepEqual(await session.screen(), dialogue('N'));
     }));

// Taps in one go, as a quick finger makes them: the first answers, the others wait behind it
// when the run ends. They were that run's: the next one waits for keys of its own.
test('keys queued in one run do not carry into the next', visit(async (session) => {
  await session.drop([{name: 'RR.EXE', bytes: gameFile(GAME_SIZE, UNPATCHED)}]);
  await session.page.evaluate(() => {
    for (const key of ['n', 'y', 'y']) {
      document.querySelector(`#keys button[data-key="${key}"]`).click();
    }
  });
  await session.waitForEnd();
  assert.deepEqual(await session.screen(), dialogue('N'));
  const taken = await session.keysTaken();
  await session.page.click('#run');
  await session.page.waitForFunction(
      () => document.body.dataset.waitingForKey === 'true' ||
          document.body.dataset.state !== 'running',
      {polling: 'mutation'});
  assert.equal(await session.page.evaluate(() => document.body.dataset.state), 'running');
  assert.equal(await session.keysTaken(), taken);
  assert.deepEqual(await session.screen(), screenOf([...BANNER_ROWS, FIRST_PROMPT.trimEnd()]));
  await session.press('n');
  await session.waitForEnd();
}));
