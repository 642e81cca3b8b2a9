// The command-line field and the dropped files' names: the default name, names typed in any
// case, names in code page 437 and beyond it, names that match no dropped file, a single file
// of any name that the default name finds, and a folder that keeps what the last run left in
// it.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {
  alreadyPatchedRows, DEFAULT_NAME, notFoundRows, patchedRow, REMOVED_ROWS,
} from './support/dialogue.mjs';
import {assertSameBytes, dialogue} from './support/expect.mjs';
import {GAME_SIZE, gameFile, PATCHED, UNPATCHED, withSite} from './support/game_files.mjs';
import {pageVisits} from './support/page_session.mjs';

const visit = pageVisits();

const UNFIXED = gameFile(GAME_SIZE, UNPATCHED);
const FIXED_BYTES = withSite(UNFIXED, PATCHED);

const NAMES = [
  {
    what: 'the default name finds a dropped rr.exe, whose fixed copy keeps its own name',
    files: ['rr.exe'],
    commandLine: '',
    screen: dialogue('Y', DEFAULT_NAME, patchedRow('RR.EXE')),
    changed: 'rr.exe',
  },
  {
    what: 'a name typed in lower case after blanks is upper-cased, with no default message',
    files: ['RR.EXE', 'GAME2.EXE'],
    commandLine: '   game2.exe',
    screen: dialogue('Y', patchedRow('GAME2.EXE')),
    changed: 'GAME2.EXE',
  },
  {
    what: 'a name that matches no dropped file',
    files: ['RR.EXE'],
    commandLine: 'GAME.EXE',
    screen: dialogue('Y', ...notFoundRows('GAME.EXE')),
  },
  {
    what: 'a name in a folder, which the page does not have',
    files: ['RR.EXE'],
    commandLine: 'games\\rr.exe',
    screen: dialogue('Y', ...notFoundRows('GAMES\\RR.EXE')),
  },
  {
    what: 'a name in code page 437',
    files: ['CAF\u00C9.EXE'],
    commandLine: 'CAF\u00C9.EXE',
    screen: dialogue('Y', patchedRow('CAF\u00C9.EXE')),
    changed: 'CAF\u00C9.EXE',
  },
  {
    what: 'a character that code page 437 lacks opens no file',
    files: ['RR\u20AC.EXE'],
    commandLine: 'RR\u20AC.EXE',
    screen: dialogue('Y', ...notFoundRows('RR?.EXE')),
  },
  {
    what: 'a name shortened by the DOS rules',
    files: ['RR.EXE'],
    commandLine: 'rr.exec',
    screen: dialogue('Y', patchedRow('RR.EXEC')),
    changed: 'RR.EXE',
  },
];

for (const name of NAMES) {
  test(name.what, visit(async (session) => {
    await session.setCommandLine(name.commandLine);
    await session.drop(name.files.map((file) => ({name: file, bytes: UNFIXED})));
    await session.press('y');
    assert.equal((await session.waitForEnd()).exitStatus, 0);
    assert.deepEqual(await session.screen(), name.screen);
    assert.deepEqual(await session.offered(), name.changed ? [name.changed] : []);
    if (!name.changed) return;
    const downloaded = await session.download(name.changed);
    assert.equal(downloaded.name, name.changed);
    assertSameBytes(downloaded.bytes, FIXED_BYTES, 'the downloaded file');
  }));
}

// A single dropped file with no name typed is the program's RR.EXE, whatever its own name; the
// page shows that it is, and the download keeps the file's own name.
const SINGLE_FILES = ['RR (1).EXE', 'RR.EXE.bak', 'rr_backup.exe'];

for (const file of SINGLE_FILES) {
  test(`a single file named ${file} is RR.EXE`, visit(async (session) => {
    await session.drop([{name: file, bytes: UNFIXED}]);
    assert.equal(await session.page.$eval('#folder', (list) => list.textContent),
                 `${file} (${UNFIXED.length} bytes), on drive C: as RR.EXE`);
    await session.press('y');
    assert.equal((await session.waitForEnd()).exitStatus, 0);
    assert.deepEqual(await session.screen(), dialogue('Y', DEFAULT_NAME, patchedRow('RR.EXE')));
    assert.deepEqual(await session.offered(), [file]);
    const downloaded = await session.download(file);
    assert.equal(downloaded.name, file);
    assertSameBytes(downloaded.bytes, FIXED_BYTES, 'the downloaded file');
  }));
}

test('a name typed finds a single file by its own name only', visit(async (session) => {
  await session.setCommandLine('rr.exe');
  await session.drop([{name: 'RR (1).EXE', bytes: UNFIXED}]);
  assert.equal(await session.page.$eval('#folder', (list) => list.textContent),
               `RR (1).EXE (${UNFIXED.length} bytes)`);
  await session.press('y');
  await session.waitForEnd();
  assert.deepEqual(await session.screen(), dialogue('Y', ...notFoundRows('RR.EXE')));
}));

test('a second run finds the folder as the first one left it', visit(async (session) => {
  await session.drop([{name: 'RR.EXE', bytes: UNFIXED}]);
  await session.press('Y');
  await session.waitForEnd();
  assert.deepEqual(await session.offered(), ['RR.EXE']);

  await session.run();
  await session.press('Y', 'Y');
  assert.equal((await session.waitForEnd()).exitStatus, 0);
  assert.deepEqual(await session.screen(),
                   dialogue('Y', DEFAULT_NAME, ...alreadyPatchedRows(), ...REMOVED_ROWS));
  // Back to the bytes that were dropped: nothing left to download.
  assert.deepEqual(await session.offered(), []);
}));
