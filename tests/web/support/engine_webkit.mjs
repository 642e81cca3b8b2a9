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
import {mkdtemp, readdir, readFile, readlink, rm, writeFile} from 'node:fs/promises';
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

// The sockets that listen on the TCP port, as a process's descriptors name them.
async function listeners(port) {
  const hex = `:${port.toString(16).toUpperCase().padStart(4, '0')}`;
  const sockets = new Set();
  for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
    const rows = await readFile(table, 'utf8').catch(() => '');
    for (const row of rows.split('\n').slice(1)) {
      const [, local, , state, , , , , , inode] = row.trim().split(/\s+/);
      if (local?.endsWith(hex) && state === '0A') sockets.add(`socket:[${inode}]`);
    }
  }
  return sockets;
}

// Whether the process listens on the TCP port itself. A port that was free a moment ago may
// have been taken since by another test's driver, which would then answer in this one's place
// (and this one end, unable to listen).
async function listensOn(pid, port) {
  const sockets = await listeners(port);
  const descriptors = await readdir(`/proc/${pid}/fd`).catch(() => []);
  for (const descriptor of descriptors) {
    const target = await readlink(`/proc/${pid}/fd/${descriptor}`).catch(() => '');
    if (sockets.has(target)) return true;
  }
  return false;
}

// For the report of a session that never started: whether the browser that the driver started
// for it listens where the driver looks for it. The driver, too, gives its browser a port that
// was free a moment ago, and connects to whatever listens there, waiting for as long as none
// does or the browser lives.
async function browserFound(driver) {
  for (const entry of await readdir('/proc').catch(() => [])) {
    const stat = await readFile(`/proc/${entry}/stat`, 'utf8').catch(() => '');
    if (Number(stat.replace(/^.*\) /s, '').split(' ')[1]) !== driver.pid) continue;
    const environment = await readFile(`/proc/${entry}/environ`, 'utf8').catch(() => '');
    const port = /(?:^|\0)WEBKIT_INSPECTOR_SERVER=[^\0]*:(\d+)/.exec(environment)?.[1];
    if (!port) continue;
    if (await listensOn(Number(entry), Number(port))) return `its browser listens on ${port}`;
    const taken = (await listeners(Number(port))).size > 0;
    return `its browser does not listen on ${port}${taken ? ', another process does' : ''}`;
  }
  return 'its browser is gone';
}

// The driver on a port that was free a moment ago, once it is the one that listens there and
// says it is ready; tried again should another take the port first.
async function startDriver(display) {
  for (let attempt = 1; ; ++attempt) {
    const port = await freePort();
    const driver = startProcess(programPath(['WebKitWebDriver']), [`--port=${port}`],
                                {stdio: ['ignore', 'ignore', 'pipe'],
                                 env: {...process.env, DISPLAY: display}});
    // What the driver and its browsers last wrote to their standard error, for a report.
    driver.lastErrors = '';
    driver.stderr.on('data', (data) => {
      driver.lastErrors = (driver.lastErrors + data).slice(-1000);
    });
    const end = Date.now() + TIMEOUT;
    while (driver.exitCode === null && Date.now() < end) {
      try {
        if (await listensOn(driver.pid, port)) {
          const status = await fetch(`http://127.0.0.1:${port}/status`);
          if (status.ok && (await status.json()).value?.ready !== false) return {driver, port};
        }
      } catch {
        // not listening yet
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    stopProcess(driver);
    if (attempt === 3) throw new Error('WebKitWebDriver did not start');
  }
}

// An X server and a driver on it.
async function startServers() {
  const {xvfb, display} = await startX();
  try {
    return {xvfb, ...await startDriver(display)};
  } catch (error) {
    stopProcess(xvfb);
    throw error;
  }
}

function stopServers({xvfb, driver}) {
  stopProcess(driver);
  stopProcess(xvfb);
}

export async function startWebKit({served, page}) {
  let servers = await startServers();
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
    // Now and then, on a busy machine, the driver never answers a new session (the browser it
    // started never reached): that driver, its browsers and its X server are ended, and the
    // page opened once more with new ones.
    async openPage(options) {
      try {
        return await openPage(servers.port, served, page, options);
      } catch (error) {
        if (!(error instanceof SessionNotStarted)) throw error;
        console.warn(`${error.message} (${await browserFound(servers.driver)}); tried again ` +
                     'with a new driver and X server. Its standard error ended with:\n' +
                     servers.driver.lastErrors);
        stopServers(servers);
        servers = await startServers();
        return openPage(servers.port, served, page, options);
      }
    },
    async stop() {
      stopServers(servers);
    },
  };
}

class SessionNotStarted extends Error {}

// A new session, or SessionNotStarted; the request bound more generously than the commands.
async function newSession(port, capabilities) {
  try {
    return await remote({
      hostname: '127.0.0.1',
      port,
      logLevel: 'error',
      connectionRetryTimeout: 1.5 * TIMEOUT,
      connectionRetryCount: 0,
      capabilities,
    });
  } catch (error) {
    throw new SessionNotStarted(`WebKitWebDriver started no session: ${error.message}`,
                                {cause: error});
  }
}

async function openPage(port, served, page, {url, prepare, viewport, javaScript}) {
  const work = await mkdtemp(join(tmpdir(), 'korvalix-page-'));
  const args = ['--automation'];
  if (!javaScript) args.push('--enable-javascript=false');
  let session;
  try {
    session = await newSession(port, {
      'browserName': 'MiniBrowser',
      'wdio:enforceWebDriverClassic': true,
      'webkitgtk:browserOptions': {
        binary: process.env.KORVALIX_MINIBROWSER || MINIBROWSER,
        args,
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
