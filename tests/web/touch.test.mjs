// The page on a phone and on a tablet, with a touch screen and no keyboard: the whole 80 by 25
// screen within the width, its lines readable, and the on-screen keys that answer the program
// as the keyboard's do, the key prompt after an error report included.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {alreadyPatchedRows, DEFAULT_NAME, patchedRow, REMOVED_ROWS} from './support/dialogue.mjs';
import {assertSameBytes, dialogue} from './support/expect.mjs';
import {GAME_SIZE, gameFile, PATCHED, UNPATCHED, withSite} from './support/game_files.mjs';
import {pageVisits} from './support/page_session.mjs';

const visit = pageVisits();

const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const SIDEWAYS = {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const TABLET = {width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const UNFIXED = gameFile(GAME_SIZE, UNPATCHED);
const FIXED = gameFile(GAME_SIZE, PATCHED);

// Whether all 80 columns and 25 rows stand within the screen's box and the window, and the
// lines of the prompt can be read: on the screen itself (at 11 px or more) or, beside it, in
// its lines as text (14 px or more).
async function screenFits(session) {
  return session.page.evaluate(() => {
    const screen = document.getElementById('screen').getBoundingClientRect();
    const rows = document.querySelectorAll('#screen .row');
    const corner = rows[24].lastElementChild.getBoundingClientRect();
    const lines = document.getElementById('lines');
    const linesShown = lines.getBoundingClientRect().width > 100;
    const readable = parseFloat(getComputedStyle(document.getElementById('screen')).fontSize) >=
            11 ||
        (linesShown && parseFloat(getComputedStyle(lines).fontSize) >= 14 &&
         lines.textContent.includes('(Y/N)'));
    return {
      within: screen.left >= 0 && screen.right <= window.innerWidth &&
          corner.right <= screen.right && corner.bottom <= screen.bottom,
      nothingWider: document.documentElement.scrollWidth <= window.innerWidth,
      readable,
    };
  });
}

const RUNS = [
  {
    what: 'a phone fixes the file with a tap on Y',
    viewport: PHONE,
    bytes: UNFIXED,
    taps: ['y'],
    screen: dialogue('Y', DEFAULT_NAME, patchedRow()),
    result: withSite(UNFIXED, PATCHED),
  },
  {
    what: 'a tablet declines the undo with a tap on N',
    viewport: TABLET,
    bytes: FIXED,
    taps: ['y', 'n'],
    screen: dialogue('Y', DEFAULT_NAME, ...alreadyPatchedRows()),
  },
  {
    what: 'a phone held sideways fixes the file with a tap on Y',
    viewport: SIDEWAYS,
    bytes: UNFIXED,
    taps: ['y'],
    screen: dialogue('Y', DEFAULT_NAME, patchedRow()),
    result: withSite(UNFIXED, PATCHED),
  },
  {
    what: 'a phone answers N with a tap on Esc',
    viewport: PHONE,
    bytes: UNFIXED,
    taps: ['Escape'],
    screen: dialogue('N'),
  },
];

for (const run of RUNS) {
  test(run.what, visit({viewport: run.viewport}, async (session) => {
    await session.drop([{name: 'RR.EXE', bytes: run.bytes}]);
    assert.deepEqual(await screenFits(session),
                     {within: true, nothingWider: true, readable: true});
    // The question and the keys that answer it are in view.
    assert.ok(await session.inView('#screen .row:nth-child(5)'), 'the question is in view');
    assert.ok(await session.inView('#keys'), 'the on-screen keys are in view');
    for (const key of run.taps) {
      const taken = await session.keysTaken();
      await session.tapKey(key);
      await session.page.waitForFunction(
          (count) => Number(document.body.dataset.keysTaken) > count, {polling: 'mutation'},
          taken);
    }
    assert.equal((await session.waitForEnd()).exitStatus, 0);
    assert.deepEqual(await session.screen(), run.screen);
    if (!run.result) {
      assert.deepEqual(await session.offered(), []);
      return;
    }
    assert.ok(await session.inView('#downloads a'), 'the download is in view');
    assertSameBytes((await session.download('RR.EXE')).bytes, run.result, 'the downloaded file');
  }));
}

// The dropped file went away: an error report, and the key prompt that any key answers.
const GONE = {
  viewport: PHONE,
  prepare: () => {
    Blob.prototype.arrayBuffer = () =>
        Promise.reject(new DOMException('The file went away.', 'NotReadableError'));
  },
};

test('a phone answers the key prompt after a report', visit(GONE, async (session) => {
  await session.drop([{name: 'RR.EXE', bytes: UNFIXED}]);
  const shown = () => session.page.$$eval('#keys button:not([hidden])',
                                          (buttons) => buttons.map((button) => button.dataset.key));
  assert.deepEqual(await shown(), ['y', 'n', 'Escape']);
  await session.tapKey('y');
  await session.waitForKeyPrompt();
  assert.deepEqual(await shown(), ['Enter']);
  assert.ok(await session.inView('#keys'), 'the key for the prompt is in view');
  await session.tapKey('Enter');
  const end = await session.waitForEnd();
  assert.equal(end.exitStatus, 255);
  assert.equal((await session.outcome()).kind, 'failure');
  assert.ok(await session.inView('#outcome'), 'the outcome is in view');
}));

test('clicks on the on-screen keys are keys in the order clicked', visit(async (session) => {
  // Both ahead of the program, as keys typed ahead are.
  await session.drop([{name: 'RR.EXE', bytes: FIXED}]);
  await session.page.click('#keys button[data-key="y"]');
  await session.page.click('#keys button[data-key="y"]');
  await session.waitForEnd();
  assert.deepEqual(await session.screen(),
                   dialogue('Y', DEFAULT_NAME, ...alreadyPatchedRows(), ...REMOVED_ROWS));
}));

test('Enter or Space on a focused on-screen key presses that key', visit(async (session) => {
  await session.drop([{name: 'RR.EXE', bytes: FIXED}]);
  const taken = await session.keysTaken();
  await session.page.focus('#keys button[data-key="y"]');
  await session.press(' ');
  await session.waitForKeyWait(taken + 1);
  await session.page.focus('#keys button[data-key="n"]');
  await session.press('Enter');
  await session.waitForEnd();
  assert.equal(await session.keysTaken(), taken + 2);
  assert.deepEqual(await session.screen(),
                   dialogue('Y', DEFAULT_NAME, ...alreadyPatchedRows()));
}));
