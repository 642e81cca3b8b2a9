// One player at the page: a browser context of its own (with its own folder for downloads),
// the page opened, files dropped through its file input, keys typed, the screen's cells read
// and the downloaded files taken. Every wait is on the page's own state, with a generous
// time-out only as a last guard.
import {mkdir, mkdtemp, readFile, rm, writeFile} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before} from 'node:test';

import {startBrowser} from './browser.mjs';

export const TIMEOUT = 60000;

// One browser for the tests of a file, started before them and stopped after them. Each test
// visits the page with a session of its own: test(what, visit(body)), or with options
// (fromDisk: the page opened as a file; prepare: see open) visit(options, body).
export function pageVisits() {
  let started;
  before(async () => {
    started = await startBrowser();
  });
  after(async () => {
    await started?.stop();
  });
  return (...given) => async () => {
    const body = given.at(-1);
    const {fromDisk = false, prepare} = given.length > 1 ? given[0] : {};
    const url = fromDisk ? started.fileUrl : started.url;
    const session = await PageSession.open(started, {url, prepare});
    try {
      await body(session);
    } finally {
      await session.close();
    }
  };
}

export class PageSession {
  // `prepare` runs in the page before its own scripts: a test's way to make the browser fail.
  static async open(started, {url, prepare}) {
    const context = await started.browser.createBrowserContext();
    const work = await mkdtemp(join(tmpdir(), 'korvalix-page-'));
    const downloads = join(work, 'downloads');
    await mkdir(downloads);
    const cdp = await started.browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {
      behavior: 'allowAndName',
      downloadPath: downloads,
      browserContextId: context.id,
      eventsEnabled: true,
    });
    const page = await context.newPage();
    page.setDefaultTimeout(TIMEOUT);
    if (prepare) await page.evaluateOnNewDocument(prepare);
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.state === 'idle');
    return new PageSession(context, page, cdp, work, downloads);
  }

  constructor(context, page, cdp, work, downloads) {
    this.context = context;
    this.page = page;
    this.cdp = cdp;
    this.work = work;
    this.downloads = downloads;
    this.drops = 0;
  }

  async close() {
    await this.cdp.detach();
    await this.context.close();
    await rm(this.work, {recursive: true, force: true});
  }

  // Files ({name, bytes}) written to a folder of their own and chosen with the page's file
  // input, as a player picks them; the run starts. Gives once the first prompt waits.
  async drop(files) {
    const folder = join(this.work, `drop-${++this.drops}`);
    await mkdir(folder);
    const paths = [];
    for (const file of files) {
      const path = join(folder, file.name);
      await writeFile(path, file.bytes);
      paths.push(path);
    }
    const taken = await this.keysTaken();
    const chooser = await this.page.$('#files');
    await chooser.uploadFile(...paths);
    await this.waitForKeyWait(taken);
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

  // Keys as puppeteer names them; a key with modifiers is written 'Alt+n', 'Control+c'.
  async press(...keys) {
    for (const key of keys) {
      const parts = key.length > 1 && key.includes('+') ? key.split('+') : [key];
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
    const link = await this.page.$(`#downloads a[download="${name}"]`);
    if (!link) throw new Error(`the page offers no download of ${name}`);
    const url = await link.evaluate((a) => a.href);
    let begun = null;
    const finished = new Promise((resolve, reject) => {
      const onBegin = (event) => {
        if (event.url === url) begun = event;
      };
      const onProgress = (event) => {
        if (!begun || event.guid !== begun.guid || event.state === 'inProgress') return;
        this.cdp.off('Browser.downloadWillBegin', onBegin);
        this.cdp.off('Browser.downloadProgress', onProgress);
        if (event.state === 'completed') {
          resolve(begun);
        } else {
          reject(new Error(`the download of ${name} was ${event.state}`));
        }
      };
      this.cdp.on('Browser.downloadWillBegin', onBegin);
      this.cdp.on('Browser.downloadProgress', onProgress);
    });
    await link.click();
    const done = await withTimeout(finished, `the download of ${name}`);
    return {
      name: done.suggestedFilename,
      bytes: new Uint8Array(await readFile(join(this.downloads, done.guid))),
    };
  }
}

function withTimeout(promise, what) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} did not finish`)), TIMEOUT);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}
