'use strict';

/* exported ScreenLines */

// The screen's rows as lines of text, for a screen reader (the 2000 cells are only the
// picture) and for a screen too narrow to read the cells on. Each row of the screen is one
// line; a line that scrolls off the top, or that a clear takes away, stays in the text above
// the screen's own. The lines are read from the cells whenever the program waits or ends. The
// list is the page's one copy of them and a live region of its own: the lines that are new
// since go in as one block, which a screen reader says once, in order. Only the newest block
// stands in the live region (a log of its own, at the end of the list, without a name, which
// a screen reader would say before each block); the blocks before it have left it, so that a
// line of theirs that grows (the answer echoed after its question) is no news.
class ScreenLines {
  // `list` shows the lines, `rowText(row)` gives a row's characters.
  constructor(list, rows, rowText) {
    this.list = list;
    this.rows = rows;
    this.rowText = rowText;
    this.news = document.createElement('div');
    this.news.className = 'news';
    this.news.setAttribute('role', 'log');
    this.reset();
  }

  reset() {
    this.past = [];
    this.onScreen = Array.from({length: this.rows}, () => ScreenLines.line());
    // The live region stands from the start, and stays: one that came (or came back) with
    // its first block would not be heard saying it.
    this.news.replaceChildren();
    for (const said of this.list.querySelectorAll('.said')) said.remove();
    if (!this.news.isConnected) this.list.append(this.news);
  }

  static line() {
    return {text: '', element: null};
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

  // The program waits or has ended: the lines are brought up to date, the new ones said.
  // Lines only ever come below those shown, so the new block goes at the end.
  settle() {
    this.read(1, this.rows);
    this.news.before(...this.news.children);
    const lines = this.lines();
    const kept = new Set(lines.map((line) => line.element));
    for (const shown of this.list.querySelectorAll('.line')) {
      if (kept.has(shown)) continue;
      if (shown.previousSibling) shown.previousSibling.remove();
      shown.remove();
    }
    for (const said of this.list.querySelectorAll('.said')) {
      if (!said.querySelector('.line')) said.remove();
    }
    // One paragraph of lines, each a span of text, which the accessibility tree has as one
    // text: a screen reader gets one event for the block, not one for each line.
    const block = document.createElement('p');
    block.className = 'said';
    for (const line of lines) {
      if (!line.element) {
        if (block.firstChild) block.append(document.createElement('br'));
        line.element = document.createElement('span');
        line.element.className = 'line';
        line.element.textContent = line.text;
        block.append(line.element);
        continue;
      }
      const was = line.element.textContent;
      if (was === line.text) continue;
      if (line.text.startsWith(was) && line.element.firstChild) {
        line.element.firstChild.appendData(line.text.slice(was.length));
      } else {
        line.element.textContent = line.text;
      }
    }
    if (block.childElementCount > 0) this.news.append(block);
  }

  // The last line element shown, where the program's latest words stand.
  lastElement() {
    const lines = this.list.querySelectorAll('.line');
    return lines[lines.length - 1] || null;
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
