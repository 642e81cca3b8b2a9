// WebKit: Debian's WebKitWebDriver and its MiniBrowser (webkit2gtk-driver), driven by
// webdriverio over classic WebDriver, on an X server of the test's own (Xvfb, which picks a
// free display itself). Each page is a WebDriver session of its own: a MiniBrowser with a
// fresh profile. What the driver cannot do is done another way and said here:
// - no script runs in a new document before the document's own: the test server stands the
//   scripts in the copy of the page that it serves next (a page from the disk: a copy of it
//   in the page's own folder);
// - the window cannot be as narrow as a phone's (the browser's toolbar is wider): a window of
//   a phone or tablet is a frame of that size, in a page of the test server's;
// - the downloads are not saved: the bytes that the link offers are read in the page, under
//   the link's name;
// - requests are those that the page's own resource timing lists.
import {mkdtemp, readFile, rm, writeFile} from 'node:fs/promises';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {basename, join} from 'node:path';
import {pathToFileURL} from 'node:url';

import {remote} from 'webdriverio';

import {programPath, TIMEOUT, withScriptsFirst} from './engine_common.mjs';
import {startProcess, startX, stopProcess} from './processes.mjs';
import {WebDriverPage} from './webdriver_page.mjs';

const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
// The default window's viewport, as puppeteer's.
const WINDOW = {width: 800, height: 600};

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

// The driver on a port that was free a moment ago; tried again should another take it first.
async function startDriver(display) {
  for (let attempt = 1; ; ++attempt) {
    const port = await freePort();
    const driver = startProcess(programPath(['WebKitWebDriver']), [`--port=${port}`],
                                {stdio: 'ignore', env: {...process.env, DISPLAY: display}});
    const end = Date.now() + TIMEOUT;
    while (driver.exitCode === null && Date.now() < end) {
      try {
        const status = await fetch(`http://127.0.0.1:${port}/status`);
        if (status.ok) return {driver, port};
      } catch {
        // not listening yet
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    stopProcess(driver);
    if (attempt === 3) throw new Error('WebKitWebDriver did not start');
  }
}

export async function startWebKit({served, page}) {
  const {xvfb, display} = await startX();
  let driver;
  try {
    driver = await startDriver(display);
  } catch (error) {
    stopProcess(xvfb);
    throw error;
  }
  return {
    name: 'webkit',
    // WebDriver has no code for the key.
    untypable: ['CapsLock'],
    cannot: {
      nativeDrop: 'WebDriver drops no file from the desktop',
      accessibilityTree: 'WebDriver gives no accessibility tree',
      fileButtonStyle: 'getComputedStyle gives no ::file-selector-button\'s own style ' +
          '(engine cannot report it)',
    },
    openPage: (options) => openPage(driver.port, served, page, options),
    async stop() {
      stopProcess(driver.driver);
      stopProcess(xvfb);
    },
  };
}

async function openPage(port, served, page, {url, prepare, viewport, javaScript}) {
  const work = await mkdtemp(join(tmpdir(), 'korvalix-page-'));
  const args = ['--automation'];
  if (!javaScript) args.push('--enable-javascript=false');
  let session;
  try {
    session = await remote({
      hostname: '127.0.0.1',
      port,
      logLevel: 'error',
      connectionRetryTimeout: TIMEOUT,
      capabilities: {
        'browserName': 'MiniBrowser',
        'wdio:enforceWebDriverClassic': true,
        'webkitgtk:browserOptions': {
          binary: process.env.KORVALIX_MINIBROWSER || MINIBROWSER,
          args,
        },
      },
    });
    const scripts = [watchPage, ...prepare].map(String);
    let address = url;
    if (url.startsWith('file:')) {
      const copy = join(work, basename(page));
      await writeFile(copy, withScriptsFirst(await readFile(page, 'utf8'), scripts));
      address = pathToFileURL(copy).href;
    } else {
      served.nextPrepare = scripts;
    }
    const shown = viewport ?? WINDOW;
    await session.setWindowSize(shown.width + 200, shown.height + 300);
    if (viewport) {
      const frame = new URL('/frame', url);
      frame.search = new URLSearchParams({...viewport, page: address}).toString();
      await session.url(frame.href);
      await session.switchToFrame(await session.$('iframe'));
    } else {
      await session.url(address);
      await fitWindow(session, shown);
    }
  } catch (error) {
    await session?.deleteSession().catch(() => {});
    await rm(work, {recursive: true, force: true});
    throw error;
  }
  const driven = new WebDriverPage(session);
  return {
    page: driven,
    work,
    pageRequests: () => driven.evaluate(() => window.requestsMade),
    download: (name) => readOffered(driven, name),
    async close() {
      await session.deleteSession();
      await rm(work, {recursive: true, force: true});
    },
  };
}

// The window sized so that its viewport is `wanted`.
async function fitWindow(session, wanted) {
  const {width, height} = await session.getWindowSize();
  const inner = await session.execute(() => ({width: innerWidth, height: innerHeight}));
  await session.setWindowSize(width + wanted.width - inner.width,
                              height + wanted.height - inner.height);
}

// In the page, before its scripts: every resource it asks for, by its address, and the bytes
// behind each address it makes for a download (read as they were when offered, whatever a
// test later makes of the page's reads).
function watchPage() {
  window.requestsMade = [location.href];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.requestsMade.push(entry.name);
  }).observe({type: 'resource', buffered: true});
  const read = Blob.prototype.arrayBuffer;
  const offer = URL.createObjectURL;
  const offered = new Map();
  URL.createObjectURL = (blob) => {
    const address = offer.call(URL, blob);
    offered.set(address, blob);
    return address;
  };
  window.offeredBytes = (address) => read.call(offered.get(address));
}

async function readOffered(page, name) {
  const link = await page.$(`#downloads a[download="${name}"]`);
  if (!link) throw new Error(`the page offers no download of ${name}`);
  const {download, bytes} = await link.evaluate(async (a) => {
    const data = new Uint8Array(await window.offeredBytes(a.href));
    let text = '';
    for (const byte of data) text += String.fromCharCode(byte);
    return {download: a.download, bytes: btoa(text)};
  });
  return {name: download, bytes: new Uint8Array(Buffer.from(bytes, 'base64'))};
}
