// How soon the page is ready in each browser engine on this machine: from the navigation to the
// end of its scripts (DOMContentLoaded: the page then takes a drop), and from a file chosen to
// the question waiting for its key. Chromium and Firefox are driven by puppeteer-core, from the
// tests' npm packages (npm ci --prefix tests/web); WebKit by WebKitWebDriver and MiniBrowser
// under Xvfb. An engine that is not installed is left out, and said to be. Not a test: it
// prints figures (the median and the slowest of RUNS loads) and asserts nothing.
//
//   node bench/page_ready.mjs [path/to/korvalix.html]     (default: build/web/korvalix.html)
import {spawn} from 'node:child_process';
import {existsSync} from 'node:fs';
import {mkdtemp, readFile, rm, writeFile} from 'node:fs/promises';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

const top = resolve(fileURLToPath(import.meta.url), '../..');
const page = resolve(process.argv[2] ?? join(top, 'build/web/korvalix.html'));
const runs = Number(process.env.RUNS ?? 20);
const GOAL_MS = 150;
if (!existsSync(page)) {
  console.error(`${page}: build the page first: cmake --workflow --preset web`);
  process.exit(1);
}

const work = await mkdtemp(join(tmpdir(), 'korvalix-bench-'));
const chosen = join(work, 'RR.EXE');
await writeFile(chosen, new Uint8Array(1400000));

// The page over HTTP on the loopback interface, never from a cache.
const server = createServer(async (request, response) => {
  response.writeHead(200,
                     {'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store'});
  response.end(await readFile(page));
});
await new Promise((started) => server.listen(0, '127.0.0.1', started));
const url = `http://127.0.0.1:${server.address().port}/korvalix.html`;

// In the page, before its scripts: when the file was chosen and when the question first waited.
const WATCH = `
  window.benchTimes = {};
  document.addEventListener('change', () => { window.benchTimes.chosen ??= performance.now(); },
                            {capture: true});
  new MutationObserver(() => {
    if (document.body.dataset.waitingForKey === 'true') {
      window.benchTimes.asked ??= performance.now();
    }
  }).observe(document,
              {subtree: true, attributes: true, attributeFilter: ['data-waiting-for-key']});`;
const READY = `return performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd;`;
const ASKED = `return window.benchTimes.asked === undefined ? null :
                  window.benchTimes.asked - window.benchTimes.chosen;`;

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
async function until(check) {
  for (let i = 0; i < 600; ++i) {
    const value = await check();
    if (value !== null && value !== undefined) return value;
    await sleep(50);
  }
  throw new Error('the page did not get there');
}

function onPath(name) {
  return (process.env.PATH ?? '').split(':').map((folder) => join(folder, name)).find(existsSync);
}

async function puppeteerEngine(options) {
  const {default: puppeteer} = await import(
      join(top, 'tests/web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js'));
  const browser = await puppeteer.launch(options);
  return {
    async load() {
      const tab = await browser.newPage();
      await tab.evaluateOnNewDocument(WATCH);
      await tab.goto(url);
      const ready = await tab.evaluate(new Function(READY));
      await (await tab.$('#files')).uploadFile(chosen);
      const asked = await until(() => tab.evaluate(new Function(ASKED)));
      await tab.close();
      return {ready, asked};
    },
    stop: () => browser.close(),
  };
}

// WebKit through its WebDriver: MiniBrowser in an Xvfb of its own.
async function webkitEngine(miniBrowser) {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-nolisten', 'tcp'],
                     {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
  const display = await new Promise(
      (told) => xvfb.stdio[3].once('data', (number) => told(`:${String(number).trim()}`)));
  const port = 20000 + Math.floor(Math.random() * 20000);
  const driver = spawn('WebKitWebDriver', [`--port=${port}`],
                       {env: {...process.env, DISPLAY: display}, stdio: 'ignore'});
  const call = async (method, path, body) => {
    const answer = await fetch(`http://127.0.0.1:${port}${path}`, {
      method,
      headers: {'Content-Type': 'application/json'},
      body: body && JSON.stringify(body),
    });
    const {value} = await answer.json();
    if (value?.error) throw new Error(`${path}: ${value.message}`);
    return value;
  };
  const {sessionId} = await until(() => call('POST', '/session', {
    capabilities: {
      alwaysMatch: {'webkitgtk:browserOptions': {binary: miniBrowser, args: ['--automation']}},
    },
  }).catch(() => null));
  const session = `/session/${sessionId}`;
  const run = (script) => call('POST', `${session}/execute/sync`, {script, args: []});
  return {
    async load() {
      await call('POST', `${session}/url`, {url});
      const ready = await run(READY);
      await run(WATCH);
      const chooser =
          await call('POST', `${session}/element`, {using: 'css selector', value: '#files'});
      await call('POST', `${session}/element/${Object.values(chooser)[0]}/value`, {text: chosen});
      const asked = await until(() => run(ASKED));
      return {ready, asked};
    },
    async stop() {
      await call('DELETE', session).catch(() => {});
      driver.kill();
      xvfb.kill();
    },
  };
}

const ENGINES = [
  {name: 'Chromium', binary: onPath('chromium'), start: (binary) => puppeteerEngine({
    executablePath: binary,
    args: ['--headless', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  })},
  {name: 'Firefox', binary: onPath('firefox-esr') ?? onPath('firefox'), start: (binary) =>
    puppeteerEngine({browser: 'firefox', executablePath: binary, headless: true})},
  {name: 'WebKit', binary: onPath('WebKitWebDriver') &&
      ['/usr/lib/x86_64-linux-gnu', '/usr/lib/aarch64-linux-gnu'].map(
          (lib) => `${lib}/webkit2gtk-4.1/MiniBrowser`).find(existsSync),
   start: webkitEngine},
];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figure = (values) =>
  `${median(values).toFixed(0).padStart(5)} ${Math.max(...values).toFixed(0).padStart(5)}`;
console.log(`${runs} loads each; ms: median, slowest (the goal: ready in ${GOAL_MS} ms or less)`);
console.log(`${'engine'.padEnd(10)} ${'ready'.padStart(11)} ${'file to question'.padStart(16)}`);
try {
  for (const engine of ENGINES) {
    if (!engine.binary) {
      console.log(`${engine.name.padEnd(10)} not installed`);
      continue;
    }
    const driven = await engine.start(engine.binary);
    try {
      const times = [];
      await driven.load();  // the first load warms the engine up, and is not counted
      for (let i = 0; i < runs; ++i) times.push(await driven.load());
      console.log(`${engine.name.padEnd(10)} ${figure(times.map((t) => t.ready))} ` +
                  `${figure(times.map((t) => t.asked)).padStart(16)}`);
    } finally {
      await driven.stop();
    }
  }
} finally {
  server.close();
  await rm(work, {recursive: true, force: true});
}
