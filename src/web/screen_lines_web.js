'use strict';

/* exported ScreenLines */

// The screen's rows as lines of text, for a screen reader (the 2000 cells are only the
// picture) and for a screen too narrow to read the cells on. Each row of the screen is one
// line; a line that scrolls off the top, or that a clear takes away, stays in the text above
// the screen's own. The lines are read from the cells whenever the program waits or ends:
// then every line that is new since and holds something is announced, once, in a small live
// region, which keeps only the last few.
class ScreenLines {
  // `list` shows the lines, `announcer` is the live region, `rowText(row)` gives a row's
  // characters.
  constructor(list, announcer, rows, rowText) {
    this.list = list;
    this.announcer = announcer;
    this.rows = rows;
    this.rowText = rowText;
    this.reset();
  }

  reset() {
    this.past = [];
    this.onScreen = Array.from({length: this.rows}, () => ScreenLines.line());
    this.list.replaceChildren();
    this.announcer.replaceChildren();
  }

  static line() {
    return {text: '', element: null, announced: false};
  }

  // Called before the rows move up: the top one leaves the screen.
  scrolling(top, bottom) {
    this.read(top, top);
    const leaving = this.onScreen[top - 1];
    if (top === 1) this.past.push(leaving);
    this.onScreen.splice(top - 1, 1);
    this.onScreen.splice(bottom - 1, 0, ScreenLines.line());
  }

  // Called before the rows are blanked: what they held stays in the text.
  clearing(top, bottom) {
    this.read(top, bottom);
    if (top === 1) {
      const last = this.lastHolding(bottom);
      this.past.push(...this.onScreen.slice(0, last));
    }
    for (let row = top; row <= bottom; ++row) this.onScreen[row - 1] = ScreenLines.line();
  }

  // The text as it stands: the lines that left the screen, then the screen's rows down to the
  // last one that holds anything.
  lines() {
    return [...this.past, ...this.onScreen.slice(0, this.lastHolding(this.rows))];
  }

  texts() {
    this.read(1, this.rows);
    return this.lines().map((line) => line.text);
  }

  // The program waits or has ended: the lines are brought up to date and the new ones said.
  settle() {
    this.read(1, this.rows);
    const lines = this.lines();
    const elements = lines.map((line) => {
      if (!line.element) line.element = document.createElement('div');
      if (line.element.textContent !== line.text) line.element.textContent = line.text;
      return line.element;
    });
    const shown = Array.from(this.list.children);
    if (shown.length !== elements.length || shown.some((element, i) => element !== elements[i])) {
      this.list.replaceChildren(...elements);
    }
    for (const line of lines) {
      if (line.announced || line.text === '') continue;
      line.announced = true;
      const said = document.createElement('p');
      said.textContent = line.text;
      this.announcer.append(said);
    }
    while (this.announcer.childElementCount > ScreenLines.ANNOUNCED_KEPT) {
      this.announcer.firstElementChild.remove();
    }
  }

  // The last line element shown, where the program's latest words stand.
  lastElement() {
    return this.list.lastElementChild;
  }

  read(top, bottom) {
    for (let row = top; row <= bottom; ++row) {
      this.onScreen[row - 1].text = this.rowText(row).trimEnd();
    }
  }

  // How many rows from the top down to the last one, up to `bottom`, that holds anything.
  lastHolding(bottom) {
    for (let row = bottom; row >= 1; --row) {
      if (this.onScreen[row - 1].text !== '') return row;
    }
    return 0;
  }
}

ScreenLines.ANNOUNCED_KEPT = 6;
