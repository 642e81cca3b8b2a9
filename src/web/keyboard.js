'use strict';

// The keys that the program reads: the page's key events, as the browser names them, kept in
// the order typed from the moment the program takes the keyboard until it gives it back. The
// program makes the PC's keys of them (and passes over those that the PC has none for).
class Keyboard {
  // Keys typed into `ignored` (the command-line field) are the page's own.
  constructor(ignored) {
    this.ignored = ignored;
    this.queue = [];
    this.waiting = null;
    this.taken = false;
    this.keysTaken = 0;
    document.addEventListener('keydown', (event) => this.onKeyDown(event));
  }

  take() {
    this.taken = true;
  }

  giveBack() {
    this.taken = false;
    this.queue = [];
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

  onKeyDown(event) {
    if (!this.taken || event.isComposing || this.ignored.includes(event.target)) return;
    // The system's own shortcuts (with Meta) stay the system's; every other key is the
    // program's while it runs, the browser's shortcuts on the PC's keys included.
    if (!event.metaKey) event.preventDefault();
    const key = {
      key: event.key,
      modifiers: (event.ctrlKey ? Keyboard.CTRL : 0) | (event.altKey ? Keyboard.ALT : 0) |
          (event.getModifierState('AltGraph') ? Keyboard.ALT_GRAPH : 0) |
          (event.metaKey ? Keyboard.META : 0) | (event.shiftKey ? Keyboard.SHIFT : 0),
    };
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

  // The page shows whether the program waits for a key.
  setWaiting(resolve) {
    this.waiting = resolve;
    document.body.dataset.waitingForKey = resolve !== null;
  }
}

// The modifiers as the program reads them.
Keyboard.CTRL = 1;
Keyboard.ALT = 2;
Keyboard.ALT_GRAPH = 4;
Keyboard.META = 8;
Keyboard.SHIFT = 16;
