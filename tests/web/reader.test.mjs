// The page as a screen reader has it: the screen's 2000 cells are only a picture; the
// dialogue's lines are lines of text, and each new line is announced once, in a small live
// region of lines. The on-screen keys have names of their own.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {alreadyPatchedRows, DEFAULT_NAME, REMOVED_ROWS} from './support/dialogue.mjs';
import {dialogue} from './support/expect.mjs';
import {GAME_SIZE, gameFile, PATCHED} from './support/game_files.mjs';
import {pageVisits} from './support/page_session.mjs';

const visit = pageVisits();
const CHOOSER_NAME = 'choose RR.EXE, or files of the game\'s folder';

const FIXED = gameFile(GAME_SIZE, PATCHED);
// How many of the lines said the live region keeps.
const ANNOUNCED_KEPT = 6;
const LINES = dialogue('Y', DEFAULT_NAME, ...alreadyPatchedRows(), ...REMOVED_ROWS)
                  .filter((line) => line !== '');

// Every change that reaches the live region, as the page makes it.
function watchAnnouncements() {
  window.announcements = [];
  document.addEventListener('DOMContentLoaded', () => {
    const announcer = document.querySelector('[role="log"]');
    new MutationObserver((changes) => {
      for (const change of changes) {
        if (change.type !== 'childList' || change.target !== announcer) {
          window.announcements.push(`changed: ${change.type}`);
          continue;
        }
        for (const node of change.addedNodes) window.announcements.push(node.textContent);
      }
    }).observe(announcer, {childList: true, subtree: true, characterData: true});
  });
}

// The accessibility tree that Chromium gives a screen reader: its nodes that are not ignored.
async function accessibilityTree(session) {
  const {nodes} = await session.pageCdp.send('Accessibility.getFullAXTree');
  const shown = nodes.filter((node) => !node.ignored);
  const byId = new Map(shown.map((node) => [node.nodeId, node]));
  const find = (role, name) =>
      shown.find((node) => node.role?.value === role && node.name?.value === name);
  const texts = (node) => {
    if (!node) return [];
    if (node.role?.value === 'StaticText') return [node.name.value];
    return (node.childIds ?? []).flatMap((id) => texts(byId.get(id)));
  };
  return {count: shown.length, find, texts};
}

const TREE = {needs: 'accessibilityTree'};

test('the screen reader gets lines, not cells', visit(TREE, async (session) => {
  await session.drop([{name: 'RR.EXE', bytes: FIXED}]);
  await session.press('Y', 'Y');
  await session.waitForEnd();
  const tree = await accessibilityTree(session);
  // The page's own words, its controls and the lines: a few hundred nodes at most, not one or
  // more for each of the 2000 cells.
  assert.ok(tree.count < 300, `${tree.count} accessibility nodes`);
  assert.ok(tree.find('application', 'The program\'s screen: type Y, N or Esc, or use the keys ' +
                                     'below it'),
            'the screen is one node with a name');
  assert.deepEqual(tree.texts(tree.find('region', 'The program\'s screen, line by line')), LINES);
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

test('each new line is announced once', visit({prepare: watchAnnouncements}, async (session) => {
  await session.drop([{name: 'RR.EXE', bytes: FIXED}]);
  const taken = await session.keysTaken();
  await session.press('Y');
  await session.waitForKeyWait(taken + 1);
  // Keys that answer nothing leave the question as it was: nothing new to say.
  await session.press('a', 'F1');
  await session.waitForKeyWait(taken + 3);
  await session.press('Y');
  await session.waitForEnd();
  const announced = await session.page.evaluate(() => window.announcements);
  // The first prompt is said while it waits, before its answer: the answer is no new line.
  assert.deepEqual(announced, LINES.map((line) => line.replace(/\? \(Y\/N\) Y$/, '? (Y/N)')));
  // The region keeps the last few, exactly.
  assert.deepEqual(
      await session.page.$$eval('[role="log"] > *', (said) => said.map((line) => line.textContent)),
      announced.slice(-ANNOUNCED_KEPT));
}));
