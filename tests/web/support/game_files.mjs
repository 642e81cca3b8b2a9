// The game's file as the page's tests make it. The site's place and its patterns are read from
// the one place where every test of the project finds them, tests/support/game_files.h.
import {readFileSync} from 'node:fs';

const HEADER_URL = new URL('../../support/game_files.h', import.meta.url);
const HEADER = readFileSync(HEADER_URL, 'utf8');

function found(pattern, name) {
  const match = HEADER.match(pattern);
  if (!match) throw new Error(`${HEADER_URL.pathname} holds no ${name} in the form expected`);
  return match[1];
}

// `NAME = 370160;`
function number(name) {
  return Number(found(new RegExp(`\\b${name} = (\\d+);`), name));
}

// `NAME("\x2D\xE8\x03\x00\x00", ...)`
function bytes(name) {
  const escapes = found(new RegExp(`\\b${name}\\("((?:\\\\x[0-9A-Fa-f]{2})+)"`), name);
  return Uint8Array.from(escapes.split('\\x').slice(1), (hex) => parseInt(hex, 16));
}

export const SITE_OFFSET = number('SITE_OFFSET');
export const UNPATCHED = bytes('UNPATCHED');
export const PATCHED = bytes('PATCHED');
export const ANOTHER_VERSION = bytes('ANOTHER_VERSION');

// A file of the given size whose bytes all differ from their neighbours' (so a stray write
// shows), with `site` written from the site's offset on as far as the file reaches.
export function gameFile(size, site) {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; ++i) bytes[i] = (i * 7 + 3) % 251;
  for (let i = 0; i < site.length && SITE_OFFSET + i < size; ++i) bytes[SITE_OFFSET + i] = site[i];
  return bytes;
}

// The same bytes with the site rewritten, the file lengthened to hold it where it is short.
export function withSite(bytes, site) {
  const result = new Uint8Array(Math.max(bytes.length, SITE_OFFSET + site.length));
  result.set(bytes);
  result.set(site, SITE_OFFSET);
  return result;
}

// A whole game file: the site and a little beyond it.
export const GAME_SIZE = SITE_OFFSET + 4096;
