// One player at the page, in the engine that the tests run in: the page opened in a browser
// context of its own (with its own folder for downloads), files dropped through its file
// input, keys typed, the screen's cells read and the downloaded files taken. `page` is
// puppeteer's Page, or in an engine that puppeteer does not drive a page with the part of its
// interface that the tests use. Every wait is on the page's own state, with a generous
// time-out only as a last guard.
import {mkdir, writeFile} from 'node:fs/promises';
import {join} from 'node:path';
import {after, before} from 'node:test';

import {startBrowser, TIMEOUT} from './browser.mjs';

export {TIMEOUT};

// One browser for the tests of a file, started before them and stopped after them. Each test
// visits the page with a session of its own: test(what, visit(body)), or with options
// (fromDisk: the page opened as a file; needs: what the test needs of the engine's
// automation, such as 'nativeDrop' or 'accessibilityTree', without which it is skipped, and
// said to be; faults: {engine: what}, a fault of the page's in that engine, not yet mended,
// for which the test is a to-do there: run and reported, its failure not counted; prepare,
// viewport, javaScript: see open) visit(options, body).
// `onStart`, if given, is handed the browser once it has started (its url, and the requests
// that reached its server).
export function pageVisits(onStart) {
  let started;
  before(async () => {
    started = await startBrowser();
    onStart?.(started);
  });
  after(async () => {
    await started?.stop();
  });
  return (...given) => async (t) => {
    const body = given.at(-1);
    const {fromDisk = false, needs = [], faults = {}, ...options} =
        given.length > 1 ? given[0] : {};
    const lacking = [needs].flat().map((need) => started.engine.cannot[need]).filter(Boolean);
    if (lacking.length > 0) {
      t.skip(`${started.engine.name}: ${lacking.join('; ')}`);
      return;
    }
    const fault = faults[started.engine.name];
    if (fault) t.todo(`${started.engine.name}: ${fault}`);
    const url = fromDisk ? started.fileUrl : started.url;
    const session = await PageSession.open(started, {url, ...options});
    try {
      await body(session, t);
    } finally {
      await session.close();
    }
  };
}

// What the page notes of its own (before its scripts run): the policy's refusals.
function watchPolicy() {
  window.policyRefusals = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    window.policyRefusals.push(`${event.effectiveDirective} ${event.blockedURI}`);
  });
}

export class PageSession {
  // `prepare` runs in the page before its own scripts: a test's way to make the browser fail.
  // `viewport` is puppeteer's (a phone's has isMobile and hasTouch); `javaScript: false` opens
  // the page with scripts off.
  static async open(started, {url, prepare, viewport, javaScript = true}) {
    const opened = await started.openPage(
        {url, prepare: [watchPolicy, prepare].filter(Boolean), viewport, javaScript});
    try {
      if (javaScript) {
        await opened.page.waitForFunction(() => document.body.dataset.state === 'idle');
      }
    } catch (error) {
      await opened.close();
      throw error;
    }
    return new PageSession(started.engine, opened);
  }

  constructor(engine, opened) {
    this.engine = engine.name;
    this.untypable = engine.untypable ?? [];
    this.opened = opened;
    this.page = opened.page;
    this.work = opened.work;
    // Where puppeteer drives the engine: every request that the page makes. In Chromium: the
    // page's DevTools session.
    this.requests = opened.requests;
    this.pageCdp = opened.pageCdp;
    this.drops = 0;
  }

  async close() {
    await this.opened.close();
  }

  // Every address that the page asked for, its own included.
  async pageRequests() {
    return this.opened.pageRequests();
  }

  // Files ({name, bytes}) written to a folder of their own and chosen with the page's file
  // input, as a player picks them; the run starts. Gives their paths once the first prompt
  // waits.
  async drop(files) {
    const paths = await this.writeFiles(files);
    const taken = await this.keysTaken();
    const chooser = await this.page.$('#files');
    await chooser.uploadFile(...paths);
    await this.waitForKeyWait(taken);
    return paths;
  }

  // Files ({name, bytes}, or {name, folder: true} for an empty folder) in a folder of their
  // own; gives their paths.
  async writeFiles(files) {
    const folder = join(this.work, `drop-${++this.drops}`);
    await mkdir(folder);
    const paths = [];
    for (const file of files) {
      const path = join(folder, file.name);
      if (file.folder) {
        await mkdir(path);
      } else {
        await writeFile(path, file.bytes);
      }
      paths.push(path);
    }
    return paths;
  }

  // Files and folders dragged from the desktop and dropped on the middle of the page, or with
  // `text`, something that holds no file at all. Gives once the page has taken the drop. Only
  // where the engine can drop natively (visit's needs: 'nativeDrop').
  async dragAndDrop({files = [], text}) {
    const paths = await this.writeFiles(files);
    const data = {
      items: text === undefined ? [] : [{mimeType: 'text/plain', data: text}],
      files: paths,
      dragOperationsMask: 1,
    };
    await this.page.evaluate(() => {
      window.dropsTaken = 0;
      document.addEventListener('drop', () => ++window.dropsTaken);
    });
    const {width, height} = await this.page.evaluate(
        () => ({width: window.innerWidth, height: window.innerHeight}));
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
      await this.pageCdp.send('Input.dispatchDragEvent',
                              {type, x: width / 2, y: height / 2, data, modifiers: 0});
    }
    await this.page.waitForFunction(() => window.dropsTaken > 0);
    return paths;
  }

  // Taps the on-screen key of that browser name ('y', 'n', 'Escape', 'Enter' for any key).
  async tapKey(key) {
    const button = await this.page.waitForSelector(`#keys button[data-key="${key}"]:not([hidden])`,
                                                   {visible: true});
    await button.tap();
  }

  // The outcome that the page tells in words: its kind and the words in bold.
  async outcome() {
    return this.page.$eval('#outcome', (outcome) => ({
      kind: outcome.dataset.kind,
      title: outcome.querySelector('b')?.textContent,
      text: outcome.textContent,
    }));
  }

  // Whether the element's box lies whole within the window.
  async inView(selector) {
    return this.page.$eval(selector, (element) => {
      const box = element.getBoundingClientRect();
      return box.height > 0 && box.top >= 0 && box.left >= 0 &&
          box.bottom <= window.innerHeight && box.right <= window.innerWidth;
    });
  }

  async setCommandLine(text) {
    await this.page.$eval('#command-tail', (field, value) => {
      field.value = value;
    }, text);
  }

  // Starts a run on the folder as it stands; gives once the first prompt waits.
  async run() {
    const taken = await this.keysTaken();
    await this.page.click('#run');
    await this.waitForKeyWait(taken);
  }

  // The keys that the engine's automation can type, of those given.
  typable(keys) {
    return keys.filter((key) => !this.untypable.includes(key));
  }

  // Keys as puppeteer names them; a key with a modifier is written 'Alt+n', 'Control+c',
  // 'Control++'.
  async press(...keys) {
    for (const key of keys) {
      const split = key.indexOf('+', 1);
      const parts = split > 0 ? [key.slice(0, split), key.slice(split + 1)] : [key];
      const pressed = parts.pop();
      for (const modifier of parts) await this.page.keyboard.down(modifier);
      await this.page.keyboard.press(pressed);
      for (const modifier of parts.reverse()) await this.page.keyboard.up(modifier);
    }
  }

  // The screen's 25 rows, blanks at their ends left out.
  async screen() {
    return this.page.$$eval('#screen .row', (rows) => rows.map((row) => row.textContent.trimEnd()));
  }

  async cursor() {
    return this.page.$eval('#screen', (screen) => ({
      row: Number(screen.dataset.cursorRow),
      column: Number(screen.dataset.cursorColumn),
      visible: screen.dataset.cursorVisible === 'true',
    }));
  }

  async waitForText(text) {
    await this.page.waitForFunction(
        (wanted) => document.getElementById('screen').textContent.includes(wanted),
        {polling: 'mutation'}, text);
  }

  async keysTaken() {
    return this.page.evaluate(() => Number(document.body.dataset.keysTaken || 0));
  }

  // Waits until the program has taken `count` key events in all and waits for the next one.
  async waitForKeyWait(count) {
    await this.page.waitForFunction(
        (taken) => document.body.dataset.waitingForKey === 'true' &&
            Number(document.body.dataset.keysTaken || 0) >= taken,
        {polling: 'mutation'}, count);
  }

  // Waits until the program waits for the key prompt's key, and would take one now, or the run
  // is over.
  async waitForKeyPrompt() {
    await this.page.waitForFunction(
        () => (document.body.dataset.waitingForKey === 'true' &&
               document.body.dataset.keyPrompt === 'any') ||
            document.body.dataset.state !== 'running',
        {polling: 'mutation'});
  }

  // The run's end: the page's state and the exit status it shows.
  async waitForEnd() {
    await this.page.waitForFunction(() => ['ended', 'failed'].includes(document.body.dataset.state),
                                    {polling: 'mutation'});
    return this.page.evaluate(() => ({
      state: document.body.dataset.state,
      exitStatus: document.body.dataset.exitStatus === undefined ?
          undefined :
          Number(document.body.dataset.exitStatus),
      status: document.getElementById('status').textContent,
    }));
  }

  // The names that the page offers for download.
  async offered() {
    return this.page.$$eval('#downloads a', (links) => links.map((link) => link.download));
  }

  // Clicks the download of the named file and gives the name the browser saved it under and
  // its bytes.
  async download(name) {
    return this.opened.download(name);
  }
}
