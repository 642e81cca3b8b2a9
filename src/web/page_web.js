'use strict';

/* global ScreenView, ProgramKeys, KeyBar, Folder, describeOutcome, createKorvalix */

// The page: the files dropped on it, the command line, one run of the program at a time on the
// screen, and what a run leaves: its outcome in words, its exit status and the files it
// changed, offered for download under their own names.
(() => {
  const body = document.body;
  const chooser = document.getElementById('files');
  const folderList = document.getElementById('folder');
  const dropNote = document.getElementById('drop-note');
  const commandLine = document.getElementById('command-line');
  const commandTail = document.getElementById('command-tail');
  const runButton = document.getElementById('run');
  const keys = document.getElementById('keys');
  const result = document.getElementById('result');
  let outcome = document.getElementById('outcome');
  const status = document.getElementById('status');
  const downloads = document.getElementById('downloads');

  const linesList = document.getElementById('lines');
  const screen = new ScreenView(document.getElementById('screen'), linesList);
  const keyboard = new ProgramKeys(
      (event) => [commandTail, chooser].includes(event.target) || KeyBar.isButtonKey(event));
  const keyBar = new KeyBar(keys, keyboard);
  const folder = new Folder();
  let running = false;
  let offered = [];

  function show(state, text) {
    body.dataset.state = state;
    status.textContent = text;
  }

  function tell(kind, title, advice) {
    body.dataset.outcome = kind;
    outcome.dataset.kind = kind;
    const mark = document.createElement('span');
    mark.className = 'mark';
    mark.setAttribute('aria-hidden', 'true');
    mark.textContent = {success: '\u2714', failure: '\u2716', none: '\u2013'}[kind];
    // In bold, but no element of its own to a screen reader (as a <strong> would be): one
    // text to say, once.
    const words = document.createElement('b');
    words.textContent = title;
    // Into the live area in one piece, which a screen reader says once, whole.
    const told = outcome.cloneNode(false);
    told.append(mark, words, ` ${advice}`);
    outcome.replaceWith(told);
    outcome = told;
  }

  function untell() {
    delete body.dataset.outcome;
    delete outcome.dataset.kind;
    outcome.replaceChildren();
  }

  function listFolder() {
    folderList.replaceChildren(...folder.files.map((file) => {
      const item = document.createElement('li');
      item.textContent = `${file.name} (${file.size} bytes)`;
      if (file.driveName !== file.name) {
        const alias = document.createElement('span');
        alias.className = 'alias';
        alias.textContent = `, on drive C: as ${file.driveName}`;
        item.append(alias);
      }
      return item;
    }));
  }

  function withdrawDownloads() {
    for (const url of offered) URL.revokeObjectURL(url);
    offered = [];
    downloads.replaceChildren();
  }

  // Gives the names offered.
  async function offerDownloads(lost) {
    const names = [];
    for (const file of folder.changed()) {
      const url = URL.createObjectURL(file.bytes);
      offered.push(url);
      names.push(file.name);
      const link = document.createElement('a');
      link.href = url;
      link.download = file.name;
      link.textContent = `Download the changed ${file.name}`;
      const item = document.createElement('li');
      item.append(link, ` (${file.bytes.size} bytes): put it in place of the one you dropped.`);
      // Too large to keep: the download reads from the dropped file.
      if (!file.kept) {
        item.append(' The page reads most of it from the file you dropped: leave that file ' +
                    'as it is until the download is done.');
      }
      downloads.append(item);
    }
    for (const name of lost) {
      const item = document.createElement('li');
      item.className = 'lost';
      item.textContent = `No download of ${name}: it changed on the disk, or went away, ` +
          'before the page could keep its bytes.';
      downloads.append(item);
    }
    return names;
  }

  function setControls(enabled) {
    chooser.disabled = !enabled;
    runButton.disabled = !enabled;
  }

  // Scrolls the page as little as it takes to show the elements, the first of each group
  // first: the first group that fits in the window is shown whole.
  function bringIntoView(...groups) {
    const margin = 8;
    for (const group of groups) {
      const rects = group.filter((element) => element && element.getClientRects().length > 0)
                        .map((element) => element.getBoundingClientRect());
      if (rects.length === 0) continue;
      const top = Math.min(...rects.map((rect) => rect.top)) - margin;
      const bottom = Math.max(...rects.map((rect) => rect.bottom)) + margin;
      if (bottom - top > window.innerHeight && group !== groups.at(-1)) continue;
      if (top < 0) {
        window.scrollBy({top, behavior: 'instant'});
      } else if (bottom > window.innerHeight) {
        window.scrollBy({top: Math.min(bottom - window.innerHeight, top), behavior: 'instant'});
      }
      return;
    }
  }

  // The last of the screen's lines as text, where they are shown (the screen is too narrow to
  // read); elsewhere they are for screen readers only.
  function shownLine() {
    return linesList.getBoundingClientRect().width > 1 ? screen.lines.lastElement() : null;
  }

  // Whenever the program waits for a key, its lines are read out and the question, with the
  // keys that answer it, is in view.
  keyboard.addEventListener('change', () => {
    if (!keyboard.waiting) return;
    screen.lines.settle();
    const question = screen.lastWrittenRow();
    const line = shownLine();
    bringIntoView([question, line, keys], [line, keys], [question, keys], [question]);
  });

  // One run on a fresh instance of the program, so that nothing of an earlier run is left in it.
  async function run() {
    if (running) return;
    running = true;
    setControls(false);
    withdrawDownloads();
    untell();
    delete body.dataset.exitStatus;
    folder.nameFor(commandTail.value);
    listFolder();
    show('running', 'Running: answer with Y, N or Esc, on the keyboard or with the keys under ' +
         'the screen.');
    screen.reset();
    screen.element.focus({preventScroll: true});
    try {
      await folder.hold();
      let stopped;
      const stop = new Promise((resolve, reject) => {
        stopped = reject;
      });
      let end = null;
      const program = await createKorvalix({
        page: {
          screen,
          keyboard,
          folder,
          commandTail: () => commandTail.value,
          ended: (how) => {
            end = how;
          },
        },
        print: () => {},
        printErr: (text) => console.warn(text),
        onAbort: (what) => stopped(new Error(what)),
      });
      const exitStatus =
          await Promise.race([program.ccall('korvalixRun', 'number', [], [], {async: true}), stop]);
      screen.lines.settle();
      const lost = await folder.settle();
      listFolder();
      const offeredNames = await offerDownloads(lost);
      const said = describeOutcome(end ?? {exitStatus}, {offered: offeredNames, lost});
      tell(said.kind, said.title, said.advice);
      body.dataset.exitStatus = exitStatus;
      show('ended', `The program ended with exit status ${exitStatus}.`);
    } catch (error) {
      keyboard.release();
      tell('failure', 'Stopped.', 'The page could not go on with the program: reload it and ' +
           'drop the file again.');
      show('failed', `The program stopped unexpectedly (${error.message || error}).`);
    } finally {
      running = false;
      setControls(true);
      keyBar.update();
    }
    // The outcome is said as it comes (its area is live): the focus that the spent keys had
    // goes back to the screen, from which Tab leads on to the download.
    if (keys.contains(document.activeElement) || document.activeElement === body) {
      screen.element.focus({preventScroll: true});
    }
    bringIntoView([screen.lastWrittenRow(), shownLine(), result, downloads],
                  [result, downloads], [result]);
  }

  function takeFiles(files, leftOut) {
    if (running) {
      dropNote.textContent = 'The program is running: answer it first, then drop the files ' +
          'again.';
      return;
    }
    dropNote.textContent = leftOut.length > 0 ?
        `Left out: ${leftOut.join(', ')}, which ${leftOut.length > 1 ? 'are folders' : 'is a ' +
            'folder'} (the page takes files only).` :
        '';
    folder.replace(files);
    listFolder();
    run();
  }

  chooser.addEventListener('change', () => {
    const files = Array.from(chooser.files);
    chooser.value = '';
    if (files.length > 0) takeFiles(files, []);
  });

  commandLine.addEventListener('submit', (event) => {
    event.preventDefault();
    run();
  });

  // Files dropped anywhere on the page; folders among them are left out, and said to be.
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    body.classList.add('dragging');
  });
  document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) body.classList.remove('dragging');
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    body.classList.remove('dragging');
    const files = [];
    const folders = [];
    for (const item of Array.from(event.dataTransfer.items)) {
      if (item.kind !== 'file') continue;
      const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
      if (entry && !entry.isFile) {
        folders.push(entry.name);
        continue;
      }
      const file = item.getAsFile();
      if (file) files.push(file);
    }
    if (files.length > 0) {
      takeFiles(files, folders);
    } else if (folders.length > 0) {
      dropNote.textContent = `Nothing was taken: ${folders.join(', ')} ` +
          `${folders.length > 1 ? 'are folders' : 'is a folder'}, and the page takes files ` +
          'only. Open it and drop RR.EXE from inside it.';
    } else {
      dropNote.textContent = 'Nothing was taken: what was dropped held no file. Drop RR.EXE ' +
          'itself.';
    }
  });

  show('idle', 'Drop RR.EXE on the page, or choose it, to start.');
})();
