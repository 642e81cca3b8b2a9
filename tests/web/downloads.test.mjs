// The download stands on its own: once the run has ended, the page holds the changed file's
// bytes, so whatever then happens to the dropped file (a careful player renames it to keep
// it, or moves, deletes or rewrites it) the download is the fixed file. A dropped file that
// changed before the page could take its bytes is said to have, and offered for nothing; one
// that changed on the disk during the run is never mixed into what is offered.
import assert from 'node:assert/strict';
import {rename, rm, writeFile} from 'node:fs/promises';
import {test} from 'node:test';

import {KEY_PROMPT} from './support/dialogue.mjs';
import {assertSameBytes} from './support/expect.mjs';
import {
  GAME_SIZE, gameFile, PATCHED, SITE_OFFSET, UNPATCHED, withSite,
} from './support/game_files.mjs';
import {pageVisits} from './support/page_session.mjs';

/* global Folder */

const visit = pageVisits();
// The pieces the page reads a file in.
const PIECE = 8 * 1024 * 1024;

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

// A file larger than one of the pieces the page reads a file in (8 MiB) is held whole.
test('a file of more than one piece is kept byte for byte', visit(async (session) => {
  const large = gameFile(2 * PIECE + 7, UNPATCHED);
  const [path] = await session.drop([{name: 'RR.EXE', bytes: large}]);
  await session.press('Y');
  assert.equal((await session.waitForEnd()).exitStatus, 0);
  await writeFile(path, UNFIXED);
  assertSameBytes((await session.download('RR.EXE')).bytes, withSite(large, PATCHED),
                  'the downloaded file');
}));

// The dropped file replaced on the disk by another of its size (the same site, every other
// byte changed), before the first answer or between the two. The page holds the bytes it was
// dropped with, and the run stands on those; a file beyond what the page holds is read where
// it lies, and its change ends the run as an unreadable file does, with nothing offered.
const REPLACEMENT = FIXED.map(
    (byte, at) => at >= SITE_OFFSET && at < SITE_OFFSET + PATCHED.length ? byte : byte ^ 0xff);
const BEYOND_HOLDING = () => {
  Folder.HOLD_LIMIT = 0;
};

for (const held of [true, false]) {
  for (const when of ['before the first answer', 'between the two answers']) {
    test(`a file ${held ? 'held' : 'beyond what the page holds'}, replaced on the disk ${when}`,
         visit(async (session) => {
           if (!held) await session.page.evaluate(BEYOND_HOLDING);
           const [path] = await session.drop([{name: 'RR.EXE', bytes: FIXED}]);
           if (when.startsWith('before')) await writeFile(path, REPLACEMENT);
           const taken = await session.keysTaken();
           await session.press('Y');
           await session.waitForKeyWait(taken + 1);
           if (when.startsWith('between')) await writeFile(path, REPLACEMENT);
           await session.press('Y');
           if (held) {
             assert.equal((await session.waitForEnd()).exitStatus, 0);
             assert.equal((await session.outcome()).title, 'Fix removed.');
             assertSameBytes((await session.download('RR.EXE')).bytes, UNFIXED,
                             'the downloaded file');
             return;
           }
           await session.waitForText(KEY_PROMPT);
           await session.waitForKeyPrompt();
           await session.press('x');
           assert.equal((await session.waitForEnd()).exitStatus, 255);
           assert.equal((await session.outcome()).title, 'Stopped by an error: Device I/O error.');
           assert.deepEqual(await session.offered(), []);
         }));
  }
}

// A file beyond what the page holds, changed on the disk after the program's last read of it
// and before the page took its bytes: every read of more than a few bytes from then on fails,
// as Chromium's read of a file that changed since it was dropped does (the first two are the
// page's note of the file's start and its check before the program's read).
const CHANGED_MEANWHILE = {
  prepare: () => {
    const read = Blob.prototype.arrayBuffer;
    let large = 0;
    Blob.prototype.arrayBuffer = function() {
      if (this.size > 64 && ++large > 2) {
        return Promise.reject(new DOMException('The file changed.', 'NotReadableError'));
      }
      return read.call(this);
    };
  },
};

test('a file that changed before the page took its bytes is offered for nothing',
     visit(CHANGED_MEANWHILE, async (session) => {
       await session.page.evaluate(BEYOND_HOLDING);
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
