// The browser for the page's tests, in the engine that KORVALIX_ENGINE names (chromium,
// firefox or webkit; KORVALIX_BROWSER names its program, else it is looked for on the PATH),
// and the built page served from a loopback server of the test's own.
import {readFile} from 'node:fs/promises';
import {createServer} from 'node:http';
import {basename} from 'node:path';
import {pathToFileURL} from 'node:url';

import {withScriptsFirst} from './engine_common.mjs';
import {startChromium} from './engine_chromium.mjs';
import {startFirefox} from './engine_firefox.mjs';
import {startWebKit} from './engine_webkit.mjs';

export {TIMEOUT} from './engine_common.mjs';

const ENGINES = {chromium: startChromium, firefox: startFirefox, webkit: startWebKit};

// The page that the build made: KORVALIX_PAGE, set by the build's test list.
export function pagePath() {
  const page = process.env.KORVALIX_PAGE;
  if (!page) throw new Error('KORVALIX_PAGE names no page (run the tests with ctest)');
  return page;
}

export function engineName() {
  const name = process.env.KORVALIX_ENGINE || 'chromium';
  if (!ENGINES[name]) throw new Error(`KORVALIX_ENGINE names no engine the tests know: ${name}`);
  return name;
}

// A page that holds the test page in a frame of the given size: the window of a phone or a
// tablet where the engine's automation cannot size the window's own viewport so.
function framePage(query) {
  const width = Number(query.get('width'));
  const height = Number(query.get('height'));
  return '<!DOCTYPE html><html><head><style>html, body { margin: 0; }' +
      `iframe { display: block; width: ${width}px; height: ${height}px; border: 0; }` +
      `</style></head><body><iframe src="${query.get('page')}"></iframe></body></html>`;
}

// The page's folder, and nothing else, over HTTP on the loopback interface. Every request for
// anything but the frame of an emulated window (/frame) is logged in `requests`, as its method
// and path. `nextPrepare` is the scripts to stand in the next copy of the page served.
async function servePage(page, requests) {
  const name = `/${basename(page)}`;
  const served = {nextPrepare: []};
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://localhost');
    if (request.method === 'GET' && url.pathname === '/frame') {
      response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
      response.end(framePage(url.searchParams));
      return;
    }
    requests.push(`${request.method} ${request.url}`);
    if (request.method !== 'GET' || url.pathname !== name) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
    const html = await readFile(page, 'utf8');
    response.end(withScriptsFirst(html, served.nextPrepare));
    served.nextPrepare = [];
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  served.server = server;
  served.url = `http://127.0.0.1:${server.address().port}${name}`;
  return served;
}

// The engine started and the page served. What the tests use: `engine` (the engine's name and
// `cannot`, what its automation cannot do), `url`, `fileUrl`, `requests` (to the server),
// `openPage(options)` and `stop()`.
export async function startBrowser() {
  const name = engineName();
  const page = pagePath();
  const requests = [];
  const served = await servePage(page, requests);
  let engine;
  try {
    engine = await ENGINES[name]({served, page});
  } catch (error) {
    await new Promise((resolve) => served.server.close(resolve));
    throw error;
  }
  return {
    engine,
    url: served.url,
    requests,
    fileUrl: pathToFileURL(page).href,
    openPage: (options) => engine.openPage(options),
    async stop() {
      try {
        await engine.stop();
      } finally {
        await new Promise((resolve) => served.server.close(resolve));
      }
    },
  };
}
