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
// (fromDisk: the page opened as a file; prepare, viewport, javaScript: see open)
// visit(options, body).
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
    const {fromDisk = false, ...options} = given.length > 1 ? given[0] : {};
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
  // the page with scripts off. Every request that the page makes is logged in `requests`.
  static async open(started, {url, prepare, viewport, javaScript = true}) {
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
    const requests = [];
    page.on('request', (request) => requests.push(request.url()));
    if (viewport) await page.setViewport(viewport);
    await page.setJavaScriptEnabled(javaScript);
    await page.evaluateOnNewDocument(watchPolicy);
    if (prepare) await page.evaluateOnNewDocument(prepare);
    await page.goto(url);
    if (javaScript) await page.waitForFunction(() => document.body.dataset.state === 'idle');
    const session = new PageSession(context, page, cdp, work, downloads);
    session.requests = requests;
    session.pageCdp = await page.createCDPSession();
    return session;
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
    await this.pageCdp.detach();
    await this.cdp.detach();
    await this.context.close();
    await rm(this.work, {recursive: true, force: true});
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
  // `text`, something that holds no file at all. Gives once the page has taken the drop.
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
      title: outcome.querySelector('strong')?.textContent,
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
