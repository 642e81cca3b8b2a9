'use strict';

/* exported ProgramKeys */

// The keys that the program reads: the page's key events, as the browser names them, and the
// page's on-screen keys, which go the same way, kept in the order typed from the moment the
// program takes the keyboard until it releases it. The program makes the PC's keys of them
// (and passes over those that the PC has none for). It sends 'change' whenever the program
// starts or stops waiting for a key.
class ProgramKeys extends EventTarget {
  // `isPageOwn(event)` tells the key events that are the page's own (typing in the
  // command-line field, pressing a button).
  constructor(isPageOwn) {
    super();
    this.isPageOwn = isPageOwn;
    this.queue = [];
    this.waiting = null;
    this.taken = false;
    this.anyKeyWanted = false;
    this.promptShown = true;
    this.prompts = 0;
    this.keysTaken = 0;
    document.addEventListener('keydown', (event) => this.onKeyDown(event));
  }

  take() {
    this.taken = true;
  }

  release() {
    this.taken = false;
    this.queue = [];
    this.anyKeyWanted = false;
    this.promptShown = true;
    ++this.prompts;
    this.setWaiting(null);
  }

  // The next key event, as soon as there is one.
  next() {
    if (this.queue.length > 0) return Promise.resolve(this.hand(this.queue.shift()));
    return new Promise((resolve) => this.setWaiting(resolve));
  }

  discard() {
    this.queue = [];
  }

  // The program's key prompt, which any key answers, begins or ends. Only a key that comes
  // once the prompt has been drawn answers it: one typed ahead, whose event the browser hands
  // on only after the program has already shown the prompt (in the same task, or in a task
  // that was queued before the screen was drawn again), is passed over. The prompt counts as
  // drawn in the first task after the next frame; a hidden page draws none, and has no keys
  // either.
  wantAnyKey(wanted) {
    this.anyKeyWanted = wanted;
    this.promptShown = !wanted;
    const prompt = ++this.prompts;
    if (wanted) {
      requestAnimationFrame(() => setTimeout(() => {
        if (prompt !== this.prompts) return;
        this.promptShown = true;
        this.changed();
      }));
    }
    this.changed();
  }

  // A key of the page's own (an on-screen key), named as the browser names a key event's.
  press(key) {
    if (this.taken) this.arrive({key, modifiers: 0});
  }

  onKeyDown(event) {
    if (!this.taken || event.isComposing || this.isPageOwn(event)) return;
    if (ProgramKeys.isBrowsers(event) || ProgramKeys.movesFocus(event)) return;
    // The system's own shortcuts (with Meta) stay the system's; every other key is the
    // program's while it runs, the browser's shortcuts on the PC's keys included.
    if (!event.metaKey) event.preventDefault();
    // A held key's repeats are not new presses: a key held down answers one question only.
    if (event.repeat) return;
    this.arrive({
      key: event.key,
      modifiers: (event.ctrlKey ? ProgramKeys.CTRL : 0) | (event.altKey ? ProgramKeys.ALT : 0) |
          (event.getModifierState('AltGraph') ? ProgramKeys.ALT_GRAPH : 0) |
          (event.metaKey ? ProgramKeys.META : 0) | (event.shiftKey ? ProgramKeys.SHIFT : 0),
    });
  }

  // Tab and Shift+Tab move the focus on, off the screen too: the keyboard is never kept. The
  // key is known by its place as well, for WebKitGTK names Shift+Tab 'Unidentified'.
  static movesFocus(event) {
    return (event.key === 'Tab' || event.code === 'Tab') && !event.ctrlKey && !event.altKey &&
        !event.metaKey;
  }

  // The browser's zoom (Ctrl with + - 0) and full screen (F11) stay the player's.
  static isBrowsers(event) {
    if (event.key === 'F11') return true;
    return event.ctrlKey && !event.altKey && !event.metaKey &&
        (['+', '=', '-', '0'].includes(event.key) ||
         ['NumpadAdd', 'NumpadSubtract', 'Numpad0'].includes(event.code));
  }

  arrive(key) {
    if (!this.promptShown) return;
    if (this.waiting) {
      const resolve = this.waiting;
      this.setWaiting(null);
      resolve(this.hand(key));
    } else {
      this.queue.push(key);
    }
  }

  hand(key) {
    ++this.keysTaken;
    document.body.dataset.keysTaken = this.keysTaken;
    return key;
  }

  setWaiting(resolve) {
    this.waiting = resolve;
    this.changed();
  }

  // The page shows whether the program waits for a key that it would take now, and which.
  changed() {
    document.body.dataset.waitingForKey = this.waiting !== null && this.promptShown;
    document.body.dataset.keyPrompt = this.anyKeyWanted ? 'any' : 'answer';
    this.dispatchEvent(new Event('change'));
  }
}

// The modifiers as the program reads them.
ProgramKeys.CTRL = 1;
ProgramKeys.ALT = 2;
ProgramKeys.ALT_GRAPH = 4;
ProgramKeys.META = 8;
ProgramKeys.SHIFT = 16;
