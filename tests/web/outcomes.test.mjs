// Every way a run can end, on files dropped on the page: what the screen shows, the exit
// status, the outcome that the page tells in words beside it, and the file offered for
// download, byte for byte.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {
  alreadyPatchedRows, DEFAULT_NAME, notFoundRows, patchedRow, REMOVED_ROWS, wrongVersionRow,
} from './support/dialogue.mjs';
import {assertSameBytes, dialogue} from './support/expect.mjs';
import {
  ANOTHER_VERSION, GAME_SIZE, gameFile, PATCHED, SITE_OFFSET, UNPATCHED, withSite,
} from './support/game_files.mjs';
import {pageVisits} from './support/page_session.mjs';

const visit = pageVisits();
const FROM_DISK = {fromDisk: true};

const UNFIXED = gameFile(GAME_SIZE, UNPATCHED);
const FIXED = gameFile(GAME_SIZE, PATCHED);

// `said` is the outcome in words: its kind ('success', 'failure', or 'none' when nothing was
// asked for) and the words that say it at a glance.
const OUTCOMES = [
  {
    what: 'N at the first prompt',
    bytes: UNFIXED,
    keys: ['n'],
    screen: dialogue('N'),
    said: {kind: 'none', title: 'Nothing done.'},
  },
  {
    what: 'Esc at the first prompt',
    bytes: UNFIXED,
    keys: ['Escape'],
    screen: dialogue('N'),
    said: {kind: 'none', title: 'Nothing done.'},
  },
  {
    what: 'no dropped file of the name',
    files: ['GAME.EXE', 'README.TXT'],
    bytes: UNFIXED,
    keys: ['Y'],
    screen: dialogue('Y', DEFAULT_NAME, ...notFoundRows()),
    said: {kind: 'failure', title: 'Not fixed: no such file.'},
  },
  {
    what: 'an unfixed file gets the fix',
    bytes: UNFIXED,
    keys: ['y'],
    screen: dialogue('Y', DEFAULT_NAME, patchedRow()),
    result: withSite(UNFIXED, PATCHED),
    said: {kind: 'success', title: 'Fixed.'},
  },
  {
    what: 'a fixed file, the undo declined with N',
    bytes: FIXED,
    keys: ['Y', 'n'],
    screen: dialogue('Y', DEFAULT_NAME, ...alreadyPatchedRows()),
    said: {kind: 'success', title: 'Already fixed.'},
  },
  {
    what: 'a fixed file, the undo declined with Esc',
    bytes: FIXED,
    keys: ['Y', 'Escape'],
    screen: dialogue('Y', DEFAULT_NAME, ...alreadyPatchedRows()),
    said: {kind: 'success', title: 'Already fixed.'},
  },
  {
    what: 'a fixed file, undone and read back',
    bytes: FIXED,
    keys: ['Y', 'Y'],
    screen: dialogue('Y', DEFAULT_NAME, ...alreadyPatchedRows(), ...REMOVED_ROWS),
    result: withSite(FIXED, UNPATCHED),
    said: {kind: 'success', title: 'Fix removed.'},
  },
  {
    what: 'a fixed file, undone with Shift+Y at both prompts',
    bytes: FIXED,
    keys: ['Shift+Y', 'Shift+Y'],
    screen: dialogue('Y', DEFAULT_NAME, ...alreadyPatchedRows(), ...REMOVED_ROWS),
    result: withSite(FIXED, UNPATCHED),
    said: {kind: 'success', title: 'Fix removed.'},
  },
  {
    what: 'another version is refused untouched',
    bytes: gameFile(GAME_SIZE, ANOTHER_VERSION),
    keys: ['Y'],
    screen: dialogue('Y', DEFAULT_NAME, wrongVersionRow()),
    said: {kind: 'failure', title: 'Not fixed: another version.'},
  },
  {
    what: 'a file that ends inside the site is lengthened to hold the fix',
    bytes: gameFile(SITE_OFFSET + 3, UNPATCHED),
    keys: ['Y'],
    screen: dialogue('Y', DEFAULT_NAME, patchedRow()),
    result: withSite(gameFile(SITE_OFFSET + 3, UNPATCHED), PATCHED),
    said: {kind: 'success', title: 'Fixed.'},
  },
];

for (const outcome of OUTCOMES) {
  test(outcome.what, visit(async (session) => {
    const files = outcome.files ?? ['RR.EXE'];
    const name = files[0];
    await session.drop(files.map((file) => ({name: file, bytes: outcome.bytes})));
    await session.press(...outcome.keys);
    const end = await session.waitForEnd();
    assert.equal(end.state, 'ended');
    assert.equal(end.exitStatus, 0);
    assert.match(end.status, /exit status 0\./);
    assert.deepEqual(await session.screen(), outcome.screen);
    const said = await session.outcome();
    assert.deepEqual({kind: said.kind, title: said.title}, outcome.said);
    // What to do next follows the words: fetch the download when there is one.
    if (outcome.result) assert.match(said.text, /Download RR\.EXE below/);
    // The cursor is back, at the start of the line below the last one.
    const lastRow = outcome.screen.findLastIndex((row) => row !== '') + 1;
    assert.deepEqual(await session.cursor(), {row: lastRow + 1, column: 1, visible: true});
    if (!outcome.result) {
      assert.deepEqual(await session.offered(), []);
      return;
    }
    assert.deepEqual(await session.offered(), [name]);
    const downloaded = await session.download(name);
    assert.equal(downloaded.name, name);
    assertSameBytes(downloaded.bytes, outcome.result, 'the downloaded file');
  }));
}

test('opened from the disk, the page fixes the file as well', visit(FROM_DISK, async (session) => {
  await session.drop([{name: 'RR.EXE', bytes: UNFIXED}]);
  await session.press('Y');
  assert.equal((await session.waitForEnd()).exitStatus, 0);
  assert.deepEqual(await session.screen(), dialogue('Y', DEFAULT_NAME, patchedRow()));
  assertSameBytes((await session.download('RR.EXE')).bytes, withSite(UNFIXED, PATCHED),
                  'the downloaded file');
}));
