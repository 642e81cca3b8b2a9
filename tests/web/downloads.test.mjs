// The download stands on its own: once the run has ended, the page holds the changed file's
// bytes, so whatever then happens to the dropped file (a careful player renames it to keep
// it, or moves, deletes or rewrites it) the download is the fixed file. A dropped file that
// changed before the page could take its bytes is said to have, and offered for nothing.
import assert from 'node:assert/strict';
import {rename, rm, writeFile} from 'node:fs/promises';
import {test} from 'node:test';

import {assertSameBytes} from './support/expect.mjs';
import {GAME_SIZE, gameFile, PATCHED, UNPATCHED, withSite} from './support/game_files.mjs';
import {pageVisits} from './support/page_session.mjs';

const visit = pageVisits();

const UNFIXED = gameFile(GAME_SIZE, UNPATCHED);
const FIXED = withSite(UNFIXED, PATCHED);

const AFTERWARDS = [
  {what: 'renamed to keep a backup', act: (path) => rename(path, `${path}.bak`)},
  {what: 'moved away', act: (path) => rename(path, `${path}-moved`)},
  {what: 'deleted', act: (path) => rm(path)},
  {what: 'rewritten', act: (path) => writeFile(path, gameFile(GAME_SIZE + 7, UNPATCHED))},
];

for (const afterwards of AFTERWARDS) {
  test(`the download after the dropped file was ${afterwards.what}`, visit(async (session) => {
    const [path] = await session.drop([{name: 'RR.EXE', bytes: UNFIXED}]);
    await session.press('Y');
    assert.equal((await session.waitForEnd()).exitStatus, 0);
    await afterwards.act(path);
    const downloaded = await session.download('RR.EXE');
    assert.equal(downloaded.name, 'RR.EXE');
    assertSameBytes(downloaded.bytes, FIXED, 'the downloaded file');
  }));
}

test('a second run reads the page\'s own bytes after the file was renamed',
     visit(async (session) => {
       const [path] = await session.drop([{name: 'RR.EXE', bytes: UNFIXED}]);
       await session.press('Y');
       await session.waitForEnd();
       await rename(path, `${path}.bak`);
       await session.run();
       await session.press('Y', 'N');
       const end = await session.waitForEnd();
       assert.equal(end.exitStatus, 0);
       assert.equal((await session.outcome()).title, 'Already fixed.');
     }));

// The file changed on the disk between the program's read of its five bytes and the page's
// taking of the rest: every read of more than a few bytes fails, as Chromium's read of a
// file that changed since it was dropped does.
const CHANGED_MEANWHILE = {
  prepare: () => {
    const read = Blob.prototype.arrayBuffer;
    Blob.prototype.arrayBuffer = function() {
      if (this.size > 64) {
        return Promise.reject(new DOMException('The file changed.', 'NotReadableError'));
      }
      return read.call(this);
    };
  },
};

test('a file that changed before the page took its bytes is offered for nothing',
     visit(CHANGED_MEANWHILE, async (session) => {
       await session.drop([{name: 'RR.EXE', bytes: UNFIXED}]);
       await session.press('Y');
       assert.equal((await session.waitForEnd()).exitStatus, 0);
       assert.deepEqual(await session.offered(), []);
       assert.match(await session.page.$eval('#downloads', (list) => list.textContent),
                    /No download of RR\.EXE: it changed on the disk/);
       const said = await session.outcome();
       assert.equal(said.kind, 'failure');
       assert.match(said.text, /RR\.EXE changed on the disk/);
     }));
