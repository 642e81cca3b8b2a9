// Headless Chromium for the page's tests: Debian's chromium (or the one KORVALIX_CHROMIUM
// names) driven by puppeteer-core, a fresh profile for each run, and the built page served
// from a loopback server of the test's own.
import {accessSync, constants} from 'node:fs';
import {mkdtemp, readFile, rm} from 'node:fs/promises';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {basename, delimiter, join} from 'node:path';
import {pathToFileURL} from 'node:url';

import puppeteer from 'puppeteer-core';

// The page that the build made: KORVALIX_PAGE, set by the build's test list.
export function pagePath() {
  const page = process.env.KORVALIX_PAGE;
  if (!page) throw new Error('KORVALIX_PAGE names no page (run the tests with ctest)');
  return page;
}

function chromiumPath() {
  const named = process.env.KORVALIX_CHROMIUM;
  if (named) return named;
  for (const directory of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(directory, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('chromium was not found on the PATH; KORVALIX_CHROMIUM may name it');
}

// The page's folder, and nothing else, over HTTP on the loopback interface. Every request
// that reaches the server is logged in `requests`, as its method and path.
async function servePage(page, requests) {
  const name = `/${basename(page)}`;
  const server = createServer(async (request, response) => {
    requests.push(`${request.method} ${request.url}`);
    if (request.method !== 'GET' || new URL(request.url, 'http://localhost').pathname !== name) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
    response.end(await readFile(page));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, url: `http://127.0.0.1:${server.address().port}${name}`};
}

export async function startBrowser() {
  const profile = await mkdtemp(join(tmpdir(), 'korvalix-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    ignoreDefaultArgs: true,
    args,
    pipe: true,
    protocolTimeout: 120000,
  });
  const page = pagePath();
  const requests = [];
  const {server, url} = await servePage(page, requests);
  return {
    browser,
    url,
    requests,
    fileUrl: pathToFileURL(page).href,
    async stop() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
      await rm(profile, {recursive: true, force: true});
    },
  };
}
