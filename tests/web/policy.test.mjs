// The page under its own Content-Security-Policy: a whole run, download included, makes no
// request but the page's own (every request is logged), not even for an icon; what the page
// would send elsewhere the browser refuses. Without JavaScript, the page says that it needs it.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {assertSameBytes} from './support/expect.mjs';
import {GAME_SIZE, gameFile, PATCHED, UNPATCHED, withSite} from './support/game_files.mjs';
import {pageVisits} from './support/page_session.mjs';

let started;
const visit = pageVisits((browser) => {
  started = browser;
});

const UNFIXED = gameFile(GAME_SIZE, UNPATCHED);

// The page's own address, its inline icon and its downloads are all that a request may be for.
const ownRequest = (url) => url === started.url || /^(data|blob):/.test(url);

test('a run asks nothing of the network', visit(async (session, t) => {
  await session.drop([{name: 'RR.EXE', bytes: UNFIXED}]);
  await session.press('Y');
  assert.equal((await session.waitForEnd()).exitStatus, 0);
  assertSameBytes((await session.download('RR.EXE')).bytes, withSite(UNFIXED, PATCHED),
                  'the downloaded file');
  const requested = await session.pageRequests();
  for (const url of requested) t.diagnostic(`the page requested ${url.slice(0, 100)}`);
  for (const request of started.requests) t.diagnostic(`the server was asked: ${request}`);
  assert.deepEqual(requested.filter((url) => !ownRequest(url)), []);
  const pageItself = `GET ${new URL(started.url).pathname}`;
  assert.deepEqual(started.requests.filter((request) => request !== pageItself), [],
                   'no request for anything but the page, such as /favicon.ico');
  assert.deepEqual(await session.page.evaluate(() => window.policyRefusals), []);
}));

test('the browser refuses what the page would send or load', visit(async (session) => {
  const asked = started.requests.length;
  const other = new URL('/upload', started.url).href;
  const tried = await session.page.evaluate(async (url) => {
    const outcomes = [];
    try {
      await fetch(url, {method: 'POST', body: 'RR.EXE'});
      outcomes.push('fetch sent');
    } catch {
      outcomes.push('fetch refused');
    }
    const image = new Image();
    await new Promise((resolve) => {
      image.onload = resolve;
      image.onerror = resolve;
      image.src = url;
    });
    outcomes.push(image.naturalWidth > 0 ? 'image loaded' : 'image refused');
    return outcomes;
  }, other);
  assert.deepEqual(tried, ['fetch refused', 'image refused']);
  assert.deepEqual(await session.page.evaluate(() => window.policyRefusals),
                   [`connect-src ${other}`, `img-src ${other}`]);
  assert.equal(started.requests.length, asked, 'nothing reached the server');
}));

test('without JavaScript the page says that it needs it', visit({javaScript: false},
                                                                async (session) => {
  const text = await session.page.$eval('main', (main) => main.innerText);
  assert.match(text, /This page needs JavaScript/);
}));
