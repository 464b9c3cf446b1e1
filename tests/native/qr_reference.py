"""Reference symbols from a second, independent QR encoder (Debian's python3-qrcode).

Each input line is "VERSION MASK HEX" (the text as hexadecimal bytes, "-" when empty). Each output
line is the symbol of that text in 8-bit byte mode at level M with the given version and mask,
its modules row by row as 0 and 1, then a space and the mask with the lowest penalty when runs,
2 x 2 blocks and the dark balance are scored but not finder-like sequences.
Exits with 3 when the module is missing.
"""
import sys

try:
    import qrcode
    from qrcode import util
except ImportError:
    sys.exit(3)


def matrix(data, version, mask):
    qr = qrcode.QRCode(version=version, error_correction=qrcode.constants.ERROR_CORRECT_M,
                       mask_pattern=mask, border=0)
    qr.add_data(util.QRData(data, mode=util.MODE_8BIT_BYTE))
    qr.make(fit=False)
    return qr.get_matrix()


def penalty(m):
    n = len(m)
    dark = sum(map(sum, m))
    balance = (abs(20 * dark - 10 * n * n) + n * n - 1) // (n * n) - 1
    return util._lost_point_level1(m, n) + util._lost_point_level2(m, n) + 10 * balance


for line in sys.stdin:
    version, mask, hexdata = line.split()
    data = b"" if hexdata == "-" else bytes.fromhex(hexdata)
    grids = [matrix(data, int(version), k) for k in range(8)]
    best = min(range(8), key=lambda k: (penalty(grids[k]), k))
    bits = "".join("1" if v else "0" for row in grids[int(mask)] for v in row)
    print(bits, best, flush=True)
