'use strict';

/* exported describeOutcome */

// What a run's end means for the player, in plain words: read from the program's last
// messages (its screen's lines) and its exit status. Gives the kind ('success', 'failure' or
// 'none', when nothing was asked for), a few words that say it at a glance, and what to do
// next. `offered` names the files offered for download, `lost` those whose bytes the page could
// not keep.
function describeOutcome(lines, exitStatus, {offered, lost}) {
  const shown = lines.filter((line) => line !== '');
  const last = shown.at(-1) ?? '';
  const before = shown.at(-2) ?? '';
  const download = (what) => offered.length > 0 ?
      `Download ${offered.join(' and ')} below and put it in place of the game's RR.EXE.` :
      what;

  if (exitStatus !== 0) return reportOutcome(lines);
  if (lost.length > 0) {
    return {
      kind: 'failure',
      title: 'Not kept.',
      advice: `${lost.join(' and ')} changed on the disk, or went away, before the page could ` +
          'keep its bytes, so there is nothing safe to download. Drop the file again and run ' +
          'once more.',
    };
  }
  if (last.endsWith(' has been patched to prevent the sound crashing bug.')) {
    return {
      kind: 'success',
      title: 'Fixed.',
      advice: 'The file now has the fix for the crash in the sound. ' +
          download('The fixed file is below.'),
    };
  }
  if (last === 'Undo the patch? (Y/N)') {
    return {
      kind: 'success',
      title: 'Already fixed.',
      advice: 'The file has the fix for the crash in the sound, and you kept it: nothing was ' +
          'changed, so there is nothing to download. The file you have is the one to use.',
    };
  }
  if (last === 'Done.' && before === 'Success!') {
    return {
      kind: 'success',
      title: 'Fix removed.',
      advice: 'The file is as the game shipped it again. ' + download('The file is below.'),
    };
  }
  if (last === 'Done.') {
    return {
      kind: 'failure',
      title: 'Not confirmed.',
      advice: 'The fix was taken out, but the bytes did not read back as the game\'s own. ' +
          'Drop the file again to see what it holds now.',
    };
  }
  if (last.endsWith(' is the wrong version: NOT modifying file.')) {
    return {
      kind: 'failure',
      title: 'Not fixed: another version.',
      advice: 'This file is not the RR.EXE of Redneck Rampage v1.01 (or something else has ' +
          'changed it where the fix goes). It was left as it was. The fix is for version ' +
          '1.01 only.',
    };
  }
  if (last === 'Patch not applied.') {
    return {
      kind: 'failure',
      title: 'Not fixed: no such file.',
      advice: 'Drive C: holds no file of the name that the program looked for. Drop the ' +
          'game\'s RR.EXE, or type the name of a file you dropped in the command line.',
    };
  }
  if (last.endsWith('? (Y/N) N')) {
    return {
      kind: 'none',
      title: 'Nothing done.',
      advice: 'You answered N: no file was opened. Run again to answer Y.',
    };
  }
  return {kind: 'none', title: 'Ended.', advice: 'The program has ended.'};
}

// A run-time error's report: its line (one row, or two when it wraps) stands above the key
// prompt and the empty line before it; the error's own text comes before " in ", where the
// place of the error begins.
function reportOutcome(lines) {
  const prompt = lines.lastIndexOf('Hit any key to return to system');
  let row = (prompt < 0 ? lines.length : prompt) - 1;
  while (row > 0 && lines[row] === '') --row;
  let report = lines[row] ?? '';
  if (row > 0 && lines[row - 1].length === 80) report = lines[row - 1] + report;
  const error = report.split(' in ')[0];
  const advice = error === 'Device I/O error' ?
      'The dropped file could not be read: it changed on the disk, or went away, after it ' +
          'was dropped. Drop it again and run once more.' :
      'Drop the file again and run once more.';
  return {kind: 'failure', title: `Stopped by an error: ${error}.`, advice};
}
