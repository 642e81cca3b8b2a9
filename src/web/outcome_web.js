'use strict';

/* exported describeOutcome */

// What a run's end means for the player, in plain words: from how the program says the run
// ended (`end`: its exit status, the session's end by name, or the error its report gave).
// Gives the kind ('success', 'failure' or 'none', when nothing was asked for), a few words that
// say it at a glance, and what to do next. `offered` names the files offered for download,
// `lost` those whose bytes the page could not keep.
function describeOutcome(end, {offered, lost}) {
  const download = (what) => offered.length > 0 ?
      `Download ${offered.join(' and ')} below and put it in place of the game's RR.EXE.` :
      what;

  if (end.exitStatus !== 0) return reportOutcome(end);
  if (lost.length > 0) {
    return {
      kind: 'failure',
      title: 'Not kept.',
      advice: `${lost.join(' and ')} changed on the disk, or went away, before the page could ` +
          'keep its bytes, so there is nothing safe to download. Drop the file again and run ' +
          'once more.',
    };
  }
  const outcomes = {
    patched: {
      kind: 'success',
      title: 'Fixed.',
      advice: 'The file now has the fix for the crash in the sound. ' +
          download('The fixed file is below.'),
    },
    patchKept: {
      kind: 'success',
      title: 'Already fixed.',
      advice: 'The file has the fix for the crash in the sound, and you kept it: nothing was ' +
          'changed, so there is nothing to download. The file you have is the one to use.',
    },
    patchRemoved: {
      kind: 'success',
      title: 'Fix removed.',
      advice: 'The file is as the game shipped it again. ' + download('The file is below.'),
    },
    removalUnconfirmed: {
      kind: 'failure',
      title: 'Not confirmed.',
      advice: 'The fix was taken out, but the bytes did not read back as the game\'s own. ' +
          'Drop the file again to see what it holds now.',
    },
    wrongVersion: {
      kind: 'failure',
      title: 'Not fixed: another version.',
      advice: 'This file is not the RR.EXE of Redneck Rampage v1.01 (or something else has ' +
          'changed it where the fix goes). It was left as it was. The fix is for version ' +
          '1.01 only.',
    },
    notFound: {
      kind: 'failure',
      title: 'Not fixed: no such file.',
      advice: 'Drive C: holds no file of the name that the program looked for. Drop the ' +
          'game\'s RR.EXE, or type the name of a file you dropped in the command line.',
    },
    declined: {
      kind: 'none',
      title: 'Nothing done.',
      advice: 'You answered N: no file was opened. Run again to answer Y.',
    },
  };
  return outcomes[end.session] ?? {kind: 'none', title: 'Ended.', advice: 'The program has ended.'};
}

// A run-time error's report: the error's own text, as the report gave it.
function reportOutcome(end) {
  const advice = end.errorNumber === describeOutcome.DEVICE_IO_ERROR ?
      'The dropped file could not be read: it changed on the disk, or went away, after it ' +
          'was dropped. Drop it again and run once more.' :
      'Drop the file again and run once more.';
  return {kind: 'failure', title: `Stopped by an error: ${end.errorText}.`, advice};
}

// The error that a file which could not be read, or changed on the disk, ends a run with.
describeOutcome.DEVICE_IO_ERROR = 57;
