#!/usr/bin/env python3
"""Cuts the stars near one celestial pole out of a FITS table written by astrometry.net's
query-starkd (RA, DEC, MAG_VT) into a small text file for the synthetic sky:

    query-starkd -r 0 -d 90 -R 14 -T -o north.fits /usr/share/astrometry/index-tycho2-10.littleendian.fits
    cut_catalogue.py north.fits > tests/align/data/stars-north.txt

Each line: RA and Dec (ICRS, degrees, as the index holds them) and the VT magnitude."""
import struct
import sys


def hdus(data):
    pos = 0
    while pos < len(data):
        cards = {}
        while True:
            block = data[pos:pos + 2880]
            pos += 2880
            done = False
            for i in range(36):
                card = block[i * 80:(i + 1) * 80].decode('ascii')
                key = card[:8].strip()
                if key == 'END':
                    done = True
                    break
                if card[8:10] == '= ':
                    cards[key] = card[10:].split('/')[0].strip().strip("'").strip()
            if done:
                break
        size = 1
        naxis = int(cards.get('NAXIS', 0))
        for n in range(1, naxis + 1):
            size *= int(cards['NAXIS%d' % n])
        if naxis == 0:
            size = 0
        yield cards, data[pos:pos + size]
        pos += (size + 2879) // 2880 * 2880


def main():
    data = open(sys.argv[1], 'rb').read()
    for cards, body in hdus(data):
        if cards.get('XTENSION') != 'BINTABLE':
            continue
        fields = int(cards['TFIELDS'])
        names = [cards['TTYPE%d' % i] for i in range(1, fields + 1)]
        forms = [cards['TFORM%d' % i] for i in range(1, fields + 1)]
        codes = {'D': 'd', 'E': 'f', 'J': 'i'}
        fmt = '>' + ''.join(codes[f.strip()[-1]] for f in forms)
        width = int(cards['NAXIS1'])
        rows = int(cards['NAXIS2'])
        ra, dec, mag = names.index('RA'), names.index('DEC'), names.index('MAG_VT')
        print('# RA deg, Dec deg (ICRS), VT mag: cut from the Tycho-2 index of astrometry.net')
        for r in range(rows):
            v = struct.unpack(fmt, body[r * width:(r + 1) * width])
            print('%.7f %.7f %.3f' % (v[ra], v[dec], v[mag]))


main()
