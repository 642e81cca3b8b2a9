// Headless Firefox (Debian's firefox-esr) driven by puppeteer-core over WebDriver BiDi, a fresh
// profile for each run. BiDi cannot turn scripts off for one page: a page without JavaScript
// gets a second Firefox of its own, whose profile has them off.
import {mkdtemp, rm} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import puppeteer from 'puppeteer-core';

import {programPath} from './engine_common.mjs';
import {downloadToFolder, openPuppeteerPage} from './engine_puppeteer.mjs';

async function launch(prefs) {
  const profile = await mkdtemp(join(tmpdir(), 'korvalix-firefox-'));
  try {
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: programPath(['firefox-esr', 'firefox']),
      headless: true,
      userDataDir: profile,
      extraPrefsFirefox: prefs,
      protocolTimeout: 120000,
    });
    return {
      browser,
      async close() {
        await browser.close();
        await rm(profile, {recursive: true, force: true});
      },
    };
  } catch (error) {
    await rm(profile, {recursive: true, force: true});
    throw error;
  }
}

export async function startFirefox() {
  const launched = await launch({});
  let scriptless = null;
  return {
    name: 'firefox',
    // WebDriver BiDi has no code for the key.
    untypable: ['CapsLock'],
    cannot: {
      nativeDrop: 'WebDriver BiDi drops no file from the desktop',
      accessibilityTree: 'puppeteer gives Firefox\'s accessibility tree only in part',
    },
    async openPage(options) {
      let browser = launched.browser;
      if (!options.javaScript) {
        scriptless ??= await launch({'javascript.enabled': false});
        browser = scriptless.browser;
      }
      return openPuppeteerPage(browser, {...options, javaScript: true}, {
        contextOptions: (downloads) => ({
          downloadBehavior: {policy: 'allow', downloadPath: downloads},
        }),
        attach: (opened) => {
          opened.download = (name) => downloadToFolder(opened, name);
        },
      });
    },
    async stop() {
      try {
        await scriptless?.close();
      } finally {
        await launched.close();
      }
    },
  };
}
