// Things dragged from the desktop and dropped on the page: files start a run; a folder is no
// file, and the page says so, whether it came alone (nothing starts) or among files (it is
// left out); a drop that holds no file at all says so too.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {DEFAULT_NAME, patchedRow} from './support/dialogue.mjs';
import {dialogue} from './support/expect.mjs';
import {GAME_SIZE, gameFile, UNPATCHED} from './support/game_files.mjs';
import {pageVisits} from './support/page_session.mjs';

const visit = pageVisits();
// A drop from the desktop is the engine's own: only Chromium's automation can make one.
const DROP = {needs: 'nativeDrop'};

const UNFIXED = gameFile(GAME_SIZE, UNPATCHED);
const note = (session) => session.page.$eval('#drop-note', (element) => element.textContent);
const state = (session) => session.page.evaluate(() => document.body.dataset.state);

test('files dropped start the run', visit(DROP, async (session) => {
  await session.dragAndDrop({files: [{name: 'RR.EXE', bytes: UNFIXED}]});
  await session.waitForKeyWait(0);
  await session.press('Y');
  assert.equal((await session.waitForEnd()).exitStatus, 0);
  assert.deepEqual(await session.offered(), ['RR.EXE']);
  assert.equal(await note(session), '');
}));

test('a folder dropped alone is said to be no file', visit(DROP, async (session) => {
  await session.dragAndDrop({files: [{name: 'GAMES', folder: true}]});
  assert.match(await note(session), /^Nothing was taken: GAMES is a folder/);
  assert.equal(await state(session), 'idle');
  assert.equal(await session.page.$eval('#folder', (list) => list.childElementCount), 0);
}));

test('a folder dropped among files is said to be left out', visit(DROP, async (session) => {
  await session.dragAndDrop(
      {files: [{name: 'GAMES', folder: true}, {name: 'RR.EXE', bytes: UNFIXED}]});
  await session.waitForKeyWait(0);
  assert.match(await note(session), /^Left out: GAMES, which is a folder/);
  assert.equal(await session.page.$eval('#folder', (list) => list.textContent),
               `RR.EXE (${UNFIXED.length} bytes)`);
  await session.press('Y');
  await session.waitForEnd();
  assert.deepEqual(await session.screen(),
                   dialogue('Y', DEFAULT_NAME, patchedRow()));
}));

test('a drop that holds no file is said to', visit(DROP, async (session) => {
  await session.dragAndDrop({text: 'RR.EXE'});
  assert.match(await note(session), /^Nothing was taken: what was dropped held no file/);
  assert.equal(await state(session), 'idle');
}));
