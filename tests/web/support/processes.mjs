// The processes that a test starts of its own (an X server, a driver, a screen reader): each in
// a process group of its own, with whatever it starts, and all ended at the latest when node
// ends, on a failure too.
import {spawn} from 'node:child_process';

import {withTimeout} from './engine_common.mjs';

// Every process started here, ended at the latest when node ends, also when it is told to
// (the test runner's time-out).
const started = new Set();
process.on('exit', () => {
  for (const child of started) stopProcess(child);
});
for (const [signal, number] of [['SIGHUP', 1], ['SIGINT', 2], ['SIGTERM', 15]]) {
  process.on(signal, () => process.exit(128 + number));
}

export function stopProcess(child) {
  started.delete(child);
  try {
    // Each runs in a process group of its own, with whatever it started.
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    // already gone
  }
}

export function startProcess(program, args, options = {}) {
  const child = spawn(program, args, {detached: true, ...options});
  started.add(child);
  child.on('exit', () => started.delete(child));
  return child;
}

// An X server on a display that it picks itself (-displayfd), as ":N".
export async function startX() {
  const xvfb = startProcess(
      process.env.KORVALIX_XVFB || 'Xvfb',
      ['-displayfd', '3', '-screen', '0', '1600x1400x24', '-nolisten', 'tcp'],
      {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
  const display = await withTimeout(new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (data) => {
      text += data;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    xvfb.on('exit', () => reject(new Error('Xvfb ended before it told its display')));
  }), 'Xvfb\'s start');
  return {xvfb, display};
}

