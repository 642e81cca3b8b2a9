'use strict';

/* exported KeyBar */

// The PC's keys as buttons under the screen, for a player without a keyboard (a phone, a
// tablet) or who would rather click: Y, N and Esc for the questions, and one key for the
// prompt after an error report, which any key answers. A button gives its key to the keyboard
// as a key event would (its data-key is the key's browser name), so the program reads it as
// the same key. They can be pressed while the program runs; only the keys that answer the
// question that waits are shown.
class KeyBar {
  constructor(element, keyboard) {
    this.element = element;
    this.keyboard = keyboard;
    this.buttons = Array.from(element.querySelectorAll('button[data-key]'));
    for (const button of this.buttons) {
      button.addEventListener('click', () => keyboard.press(button.dataset.key));
    }
    keyboard.addEventListener('change', () => this.update());
    this.update();
  }

  // Keys typed while a button has the focus are the program's, except those that press it
  // or move the focus on.
  static isButtonKey(event) {
    return event.target instanceof HTMLButtonElement &&
        ['Enter', ' ', 'Tab'].includes(event.key) && !event.ctrlKey && !event.altKey;
  }

  update() {
    const running = this.keyboard.taken;
    const anyKey = this.keyboard.anyKeyWanted;
    const focused = this.buttons.find((button) => button === document.activeElement);
    for (const button of this.buttons) {
      button.hidden = (button.dataset.prompt === 'any') !== anyKey;
      button.disabled = !running;
    }
    // A button that went away hands its focus to the one that took its place.
    if (focused && (focused.hidden || focused.disabled)) {
      const shown = this.buttons.find((button) => !button.hidden && !button.disabled);
      if (shown) shown.focus({preventScroll: true});
    }
  }
}
