// What the engines that puppeteer drives share: a browser context for each page (with its own
// folder for downloads), the scripts that run before the page's own and the requests it makes.
import {mkdir, mkdtemp, readdir, readFile, rm, stat} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {TIMEOUT, withTimeout} from './engine_common.mjs';

// A page in a context of its own. `contextOptions(downloads)` gives the context's options;
// `attach(opened)` adds what the engine has of its own (its download).
export async function openPuppeteerPage(browser, {url, prepare, viewport, javaScript},
                                        {contextOptions = () => ({}), attach}) {
  const work = await mkdtemp(join(tmpdir(), 'korvalix-page-'));
  const downloads = join(work, 'downloads');
  await mkdir(downloads);
  const context = await browser.createBrowserContext(contextOptions(downloads));
  const page = await context.newPage();
  page.setDefaultTimeout(TIMEOUT);
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  if (viewport) await page.setViewport(viewport);
  if (!javaScript) await page.setJavaScriptEnabled(false);
  for (const script of prepare) await page.evaluateOnNewDocument(script);
  await page.goto(url);
  const opened = {
    page,
    work,
    downloads,
    requests,
    pageRequests: async () => requests,
    async close() {
      await opened.detach?.();
      await context.close();
      await rm(work, {recursive: true, force: true});
    },
  };
  await attach?.(opened);
  return opened;
}

// The download of the link, saved under its own name in the page's folder for downloads: the
// engine writes it beside a file that ends in .part until it is whole. The file
// is taken away once read, so that the next download of that name keeps the name.
export async function downloadToFolder(opened, name) {
  const link = await opened.page.$(`#downloads a[download="${name}"]`);
  if (!link) throw new Error(`the page offers no download of ${name}`);
  await link.click();
  // Whole: no partial file left, and the folder as it was at the look before.
  const saved = await withTimeout((async () => {
    let before = '';
    for (;;) {
      const names = await readdir(opened.downloads);
      // A partial file may go between the listing and the look at it.
      const sizes = await Promise.all(names.map(
          (file) => stat(join(opened.downloads, file)).then((found) => found.size, () => -1)));
      const now = JSON.stringify([names, sizes]);
      if (names.length > 0 && !names.some((file) => file.endsWith('.part')) && now === before) {
        return names;
      }
      before = now;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  })(), `the download of ${name}`);
  if (saved.length !== 1) throw new Error(`one download gave ${saved.join(', ')}`);
  const path = join(opened.downloads, saved[0]);
  const bytes = new Uint8Array(await readFile(path));
  await rm(path);
  return {name: saved[0], bytes};
}
