// What every engine's driving shares: its program found, the last guard of every wait, and
// the page with scripts of a test's before its own.
import {accessSync, constants} from 'node:fs';
import {delimiter, join} from 'node:path';

export const TIMEOUT = 60000;

// KORVALIX_BROWSER, or the first of `names` on the PATH.
export function programPath(names) {
  const named = process.env.KORVALIX_BROWSER;
  if (named) return named;
  for (const directory of (process.env.PATH || '').split(delimiter)) {
    for (const name of names) {
      const candidate = join(directory, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error(`${names[0]} was not found on the PATH; KORVALIX_BROWSER may name it`);
}

export function withTimeout(promise, what) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} did not finish`)), TIMEOUT);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// The page that stands `prepare`'s scripts (sources of functions) before its own, for an
// engine whose automation cannot run a script in a new document before the document's own.
export function withScriptsFirst(html, prepare) {
  if (prepare.length === 0) return html;
  const scripts = prepare.map((source) => `<script>(${source})();</script>`).join('');
  return html.replace('</head>', `${scripts}</head>`);
}

