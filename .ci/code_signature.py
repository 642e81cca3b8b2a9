#!/usr/bin/env python3
"""Checks the ad hoc code signature of a 64-bit Mach-O program, as macOS on arm64 checks it
before it runs one: LC_CODE_SIGNATURE points at a SuperBlob at the end of __LINKEDIT that holds
a CodeDirectory flagged ad hoc, whose SHA-256 of every page up to the signature matches the
file, whose executable segment is __TEXT, and whose special slots match the blobs beside it.

    code_signature.py PROGRAM     prints what it found; exit status 1 if the signature fails
"""
import hashlib
import struct
import sys

MH_MAGIC_64 = 0xFEEDFACF
LC_SEGMENT_64 = 0x19
LC_CODE_SIGNATURE = 0x1D
CSMAGIC_EMBEDDED_SIGNATURE = 0xFADE0CC0
CSMAGIC_CODEDIRECTORY = 0xFADE0C02
CSSLOT_CODEDIRECTORY = 0
CS_ADHOC = 0x2
CS_HASHTYPE_SHA256 = 2
CS_EXECSEG_MAIN_BINARY = 0x1


class Invalid(Exception):
    pass


def load_commands(data):
    magic, _, _, _, ncmds, _, _, _ = struct.unpack_from("<IiiIIIII", data, 0)
    if magic != MH_MAGIC_64:
        raise Invalid("not a 64-bit Mach-O file")
    offset = 32
    for _ in range(ncmds):
        cmd, cmdsize = struct.unpack_from("<II", data, offset)
        yield cmd, offset
        offset += cmdsize


def segments(data):
    found = {}
    for cmd, offset in load_commands(data):
        if cmd == LC_SEGMENT_64:
            name = data[offset + 8:offset + 24].rstrip(b"\0").decode()
            _, _, fileoff, filesize = struct.unpack_from("<QQQQ", data, offset + 24)
            found[name] = (fileoff, filesize)
    return found


def signature_place(data):
    places = [struct.unpack_from("<II", data, offset + 8)
              for cmd, offset in load_commands(data) if cmd == LC_CODE_SIGNATURE]
    if len(places) != 1:
        raise Invalid(f"{len(places)} LC_CODE_SIGNATURE commands")
    return places[0]


def check(data):
    dataoff, datasize = signature_place(data)
    linkedit = segments(data).get("__LINKEDIT")
    if not linkedit or not (linkedit[0] <= dataoff and dataoff + datasize <= sum(linkedit)):
        raise Invalid("the signature lies outside __LINKEDIT")
    if sum(linkedit) != len(data):
        raise Invalid("the file goes on past __LINKEDIT")
    blob = data[dataoff:dataoff + datasize]
    magic, length, count = struct.unpack_from(">III", blob, 0)
    if magic != CSMAGIC_EMBEDDED_SIGNATURE or length > datasize:
        raise Invalid(f"no embedded signature (magic {magic:#x}, length {length})")
    slots = dict(struct.unpack_from(">II", blob, 12 + 8 * index) for index in range(count))
    if CSSLOT_CODEDIRECTORY not in slots:
        raise Invalid("no CodeDirectory")
    at = slots[CSSLOT_CODEDIRECTORY]
    (magic, cd_length, version, flags, hash_offset, ident_offset, special_slots, code_slots,
     code_limit, hash_size, hash_type, _, page_shift) = struct.unpack_from(">7I2I4B", blob, at)
    if magic != CSMAGIC_CODEDIRECTORY:
        raise Invalid(f"the CodeDirectory's magic is {magic:#x}")
    directory = blob[at:at + cd_length]
    if not flags & CS_ADHOC:
        raise Invalid(f"not ad hoc (flags {flags:#x})")
    if hash_type != CS_HASHTYPE_SHA256 or hash_size != 32:
        raise Invalid(f"hash type {hash_type}, size {hash_size}: not SHA-256")
    if code_limit != dataoff:
        raise Invalid(f"the pages hashed end at {code_limit}, the signature starts at {dataoff}")
    page = 1 << page_shift
    if code_slots != -(-code_limit // page):
        raise Invalid(f"{code_slots} page hashes for {code_limit} bytes in pages of {page}")
    for index in range(code_slots):
        want = directory[hash_offset + 32 * index:hash_offset + 32 * (index + 1)]
        got = hashlib.sha256(data[index * page:min((index + 1) * page, code_limit)]).digest()
        if got != want:
            raise Invalid(f"page {index} does not match its hash")
    # Special slot n (stored before the page hashes) is the hash of the blob in slot n.
    for number in range(1, special_slots + 1):
        want = directory[hash_offset - 32 * number:hash_offset - 32 * (number - 1)]
        if number in slots:
            start = slots[number]
            blob_length = struct.unpack_from(">I", blob, start + 4)[0]
            if hashlib.sha256(blob[start:start + blob_length]).digest() != want:
                raise Invalid(f"special slot {number} does not match its blob")
        elif any(want):
            raise Invalid(f"special slot {number} names a blob the signature lacks")
    if version >= 0x20400:
        base, limit, exec_flags = struct.unpack_from(">QQQ", directory, 64)
        text = segments(data).get("__TEXT")
        if (base, limit) != text:
            raise Invalid(f"executable segment {base}+{limit}, __TEXT is {text}")
        if not exec_flags & CS_EXECSEG_MAIN_BINARY:
            raise Invalid("not signed as a main program")
    identifier = directory[ident_offset:directory.index(b"\0", ident_offset)].decode()
    return f"ad hoc, SHA-256 over {code_slots} pages of {page} bytes, identifier {identifier}"


def main():
    with open(sys.argv[1], "rb") as program:
        data = program.read()
    try:
        print(f"{sys.argv[1]}: {check(data)}")
    except (Invalid, struct.error, ValueError) as fault:
        print(f"{sys.argv[1]}: invalid signature: {fault}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
