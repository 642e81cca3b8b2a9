// A blind player at the page, with a real screen reader: Orca reads the browser (Chromium or
// Firefox, in a window on an X server of the test's own) through the accessibility bus, its
// speech going to a null sound device and its debug log read back. The player's keys are the
// X server's own (xdotool), so that Orca sees them first, as it sees a keyboard's: the file is
// chosen, the question is heard once, Y answers it (Orca passes it on, in focus mode), the
// lines after it and the outcome are heard once, in order, and Tab reaches the download.
// KORVALIX_KEEP=1 keeps Orca's log (in a korvalix-orca- folder of the temporary folder).
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {accessSync, constants, readFileSync} from 'node:fs';
import {cp, mkdir, mkdtemp, rm, writeFile} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import {delimiter, join} from 'node:path';
import {pathToFileURL} from 'node:url';
import {after, before, test} from 'node:test';

import puppeteer from 'puppeteer-core';

import {BANNER_ROWS, DEFAULT_NAME, FIRST_PROMPT, patchedRow} from './support/dialogue.mjs';
import {engineName, pagePath} from './support/browser.mjs';
import {programPath, TIMEOUT} from './support/engine_common.mjs';
import {GAME_SIZE, gameFile, UNPATCHED} from './support/game_files.mjs';
import {startProcess, startX, stopProcess} from './support/processes.mjs';

const NEEDED = ['orca', 'xdotool', 'dbus-daemon', 'speech-dispatcher', 'Xvfb'];
const BUS_LAUNCHER = '/usr/libexec/at-spi-bus-launcher';
const engine = engineName();
const missing = NEEDED.filter((name) => !onPath(name));

function onPath(name) {
  return (process.env.PATH || '').split(delimiter).some((directory) => {
    try {
      accessSync(join(directory, name), constants.X_OK);
      return true;
    } catch {
      return false;
    }
  });
}

// What the screen reader cannot be run with here, if anything. CI has everything.
function cannotRun() {
  if (engine === 'webkit') return 'the check with a screen reader is for Chromium and Firefox';
  if (missing.length === 0) return null;
  const lacking = `${missing.join(', ')} not found (on Debian: apt-get install orca xdotool xvfb)`;
  if (process.env.CI) throw new Error(lacking);
  return lacking;
}

// The processes of the user's Orcas.
function orcas() {
  try {
    return String(execFileSync('pgrep', ['-u', String(process.getuid()), '-x', 'orca'])).split(/\s+/)
        .filter(Boolean).map(Number);
  } catch (error) {
    if (error.status === 1) return [];
    throw error;
  }
}

// Whether the process descends from `ancestor`.
function descends(pid, ancestor) {
  for (let at = pid; at > 1;) {
    try {
      at = Number(readFileSync(`/proc/${at}/stat`, 'utf8').replace(/^.*\) /s, '').split(' ')[1]);
    } catch {
      return false;
    }
    if (at === ancestor) return true;
  }
  return false;
}

// Waits until `holds()` is true; polled, with a generous bound as the last guard only.
async function until(what, holds, timeout = TIMEOUT) {
  const end = Date.now() + timeout;
  while (!(await holds())) {
    if (Date.now() > end) throw new Error(`${what}: not within ${timeout} ms`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// Orca's log: what it has said (its SPEECH OUTPUT lines, which may span lines of the log)
// and what it decided, from `from` on.
class OrcaLog {
  constructor(path) {
    this.path = path;
  }

  text() {
    try {
      return readFileSync(this.path, 'utf8');
    } catch {
      return '';
    }
  }

  said(from = 0) {
    const spoken = [];
    const pattern = /SPEECH OUTPUT: '([\s\S]*?)'\s?(?:\{|\[\{)/g;
    for (const match of this.text().slice(from).matchAll(pattern)) {
      spoken.push(match[1].split('\n').map((line) => line.trim()).join('\n'));
    }
    return spoken;
  }
}

const run = {};
const skipped = cannotRun();

before(async () => {
  if (skipped) return;
  // Orca runs once for each user: a second one refuses to start. One that a test before this
  // one ended may take a moment to go.
  // An Orca that lost its parent is reaped by the system's first process, which takes its time.
  await until('the end of another Orca of this user\'s', () => orcas().length === 0,
              3 * TIMEOUT);
  run.work = await mkdtemp(join(tmpdir(), 'korvalix-orca-'));
  // Speech goes through speech-dispatcher to ALSA's null device.
  const config = join(run.work, 'config');
  await cp('/etc/speech-dispatcher', join(config, 'speech-dispatcher'), {recursive: true});
  await writeFile(join(config, 'speech-dispatcher', 'speechd.conf'),
                  readFileSync('/etc/speech-dispatcher/speechd.conf', 'utf8') +
                  '\nAudioOutputMethod "alsa"\nAudioALSADevice "null"\nDefaultModule espeak-ng\n' +
                  'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n');
  const runtime = join(run.work, 'runtime');
  await mkdir(runtime, {mode: 0o700});
  const {xvfb, display} = await startX();
  run.xvfb = xvfb;
  const bus = startProcess('dbus-daemon', ['--session', '--nofork', '--print-address=1'],
                           {stdio: ['ignore', 'pipe', 'ignore']});
  run.bus = bus;
  const address = await new Promise((resolve, reject) => {
    let text = '';
    bus.stdout.on('data', (data) => {
      text += data;
      if (text.includes('\n')) resolve(text.trim());
    });
    bus.on('exit', () => reject(new Error('dbus-daemon ended before it told its address')));
  });
  run.env = {
    ...process.env,
    DISPLAY: display,
    DBUS_SESSION_BUS_ADDRESS: address,
    XDG_CONFIG_HOME: config,
    XDG_RUNTIME_DIR: runtime,
    GNOME_ACCESSIBILITY: '1',
    ACCESSIBILITY_ENABLED: '1',
  };
  run.accessibilityBus = startProcess(BUS_LAUNCHER, ['--launch-immediately'],
                                      {stdio: 'ignore', env: run.env});
  await until('the accessibility bus', () => {
    try {
      execFileSync('dbus-send', ['--session', '--print-reply', '--dest=org.a11y.Bus',
        '/org/a11y/bus', 'org.a11y.Bus.GetAddress'], {env: run.env, stdio: 'ignore'});
      return true;
    } catch {
      return false;
    }
  });
  run.log = new OrcaLog(join(run.work, 'orca.log'));
  // Orca writes its debug log through a buffer of its own, unless the file is a terminal: it
  // writes to one that script(1) copies to the log as it comes. Its end hangs Orca up.
  const orca = ['orca', '-u', join(run.work, 'prefs'), '--debug-file', '/dev/stdout', '-d',
    'braille'].join(' ');
  run.orca = startProcess('script', ['-qfec', orca, run.log.path],
                          {stdio: 'ignore', env: run.env});
  await until('Orca\'s start', () => run.log.said().includes('Screen reader on.'));
  run.browser = await launch(run.env, join(run.work, 'profile'));
});

after(async () => {
  try {
    // Orca, under script(1), asked to end (and made to, should its farewell hang), and
    // script(1) waited for: each reaps its child, so that no Orca is left for the system.
    if (run.orca) {
      const orca = orcas().filter((pid) => descends(pid, run.orca.pid));
      const ended = () => orcas().every((pid) => !orca.includes(pid));
      for (const pid of orca) process.kill(pid, 'SIGTERM');
      await until('Orca\'s end', ended, TIMEOUT / 3).catch(() => {
        for (const pid of orca) process.kill(pid, 'SIGKILL');
      });
      await until('Orca\'s end', () => ended() && run.orca.exitCode !== null);
    }
    await run.browser?.close();
  } finally {
    // speech-dispatcher is started by Orca and goes into the background: its pid file tells it.
    try {
      const pidFile = join(run.work, 'runtime', 'speech-dispatcher', 'pid',
                           'speech-dispatcher.pid');
      process.kill(Number(readFileSync(pidFile, 'utf8')), 'SIGKILL');
    } catch {
      // not started, or gone
    }
    for (const child of [run.orca, run.accessibilityBus, run.bus, run.xvfb]) {
      if (child) stopProcess(child);
    }
    if (run.work && !process.env.KORVALIX_KEEP) await rm(run.work, {recursive: true, force: true});
  }
});

// The browser in a window, its accessibility on (Firefox's follows GNOME_ACCESSIBILITY).
function launch(env, profile) {
  if (engine === 'firefox') {
    return puppeteer.launch({browser: 'firefox', executablePath: programPath(['firefox-esr']),
      headless: false, userDataDir: profile, env, protocolTimeout: 120000});
  }
  const args = ['--force-renderer-accessibility', '--no-first-run', '--disable-gpu',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--window-position=0,0', '--window-size=1200,1000'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: programPath(['chromium']), headless: false,
    ignoreDefaultArgs: true, args, pipe: true, env, protocolTimeout: 120000});
}

// A key typed on the X server's keyboard, where the screen reader hears it first.
function type(key) {
  execFileSync('xdotool', ['key', key], {env: run.env});
}

// Whether Orca's last reading of a whole page, if any, has ended, or was cut short (it is
// in it no more).
function readingDone(log) {
  const started = log.lastIndexOf('WEB: Doing SayAll');
  if (started < 0) return true;
  const since = log.slice(started);
  const within = since.indexOf('DEFAULT: In SayAll');
  return since.includes('WEB: textLines complete') ||
      (within >= 0 && since.includes('DEFAULT: Not in SayAll', within));
}

const PROMPT_ROW = FIRST_PROMPT.trimEnd();
const occurrences = (said, text) => said.filter((words) => words.includes(text)).length;

test('a keyboard-only player with Orca chooses, hears, answers and downloads',
     {skip: skipped ?? false}, async (t) => {
       const [page] = await run.browser.pages();
       await page.goto(pathToFileURL(pagePath()).href);
       await page.waitForFunction(() => document.body.dataset.state === 'idle',
                                  {timeout: TIMEOUT});
       // The keyboard's focus in the page, not the browser's address bar.
       execFileSync('xdotool', ['mousemove', '400', '400', 'click', '1'], {env: run.env});
       await until('the page\'s focus', () => run.log.text().includes('Finished loading') &&
           page.evaluate(() => document.hasFocus()));
       // A page that Orca found without the focus in it, it reads aloud whole (SayAll), and
       // while it reads, it leaves a text entry that gets the focus in browse mode, where it
       // takes Y itself: the player waits for the reading to end (or to be cut short).
       await until('the end of Orca\'s reading of the page', () => readingDone(run.log.text()));
       const from = run.log.text().length;
       const file = join(run.work, 'RR.EXE');
       await writeFile(file, gameFile(GAME_SIZE, UNPATCHED));
       await (await page.$('#files')).uploadFile(file);
       await page.waitForFunction(() => document.body.dataset.waitingForKey === 'true',
                                  {timeout: TIMEOUT});
       await until('the question said', () => occurrences(run.log.said(from), PROMPT_ROW) > 0);
       // On the screen (focused by the run, or by the click before it), Orca passes keys on.
       // Orca may take the focus's event after it has said the question: its decision is
       // waited for.
       await until('Orca\'s focus mode on the screen',
                   () => /Using focus mode because \[entry \| The program/.test(run.log.text()));

       type('y');
       await page.waitForFunction(() => document.body.dataset.state === 'ended',
                                  {timeout: TIMEOUT});
       const outcome = await page.$eval('#outcome b', (title) => title.textContent);
       assert.equal(outcome, 'Fixed.');
       // Both live regions said (in Firefox, the lines may come after the outcome), before
       // a change of focus would cut short what is still to say.
       await until('the outcome and the lines after the answer said', () => {
         const said = run.log.said(from);
         return occurrences(said, outcome) > 0 && occurrences(said, patchedRow()) > 0;
       });
       assert.ok((await page.$eval('#screen', (screen) => screen.textContent))
           .includes(`${PROMPT_ROW} Y`), 'the answer reached the program');

       type('Tab');
       await until('the download reached',
                   () => occurrences(run.log.said(from), 'Download the changed RR.EXE') > 0);
       const said = run.log.said(from);
       for (const [i, words] of said.entries()) t.diagnostic(`said ${i}: ${words}`);
       // Each line once; the lines in order; the outcome once; no name before each block.
       const lines = [...BANNER_ROWS.filter(Boolean), PROMPT_ROW, DEFAULT_NAME, patchedRow()];
       for (const line of lines) assert.equal(occurrences(said, line), 1, `"${line}" said`);
       const at = lines.map((line) => said.findIndex((words) => words.includes(line)));
       assert.deepEqual(at, [...at].sort((a, b) => a - b), 'the lines said in order');
       assert.equal(occurrences(said, outcome), 1, 'the outcome said once');
       assert.equal(occurrences(said, 'New lines'), 0);
     });
