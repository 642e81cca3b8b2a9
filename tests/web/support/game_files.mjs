// The game's file as the page's tests make it, and what the program shows for it: the site's
// place and its two patterns are written here once, for every test of the page.
export const SITE_OFFSET = 370160;
export const UNPATCHED = Uint8Array.of(0x2d, 0xe8, 0x03, 0x00, 0x00);
export const PATCHED = Uint8Array.of(0xb8, 0x00, 0x00, 0x00, 0x00);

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

// The screen's rows from the top down to the first prompt, which waits after its blank.
export const BANNER_ROWS = [
  '',
  'KORVALIX for Redneck Rampage v1.01 by Tarvennick',
  'Original Marlox patch made by Vandrisholt, author of the QUARN engine',
  '',
];
export const FIRST_PROMPT = 'Do you want to patch Redneck Rampage v1.01? (Y/N) ';
export const DEFAULTING = 'No patch filename specified, defaulting to RR.EXE';
