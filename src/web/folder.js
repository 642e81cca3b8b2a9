'use strict';

// Drive C:'s one folder: the files dropped on the page, numbered in the order they came. The
// program reads a file where it lies (only the bytes it asks for) and writes into the page's
// copy, which keeps the bytes written apart from the file; the file that was dropped is never
// changed. A run after another sees the folder as the last one left it, as a disk would.
class Folder {
  constructor() {
    this.files = [];
  }

  replace(files) {
    this.files = Array.from(files, (file) => Folder.entry(file.name, file));
  }

  static entry(name, original) {
    return {name, original, size: original.size, written: new Map(), made: false};
  }

  size() {
    return this.files.length;
  }

  name(number) {
    return this.files[number].name;
  }

  // Up to `count` bytes from the offset on: fewer at the end of the file.
  async read(number, offset, count) {
    const file = this.files[number];
    const end = Math.min(file.size, offset + count);
    if (end <= offset) return new Uint8Array(0);
    const bytes = new Uint8Array(end - offset);
    const dropped = Math.min(end, file.original.size);
    if (offset < dropped) {
      const read = await file.original.slice(offset, dropped).arrayBuffer();
      if (read.byteLength !== dropped - offset) throw new Error('the file changed on the disk');
      bytes.set(new Uint8Array(read));
    }
    for (const [at, byte] of file.written) {
      if (at >= offset && at < end) bytes[at - offset] = byte;
    }
    return bytes;
  }

  // Gives how many bytes the copy took: all of them. A write beyond the end lengthens the file,
  // with 00h bytes between.
  write(number, offset, bytes) {
    const file = this.files[number];
    bytes.forEach((byte, i) => file.written.set(offset + i, byte));
    file.size = Math.max(file.size, offset + bytes.length);
    return bytes.length;
  }

  create(name) {
    const file = Folder.entry(name, new Blob([]));
    file.made = true;
    this.files.push(file);
    return this.files.length - 1;
  }

  // The files whose bytes now differ from those dropped (and those the program made), each with
  // its bytes as they stand.
  async changed() {
    const changed = [];
    for (const file of this.files) {
      if (await Folder.differs(file)) changed.push({name: file.name, bytes: Folder.contents(file)});
    }
    return changed;
  }

  static async differs(file) {
    if (file.made || file.size !== file.original.size) return true;
    if (file.written.size === 0) return false;
    const offsets = [...file.written.keys()];
    const first = Math.min(...offsets);
    const dropped = new Uint8Array(
        await file.original.slice(first, Math.max(...offsets) + 1).arrayBuffer());
    return offsets.some((at) => dropped[at - first] !== file.written.get(at));
  }

  // A Blob of the file as it stands: the dropped file's own bytes, with the runs written put in.
  static contents(file) {
    const parts = [];
    let at = 0;
    const unchanged = (end) => {
      if (end <= at) return;
      const dropped = Math.min(end, file.original.size);
      if (at < dropped) parts.push(file.original.slice(at, dropped));
      if (end > Math.max(at, dropped)) parts.push(new Uint8Array(end - Math.max(at, dropped)));
    };
    const offsets = [...file.written.keys()].sort((a, b) => a - b);
    for (let i = 0; i < offsets.length;) {
      let end = i;
      while (end + 1 < offsets.length && offsets[end + 1] === offsets[end] + 1) ++end;
      unchanged(offsets[i]);
      parts.push(Uint8Array.from(offsets.slice(i, end + 1), (offset) => file.written.get(offset)));
      at = offsets[end] + 1;
      i = end + 1;
    }
    unchanged(file.size);
    return new Blob(parts, {type: 'application/octet-stream'});
  }
}
