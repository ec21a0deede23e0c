#!/usr/bin/python3
"""An independent writer of parameter files (".spi"), for the tests.

  spi_writer.py layout OUT    the parameter set SET below in the writer's
                              exact layout (Fortran G13.7 rules emulated)
  spi_writer.py free OUT      the same set in free notation: bare names,
                              rows split over records, extra values, commas,
                              exponents, CRLF line ends
The C++ test builds the same set in code (kept in step with SET by hand).
"""
import struct
import sys
from decimal import Decimal, ROUND_HALF_EVEN


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def fortran_e(x, w=13, d=7):
    """Ew.d: 0.ddddddd E+xx, the leading zero dropped when it does not fit."""
    dx = Decimal(f32(x))
    neg = dx < 0
    dx = abs(dx)
    if dx == 0:
        mant, exp = Decimal(0), 0
    else:
        exp = dx.adjusted() + 1
        mant = (dx.scaleb(-exp)).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_EVEN)
        if mant >= 1:
            exp += 1
            mant = (dx.scaleb(-exp)).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_EVEN)
    digits = format(mant, 'f')[1:]  # ".ddddddd"
    es = 'E%+03d' % exp if abs(exp) <= 99 else '%+04d' % exp
    body = '0' + digits + es
    if neg:
        body = '-' + body
    if len(body) > w:
        body = body.replace('0.', '.', 1)
    return body.rjust(w)


def fortran_g(x, w=13, d=7):
    """Gw.d with the F form for 0.1 <= |x| < 10**d (after rounding)."""
    v = f32(x)
    if v == 0:
        return ('0.' + '0' * (d - 1) + '    ').rjust(w)
    dx = abs(Decimal(v))
    for k in range(0, d + 1):  # k digits before the point
        lo = Decimal(10) ** (k - 1) - Decimal(5) * Decimal(10) ** (k - 1 - d - 1) if k > 0 \
            else Decimal('0.1') - Decimal(5) * Decimal(10) ** (-d - 2)
        hi = Decimal(10) ** k - Decimal(5) * Decimal(10) ** (k - d - 1)
        if lo <= dx < hi:
            q = Decimal(1).scaleb(-(d - k))
            s = format(Decimal(v).quantize(q, rounding=ROUND_HALF_EVEN), 'f')
            if d - k == 0:
                s += '.'
            if len(s) > w - 4:
                s = s.replace('0.', '.', 1)
            return s.rjust(w - 4) + '    '
    return fortran_e(v, w, d)


# The parameter set: fit controls, titles, output name, global integers and
# parameters, sites (integers, area fraction or None, nonlinear parameters).
SET = {
    'outname': 'fitted.spi',
    'titles': ['Two sites, test set', 'second title line', '', 'last title'],
    'ctl': [('Nctl', 13), ('Version # ', -6), ('Log', 1), ('MaxGlob', 200), ('MaxLoc', 3000),
            ('MaxArea', 50), ('RepGlob', 5), ('RepLoc', 100), ('Passes', 2), ('Perturb', 0),
            ('Model', 3), ('Method', -2), ('Pass', 0)],
    'gint': [('Nint', 5), ('Nglob', 3), ('Nsub', 2), ('Sym', 4), ('Grid', 123456789)],
    'gpar': [('Temp', 4.2, 0, 1.0, 300.0), ('Field', -0.25, 101, -5.0, 1.0e7),
             ('Width', 0.05, 102, 1.0e-3, 2.5e20)],
    'sites': [
        {'int': [('Nint', 4), ('Nlpar', 3), ('Nlnpar', 1), ('Spin', 2)],
         'afr': ('Fraction', 0.6, 101, 1.5),
         'par': [('Centre', 0.35, 101, -2.0, 2.0), ('Split', 123456.7, 0, 0.0, 9999999.0),
                 ('Gamma', 0.1, 203, -0.5, 1.0)]},
        {'int': [('Nint', 3), ('Nlpar', 3), ('Nlnpar', 0)],
         'afr': None,
         'par': [('Centre', -3.5e-12, 201, -2.0, 2.0), ('Split', 0.0, 202, 0.0, 4.0),
                 ('Gamma', 0.19, 203, 0.1, 0.5)]},
    ],
}

DASHES = '-' * 60
INT_HEADER = '   #   name             value'
REAL_HEADER = '   #   name          value          kon        lb' + ' ' * 11 + 'ub'
LIN_HEADER = '   #   name          value          kon        wt'


def a(text, n):
    return text[:n].ljust(n)


def int_row(num, name, v):
    return ' %4d \'%s\' %9d' % (num, a(name, 10), v)


def real_row(num, name, v, kon, lo, hi):
    return ' %4d \'%s\' %s %6d %s %s' % (num, a(name, 10), fortran_g(v), kon, fortran_g(lo),
                                        fortran_g(hi))


def lin_row(num, name, v, kon, wt):
    return ' %4d \'%s\' %s %6d %s' % (num, a(name, 10), fortran_g(v), kon, fortran_g(wt))


def layout(s):
    out = [' ZORVA Program            For contact: zorva-support',
           " '%s'" % a(s['outname'], 40)]
    out += [" '%s'" % a(t, 57) for t in s['titles']]
    out += [' ' + DASHES, ' Fit Controls', INT_HEADER]
    out += [int_row(k + 1, n, v) for k, (n, v) in enumerate(s['ctl'])]
    out += [' ' + DASHES, ' Parameter Output File', " '%s'" % a(s['outname'], 40)]
    out += [' ' + DASHES, ' Global Integer Parameters', INT_HEADER]
    out += [int_row(101 + k, n, v) for k, (n, v) in enumerate(s['gint'])]
    out += [' ' + DASHES, ' Global Nonlinear Parameters', REAL_HEADER]
    out += [real_row(101 + k, *p) for k, p in enumerate(s['gpar'])]
    for j, site in enumerate(s['sites'], start=1):
        out.append(('Local %2d  ' % j) * 6)
        out += [' Local Integer Parameters', INT_HEADER]
        out += [int_row(100 * j + k + 1, n, v) for k, (n, v) in enumerate(site['int'])]
        out += [' ' + DASHES, ' Local Linear Parameters', LIN_HEADER]
        if site['afr']:
            out.append(lin_row(100 * j + 1, *site['afr']))
        out += [' ' + DASHES, ' Local Nonlinear Parameters', REAL_HEADER]
        out += [real_row(100 * j + k + 1, *p) for k, p in enumerate(site['par'])]
    return '\n'.join(out) + '\n'


def free(s):
    """Free notation: what a hand-edited file may hold."""
    out = ['anything at all in the banner', "'ignored output name'"]
    out += ["'%s'" % t for t in s['titles'][:2]] + ["''", '"%s"' % s['titles'][3]]
    out += ['', 'Fit Controls (any text)', '# name value']
    for k, (n, v) in enumerate(s['ctl']):
        out.append('%d,%s,%d' % (k + 1, n.strip().replace(' ', '_') if ' ' in n.strip() else
                                 n.strip(), v) if k != 1 else "2 'Version # ' -6")
    out += ['---', 'Parameter Output File', s['outname'] + '   trailing words ignored']
    out += ['---', 'Global Integer Parameters', 'header']
    out += ['%d %s %d' % (101 + k, n, v) for k, (n, v) in enumerate(s['gint'])]
    out += ['---', 'Global Nonlinear Parameters', 'header']
    for k, (n, v, kon, lo, hi) in enumerate(s['gpar']):
        # split over two records, an extra value at the end
        out.append("%d '%s' %r" % (101 + k, n, v))
        out.append('%d %.6e %r 99.0' % (kon, lo, hi))
    for j, site in enumerate(s['sites'], start=1):
        out += ['Local %d' % j, 'Local Integer Parameters', 'header']
        out += ['%d  %s  %d' % (100 * j + k + 1, n, v) for k, (n, v) in enumerate(site['int'])]
        out += ['---', 'Local Linear Parameters', 'header']
        if site['afr']:
            n, v, kon, wt = site['afr']
            out.append('%d %s %sE0 %d %s' % (100 * j + 1, n, repr(v), kon, repr(wt)))
        out += ['---', 'Local Nonlinear Parameters', 'header']
        for k, (n, v, kon, lo, hi) in enumerate(site['par']):
            out.append("%d,'%s',%r,%d,%r,%r" % (100 * j + k + 1, n, v, kon, lo, hi))
    return '\r\n'.join(out) + '\r\n'


if __name__ == '__main__':
    mode, path = sys.argv[1], sys.argv[2]
    text = layout(SET) if mode == 'layout' else free(SET)
    with open(path, 'w', newline='') as f:
        f.write(text)
