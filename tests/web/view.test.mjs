// What the player must see or do next is in view: the question and the keys that answer it
// while the program waits, the outcome, the exit status and the download when it has ended,
// in windows shorter than the page, also with many files dropped.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {GAME_SIZE, gameFile, UNPATCHED} from './support/game_files.mjs';
import {pageVisits} from './support/page_session.mjs';

const visit = pageVisits();

const UNFIXED = gameFile(GAME_SIZE, UNPATCHED);
// The screen's row that holds the first prompt.
const PROMPT_ROW = '#screen .row:nth-child(5)';

const WINDOWS = [
  {width: 1024, height: 600},
  {width: 1280, height: 800},
];

for (const viewport of WINDOWS) {
  for (const count of [1, 20]) {
    test(`${viewport.width}x${viewport.height}, ${count} file(s): the question, then the result`,
         visit({viewport}, async (session) => {
           const others = Array.from({length: count - 1},
                                     (_, i) => ({name: `LEVEL${i + 1}.MAP`, bytes: UNFIXED}));
           await session.drop([{name: 'RR.EXE', bytes: UNFIXED}, ...others]);
           assert.ok(await session.inView(PROMPT_ROW), 'the question is in view');
           assert.ok(await session.inView('#keys'), 'the keys are in view');
           await session.press('Y');
           assert.equal((await session.waitForEnd()).exitStatus, 0);
           for (const what of ['#outcome', '#status', '#downloads a']) {
             assert.ok(await session.inView(what), `${what} is in view`);
           }
         }));
  }
}

// The 80 columns within the screen's box, and the box within the window, at every width from a
// small phone's to a desktop's: each cell is as wide whatever the engine makes of the glyphs.
const WIDTHS = [412, 541, 542, 820];
for (let width = 360; width <= 1280; width += 40) WIDTHS.push(width);

for (const width of WIDTHS.sort((a, b) => a - b)) {
  const viewport = {width, height: 800};
  test(`${width} px wide: the screen fits its box`, visit({viewport}, async (session) => {
    const fits = await session.page.evaluate(() => {
      const screen = document.getElementById('screen');
      const box = screen.getBoundingClientRect();
      const padding = parseFloat(getComputedStyle(screen).paddingRight);
      const rows = Array.from(screen.querySelectorAll('.row'));
      return {
        rowsWithin: rows.every((row) => row.lastElementChild.getBoundingClientRect().right <=
                               box.right - padding + 0.5),
        boxWithin: box.left >= 0 && box.right <= window.innerWidth,
        nothingWider: document.documentElement.scrollWidth <= window.innerWidth,
      };
    });
    assert.deepEqual(fits, {rowsWithin: true, boxWithin: true, nothingWider: true});
  }));
}

// The page's own buttons wear its colours, as the on-screen keys do, in whichever engine: the
// engine's own look may hardly stand out from the page.
const BUTTONS = [
  {name: 'Run', selector: '#run'},
  // WebKit paints the chooser's button in the page's colours, but its getComputedStyle gives
  // the file input's own style for ::file-selector-button.
  {name: 'the file chooser', selector: '#files', pseudo: '::file-selector-button',
   needs: 'fileButtonStyle'},
];

for (const {name, selector, pseudo, needs} of BUTTONS) {
  test(`${name} in the page's colours`, visit({needs}, async (session) => {
    const colours = await session.page.evaluate((selector, pseudo) => {
      const of = (element, pseudo) => {
        const style = getComputedStyle(element, pseudo);
        return {color: style.color, background: style.backgroundColor};
      };
      return {
        key: of(document.querySelector('#keys button')),
        button: of(document.querySelector(selector), pseudo),
      };
    }, selector, pseudo ?? null);
    assert.deepEqual(colours.button, colours.key);
  }));
}
