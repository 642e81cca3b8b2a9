'use strict';

/* exported Folder */

// Drive C:'s one folder: the files dropped on the page, numbered in the order they came. The
// program writes into the page's copy, which keeps the bytes written apart from the file; the
// file that was dropped is never changed. A run after another sees the folder as the last one
// left it, as a disk would.
//
// Before a run the page reads each dropped file whole into memory, once (up to HOLD_LIMIT in
// all): the run then reads those bytes, so a file replaced or rewritten on the disk meanwhile
// never gets mixed into it, in whichever browser (some read a changed file's new bytes without
// a word). A file beyond that is read where it lies, and every byte read of it is noted, its
// first PIECE read at the start: a read that finds them changed fails, and so the run does, with
// the error of an unreadable file; and before the page offers anything of it, it reads them
// once more.
//
// Once a run has ended, the page keeps a file's changed bytes, all of them, in memory: the
// download then stands on its own, whatever becomes of the dropped file.
class Folder {
  constructor() {
    this.files = [];
  }

  replace(files) {
    this.files = Array.from(files, (file) => Folder.entry(file.name, file));
  }

  // `name` is the file's own; `driveName` the one it has on drive C:. `base` holds the bytes
  // under those written: the dropped file's, then the page's own copy; `held` tells that the
  // page holds them in memory. `dropped` keeps the dropped file's bytes at each offset ever
  // written, so that whether the file now differs from it can be told without it. `seen` notes
  // the bytes read where the file lies ({at, bytes}), `stamp` its size and time when dropped,
  // `unreadable` that it could not be read at the start.
  static entry(name, original) {
    return {
      name,
      driveName: name,
      original,
      base: original,
      held: false,
      size: original.size,
      written: new Map(),
      dropped: new Map(),
      seen: [],
      stamp: {size: original.size, lastModified: original.lastModified},
      unreadable: false,
      made: false,
      differs: false,
    };
  }

  // A single dropped file, when no name is typed, is the file that the program looks for by
  // default, whatever its own name (a browser's "RR (1).EXE", a backup's "RR.EXE.bak"): on
  // drive C: it is RR.EXE. Gives that file, or null.
  nameFor(commandTail) {
    const dropped = this.files.filter((file) => !file.made);
    const single = dropped.length === 1 && /^ *$/.test(commandTail) ? dropped[0] : null;
    for (const file of dropped) file.driveName = file.name;
    if (single && single.name.toUpperCase() !== Folder.DEFAULT_NAME) {
      single.driveName = Folder.DEFAULT_NAME;
      return single;
    }
    return null;
  }

  size() {
    return this.files.length;
  }

  name(number) {
    return this.files[number].driveName;
  }

  // Before a run: the bytes of the files not yet held are read into memory, the file that the
  // program looks for by default first, as long as they fit in HOLD_LIMIT in all. Of a file
  // that does not fit, the first PIECE is noted. A file that cannot be read is unreadable for
  // this run: every read of it fails.
  async hold() {
    let held = 0;
    for (const file of this.files) {
      if (file.held) held += file.base.size;
    }
    const first = this.files.filter((file) => file.driveName === Folder.DEFAULT_NAME);
    for (const file of [...first, ...this.files.filter((file) => !first.includes(file))]) {
      if (file.held) continue;
      file.unreadable = false;
      try {
        if (held + file.base.size <= Folder.HOLD_LIMIT) {
          file.base = await Folder.inMemory(file.base);
          file.held = true;
          held += file.base.size;
        } else if (file.seen.length === 0) {
          await Folder.readWhereItLies(file, 0, Math.min(file.base.size, Folder.PIECE));
        }
      } catch {
        file.unreadable = true;
      }
    }
  }

  // Up to `count` bytes from the offset on: fewer at the end of the file.
  async read(number, offset, count) {
    const file = this.files[number];
    if (file.unreadable) throw new Error('the file could not be read');
    const end = Math.min(file.size, offset + count);
    if (end <= offset) return new Uint8Array(0);
    const bytes = new Uint8Array(end - offset);
    const fromBase = Math.min(end, file.base.size);
    if (offset < fromBase) {
      bytes.set(file.held ? await Folder.bytesOf(file.base.slice(offset, fromBase)) :
                            await Folder.readWhereItLies(file, offset, fromBase));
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
    file.held = true;
    this.files.push(file);
    return this.files.length - 1;
  }

  // After a run: every file that now differs from the one dropped (or that the program made)
  // gets its bytes kept by the page, when it is no larger than KEEP_LIMIT. Gives the names of
  // those whose bytes could not be had any more: the dropped file changed on the disk, or went
  // away, before the page took them.
  async settle() {
    const lost = [];
    for (const file of this.files) {
      if (file.written.size === 0 && !file.made) continue;
      try {
        await Folder.checkUnchanged(file);
        await Folder.noteDropped(file);
        file.differs = await Folder.differs(file);
        if (file.differs && file.size <= Folder.KEEP_LIMIT) await Folder.keep(file);
      } catch {
        file.differs = false;
        lost.push(file.name);
      }
    }
    return lost;
  }

  // The files whose bytes now differ from those dropped (and those the program made), each with
  // its bytes as they stand, and whether the page keeps them (otherwise the bytes that were not
  // written are read from the dropped file when they are downloaded).
  changed() {
    return this.files.filter((file) => file.differs).map((file) => ({
      name: file.name,
      bytes: file.written.size === 0 ? file.base : Folder.contents(file),
      kept: file.held,
    }));
  }

  // The dropped bytes under the offsets written for the first time: the base holds them there
  // still. Offsets beyond the dropped file's end have none.
  static async noteDropped(file) {
    const fresh = [...file.written.keys()].filter(
        (at) => !file.dropped.has(at) && at < file.original.size);
    if (fresh.length === 0) return;
    const first = Math.min(...fresh);
    const last = Math.max(...fresh);
    const bytes = await Folder.bytesOf(file.base.slice(first, last + 1));
    for (const at of fresh) file.dropped.set(at, bytes[at - first]);
  }

  static async differs(file) {
    if (file.made || file.size !== file.original.size) return true;
    if (file.dropped.size === 0) return false;
    const offsets = [...file.dropped.keys()];
    const first = Math.min(...offsets);
    const last = Math.max(...offsets);
    const current = await Folder.bytesOf(Folder.contents(file).slice(first, last + 1));
    return offsets.some((at) => current[at - first] !== file.dropped.get(at));
  }

  // The file's bytes as they stand, read into memory, become its base.
  static async keep(file) {
    file.base = await Folder.inMemory(Folder.contents(file));
    file.held = true;
    file.written = new Map();
    file.seen = [];
  }

  // A Blob's bytes read into memory a piece at a time: a file is kept without one buffer of its
  // size.
  static async inMemory(blob) {
    const pieces = [];
    for (let at = 0; at < blob.size; at += Folder.PIECE) {
      pieces.push(await Folder.bytesOf(blob.slice(at, at + Folder.PIECE)));
    }
    return new Blob(pieces, {type: 'application/octet-stream'});
  }

  // The dropped file's bytes from `from` to `to`, read where it lies and noted, once every byte
  // read of it before reads the same again.
  static async readWhereItLies(file, from, to) {
    await Folder.checkUnchanged(file);
    const bytes = await Folder.bytesOf(file.original.slice(from, to));
    file.seen.push({at: from, bytes});
    return bytes;
  }

  // Every byte read where the file lies reads the same once more, and the file has the size and
  // the time it was dropped with.
  static async checkUnchanged(file) {
    if (file.held) return;
    for (const seen of file.seen) {
      const now = await Folder.bytesOf(
          file.original.slice(seen.at, seen.at + seen.bytes.length));
      if (now.some((byte, i) => byte !== seen.bytes[i])) {
        throw new Error('the file changed on the disk');
      }
    }
    if (file.original.lastModified !== file.stamp.lastModified ||
        file.original.size !== file.stamp.size) {
      throw new Error('the file changed on the disk');
    }
  }


  static async bytesOf(blob) {
    const bytes = new Uint8Array(await blob.arrayBuffer());
    if (bytes.length !== blob.size) throw new Error('the file changed on the disk');
    return bytes;
  }

  // A Blob of the file as it stands: the base's bytes, with the runs written put in.
  static contents(file) {
    const parts = [];
    let at = 0;
    const unchanged = (end) => {
      if (end <= at) return;
      const fromBase = Math.min(end, file.base.size);
      if (at < fromBase) parts.push(file.base.slice(at, fromBase));
      if (end > Math.max(at, fromBase)) parts.push(new Uint8Array(end - Math.max(at, fromBase)));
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

Folder.DEFAULT_NAME = 'RR.EXE';
// The largest file whose bytes the page keeps in memory: far more than the game's file, and
// little enough for a phone's browser to hold. The files held before a run fit in as much in all
// (a game's whole folder dropped would not).
Folder.KEEP_LIMIT = 64 * 1024 * 1024;
Folder.HOLD_LIMIT = Folder.KEEP_LIMIT;
// Pieces of 8 MiB: a file is kept without one buffer of its size.
Folder.PIECE = 8 * 1024 * 1024;
