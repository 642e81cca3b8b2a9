// Headless Chromium (Debian's chromium) driven by puppeteer-core over the DevTools protocol, a
// fresh profile for each run. The protocol also drops files as a desktop does and gives the
// accessibility tree that a screen reader reads.
import {mkdtemp, readFile, rm} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import puppeteer from 'puppeteer-core';

import {programPath, withTimeout} from './engine_common.mjs';
import {openPuppeteerPage} from './engine_puppeteer.mjs';

export async function startChromium() {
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
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: programPath(['chromium', 'chromium-browser']),
      ignoreDefaultArgs: true,
      args,
      pipe: true,
      protocolTimeout: 120000,
    });
  } catch (error) {
    await rm(profile, {recursive: true, force: true});
    throw error;
  }
  return {
    name: 'chromium',
    cannot: {},
    openPage: (options) => openPuppeteerPage(browser, options, {
      attach: (opened) => attachProtocol(browser, opened),
    }),
    async stop() {
      await browser.close();
      await rm(profile, {recursive: true, force: true});
    },
  };
}

// The protocol's sessions: the browser's, which saves the context's downloads in its folder
// under names of their own and tells when each is done, and the page's (`pageCdp`).
async function attachProtocol(browser, opened) {
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {
    behavior: 'allowAndName',
    downloadPath: opened.downloads,
    browserContextId: opened.page.browserContext().id,
    eventsEnabled: true,
  });
  opened.pageCdp = await opened.page.createCDPSession();
  opened.detach = async () => {
    await opened.pageCdp.detach();
    await cdp.detach();
  };
  opened.download = (name) => download(opened, cdp, name);
}

async function download(opened, cdp, name) {
  const link = await opened.page.$(`#downloads a[download="${name}"]`);
  if (!link) throw new Error(`the page offers no download of ${name}`);
  const url = await link.evaluate((a) => a.href);
  let begun = null;
  const finished = new Promise((resolve, reject) => {
    const onBegin = (event) => {
      if (event.url === url) begun = event;
    };
    const onProgress = (event) => {
      if (!begun || event.guid !== begun.guid || event.state === 'inProgress') return;
      cdp.off('Browser.downloadWillBegin', onBegin);
      cdp.off('Browser.downloadProgress', onProgress);
      if (event.state === 'completed') {
        resolve(begun);
      } else {
        reject(new Error(`the download of ${name} was ${event.state}`));
      }
    };
    cdp.on('Browser.downloadWillBegin', onBegin);
    cdp.on('Browser.downloadProgress', onProgress);
  });
  await link.click();
  const done = await withTimeout(finished, `the download of ${name}`);
  return {
    name: done.suggestedFilename,
    bytes: new Uint8Array(await readFile(join(opened.downloads, done.guid))),
  };
}
