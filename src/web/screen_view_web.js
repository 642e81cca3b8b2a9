'use strict';

/* global ScreenLines */
/* exported ScreenView */

// The program's text screen: 80 by 25 cells that show the glyphs of code page 437 (the program
// hands over the characters), and the PC's cursor, a bar of scan lines in a cell of eight.
// Rows and columns count from 1, as the program counts them. The cells are a picture, hidden
// from screen readers: `lines` tells the same rows as lines of text.
class ScreenView {
  // `element` holds the cells; `linesList` is ScreenLines'.
  constructor(element, linesList) {
    this.element = element;
    this.columns = 80;
    this.rows = 25;
    this.cells = [];
    this.rowElements = [];
    const picture = document.createElement('div');
    picture.className = 'cells';
    picture.setAttribute('aria-hidden', 'true');
    element.append(picture);
    for (let row = 0; row < this.rows; ++row) {
      const line = document.createElement('span');
      line.className = 'row';
      const cells = [];
      for (let column = 0; column < this.columns; ++column) {
        const cell = document.createElement('span');
        cell.className = 'cell';
        cell.style.setProperty('--column', column);
        cell.textContent = ' ';
        line.append(cell);
        cells.push(cell);
      }
      picture.append(line);
      this.cells.push(cells);
      this.rowElements.push(line);
    }
    this.cursor = document.createElement('span');
    this.cursor.className = 'cursor';
    picture.append(this.cursor);
    this.lines = new ScreenLines(linesList, this.rows, (row) => this.rowText(row));
    this.reset();
  }

  // A screen of its own for each run: blank, the cursor at the top left in the PC's usual
  // shape.
  reset() {
    this.clear(1, this.rows);
    this.lines.reset();
    this.cursorRow = 1;
    this.cursorColumn = 1;
    this.startLine = 6;
    this.endLine = 7;
    this.drawCursor();
  }

  // The screen as the program finds it at the start.
  state() {
    return [this.columns, this.rows, this.cursorRow, this.cursorColumn, this.startLine,
            this.endLine];
  }

  showGlyphs(row, column, glyphs) {
    const cells = this.cells[row - 1];
    if (!cells) return;
    for (let i = 0; i < glyphs.length && column - 1 + i < this.columns; ++i) {
      if (column + i >= 1) cells[column - 1 + i].textContent = String.fromCodePoint(glyphs[i]);
    }
  }

  // Rows top to bottom, up one line; the bottom one blank.
  scroll(top, bottom) {
    this.lines.scrolling(top, bottom);
    for (let row = top; row < bottom; ++row) {
      const from = this.cells[row];
      this.cells[row - 1].forEach((cell, column) => {
        cell.textContent = from[column].textContent;
      });
    }
    this.clear(bottom, bottom);
  }

  clear(top, bottom) {
    if (this.lines) this.lines.clearing(Math.max(top, 1), Math.min(bottom, this.rows));
    for (let row = Math.max(top, 1); row <= Math.min(bottom, this.rows); ++row) {
      for (const cell of this.cells[row - 1]) cell.textContent = ' ';
    }
  }

  // A cursor beyond the last column stands in the last one.
  placeCursor(row, column) {
    this.cursorRow = Math.min(Math.max(row, 1), this.rows);
    this.cursorColumn = Math.min(Math.max(column, 1), this.columns);
    this.drawCursor();
  }

  // As on the PC: a start line with bit 5 set hides the cursor.
  hideCursor() {
    this.setCursorShape(0x27, 7);
  }

  setCursorShape(startLine, endLine) {
    this.startLine = startLine;
    this.endLine = endLine;
    this.drawCursor();
  }

  bell() {
    this.element.classList.add('bell');
    setTimeout(() => this.element.classList.remove('bell'), 120);
    try {
      this.audio = this.audio || new AudioContext();
      const tone = this.audio.createOscillator();
      const volume = this.audio.createGain();
      tone.frequency.value = 800;
      volume.gain.value = 0.1;
      tone.connect(volume).connect(this.audio.destination);
      tone.start();
      tone.stop(this.audio.currentTime + 0.15);
    } catch {
      // No sound where the browser gives none; the flash is enough.
    }
  }

  rowText(row) {
    return this.cells[row - 1].map((cell) => cell.textContent).join('');
  }

  // The last row that holds anything, where the program's latest words stand (the first row
  // while all are blank).
  lastWrittenRow() {
    return this.rowElements[Math.max(this.lines.lastHolding(this.rows), 1) - 1];
  }

  drawCursor() {
    const visible = (this.startLine & 0x20) === 0 && this.startLine <= this.endLine;
    const start = Math.min(this.startLine & 0x1f, 7);
    const end = Math.min(this.endLine & 0x1f, 7);
    const style = this.element.style;
    style.setProperty('--cursor-row', this.cursorRow);
    style.setProperty('--cursor-column', this.cursorColumn);
    style.setProperty('--cursor-start', start);
    style.setProperty('--cursor-lines', Math.max(end - start + 1, 1));
    const data = this.element.dataset;
    data.cursorRow = this.cursorRow;
    data.cursorColumn = this.cursorColumn;
    data.cursorVisible = visible;
  }
}
