'use strict';

// The page: the files dropped on it, the command line, one run of the program at a time on the
// screen, and what a run leaves: its exit status and the files it changed, offered for
// download under their own names.
(() => {
  const body = document.body;
  const chooser = document.getElementById('files');
  const folderList = document.getElementById('folder');
  const commandLine = document.getElementById('command-line');
  const commandTail = document.getElementById('command-tail');
  const runButton = document.getElementById('run');
  const status = document.getElementById('status');
  const downloads = document.getElementById('downloads');

  const screen = new ScreenView(document.getElementById('screen'));
  const keyboard = new Keyboard([commandTail, chooser]);
  const folder = new Folder();
  let running = false;
  let offered = [];

  function show(state, text) {
    body.dataset.state = state;
    status.textContent = text;
  }

  function listFolder() {
    folderList.replaceChildren(...folder.files.map((file) => {
      const item = document.createElement('li');
      item.textContent = `${file.name} (${file.size} bytes)`;
      return item;
    }));
  }

  function withdrawDownloads() {
    for (const url of offered) URL.revokeObjectURL(url);
    offered = [];
    downloads.replaceChildren();
  }

  async function offerDownloads() {
    for (const file of await folder.changed()) {
      const url = URL.createObjectURL(file.bytes);
      offered.push(url);
      const link = document.createElement('a');
      link.href = url;
      link.download = file.name;
      link.textContent = `Download the changed ${file.name}`;
      const item = document.createElement('li');
      item.append(link, ` (${file.bytes.size} bytes): put it in place of the one you dropped.`);
      downloads.append(item);
    }
  }

  function setControls(enabled) {
    chooser.disabled = !enabled;
    runButton.disabled = !enabled;
  }

  // One run on a fresh instance of the program, so that nothing of an earlier run is left in it.
  async function run() {
    if (running) return;
    running = true;
    setControls(false);
    withdrawDownloads();
    delete body.dataset.exitStatus;
    show('running', 'Running: answer on the screen with Y, N or Esc.');
    screen.reset();
    screen.element.focus({preventScroll: true});
    try {
      let stopped;
      const stop = new Promise((resolve, reject) => {
        stopped = reject;
      });
      const program = await createKorvalix({
        page: {screen, keyboard, folder, commandTail: () => commandTail.value},
        print: () => {},
        printErr: (text) => console.warn(text),
        onAbort: (what) => stopped(new Error(what)),
      });
      const exitStatus =
          await Promise.race([program.ccall('korvalixRun', 'number', [], [], {async: true}), stop]);
      listFolder();
      await offerDownloads();
      body.dataset.exitStatus = exitStatus;
      const changed = downloads.childElementCount > 0 ? ' The changed file is below.' : '';
      show('ended', `The program ended with exit status ${exitStatus}.${changed}`);
    } catch (error) {
      keyboard.giveBack();
      show('failed', `The program stopped unexpectedly (${error.message || error}).`);
    } finally {
      running = false;
      setControls(true);
    }
  }

  function takeFiles(files) {
    if (running) {
      status.textContent = 'The program is running: answer it first, then drop the files again.';
      return;
    }
    folder.replace(files);
    listFolder();
    run();
  }

  chooser.addEventListener('change', () => {
    const files = Array.from(chooser.files);
    chooser.value = '';
    if (files.length > 0) takeFiles(files);
  });

  commandLine.addEventListener('submit', (event) => {
    event.preventDefault();
    run();
  });

  // Files dropped anywhere on the page; folders among them are left out.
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
    const files = Array.from(event.dataTransfer.items)
                      .filter((item) => item.kind === 'file')
                      .filter((item) => !item.webkitGetAsEntry || item.webkitGetAsEntry()?.isFile)
                      .map((item) => item.getAsFile());
    if (files.length > 0) takeFiles(files);
  });

  show('idle', 'Drop RR.EXE on the page, or choose it, to start.');
})();
