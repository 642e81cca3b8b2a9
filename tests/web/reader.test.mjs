// The page as a screen reader has it: the screen's 2000 cells are only a picture, in a text
// entry that a screen reader passes the keys to (focus mode); the dialogue's lines are lines of
// text, in one copy whose newest block is a live region: the lines added in one go are said as
// one block, in order, and once. The outcome is said once (live, and never focused as well),
// and the keyboard reaches everything.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {
  alreadyPatchedRows, BANNER_ROWS, DEFAULT_NAME, FIRST_PROMPT, REMOVED_ROWS, REMOVING, TITLE,
  UNDO_PROMPT,
} from './support/dialogue.mjs';
import {dialogue} from './support/expect.mjs';
import {GAME_SIZE, gameFile, PATCHED, UNPATCHED} from './support/game_files.mjs';
import {pageVisits} from './support/page_session.mjs';

const visit = pageVisits();
const CHOOSER_NAME = 'choose RR.EXE, or files of the game\'s folder';

const FIXED = gameFile(GAME_SIZE, PATCHED);
const LINES = dialogue('Y', DEFAULT_NAME, ...alreadyPatchedRows(), ...REMOVED_ROWS)
                  .filter((line) => line !== '');
const PROMPT_ROW = FIRST_PROMPT.trimEnd();

// What the live region of lines says, as the page makes it: each block of lines added to
// it, what a line in it grew by, and any other change there.
function watchAnnouncements() {
  window.announcements = [];
  document.addEventListener('DOMContentLoaded', () => {
    const live = (node) => (node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement)
        ?.closest('[role="log"]');
    new MutationObserver((changes) => {
      for (const change of changes) {
        if (!live(change.target)) continue;
        if (change.type === 'characterData') {
          window.announcements.push({grew: change.target.data});
          continue;
        }
        for (const node of change.addedNodes) {
          window.announcements.push(node.nodeType === Node.ELEMENT_NODE ?
              {block: Array.from(node.querySelectorAll('.line'), (line) => line.textContent)} :
              {grew: node.textContent});
        }
      }
    }).observe(document.getElementById('lines'), {childList: true, subtree: true,
                                                   characterData: true});
  });
}

// The accessibility tree that Chromium gives a screen reader: its nodes that are not ignored
// (the texts under ignored nodes, such as plain blocks, are the tree's too).
async function accessibilityTree(session) {
  const {nodes} = await session.pageCdp.send('Accessibility.getFullAXTree');
  const shown = nodes.filter((node) => !node.ignored);
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const find = (role, name) =>
      shown.find((node) => node.role?.value === role && (node.name?.value ?? '') === name);
  const texts = (node) => {
    if (!node) return [];
    if (node.role?.value === 'StaticText') return node.ignored ? [] : [node.name.value];
    return (node.childIds ?? []).flatMap((id) => texts(byId.get(id)));
  };
  return {count: shown.length, root: nodes[0], find, texts};
}

const TREE = {needs: 'accessibilityTree'};

test('the screen reader gets lines, not cells, each once', visit(TREE, async (session) => {
  await session.drop([{name: 'RR.EXE', bytes: FIXED}]);
  await session.press('Y', 'Y');
  await session.waitForEnd();
  const tree = await accessibilityTree(session);
  // The page's own words, its controls and the lines: a few hundred nodes at most, not one or
  // more for each of the 2000 cells.
  assert.ok(tree.count < 300, `${tree.count} accessibility nodes`);
  assert.ok(tree.find('textbox', 'The program\'s screen: type Y, N or Esc, or use the keys ' +
                                 'below it'),
            'the screen is one text entry with a name');
  assert.equal(tree.texts(tree.find('region', 'The program\'s screen, line by line')).join(''),
               LINES.join(''));
  // The live region, the newest block of lines alone (the keys were typed ahead, so it may
  // hold the lines before the last question too), has no name, which a screen reader would
  // say before each block.
  const log = tree.find('log', '');
  assert.ok(log, 'the newest lines are a live region without a name');
  const newest = tree.texts(log).join('');
  assert.ok(newest.endsWith(REMOVED_ROWS.join('')) && LINES.join('').endsWith(newest), newest);
  // Read from the top, the page has each line once.
  const page = tree.texts(tree.root).join('');
  for (const line of [TITLE, PROMPT_ROW, UNDO_PROMPT, REMOVING]) {
    assert.equal(page.split(line).length - 1, 1, `"${line}" on the page`);
  }
  for (const name of ['Y, yes', 'N, no', 'Esc']) {
    assert.ok(tree.find('button', name), `the on-screen key "${name}"`);
  }
  assert.ok(tree.find('button', CHOOSER_NAME), 'the file chooser');
}));

// What a reader of the page's outline finds: each part under a heading, the file chooser named
// for what it takes, a description of the page, and an icon whose address a checker accepts.
test('the page\'s parts, its chooser and its description', visit(async (session) => {
  const page = await session.page.evaluate(() => ({
    headings: Array.from(document.querySelectorAll('section[aria-labelledby]'), (section) =>
      document.getElementById(section.getAttribute('aria-labelledby'))?.textContent),
    sections: document.querySelectorAll('section').length,
    chooser: document.getElementById('files').labels[0].textContent.trim(),
    description: document.querySelector('meta[name="description"]')?.content ?? '',
    icon: document.querySelector('link[rel="icon"]').getAttribute('href'),
  }));
  assert.deepEqual(page.headings, ['The game\'s file', 'The program', 'What the run did']);
  assert.equal(page.sections, page.headings.length);
  assert.equal(page.chooser, CHOOSER_NAME);
  assert.match(page.description, /RR\.EXE/);
  assert.doesNotMatch(page.icon, /\s/);
}));

test('lines added in one go are said as one block, in order, once',
     visit({prepare: watchAnnouncements}, async (session) => {
       await session.drop([{name: 'RR.EXE', bytes: FIXED}]);
       const taken = await session.keysTaken();
       await session.press('Y');
       await session.waitForKeyWait(taken + 1);
       // Keys that answer nothing leave the question as it was: nothing new to say.
       await session.press('a', 'F1');
       await session.waitForKeyWait(taken + 3);
       await session.press('Y');
       await session.waitForEnd();
       // The first prompt is said while it waits, before its answer: its echo is no news.
       assert.deepEqual(await session.page.evaluate(() => window.announcements), [
         {block: [...BANNER_ROWS, PROMPT_ROW]},
         {block: [DEFAULT_NAME, ...alreadyPatchedRows()]},
         {block: REMOVED_ROWS},
       ]);
     }));

// A player with the keyboard alone: Tab to the file chooser, the file chosen, the question
// answered on the screen or with the on-screen key, the focus then on the screen; the outcome
// said by its live region, not by a focus on it too; Tab on to the download.
const ANSWERS = [
  {what: 'typed on the screen', keys: ['y']},
  {what: 'with the on-screen key', keys: ['Tab', ' ']},
];

for (const answer of ANSWERS) {
  test(`the keyboard alone chooses, answers ${answer.what} and reaches the download`,
       visit(async (session) => {
         const focused = () => session.page.evaluate(() => {
           const element = document.activeElement;
           return {
             id: element.id || element.dataset.key || element.getAttribute('download'),
             live: element.closest('[role="status"], [role="log"], [aria-live]') !== null,
           };
         });
         await session.press('Tab');
         assert.equal((await focused()).id, 'files');
         await session.drop([{name: 'RR.EXE', bytes: gameFile(GAME_SIZE, UNPATCHED)}]);
         assert.deepEqual(await focused(), {id: 'screen', live: false});
         await session.press(...answer.keys);
         await session.waitForEnd();
         assert.deepEqual(await focused(), {id: 'screen', live: false});
         assert.ok(await session.page.$eval('#outcome', (outcome) =>
           outcome.closest('[role="status"]') !== null), 'the outcome is live');
         await session.press('Tab');
         assert.deepEqual(await focused(), {id: 'RR.EXE', live: false});
       }));
}
